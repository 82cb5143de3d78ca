#include "tern2d_support/LuaTern2dTileMap.h"

#include <cstring>

#include "tolua++.h"

namespace tern2d_lua {

void *getTilesOfScript(tern2d::CCTMXLayer *self)
{
    return self->getTiles();
}

unsigned int setTilesOfScript(tern2d::CCTMXLayer *, unsigned int tiles)
{
    return tiles;
}

const char *startElementOfScript(tern2d::CCTMXMapInfo *self, void *ctx, const char *name, const char *atts)
{
    const char *list[] = {atts, "", nullptr};
    // A null attribute (nil from the script) is an empty list.
    self->startElement(ctx, name, atts ? list : list + 2);
    return atts;
}

void textHandlerOfScript(tern2d::CCTMXMapInfo *self, lua_State *L, void *ctx, const char *ch, int len)
{
    // The text is argument 3; a number given there has become its string.
    const size_t available = ch && lua_type(L, 3) == LUA_TSTRING ? lua_objlen(L, 3) : (ch ? std::strlen(ch) : 0);
    self->textHandler(ctx, ch, len > 0 && static_cast<size_t>(len) > available ? static_cast<int>(available) : len);
}

} // namespace tern2d_lua
