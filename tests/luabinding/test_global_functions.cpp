// The engine's global functions as scripts call them: the expected values of the colour, point and
// transform math, the matrix stacks read back through a kmMat4, the log and the message box, and the
// drawing primitives inside a node's draw on the headless surface.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "CCDirector.h"
#include "actions/CCActionCatmullRom.h"
#include "cocoa/CCAutoreleasePool.h"
#include "dispatch/MainQueue.h"
#include "gl/GLSurface.h"
#include "kazmath/GL/matrix.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCTime.h"
#include "platform/linux/CCEGLView.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/ImageCompare.h"
#include "textures/CCTextureCache.h"
#include "ui/AlertView.h"
#include "ui/Window.h"

using namespace tern2d;
using luatest::LuaTest;

namespace {

// Lua helpers that turn results into short text, so a whole struct can be compared with one
// string. n() rounds by floor(x * 10000 + 0.5) / 10000, so pi / 2 reads 1.5708, and the v == 0
// test also catches -0. fails() keeps just the first line of an error, failure() keeps the full
// text but strips the leading chunk name and line position. The parentheses around gsub drop its
// second result, the replacement count.
const char *kHelpers = R"(
-- Numbers rounded to 4 decimals, so that float noise and -0 read alike.
function n(x) local v = math.floor(x * 10000 + 0.5) / 10000 if v == 0 then v = 0 end return string.format("%g", v) end
function pt(p) return n(p.x) .. "," .. n(p.y) end
function sz(s) return n(s.width) .. "," .. n(s.height) end
function rc(r) return pt(r.origin) .. " " .. sz(r.size) end
function c4(c) return n(c.r) .. "," .. n(c.g) .. "," .. n(c.b) .. "," .. n(c.a) end
function tf(t) return n(t.a) .. "," .. n(t.b) .. "," .. n(t.c) .. "," .. n(t.d) .. "," .. n(t.tx) .. "," .. n(t.ty) end
function fails(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):match("^[^\n]*")) end
function failure(f, ...) local ok, err = pcall(f, ...) return ok and "no error" or (tostring(err):gsub("^%[string [^\n]-%]:%d+: ", "")) end
)";

// Loads the helpers as Lua globals before a test, so later run() calls and the derived fixtures
// can use them.
class GlobalFunctionTest : public LuaTest
{
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        // run() gives an empty string on success and the error text otherwise. A fatal failure
        // here in SetUp makes GoogleTest skip the test body.
        ASSERT_EQ(run(kHelpers), "");
    }
    void TearDown() override
    {
        // Later tests find the stacks as a fresh process does: created on first use.
        kmGLFreeAll();
        LuaTest::TearDown();
    }

    // Evaluates each expression and compares the text it gives.
    void expectValues(const std::vector<std::pair<std::string, std::string>> &cases)
    {
        // The expression goes straight into record(), which joins several results with spaces, so
        // a function returning three values still makes one line such as "false 7 8". A Lua error
        // ends the loop, since the ASSERT returns from this helper, while a wrong value is
        // reported and the next case still runs.
        for (const auto &[expression, expected] : cases) {
            // Without the clear, the records of earlier cases would still be there and the
            // one-element comparison would fail.
            records().clear();
            ASSERT_EQ(run("record(" + expression + ")"), "") << expression;
            EXPECT_EQ(records(), std::vector<std::string>{expected}) << expression;
        }
    }
};

TEST_F(GlobalFunctionTest, ColourAndVertexMakers)
{
    // Byte channels wrap modulo 256 instead of clamping: 256 gives 0, -1 gives 255, 300 gives 44
    // and 511 gives 255. Fractions are cut off (1.9 becomes 1) and a numeric string is converted.
    // Float colours keep values outside 0 to 1. Going from bytes to floats divides by 255, so 51
    // gives 0.2 and 102 gives 0.4, and a colour without alpha gets alpha 1.
    expectValues({
        {"(function() local c = ccc3(256, -1, 300) return c.r .. ',' .. c.g .. ',' .. c.b end)()", "0,255,44"},
        {"(function() local c = ccc4(1.9, '2', -2, 511) return c.r .. ',' .. c.g .. ',' .. c.b .. ',' .. c.a end)()",
         "1,2,254,255"},
        {"c4(ccc4FFromccc3B(ccc3(255, 0, 51)))", "1,0,0.2,1"},
        {"c4(ccc4FFromccc4B(ccc4(255, 0, 51, 102)))", "1,0,0.2,0.4"},
        {"c4(ccc4f(0.25, 2, -1, 0.5))", "0.25,2,-1,0.5"},
        {"ccc4FEqual(ccc4f(1, 0, 0, 1), ccc4FFromccc3B(ccc3(255, 0, 0)))", "true"},
        {"ccc4FEqual(ccc4f(1, 0, 0, 1), ccc4f(1, 0, 0, 0.5))", "false"},
        {"tolua.type(vertex2(1, 2)) .. ' ' .. vertex2(1, 2).y", "ccVertex2F 2"},
        {"tolua.type(vertex3(1, 2, 3)) .. ' ' .. vertex3(1, 2, 3).z", "ccVertex3F 3"},
        {"tolua.type(tex2(0.5, 1)) .. ' ' .. tex2(0.5, 1).u", "ccTex2F 0.5"},
        {"pt(CCPointMake(1, 2)) .. ' ' .. pt(ccp(-3, 4.5))", "1,2 -3,4.5"},
        {"sz(CCSizeMake(3, 4))", "3,4"},
        {"rc(CCRectMake(1, 2, -3, -4))", "1,2 -3,-4"},
    });
}

TEST_F(GlobalFunctionTest, PointMath)
{
    // Edge cases sit among the plain sums. The zero vector normalizes to (1, 0) and has angle 0.
    // clampf with its bounds the wrong way round, 10 and 0, still clamps to 0..10. ccpFuzzyEqual
    // counts a difference equal to the variance as a match, so 1 and 1.5 agree at 0.5. ccpRotate
    // multiplies the points like complex numbers: (1 + 2i) * i = -2 + i. ccpRotateByAngle turns
    // about its second argument: (2, 1) lies (1, 0) from the pivot (1, 1), which a quarter turn
    // makes (0, 1), giving (1, 2).
    expectValues({
        {"pt(ccpNeg(ccp(1, -2)))", "-1,2"},
        {"pt(ccpAdd(ccp(1, 2), ccp(3, 4))) .. ' ' .. pt(ccpSub(ccp(1, 2), ccp(3, 5)))", "4,6 -2,-3"},
        {"pt(ccpMult(ccp(1, 2), 3)) .. ' ' .. pt(ccpMidpoint(ccp(0, 0), ccp(2, 4)))", "3,6 1,2"},
        {"ccpDot(ccp(1, 2), ccp(3, 4)) .. ' ' .. ccpCross(ccp(1, 2), ccp(3, 4))", "11 -2"},
        {"pt(ccpPerp(ccp(1, 2))) .. ' ' .. pt(ccpRPerp(ccp(1, 2)))", "-2,1 2,-1"},
        {"pt(ccpProject(ccp(2, 2), ccp(1, 0)))", "2,0"},
        {"pt(ccpRotate(ccp(1, 2), ccp(0, 1))) .. ' ' .. pt(ccpUnrotate(ccp(1, 2), ccp(0, 1)))", "-2,1 2,-1"},
        {"ccpLengthSQ(ccp(3, 4)) .. ' ' .. ccpDistanceSQ(ccp(1, 1), ccp(4, 5))", "25 25"},
        {"ccpLength(ccp(3, 4)) .. ' ' .. ccpDistance(ccp(1, 1), ccp(4, 5))", "5 5"},
        {"pt(ccpNormalize(ccp(0, 0))) .. ' ' .. pt(ccpNormalize(ccp(0, 5)))", "1,0 0,1"},
        {"pt(ccpForAngle(math.pi / 2)) .. ' ' .. n(ccpToAngle(ccp(0, 1))) .. ' ' .. ccpToAngle(ccp(0, 0))",
         "0,1 1.5708 0"},
        {"clampf(5, 10, 0) .. ' ' .. clampf(-1, 0, 10) .. ' ' .. clampf(11, 0, 10)", "5 0 10"},
        {"pt(ccpClamp(ccp(-5, 50), ccp(0, 0), ccp(10, 10)))", "0,10"},
        {"pt(ccpFromSize(CCSizeMake(3, 4))) .. ' ' .. pt(ccpLerp(ccp(0, 0), ccp(10, 20), 0.25))", "3,4 2.5,5"},
        {"tostring(ccpFuzzyEqual(ccp(1, 1), ccp(1.5, 0.5), 0.5)) .. ' ' .. "
         "tostring(ccpFuzzyEqual(ccp(1, 1), ccp(1.6, 1), 0.5))",
         "true false"},
        {"pt(ccpCompMult(ccp(2, 3), ccp(4, 5)))", "8,15"},
        {"n(ccpAngleSigned(ccp(1, 0), ccp(0, 1))) .. ' ' .. n(ccpAngleSigned(ccp(0, 1), ccp(1, 0)))",
         "1.5708 -1.5708"},
        {"ccpAngle(ccp(1, 0), ccp(1, 0)) .. ' ' .. n(ccpAngle(ccp(1, 0), ccp(0, 3)))", "0 1.5708"},
        {"pt(ccpRotateByAngle(ccp(2, 1), ccp(1, 1), math.pi / 2))", "1,2"},
    });
}

// The line test's four steps: degenerate lines leave s and t as given; parallel lines keep the undivided
// values and hold only when they coincide.
TEST_F(GlobalFunctionTest, LineIntersection)
{
    // Globals rather than locals, because each expression below runs as a chunk of its own. A-B
    // and C-D are the diagonals of a square of side 2, so they cross halfway along both, at (1,
    // 1).
    ASSERT_EQ(run("A, B, C, D = ccp(0, 0), ccp(2, 2), ccp(0, 2), ccp(2, 0)"), "");
    // The 7 and 8 are marker values for s and t: seeing them again shows that nothing was written.
    // For the parallel pair the direction (1, 0) crossed with the offset (0, -1) gives the -1 that
    // comes back undivided. In the last case the lines meet at (2, 2), which lies past the end (1,
    // 1) of the first segment, so the segment test says false.
    expectValues({
        {"ccpLineIntersect(A, A, C, D, 7, 8)", "false 7 8"},
        {"ccpLineIntersect(A, B, C, C, 7, 8)", "false 7 8"},
        {"ccpLineIntersect(A, B, C, D, 7, 8)", "true 0.5 0.5"},
        {"pt(ccpIntersectPoint(A, B, C, D))", "1,1"},
        {"ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1), 7, 8)", "false -1 -1"},
        {"pt(ccpIntersectPoint(ccp(0, 0), ccp(1, 0), ccp(0, 1), ccp(1, 1)))", "0,0"},
        {"ccpLineIntersect(ccp(0, 0), ccp(1, 0), ccp(2, 0), ccp(3, 0), 7, 8)", "true 0 0"},
        {"ccpSegmentIntersect(A, B, C, D)", "true"},
        {"ccpSegmentIntersect(ccp(0, 0), ccp(1, 1), ccp(0, 4), ccp(4, 0))", "false"},
    });
}

TEST_F(GlobalFunctionTest, AffineTransforms)
{
    ASSERT_EQ(run("I = CCAffineTransformMakeIdentity()"), "");
    // Concat applies its first argument first: (1, 1) moves to (11, 1) and then scales to (22, 2),
    // where the other order would give (12, 2). The inverse of scale (2, 4) with offset (6, 8) has
    // offsets -6 / 2 = -3 and -8 / 4 = -2. A rotated rect comes back as its bounding box: a
    // quarter turn maps (x, y) to (-y, x), so 10 by 20 at the origin covers x from -20 to 0 and y
    // from 0 to 10. Sizes ignore the translation, so the 9, 9 has no effect.
    expectValues({
        {"tf(I)", "1,0,0,1,0,0"},
        {"tf(CCAffineTransformMake(1, 2, 3, 4, 5, 6)) .. ' ' .. tf(__CCAffineTransformMake(6, 5, 4, 3, 2, 1))",
         "1,2,3,4,5,6 6,5,4,3,2,1"},
        {"pt(CCPointApplyAffineTransform(ccp(1, 1), CCAffineTransformConcat("
         "CCAffineTransformTranslate(I, 10, 0), CCAffineTransformScale(I, 2, 2))))",
         "22,2"},
        {"pt(__CCPointApplyAffineTransform(ccp(1, 2), CCAffineTransformMake(1, 0, 0, 1, 5, 6)))", "6,8"},
        {"tf(CCAffineTransformInvert(CCAffineTransformMake(2, 0, 0, 4, 6, 8)))", "0.5,0,0,0.25,-3,-2"},
        {"rc(CCRectApplyAffineTransform(CCRectMake(0, 0, 10, 20), CCAffineTransformRotate(I, math.pi / 2)))",
         "-20,0 20,10"},
        {"sz(CCSizeApplyAffineTransform(CCSizeMake(3, 4), CCAffineTransformScale(I, 2, 3))) .. ' ' .. "
         "sz(__CCSizeApplyAffineTransform(CCSizeMake(3, 4), CCAffineTransformMake(0, 1, 1, 0, 9, 9)))",
         "6,12 4,3"},
        {"tostring(CCAffineTransformEqualToTransform(I, CCAffineTransformMakeIdentity())) .. ' ' .. "
         "tostring(CCAffineTransformEqualToTransform(I, CCAffineTransformTranslate(I, 0, 1)))",
         "true false"},
    });
}

// Every struct result is a value of its own: changing it changes no argument and no other result.
TEST_F(GlobalFunctionTest, StructResultsAreNewValues)
{
    // Writes to q and moved must not show up in p and t, which they were made from. rawequal
    // compares the userdata themselves, so two equal results of the same call still have to be two
    // objects.
    ASSERT_EQ(run(R"(
        local p = ccp(1, 2)
        local q = ccpAdd(p, ccp(0, 0))
        q.x = 9
        local r1, r2 = ccpNeg(p), ccpNeg(p)
        record(p.x, rawequal(r1, r2), tolua.type(q))
        local t = CCAffineTransformMakeIdentity()
        local moved = CCAffineTransformTranslate(t, 3, 4)
        moved.a = 7
        record(t.a, t.tx, tolua.type(moved))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1 false CCPoint", "1 0 CCAffineTransform"}));
}

// Read-only arguments take views; by-value arguments refuse them with the argument error.
TEST_F(GlobalFunctionTest, ViewsPassOnlyReadOnlyChecks)
{
    // Static because Lua receives the address, not a copy, and the global made from it must not
    // outlive the point.
    static CCPoint point(3, 4);
    // The "const " in the type name is what marks the userdata as a read-only view for the
    // argument checks.
    tolua_pushusertype(L, &point, "const CCPoint");
    lua_setglobal(L, "pointView");
    // The colour from getColor() is a const view too, so a by-value parameter rejects it. The
    // later calls cover wrong argument counts, one too few for ccpAdd and kmGLRotatef and one too
    // many for ccp, and a wrong type.
    ASSERT_EQ(run(R"(
        local colour = CCLayerRGBA:create():getColor()
        record(failure(ccc4FFromccc3B, colour))
        record(pt(ccpAdd(pointView, ccp(1, 1))), ccpLength(pointView))
        record(fails(CCPointApplyAffineTransform, pointView, CCAffineTransformMakeIdentity()))
        record(fails(ccpAdd, ccp(1, 1)))
        record(fails(ccp, 1, 2, 3))
        record(fails(kmGLRotatef, 90, 0, 0))
        record(fails(CCAffineTransformInvert, "x"))
    )"),
              "");
    // The first entry pins the complete message including its line breaks; the entries made with
    // fails() pin just the function name.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "error in function 'ccc4FFromccc3B'.\n     argument #1 is 'const ccColor3B'; "
                             "'ccColor3B' expected.\n",
                             "4,5 5", "error in function 'CCPointApplyAffineTransform'.",
                             "error in function 'ccpAdd'.", "error in function 'ccp'.",
                             "error in function 'kmGLRotatef'.", "error in function 'CCAffineTransformInvert'."}));
}

// Gives scripts the fixture's own kmMat4 as the global m, so the stacks can be read from Lua and
// the same memory checked or filled from C++.
class MatrixStackTest : public GlobalFunctionTest
{
protected:
    void SetUp() override
    {
        GlobalFunctionTest::SetUp();
        // Drops stacks left behind by earlier code in the process, so the first creating call of
        // the test starts from identity matrices.
        kmGLFreeAll();
        // Pushed without const, since scripts write to its elements and kmGLGetMatrix fills it.
        tolua_pushusertype(L, &matrix, "kmMat4");
        lua_setglobal(L, "m");
    }
    // Zeroed by the braces; the array indexing test reads an element nobody has written and
    // expects 0.
    kmMat4 matrix{};
};

TEST_F(MatrixStackTest, StacksReadBackThroughAMatrix)
{
    // Elements are stored column by column, so a translation of (1, 2, 3) appears at indices 12,
    // 13 and 14. The rotation happens between push and pop, and the second record shows it gone
    // while the translation remains. Scaling mode 5889 gives 2 there and leaves 5888 at 1.
    ASSERT_EQ(run(R"(
        kmGLMatrixMode(5888)
        kmGLLoadIdentity()
        kmGLTranslatef(1, 2, 3)
        kmGLGetMatrix(5888, m)
        record(m.mat[0], m.mat[12], m.mat[13], m.mat[14], m.mat[15])
        kmGLPushMatrix()
        kmGLRotatef(90, 0, 0, 1)
        kmGLGetMatrix(5888, m)
        rotated0, rotated1, rotated12 = m.mat[0], m.mat[1], m.mat[12]
        kmGLPopMatrix()
        kmGLGetMatrix(5888, m)
        record(m.mat[0], m.mat[1], m.mat[12])
        -- An unknown mode leaves the projection current.
        kmGLMatrixMode(5889)
        kmGLMatrixMode(1)
        kmGLScalef(2, 2, 2)
        kmGLGetMatrix(5889, m)
        record(m.mat[0])
        kmGLGetMatrix(5888, m)
        record(m.mat[0], m.mat[12])
        -- So does an unknown mode to read: the matrix keeps what it held.
        kmGLGetMatrix(7, m)
        record(m.mat[0], m.mat[12])
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1 1 2 3 1", "1 0 1", "2", "1 1", "1 1"}));
    // The angle becomes radians with the factor 0.017453, not pi / 180.
    lua_getglobal(L, "rotated0");
    lua_getglobal(L, "rotated1");
    lua_getglobal(L, "rotated12");
    // The product is about 1.57077, slightly less than pi / 2.
    const float radians = 90.0f * 0.017453f;
    // The cosine is then about 0.000026 instead of practically 0. EXPECT_FLOAT_EQ allows 4 units
    // in the last place, so a switch to pi / 180 would show here. After the three pushes, index -3
    // is rotated0 and -1 is rotated12.
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -3)), std::cos(radians));
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -2)), std::sin(radians));
    // The rotation is multiplied in on the right, so it leaves the translation column as it was.
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(L, -1)), 1.0f);
    lua_pop(L, 3);
}

TEST_F(MatrixStackTest, LoadMultiplyAndRefusals)
{
    for (int i = 0; i < 16; ++i) {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so this is three times the
        // identity.
        matrix.mat[i] = (i % 5 == 0) ? 3.0f : 0.0f;
    }
    ASSERT_EQ(run(R"(
        kmGLMatrixMode(5890)
        kmGLLoadMatrix(m)
        kmGLMultMatrix(m)
        kmGLGetMatrix(5890, m)
        record(m.mat[0], m.mat[5], m.mat[15])
        -- Nil matrices are refused without touching anything.
        kmGLLoadMatrix(nil); kmGLMultMatrix(nil); kmGLGetMatrix(5890, nil)
        kmGLGetMatrix(5890, m)
        record(m.mat[0])
        -- The base matrix is never popped.
        kmGLLoadIdentity(); kmGLTranslatef(5, 0, 0); kmGLPopMatrix(); kmGLPopMatrix()
        kmGLGetMatrix(5890, m)
        record(m.mat[12])
        -- After kmGLFreeAll the non-creating calls do nothing; the next creating call starts afresh.
        kmGLFreeAll()
        kmGLPopMatrix(); kmGLTranslatef(1, 1, 1); kmGLRotatef(30, 0, 0, 1); kmGLScalef(2, 2, 2); kmGLFreeAll()
        kmGLGetMatrix(5888, m)
        record(m.mat[0], m.mat[12])
        kmGLPushMatrix(); kmGLPopMatrix()
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"9 9 9", "9", "5", "1 0"}));
}

TEST_F(MatrixStackTest, ArrayFieldIndexing)
{
    // An index is cut towards zero before the range check, so -0.5 reaches element 0 and 15.9
    // element 15, while -1, 16 and 1e300 are out of range. Assigning a string that is not a number
    // stores 0 and raises no error. rawequal shows that reading the field twice gives the same
    // array object.
    ASSERT_EQ(run(R"(
        m.mat[3] = 2.5
        m.mat[-0.5] = 7
        record(m.mat[3], m.mat[0], m.mat[15.9], rawequal(m.mat, m.mat))
        m.mat[3] = "abc"
        record(m.mat[3])
        record(failure(function() return m.mat[16] end))
        record(failure(function() return m.mat[-1] end))
        record(failure(function() m.mat[1e300] = 1 end))
        record(failure(function() return m.mat.x end))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "2.5 7 0 true", "0", "array indexing out of range.", "array indexing out of range.",
                             "array indexing out of range.",
                             "invalid type in array indexing.\n     value is 'string'; 'number' expected.\n"}));
    // The write from Lua landed in the C++ object itself.
    EXPECT_EQ(matrix.mat[0], 7.0f);
}

TEST_F(GlobalFunctionTest, LuaLogWritesTheTextAlone)
{
    // Captured so that the exact bytes can be compared, including the line ends.
    testing::internal::CaptureStdout();
    ASSERT_EQ(run("CCLuaLog('plain text'); CCLuaLog(nil); CCLuaLog(12); CCLuaLog('')"), "");
    // nil writes nothing, not even a line end; the empty string still writes one, and the number
    // 12 is written as text.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain text\n12\n\n");
}

TEST_F(GlobalFunctionTest, MessageBoxShowsAnAlertAndReturns)
{
    // Makes the test's thread the main queue's thread before the message box touches the window.
    host::MainQueue::shared().bindToCurrentThread();
    // The record after the call shows that the script goes on without waiting for a button.
    ASSERT_EQ(run("CCMessageBox('text', nil); record('returned')"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"returned"});
    const auto &views = host::ui::Window::main().subviews();
    ASSERT_FALSE(views.empty());
    // The newest view is last in the list, so the alert is expected at the back.
    auto alert = std::dynamic_pointer_cast<host::ui::AlertView>(views.back());
    ASSERT_NE(alert, nullptr);
    // A nil title arrives as no title at all, which is different from an empty one.
    EXPECT_EQ(alert->title(), std::nullopt);
    EXPECT_EQ(alert->message(), std::optional<std::string>("text"));
    EXPECT_EQ(alert->numberOfButtons(), 1);
    EXPECT_NE(host::ui::Window::main().findViewByText("text"), nullptr);
    EXPECT_NE(host::ui::Window::main().findViewByText("OK"), nullptr);
    ASSERT_EQ(run("CCMessageBox(nil, 'title only')"), "");
    EXPECT_NE(host::ui::Window::main().findViewByText("title only"), nullptr);
    // The main window is shared by the process, so alerts left on it would be found by later
    // tests. Removing a view changes the list, which is why the loop asks for the last one again
    // each time instead of iterating.
    while (!host::ui::Window::main().subviews().empty()) {
        host::ui::Window::main().subviews().back()->removeFromSuperview();
    }
}

// ---- Drawing inside a node's draw --------------------------------------------------------------------

// A node whose draw calls the script's global `onDraw`, as a script-drawn node would.
class ScriptDrawnNode : public CCNode
{
public:
    // Made with new instead of a create() function, so it calls init() itself and the caller owns
    // the first reference.
    explicit ScriptDrawnNode(lua_State *state)
        : L(state)
    {
        init();
    }
    void draw() override
    {
        // Looked up on each draw, so a test can define, replace or clear onDraw after the node is
        // in the scene.
        lua_getglobal(L, "onDraw");
        if (lua_isfunction(L, -1)) {
            // The protected call keeps a script error from leaving draw() in the middle of a
            // frame. Errors are collected here, so a test has to check the list after the frame.
            if (lua_pcall(L, 0, 0, 0) != 0) {
                // lua_tostring gives null for an error value that is neither string nor number,
                // and a std::string must not be built from null.
                errors.push_back(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
                // A failed pcall leaves one value, the error; a successful one leaves none here.
                // With this pop each path returns the Lua stack to its height before the call.
                lua_pop(L, 1);
            }
        } else {
            lua_pop(L, 1);
        }
    }
    lua_State *L;
    std::vector<std::string> errors;
};

// Adds a running director on a headless surface, with a scene whose single child calls onDraw. A
// test defines onDraw first and then calls frame(), because the drawing happens inside the
// director's loop.
class DrawingTest : public GlobalFunctionTest
{
protected:
    void SetUp() override
    {
        // The director comes up before the Lua fixture and is ended after it in TearDown.
        director = luatest::startHeadlessDirector(surface, clock);
        ASSERT_NE(director, nullptr);
        GlobalFunctionTest::SetUp();
        host::MainQueue::shared().bindToCurrentThread();
        CCScene *scene = CCScene::create();
        // The fixture keeps the reference from new and addChild() takes another, so node and its
        // error list stay valid until the release() in TearDown.
        node = new ScriptDrawnNode(L);
        scene->addChild(node);
        director->runWithScene(scene);
    }
    void TearDown() override
    {
        // Cleared first, so a draw during the rest of the teardown finds no function to call.
        run("onDraw = nil");
        node->release();
        while (!host::ui::Window::main().subviews().empty()) {
            host::ui::Window::main().subviews().back()->removeFromSuperview();
        }
        GlobalFunctionTest::TearDown();
        CCDirector::sharedDirector()->end();
        // end() just requests the shutdown; this pass of the loop carries it out.
        CCDirector::sharedDirector()->mainLoop();
        // Textures and shaders are GL objects, so both caches are emptied while the surface still
        // exists.
        CCTextureCache::purgeSharedTextureCache();
        CCShaderCache::purgeSharedShaderCache();
        // The clock is a member of this fixture, so the global time source must let go of it
        // before it is destroyed.
        CCTime::setTimeSource(nullptr);
        surface.reset();
    }

    host::RgbaImage frame()
    {
        // Time moves by a fixed step of 1/60 s, so the frame does not depend on how fast the test
        // runs.
        clock.advance(1.0 / 60);
        director->mainLoop();
        return testsupport::captureSurface(*surface);
    }

    // The pixel at scene point (x, y).
    static const uint8_t *at(const host::RgbaImage &image, int x, int y)
    {
        return testsupport::pixelFromBottom(image, x, y);
    }

    std::unique_ptr<host::GLSurface> surface;
    CCManualTimeSource clock;
    CCDirector *director = nullptr;
    ScriptDrawnNode *node = nullptr;
};

TEST_F(DrawingTest, PrimitivesDrawInANodesDraw)
{
    // The y of 48.5 is the middle of pixel row 48, so the line falls on that row and not on the
    // border between two. The current drawing colour outlasts the call, so onDraw puts it back to
    // white at the end.
    ASSERT_EQ(run(R"(
        function onDraw()
          ccDrawSolidRect(ccp(0, 0), ccp(32, 32), ccc4f(1, 0, 0, 1))
          ccDrawColor4B(0, 255, 0, 255)
          ccDrawLine(ccp(0, 48.5), ccp(64, 48.5))
          ccDrawCircle(ccp(48, 16), 10, 0, 32, false)
          ccDrawColor4F(1, 1, 1, 1)
        end
    )"),
              "");
    const host::RgbaImage image = frame();
    // Checked first, because a script error would otherwise show up just as missing pixels.
    EXPECT_TRUE(node->errors.empty()) << ::testing::PrintToString(node->errors);
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/global_drawing.png", 2));
    const uint8_t *inside = at(image, 16, 16);
    EXPECT_GT(inside[0], 240);
    EXPECT_LT(inside[1], 15);
    const uint8_t *line = at(image, 10, 48);
    EXPECT_LT(line[0], 15);
    EXPECT_GT(line[1], 240);
    // The ring is drawn (lines land within a pixel of the exact radius), its centre is not filled.
    int ring = 0;
    // The ring's right edge is at x = 48 + 10 = 58; taking the brightest green from 56 to 60
    // allows for two pixels either way.
    for (int x = 56; x <= 60; ++x) {
        ring = std::max<int>(ring, at(image, x, 16)[1]);
    }
    EXPECT_GT(ring, 100);
    EXPECT_LT(at(image, 48, 16)[1], 15);
}

// A script hands the point-list primitives one point value: a larger count draws that one point and reads
// nothing beyond it; a nil list draws nothing.
TEST_F(DrawingTest, PointListsReadOnlyTheOnePointGiven)
{
    // Taken literally, a count of 100000 would read far past the single CCPoint behind the
    // argument. The point size of 4 makes the one drawn point wide enough to sample, and size and
    // colour are set back at the end because they outlast the draw.
    ASSERT_EQ(run(R"(
        function onDraw()
          ccPointSize(4)
          ccDrawColor4B(0, 0, 255, 255)
          ccDrawPoints(ccp(8, 56), 100000)
          ccDrawPoly(ccp(20, 56), 100000, true)
          ccDrawSolidPoly(ccp(30, 56), 100000, ccc4f(1, 1, 1, 1))
          ccDrawPoints(nil, 3)
          ccDrawPoly(nil, 3, false)
          ccDrawSolidPoly(nil, 3, ccc4f(1, 0, 0, 1))
          ccDrawCatmullRom(nil, 4)
          ccDrawCardinalSpline(nil, 0.5, 4)
          ccPointSize(1)
          ccDrawColor4F(1, 1, 1, 1)
        end
    )"),
              "");
    const host::RgbaImage image = frame();
    EXPECT_TRUE(node->errors.empty()) << ::testing::PrintToString(node->errors);
    EXPECT_GT(at(image, 8, 56)[2], 200);
    // This spot is away from the points given, so blue here would mean that stray geometry was
    // drawn in blue or white.
    EXPECT_LT(at(image, 40, 40)[2], 15);
}

TEST_F(DrawingTest, CoverageCallsEveryName)
{
    // Static for the same reason as the point view above: Lua keeps its address.
    static kmMat4 matrix{};
    tolua_pushusertype(L, &matrix, "kmMat4");
    lua_setglobal(L, "matrix");
    // Point arrays have no script constructor yet.
    CCPointArray *points = CCPointArray::create(3);
    points->addControlPoint(CCPoint(0, 0));
    points->addControlPoint(CCPoint(10, 20));
    points->addControlPoint(CCPoint(30, 5));
    stack->pushCCObject(points, "CCPointArray");
    lua_setglobal(L, "points");
    // The covered functions include ones that print, such as CCLuaLog; their output is captured
    // and thrown away to keep the test log readable.
    testing::internal::CaptureStdout();
    // Each returned string is one problem, so the empty list checked below means that the whole
    // group passed.
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("globals_containers"), "globals_containers");
    // The call is needed even though its result is unused, because it ends the capture and
    // restores stdout.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // Drops the two globals so that the script no longer refers to the matrix and the point array.
    run("matrix, points = nil, nil");
}

} // namespace
