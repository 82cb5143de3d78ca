#include "tern2d_support/LuaTern2dOutside.h"

#include <algorithm>
#include <string>

namespace tern2d_lua {

bool initWithImageData(tern2d::CCImage *self, lua_State *L, void *data, int length,
                       tern2d::CCImage::EImageFormat format, int width, int height, int bitsPerComponent)
{
    // Argument 2 is the data (argument 1 the image). The bytes are the block of a full userdata, not a
    // pointer stored in it.
    if (lua_type(L, 2) == LUA_TUSERDATA) {
        data = lua_touserdata(L, 2);
        const size_t block = lua_objlen(L, 2);
        length = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(length, 0)), block));
    }
    return self->initWithImageData(data, length, format, width, height, bitsPerComponent);
}

const char *getData(tern2d::CCImage *self)
{
    const unsigned char *pixels = self->getData();
    if (!pixels) {
        return nullptr;
    }
    // Four bytes a pixel; the copy ends at the first zero byte or with the pixels, never beyond them.
    static std::string text;
    const size_t bytes = static_cast<size_t>(self->getWidth()) * self->getHeight() * 4;
    const unsigned char *end = std::find(pixels, pixels + bytes, 0);
    text.assign(reinterpret_cast<const char *>(pixels), static_cast<size_t>(end - pixels));
    return text.c_str();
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
