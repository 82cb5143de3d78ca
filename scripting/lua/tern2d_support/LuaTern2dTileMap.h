// Bindings of the progress timer, text field, tile map, touch, set, boxed integer and audio classes whose
// call needs more than the engine operation (`tolua_outside` in their .pkg files), and the headers of the
// classes those bindings reach.
#pragma once

#include "SimpleAudioEngine.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "misc_nodes/CCProgressTimer.h"
#include "text_input_node/CCTextFieldTTF.h"
#include "tilemap_parallax_nodes/CCTMXLayer.h"
#include "tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "tilemap_parallax_nodes/CCTMXXMLParser.h"
#include "tilemap_parallax_nodes/CCTileMapAtlas.h"
#include "touch_dispatcher/CCTouch.h"
#include "tolua++.h"

using TernAudio::SimpleAudioEngine;

namespace tern2d_lua {

// CCTMXLayer:getTiles: the gid array's address (nil for a layer without one), only to compare or hand on.
void *getTilesOfScript(tern2d::CCTMXLayer *self);
// CCTMXLayer:setTiles(n): the layer would keep the address of storage that ends with the call, so it is
// never handed over: the layer's gids stay as they are and the number comes back.
unsigned int setTilesOfScript(tern2d::CCTMXLayer *self, unsigned int tiles);

// CCTMXMapInfo:startElement(ctx, name, attribute): the reader takes name/value pairs up to a null entry, so
// the one string becomes the pair (attribute, ""). Answers the attribute string.
const char *startElementOfScript(tern2d::CCTMXMapInfo *self, void *ctx, const char *name, const char *atts);
// CCTMXMapInfo:textHandler(ctx, text, length): no more than the string's bytes are read, whatever the length.
void textHandlerOfScript(tern2d::CCTMXMapInfo *self, lua_State *L, void *ctx, const char *ch, int len);

} // namespace tern2d_lua
