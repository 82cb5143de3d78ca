#include "tern2d_support/LuaStudioWidgets.h"

#include "tolua/tolua_fix.h"

namespace tern2d {
namespace ui {

const CCObject *tolua_view_owner(lua_State *L, const Widget *self, const void *view)
{
    CCNode *renderer = const_cast<Widget *>(self)->getVirtualRenderer();
    if (!renderer || renderer == self || view != &renderer->getContentSize()) {
        return self;
    }
    // The push roots the renderer's userdata while it lives and gives it the id its death is reported by.
    toluafix_pushccobject(L, renderer, "CCNode");
    lua_pop(L, 1);
    return renderer;
}

} // namespace ui
} // namespace tern2d
