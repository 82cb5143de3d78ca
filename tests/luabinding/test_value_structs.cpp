// The value structs, points, sizes, rectangles and transforms as scripts use them: conversions of their
// members, views that write through and keep their parent alive, the exact errors, the constructors, and
// the life of script-owned values.
#include "LuaTestFixture.h"
#include "CoverageGroups.h"

#include <cstddef>
#include <cstdio>

#include "cocoa/CCAffineTransform.h"
#include "cocoa/CCGeometry.h"
#include "effects/CCGrid.h"
#include "include/ccTypes.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

class ValueStructTest : public LuaTest
{
protected:
    // The collector of `klass` counts its calls in the global `collected[klass]`.
    void countCollections(const std::string &klass)
    {
        // rawget and rawset reach the class table directly, without its metamethods. The wrapper
        // passes the value on to the original collector, so counting does not leak it. Call this
        // once per class in a test: a second call would wrap the wrapper and count each collection
        // twice. klass is pasted into the script as it is, so it must be a valid Lua name.
        ASSERT_EQ(run("collected = collected or {}; collected." + klass + " = 0\n" + "local class = " + klass +
                      "; local free = rawget(class, '.collector')\n" + "rawset(class, '.collector', function(u) " +
                      "collected." + klass + " = collected." + klass + " + 1; return free(u) end)"),
                  "");
    }
};

// The value registered as a global by a script, as the pointer its userdata holds.
template <typename T>
T *globalValue(lua_State *L, const char *name)
{
    lua_getglobal(L, name);
    // T is not checked against the userdata's type, so the caller must name the right one. A
    // global that is nil gives a null pointer, which is why callers assert before dereferencing.
    T *value = static_cast<T *>(tolua_tousertype(L, -1, nullptr));
    // The pop restores the stack. The pointer stays good afterwards because the global, not the
    // stack slot, keeps the value alive.
    lua_pop(L, 1);
    return value;
}

// The double a float member reads back as, in the text `record` gives it.
std::string floatText(double number)
{
    char text[64];
    // Narrowing to float first reproduces the loss a float member causes: 0.1 becomes
    // 0.10000000149011612. Seventeen significant digits are enough to tell any two doubles apart,
    // and such a text fits easily in 64 characters.
    std::snprintf(text, sizeof text, "%.17g", static_cast<double>(static_cast<float>(number)));
    return text;
}

TEST_F(ValueStructTest, MembersConvertAsTheirKindSays)
{
    // Byte members drop the fraction and wrap modulo 256: 300 gives 300 - 256 = 44, and -1 gives
    // 255. Blend factors clamp to the unsigned 32-bit range instead, so -1 gives 0 and 4294967296
    // gives 4294967295. A float member clamps as well, 1e300 becoming the largest float and not
    // infinity. Numeric strings are accepted as numbers. The last two cases show that new values
    // start zeroed.
    struct Case
    {
        const char *code;
        std::string read;
    } cases[] = {
        {"local c = ccColor4B(); c.a = 256; return c.a", "0"},
        {"local c = ccColor4B(); c.a = 255.9; return c.a", "255"},
        {"local c = ccColor4B(); c.a = 300; return c.a", "44"},
        {"local c = ccColor4B(); c.a = -1; return c.a", "255"},
        {"local c = ccColor3B(); c.g = '7'; return c.g", "7"},
        {"local b = ccBlendFunc(); b.src = -1; return b.src", "0"},
        {"local b = ccBlendFunc(); b.dst = 4294967296; return b.dst", "4294967295"},
        {"local b = ccBlendFunc(); b.src = 771.9; return b.src", "771"},
        {"local v = ccVertex2F(); v.x = 0.1; return v.x", floatText(0.1)},
        {"local f = ccAnimationFrameData(); f.delay = 0.1; return f.delay", floatText(0.1)},
        {"local c = ccColor4F(); c.r = 1e300; return c.r", floatText(3.4028234663852886e38)},
        {"local c = ccColor3B(); return c.r + c.g + c.b", "0"},
        {"local b = ccBlendFunc(); return b.src + b.dst", "0"},
    };
    for (const Case &c : cases) {
        // Records pile up across runs, so they are emptied to leave just this case's value for the
        // comparison.
        records().clear();
        // The case's code sits in a function of its own so that it can use return. Formatting with
        // %.17g keeps digits that a shorter number format would round away, which the float cases
        // depend on.
        ASSERT_EQ(run(std::string("record(string.format('%.17g', (function() ") + c.code + " end)()))"), "")
            << c.code;
        EXPECT_EQ(records(), std::vector<std::string>{c.read}) << c.code;
    }
}

// Members lie in the native structs in the order listed; scripts reach each by its own name.
TEST_F(ValueStructTest, CornerOrdersAreTheStructOrders)
{
    // These checks run at compile time, so reordering a struct stops the build. A ccVertex2F is
    // two floats, 8 bytes, which puts the four corners at 0, 8, 16 and 24. The corner order
    // differs from struct to struct, so it cannot be carried over from one to another.
    static_assert(offsetof(ccQuad2, tl) == 0 && offsetof(ccQuad2, tr) == 8 && offsetof(ccQuad2, bl) == 16 &&
                      offsetof(ccQuad2, br) == 24,
                  "ccQuad2: tl, tr, bl, br");
    // A corner is three floats, 12 bytes, so tr in fourth place starts at 36.
    static_assert(offsetof(ccQuad3, bl) == 0 && offsetof(ccQuad3, tr) == 36, "ccQuad3: bl, br, tl, tr");
    // One vertex takes 12 bytes of position, 4 of colour and 8 of texture coordinates, 24 in all,
    // so bl comes second and tr third.
    static_assert(offsetof(ccV3F_C4B_T2F_Quad, tl) == 0 && offsetof(ccV3F_C4B_T2F_Quad, bl) == 24 &&
                      offsetof(ccV3F_C4B_T2F_Quad, tr) == 48,
                  "ccV3F_C4B_T2F_Quad: tl, bl, tr, br");
    // With a two-float position the vertex shrinks to 8 + 4 + 8 = 20 bytes, and tl in third place
    // starts at 40.
    static_assert(offsetof(ccV2F_C4B_T2F_Quad, bl) == 0 && offsetof(ccV2F_C4B_T2F_Quad, tl) == 40,
                  "ccV2F_C4B_T2F_Quad: bl, br, tl, tr");
    // br is second in both: after one 8-byte texture coordinate, and after one vertex of 8 + 16 +
    // 8 = 32 bytes, its colour being four floats.
    static_assert(offsetof(ccT2F_Quad, br) == 8 && offsetof(ccV2F_C4F_T2F_Quad, br) == 32,
                  "bl, br, tl, tr");
    // Four texture corners of 8 bytes fill the first 32, and the float delay takes 4 more before
    // size.
    static_assert(offsetof(ccAnimationFrameData, delay) == 32 && offsetof(ccAnimationFrameData, size) == 36,
                  "texCoords, delay, size");
    // Each corner gets a different number, so a binding that mixed up two corners would show as a
    // wrong value on the native side. The values are globals so that they stay alive while C++
    // reads them.
    ASSERT_EQ(run("q2 = ccQuad2(); q2.tl.x = 1; q2.tr.x = 2; q2.bl.x = 3; q2.br.x = 4\n"
                  "q3 = ccV3F_C4B_T2F_Quad(); q3.tl.vertices.z = 1; q3.bl.colors.g = 2; q3.tr.texCoords.v = 3\n"
                  "q3.br.vertices.x = 4\n"
                  "frame = ccAnimationFrameData(); frame.size.width = 32; frame.texCoords.tr.u = 0.5"),
              "");
    const ccQuad2 *q2 = globalValue<ccQuad2>(L, "q2");
    ASSERT_NE(q2, nullptr);
    EXPECT_EQ(q2->tl.x, 1);
    EXPECT_EQ(q2->tr.x, 2);
    EXPECT_EQ(q2->bl.x, 3);
    EXPECT_EQ(q2->br.x, 4);
    const ccV3F_C4B_T2F_Quad *q3 = globalValue<ccV3F_C4B_T2F_Quad>(L, "q3");
    ASSERT_NE(q3, nullptr);
    EXPECT_EQ(q3->tl.vertices.z, 1);
    EXPECT_EQ(q3->bl.colors.g, 2);
    EXPECT_EQ(q3->tr.texCoords.v, 3);
    EXPECT_EQ(q3->br.vertices.x, 4);
    const ccAnimationFrameData *frame = globalValue<ccAnimationFrameData>(L, "frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size.width, 32);
    // 0.5 is exact in a float, so plain equality is sound here, as it is for the whole numbers
    // above.
    EXPECT_EQ(frame->texCoords.tr.u, 0.5f);
}

TEST_F(ValueStructTest, ViewsWriteThroughAndAssignmentCopies)
{
    // q.tr.colors is a view inside a view, and the write through it reaches q without touching tl.
    // Assigning v to quad.br copies it, so changing v to 10 afterwards leaves 9 in the quad. The
    // same holds for the colour given to sprite, whose own b is then written as 300 and wraps to
    // 44.
    ASSERT_EQ(run("local q = ccV2F_C4B_T2F_Quad(); q.tr.colors.a = 128\n"
                  "local v = ccVertex2F(); v.x = 9\n"
                  "local quad = ccQuad2(); quad.br = v; v.x = 10\n"
                  "local sprite = ccPointSprite(); sprite.color = ccColor4B(); sprite.color.b = 300\n"
                  "record(q.tr.colors.a, q.tl.colors.a, quad.br.x, v.x, sprite.color.b)"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"128 0 9 10 44"});
}

// A member that starts at its parent's first byte is a userdata of its own, typed as the member.
TEST_F(ValueStructTest, MembersAtTheFirstByteAreValuesOfTheirOwn)
{
    // tl and q have the same address, so a lookup by address alone would hand back q when asked
    // for q.tl. The type has to count too. While tl is held, reading q.tl again gives that same
    // userdata.
    ASSERT_EQ(run("local q = ccQuad2(); local tl = q.tl\n"
                  "local r = CCRect(); r.origin.x = 1; r.size.width = 2\n"
                  "local s = ccPointSprite(); s.pos.y = 3\n"
                  "record(rawequal(q, tl), tolua.type(q), tolua.type(tl), rawequal(tl, q.tl))\n"
                  "record(r.origin.x, r.size.width, tolua.type(r), tolua.type(r.origin), rawequal(r, r.origin))\n"
                  "record(s.pos.y, tolua.type(s), tolua.type(s.pos))"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"false ccQuad2 ccVertex2F true",
                                                   "1 2 CCRect CCPoint false", "3 ccPointSprite ccVertex2F"}));
}

TEST_F(ValueStructTest, WrongCallsAndAssignmentsRaiseTheirErrors)
{
    // The userdata stores just a pointer to this value, so it is static to remain valid for as
    // long as scripts can reach it. The const_cast serves the call's signature; on the Lua side
    // the const in the type name is what bars its use as a writable value.
    static const ccVertex2F kShared = {1, 2};
    tolua_pushusertype(L, const_cast<ccVertex2F *>(&kShared), "const ccVertex2F");
    lua_setglobal(L, "sharedVertex");
    struct Case
    {
        const char *code;
        // This is looked for within the whole message and need not equal it, so text placed around
        // the error does not matter.
        const char *error;
    } cases[] = {
        {"ccQuad2().tl = ccVertex3F()",
         "invalid type in variable assignment.\n     value is 'ccVertex3F'; 'ccVertex2F' expected."},
        {"ccQuad2().tl = nil", "invalid type in variable assignment.\n     value is 'nil'; 'value' expected."},
        {"ccQuad2().tl = sharedVertex",
         "invalid type in variable assignment.\n     value is 'const ccVertex2F'; 'ccVertex2F' expected."},
        {"CCRect().origin = CCSize()",
         "invalid type in variable assignment.\n     value is 'CCSize'; 'CCPoint' expected."},
        {"ccColor3B().r = 'x'", "invalid type in variable assignment.\n     value is 'string'; 'number' expected."},
        {"ccColor4F.new()", "error in function 'new'.\n     argument #1 is '[no object]'; 'ccColor4F' expected."},
        {"ccColor3B(1)", "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected."},
        {"ccQuad2:new_local(ccQuad2())",
         "error in function 'new'.\n     argument #2 is 'ccQuad2'; '[no object]' expected."},
        {"CCSize:new(1)", "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected."},
        {"CCPoint('x', 1)", "error in function 'new'.\n     argument #2 is 'string'; '[no object]' expected."},
        {"CCRect(1, 2, 3)", "error in function 'new'.\n     argument #2 is 'number'; '[no object]' expected."},
        {"CCPoint(1, 2):equals(nil)", "error in function 'equals'.\n     argument #2 is 'nil'; 'value' expected."},
        {"CCRect():containsPoint(CCSize())",
         "error in function 'containsPoint'.\n     argument #2 is 'CCSize'; 'const CCPoint' expected."},
    };
    for (const Case &c : cases) {
        const std::string error = run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << "\n" << error;
    }
    // A read-only view passes where a read-only value is asked for.
    ASSERT_EQ(run("record(CCRect(0, 0, 2, 2):containsPoint(CCPoint(1, 1)), "
                  "CCPoint(1, 2):equals(tolua.cast(sharedVertex, 'const CCPoint')))"),
              "");
    // The point (1, 1) lies within the 2 by 2 rectangle. The cast reads the shared vertex {1, 2}
    // as a point, which equals CCPoint(1, 2).
    EXPECT_EQ(records(), std::vector<std::string>{"true true"});
}

TEST_F(ValueStructTest, NullSelfNamesTheMember)
{
    *static_cast<void **>(lua_newuserdata(L, sizeof(void *))) = nullptr;
    // With the class's metatable on a block that holds a null pointer, the value passes as a
    // ccColor3B, and just the null check stands between the script and a read through null.
    // Setting the metatable and then the global leaves the stack as it was.
    luaL_getmetatable(L, "ccColor3B");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "cleared");
    EXPECT_NE(run("return cleared.r").find("invalid 'self' in accessing variable 'r'"), std::string::npos);
    // Writing goes through a different function from reading, so its null check is tested
    // separately.
    EXPECT_NE(run("cleared.b = 1").find("invalid 'self' in accessing variable 'b'"), std::string::npos);
}

TEST_F(ValueStructTest, GeometryConstructorsAndQueries)
{
    // Rectangles include their edges: (10, 10) is inside the 10 by 10 one and 10.01 is not, and
    // two that share just a corner intersect. Negative sizes are kept as given, so a width of -5
    // from 0 puts getMaxX at -5, below getMinX at 0, with the middle at -2.5. Equality tells 10
    // from 10.001.
    ASSERT_EQ(run("local p, q, n = CCPoint(), CCPoint(1, 2), CCPoint:new_local('3', 4)\n"
                  "record(p.x, p.y, q.x, q.y, n.x, n.y)\n"
                  "local s = CCSize(-1, 2.5); record(s.width, s.height, CCSize():equals(CCSize:new_local(0, 0)))\n"
                  "local r = CCRect(0, 0, 10, 10)\n"
                  "record(r:containsPoint(CCPoint(10, 10)), r:containsPoint(CCPoint(0, 0)), "
                  "r:containsPoint(CCPoint(10.01, 5)))\n"
                  "local w = CCRect(0, 0, -5, 3)\n"
                  "record(w.size.width, w:getMaxX(), w:getMinX(), w:getMidX())\n"
                  "record(r:intersectsRect(CCRect(10, 10, 1, 1)), r:intersectsRect(CCRect(0, 10.5, 1, 1)), "
                  "r:equals(CCRect(0, 0, 10, 10)), r:equals(CCRect(0, 0, 10, 10.001)))"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"0 0 1 2 3 4", "-1 2.5 true", "true true false",
                                                   "-5 -5 0 -2.5", "true false true false"}));
}

// `new` values are the script's and never collected: the test frees this one itself.
TEST_F(ValueStructTest, NewValuesAreNotCollected)
{
    ASSERT_EQ(run("made = CCRect:new(1, 2, 3, 4); local weak = setmetatable({ made }, { __mode = 'v' })\n"
                  "collectgarbage(); collectgarbage(); record(weak[1] ~= nil, made:getMaxX())"),
              "");
    EXPECT_EQ(records(), std::vector<std::string>{"true 4"});
    // The pointer has to be taken while the global still holds the userdata, as Lua offers no
    // other way to reach the rectangle.
    CCRect *made = globalValue<CCRect>(L, "made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->size.height, 4);
    delete made;
    // Clearing the global right after the delete keeps later script code from using a userdata
    // whose rectangle is gone.
    ASSERT_EQ(run("made = nil"), "");
}

TEST_F(ValueStructTest, ScriptOwnedValueIsFreedOnceAfterItsLastReference)
{
    // The counters go in before any value exists, so no collection can escape them.
    countCollections("ccColor4B");
    countCollections("CCRect");
    // kept and other are two references to one colour, so dropping other leaves the count at 0 and
    // dropping kept brings it to 1. The rectangle has a single reference and goes at once. The
    // last collection checks that neither value is freed a second time.
    ASSERT_EQ(run("kept = ccColor4B(); local other = kept; local rect = CCRect:new_local(1, 2, 3, 4)\n"
                  "rect = nil; collectgarbage(); collectgarbage()\n"
                  "record(collected.ccColor4B, collected.CCRect)\n"
                  "other = nil; collectgarbage(); record(collected.ccColor4B)\n"
                  "kept = nil; collectgarbage(); collectgarbage(); record(collected.ccColor4B)\n"
                  "collectgarbage(); record(collected.ccColor4B, collected.CCRect)"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"0 1", "0", "1", "1 1"}));
}

// A member view keeps its script-owned parent: the parent's memory lives while the view does.
TEST_F(ValueStructTest, ViewKeepsItsParentAlive)
{
    countCollections("ccQuad2");
    countCollections("ccV2F_C4B_T2F_Quad");
    // Both parents are temporaries, so after the statement nothing but the views refers to them.
    // The writes come after four collections and would land in freed memory if a view did not hold
    // its parent. The colour view sits two levels deep, so it must keep tr alive, and through it
    // the quad.
    ASSERT_EQ(run("corner = ccQuad2().br; colour = ccV2F_C4B_T2F_Quad().tr.colors\n"
                  "for i = 1, 4 do collectgarbage() end\n"
                  "corner.x = 5; colour.a = 7\n"
                  "record(collected.ccQuad2, collected.ccV2F_C4B_T2F_Quad, corner.x, colour.a)\n"
                  "corner, colour = nil, nil\n"
                  // Each view in the chain takes its own cycles to go before the one it lies in can.
                  "for i = 1, 10 do collectgarbage() end\n"
                  "record(collected.ccQuad2, collected.ccV2F_C4B_T2F_Quad)"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"0 0 5 7", "1 1"}));
}

// Transforms come to scripts by value from native code; their fields are plain floats.
TEST_F(ValueStructTest, AffineTransformFields)
{
    countCollections("CCAffineTransform");
    // The braces fill a, b, c, d, tx and ty in that order. Pushing the pointer alone does not make
    // Lua its owner.
    tolua_pushusertype(L, new CCAffineTransform{1, 0, 0, 1, 5, 6}, "CCAffineTransform");
    // Registering the value at the top of the stack hands the allocation over to the collector.
    // Without this the transform would leak and the count checked at the end would stay at 0.
    tolua_register_gc(L, lua_gettop(L));
    lua_setglobal(L, "transform");
    // Fields are written and read back through the same userdata: ty goes from 6 to -2, and 0.1 is
    // rounded to float. Dropping the global then leaves the transform without a reference, so it
    // is collected once.
    ASSERT_EQ(run("transform.b = 0.1; transform.ty = -2\n"
                  "record(transform.a, transform.c, transform.d, transform.tx, transform.ty, "
                  "transform.b == transform.b + 0, string.format('%.17g', transform.b))\n"
                  "transform = nil; collectgarbage(); collectgarbage(); record(collected.CCAffineTransform)"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1 0 1 5 -2 true " + floatText(0.1), "1"}));
}

TEST_F(ValueStructTest, ObjectCountsCopiesAndAutoreleases)
{
    // A created node has a count of 1, held by the pool. autorelease returns the node itself and
    // leaves the count at 2, because the matching release waits until the pool drains. isEqual
    // compares identity, so another new node differs. The array's copy comes back typed as
    // CCObject with one reference belonging to the script, which has to release it.
    ASSERT_EQ(run("local node = CCNode:create(); local before = node:retainCount()\n"
                  "node:retain(); local retained = node:retainCount(); node:release()\n"
                  "record(before, retained, node:retainCount(), node:isSingleReference())\n"
                  "record(node:copy(), node:isEqual(node), node:isEqual(nil), node:isEqual(CCNode:create()))\n"
                  "node:retain(); record(rawequal(node:autorelease(), node), node:retainCount())\n"
                  "local copy = CCArray:create():copy()\n"
                  "record(tolua.type(copy), copy:retainCount()); copy:release()"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1 2 1 true", "nil true false false", "true 2", "CCObject 1"}));
}

TEST_F(ValueStructTest, CoverageCallsEveryName)
{
    // The class list is looked up by group name, so a struct added to that group is exercised here
    // without a change to this test.
    const std::vector<std::string> &classes = luatest::coverageClasses("value_structs");
    EXPECT_EQ(coverageRun(classes, "value_structs"), std::vector<std::string>{});
}

} // namespace
