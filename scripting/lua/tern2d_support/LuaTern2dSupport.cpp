/*
 * Adapts drawing, point list, tile shuffle and creation calls to what a script can pass. The
 * helpers ending in OfScript limit counts, copy lists and check ranges before they call the
 * engine. The functions taking only a lua_State do the whole binding themselves: they check
 * argument types, convert the values, call the engine and push any result. The two control point
 * bindings belong together, since the userdata one creates carries a metatable that the other
 * accepts.
 */
#include "tern2d_support/LuaTern2dSupport.h"

#include <algorithm>
#include <cmath>

#include "actions/CCActionCatmullRom.h"
#include "actions/CCActionTiledGrid.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCString.h"
#include "draw_nodes/CCDrawingPrimitives.h"
#include "platform/CCCommon.h"
#include "layers_scenes_transitions_nodes/CCTransition.h"
#include "tolua/tolua_fast.h"
#include "tolua/tolua_fix.h"
#include "tolua/tolua_number.h"
#include "tolua/tolua_owned.h"

namespace tern2d {

void ccDrawPointsOfScript(const CCPoint *points, unsigned int numberOfPoints)
{
    // Only one point is taken to lie behind the pointer, so a count of 5 becomes 1, and 0 stays 0.
    // A larger count would read past that point.
    ccDrawPoints(points, std::min(numberOfPoints, 1u));
}

void ccDrawPolyOfScript(const CCPoint *vertices, unsigned int numberOfVertices, bool closePolygon)
{
    ccDrawPoly(vertices, std::min(numberOfVertices, 1u), closePolygon);
}

void ccDrawSolidPolyOfScript(const CCPoint *vertices, unsigned int numberOfVertices, ccColor4F color)
{
    ccDrawSolidPoly(vertices, std::min(numberOfVertices, 1u), color);
}

const std::vector<CCPoint *> &ccPointArrayControlPointsOfScript(CCPointArray *self)
{
    return *self->getControlPoints();
}

void ccPointArraySetControlPointsOfScript(CCPointArray *self, const std::vector<CCPoint *> *controlPoints)
{
    // Copied before the array frees its old points, which the list may be.
    auto *copies = new std::vector<CCPoint *>();
    // A null list leaves the copy empty, which is how nil from a script clears the array's points.
    if (controlPoints) {
        copies->reserve(controlPoints->size());
        for (const CCPoint *point : *controlPoints) {
            // A null entry becomes the zero point, so the number of points and the places of the
            // later ones stay the same.
            copies->push_back(new CCPoint(point ? *point : CCPointZero));
        }
    }
    // The new list and its points are handed over here; nothing in this function frees them.
    self->setControlPoints(copies);
}

namespace {

template <class Action> unsigned int shuffleOne(Action *self, unsigned int value, int length)
{
    unsigned int array[1] = {value};
    // The array has a single element, so the length must not exceed 1. A length of -1 turns into a
    // huge unsigned value and is then cut to 1.
    self->shuffle(array, std::min(static_cast<unsigned int>(length), 1u));
    return array[0];
}

} // namespace

unsigned int ccShuffleOfScript(CCShuffleTiles *self, unsigned int value, int length)
{
    return shuffleOne(self, value, length);
}

unsigned int ccShuffleOfScript(CCTurnOffTiles *self, unsigned int value, int length)
{
    return shuffleOne(self, value, length);
}

CCSize ccShuffleTilesDeltaOfScript(CCShuffleTiles *self, const CCSize &pos)
{
    // The engine folds the position into one index, so a column or row outside the grid could still land on
    // another tile's entry.
    const CCSize &grid = self->getGridSize();
    // Written as a negated test so that a NaN coordinate, which fails every comparison, is refused
    // as well. On a 10 x 5 grid, (2, 5) is refused because rows run from 0 to 4.
    if (!(pos.width >= 0 && pos.height >= 0 && pos.width < grid.width && pos.height < grid.height)) {
        CCLog("CCShuffleTiles:getDelta: (%g, %g) is outside the %g x %g grid", pos.width, pos.height, grid.width,
              grid.height);
        return CCSizeZero;
    }
    // Fractions are dropped to name a whole tile: (2.7, 4.2) asks for tile (2, 4).
    return self->getDelta(CCSize(std::floor(pos.width), std::floor(pos.height)));
}

} // namespace tern2d

using namespace tern2d;

int tolua_Tern2d_CCString_createWithData00(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCString", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'createWithData'.", &err);
        return 0;
    }
    size_t available = 0;
    // The length comes from Lua and counts embedded zero bytes, so binary data is not cut short at
    // the first zero.
    const char *bytes = lua_isnil(L, 2) ? nullptr : lua_tolstring(L, 2, &available);
    const unsigned int length = tolua_tonumber_as<unsigned int>(L, 3, 0);
    CCString *string = nullptr;
    if (bytes) {
        // Never reads beyond the Lua string: a length of 10 with a 4-byte string takes 4 bytes,
        // and a length of 2 takes the first 2.
        const size_t taken = std::min<size_t>(length, available);
        string = CCString::createWithData(reinterpret_cast<const unsigned char *>(bytes), taken);
    }
    toluafix_pushccobject(L, string, "CCString");
    return 1;
}

int tolua_Tern2d_CCArray_createWithObject00(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCArray", 0, &err) || !tolua_isusertype(L, 2, "CCObject", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'createWithObject'.", &err);
        return 0;
    }
    CCObject *object = static_cast<CCObject *>(tolua_tousertype(L, 2, nullptr));
    // A nil object gives a null result, without asking the engine for an array around a null
    // entry.
    toluafix_pushccobject(L, object ? CCArray::createWithObject(object) : nullptr, "CCArray");
    return 1;
}

int tolua_Tern2d_CCTransitionFade_create00(lua_State *L)
{
    tolua_Error err;
    // The colour may be left out, in which case black is used below, but an explicit nil in its
    // place is an error.
    if (!tolua_isusertable(L, 1, "CCTransitionFade", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !tolua_isusertype(L, 3, "CCScene", 0, &err) ||
        (tolua_isvaluenil(L, 4, &err) || !tolua_isusertype(L, 4, "const ccColor3B", 1, &err)) ||
        !tolua_isnoobj(L, 5, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    const float duration = tolua_tonumber_as<float>(L, 2, 0);
    CCScene *scene = static_cast<CCScene *>(tolua_tousertype(L, 3, nullptr));
    const ccColor3B *colour = static_cast<const ccColor3B *>(tolua_tousertype(L, 4, nullptr));
    toluafix_pushccobject(L, CCTransitionFade::create(duration, scene, colour ? *colour : ccBLACK), "CCTransitionFade");
    return 1;
}

namespace {

bool isPointList(lua_State *L, int lo)
{
    // When there is no metatable lua_getmetatable pushes nothing, so this early return leaves the
    // stack as it was.
    if (lua_type(L, lo) != LUA_TUSERDATA || !lua_getmetatable(L, lo)) {
        return false;
    }
    bool found = false;
    for (const char *name : {"std::vector<CCPoint*>", "const std::vector<CCPoint*>"}) {
        luaL_getmetatable(L, name);
        // The registered metatable is on top and the value's own just below it. A name that was
        // never registered yields nil, which equals no metatable.
        found = found || lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return found;
}

} // namespace

int tolua_Tern2d_CCPointArray_setControlPoints00(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCPointArray", 0, &err) || !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'setControlPoints'.", &err);
        return 0;
    }
    if (!lua_isnil(L, 2) && !isPointList(L, 2)) {
        // isPointList fills in no error record, so the fields tolua_error builds its message from
        // are set by hand.
        err.index = 2;
        err.array = 0;
        err.type = "const std::vector<CCPoint*>";
        tolua_error(L, "#ferror in function 'setControlPoints'.", &err);
        return 0;
    }
    auto *self = static_cast<CCPointArray *>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setControlPoints'", nullptr);
        return 0;
    }
    if (lua_isnil(L, 2)) {
        ccPointArraySetControlPointsOfScript(self, nullptr);
        return 0;
    }
    const auto *list = static_cast<const std::vector<CCPoint *> *>(tolua_tousertype(L, 2, nullptr));
    if (!list) {
        // The list of an array that died: nothing to copy, and not the same as nil (which empties).
        CCLog("CCPointArray::setControlPoints: the list's array is gone, nothing copied");
        return 0;
    }
    ccPointArraySetControlPointsOfScript(self, list);
    return 0;
}

int tolua_Tern2d_CCPointArray_getControlPoints00(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCPointArray", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getControlPoints'.", &err);
        return 0;
    }
    auto *self = static_cast<CCPointArray *>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'getControlPoints'", nullptr);
        return 0;
    }
    // A fresh value on every call: the runtime's pointer cache misbehaves for a type without a class table.
    // The array keeps its one list for life, so the value is good until the array dies, and detached then.
    *static_cast<void **>(lua_newuserdata(L, sizeof(void *))) = self->getControlPoints();
    // This is one of the two names isPointList accepts, so a script can pass the list straight
    // back to setControlPoints.
    luaL_getmetatable(L, "const std::vector<CCPoint*>");
    lua_setmetatable(L, -2);
    // lua_setmetatable has popped the metatable, so index -1 is the new userdata. Tying it to the
    // array is what gets it detached when the array dies.
    toluafix_tieview(L, -1, static_cast<CCObject *>(self));
    return 1;
}
