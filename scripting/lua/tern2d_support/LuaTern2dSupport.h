// Hand-written pieces of the engine's binding package (bindings/Tern2d.pkg) where the generated call would
// trust a script too far.
#pragma once

#include "cocoa/CCGeometry.h"
#include "include/ccTypes.h"
#include <vector>
#include "tolua++.h"

namespace tern2d {

// The point-list primitives as scripts reach them: a script passes one point value, never a C array, so at
// most that one point is read whatever count it gives.
void ccDrawPointsOfScript(const CCPoint *points, unsigned int numberOfPoints);
void ccDrawPolyOfScript(const CCPoint *vertices, unsigned int numberOfVertices, bool closePolygon);
void ccDrawSolidPolyOfScript(const CCPoint *vertices, unsigned int numberOfVertices, ccColor4F color);

class CCPointArray;
// The array's own point list, as a read-only view for scripts.
const std::vector<CCPoint *> &ccPointArrayControlPointsOfScript(CCPointArray *self);
// Gives the array copies of the listed points: the list may belong to another array (or to this one), which
// keeps owning its points. A null list empties the array.
void ccPointArraySetControlPointsOfScript(CCPointArray *self, const std::vector<CCPoint *> *controlPoints);

class CCShuffleTiles;
class CCTurnOffTiles;
// shuffle(value, length) as scripts call it: the engine shuffles `length` elements of an array, and a script
// hands over one value, so any length from 1 up (a negative one reads as a huge unsigned) shuffles just that
// one. Returns the array's element.
unsigned int ccShuffleOfScript(CCShuffleTiles *self, unsigned int value, int length);
unsigned int ccShuffleOfScript(CCTurnOffTiles *self, unsigned int value, int length);
// getDelta at a tile position inside the grid; elsewhere (logged) or before the action started, a zero size.
CCSize ccShuffleTilesDeltaOfScript(CCShuffleTiles *self, const CCSize &pos);

} // namespace tern2d

// CCString:createWithData(bytes, length) copies no more than the Lua string holds; nil bytes give nil.
#define TOLUA_DISABLE_tolua_Tern2d_CCString_createWithData00
int tolua_Tern2d_CCString_createWithData00(lua_State *L);
// CCArray:createWithObject(nil) gives nil rather than an empty array.
#define TOLUA_DISABLE_tolua_Tern2d_CCArray_createWithObject00
int tolua_Tern2d_CCArray_createWithObject00(lua_State *L);
// CCTransitionFade:create(duration, scene [, colour]): one variant whose colour, when absent, is black (the
// generator would make the optional value a second variant).
#define TOLUA_DISABLE_tolua_Tern2d_CCTransitionFade_create00
int tolua_Tern2d_CCTransitionFade_create00(lua_State *L);
// CCPointArray:setControlPoints(list): the list (a point-list value, read-only or not, or nil) is checked by
// its metatable alone and copied.
#define TOLUA_DISABLE_tolua_Tern2d_CCPointArray_setControlPoints00
int tolua_Tern2d_CCPointArray_setControlPoints00(lua_State *L);
// CCPointArray:getControlPoints(): the array's own list as a read-only point-list value.
#define TOLUA_DISABLE_tolua_Tern2d_CCPointArray_getControlPoints00
int tolua_Tern2d_CCPointArray_getControlPoints00(lua_State *L);
