#include "tern2d_support/LuaTern2dOutside.h"

#include <algorithm>

namespace tern2d_lua {

bool initWithImageData(tern2d::CCImage *self, lua_State *L, void *data, int length,
                       tern2d::CCImage::EImageFormat format, int width, int height, int bitsPerComponent)
{
    // Argument 2 is the data (argument 1 the image).
    if (data && lua_type(L, 2) == LUA_TUSERDATA) {
        const size_t block = lua_objlen(L, 2);
        length = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(length, 0)), block));
    }
    return self->initWithImageData(data, length, format, width, height, bitsPerComponent);
}

void setTouchDelegate(tern2d::CCEGLViewProtocol *self, lua_State *L, tern2d::EGLTouchDelegate *delegate)
{
    if (!delegate) {
        luaL_error(L, "a touch delegate is required, nil refused in function 'setTouchDelegate'");
        return;
    }
    self->setTouchDelegate(delegate);
}

} // namespace tern2d_lua

void tolua_delete_object(lua_State *L, tern2d::CCApplication *)
{
    luaL_error(L, "the application lives for the whole process, not destroyed in function 'delete'");
}

void tolua_collect_object(lua_State *, tern2d::CCApplication *)
{
}
