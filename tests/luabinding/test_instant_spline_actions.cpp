// Instant actions, script call-backs, the orbit camera, control-point arrays and splines driven from Lua: what
// each does to a node over stepped frames, the call actions' handler ids, and the refused array accesses.
#include "SceneActionFixture.h"

#include "actions/CCActionInstant.h"

using namespace tern2d;
using luatest::SceneActionTest;

namespace {

// Adds the script function pt, which writes a point as "x,y" so that positions can be compared as
// text. It is built on n, and the base set-up runs first because run and the scene globals are
// needed before a test body starts. The tests step actions with frame and read back what the
// scripts recorded.
class InstantSplineTest : public SceneActionTest
{
protected:
    void SetUp() override
    {
        SceneActionTest::SetUp();
        ASSERT_EQ(run("function pt(p) return n(p.x) .. ',' .. n(p.y) end"), "");
    }
};

TEST_F(InstantSplineTest, InstantActionsAndCallBacksInASequence)
{
    // The node starts hidden, so its visible end state must come from CCShow. The second sequence
    // hides its node and toggles it twice, false to true to false. The call-backs note what they
    // were passed: nothing for plain, and the target node without a second value for withNode.
    ASSERT_EQ(run(R"(
        calls = {}
        local function list(...) local t = CCArray:create() for _, a in ipairs({...}) do t:addObject(a) end return t end
        plain = CCCallFunc:create(function(...) calls[#calls + 1] = "plain " .. select("#", ...) end)
        withNode = CCCallFuncN:create(function(n, extra)
            calls[#calls + 1] = "node " .. tostring(n == node) .. " " .. tostring(extra) end)
        node:setVisible(false)
        node:runAction(CCSequence:create(list(CCShow:create(), CCPlace:create(ccp(3, 4)), plain, withNode)))
        hidden = CCNode:create(); scene:addChild(hidden)
        hidden:runAction(CCSequence:create(list(CCHide:create(), CCToggleVisibility:create(), CCToggleVisibility:create())))
        record(tolua.type(CCShow:create():reverse()), tolua.type(CCHide:create():reverse()),
               tolua.type(CCFlipX:create(true):reverse()), tolua.type(CCFlipY:create(false):reverse()),
               CCShow:create():isDone(), fails(CCPlace.create, CCPlace, nil), fails(CCCallFunc.create, CCCallFunc, 5))
    )"),
              "");
    // One frame to start the sequences and one to carry them to their end.
    frame(0.1);
    frame(0.1);
    ASSERT_EQ(run("record(node:isVisible(), pos(node), hidden:isVisible(), table.concat(calls, ';'))"), "");
    // Two records are expected; the first is split over two literals. The reversed actions all
    // carry the type name CCFiniteTimeAction rather than their own class, and isDone is true for a
    // CCShow that was never run.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "CCFiniteTimeAction CCFiniteTimeAction CCFiniteTimeAction CCFiniteTimeAction true error in function 'create'. "
                             "error in function 'create'.",
                             "true 3,4 false plain 0;node true nil"}));
    run("plain, withNode, hidden = nil");
}

// A copy of a call action calls the same function under an id of its own; each action gives back only its id.
TEST_F(InstantSplineTest, CopiedCallActionOwnsItsOwnHandlerId)
{
    // A call with the right node adds 1 and with anything else 100, so the total shows both how
    // often the function ran and what it was given.
    ASSERT_EQ(run("hits = 0; original = CCCallFuncN:create(function(n) hits = hits + (n == node and 1 or 100) end)"),
              "");
    auto *original = globalObject<CCCallFuncN>("original");
    ASSERT_NE(original, nullptr);
    // Keeps the original alive once the script has dropped it. The copy needs no retain, as copy()
    // already hands its caller a reference, which is released further down.
    original->retain();
    auto *copy = static_cast<CCCallFuncN *>(original->copy());
    const int first = original->getScriptHandler();
    const int second = copy->getScriptHandler();
    EXPECT_NE(first, 0);
    EXPECT_NE(second, first);
    ASSERT_EQ(run("node:runAction(original)"), "");
    lua_getglobal(L, "node");
    auto *node = static_cast<CCNode *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    // Both actions run on the same node in the same frame, one started by the script and one
    // natively, so a total of 2 means each id reached the function once.
    node->runAction(copy);
    frame(0.1);
    EXPECT_EQ(global("hits"), "2");

    // Drops the copy's last reference. The script then lets go of the original too, which survives
    // on the retain above, so the two ids can be checked separately.
    copy->release();
    run("original = nil; collectgarbage('collect')");
    frame(0.1);
    const auto alive = [&](int handler) {
        // A found function is left on the stack and has to be popped; a miss pushes nothing.
        const bool found = stack->pushFunctionByHandler(handler);
        if (found) {
            lua_pop(L, 1);
        }
        return found;
    };
    EXPECT_FALSE(alive(second)) << "the destroyed copy gave back its id";
    EXPECT_TRUE(alive(first)) << "the original still holds its id";
    // The last reference to the original, whose id must go with it.
    original->release();
    EXPECT_FALSE(alive(first));
}

TEST_F(InstantSplineTest, CatmullRomPassesTheControlPoints)
{
    // Reading index 9 of three points gives the last one and index -1 the first. Creating a spline
    // from nil answers nil, while an empty array still gives an action. The mover starts at 5,5 so
    // that the relative spline can be told from one that moves to absolute points.
    ASSERT_EQ(run(R"(
        pts = CCPointArray:create(3)
        pts:addControlPoint(ccp(0, 0)); pts:addControlPoint(ccp(10, 0)); pts:addControlPoint(ccp(10, 10))
        spline = CCCatmullRomTo:create(1, pts)
        node:runAction(spline)
        record(spline:getPoints() == pts, pts:count(), pt(pts:getControlPointAtIndex(9)),
               pt(pts:getControlPointAtIndex(-1)))
        by = CCCardinalSplineBy:create(1, pts, 1)
        mover = CCNode:create(); mover:setPosition(5, 5); scene:addChild(mover); mover:runAction(by)
        record(tolua.type(spline:reverse()), tolua.type(by:reverse()), tolua.type(CCCatmullRomBy:create(1, pts)),
               CCCardinalSplineTo:create(1, nil, 0.5), CCCatmullRomTo:create(1, CCPointArray:create(0)) ~= nil)
    )"),
              "");
    frame(0.25); // the first step only starts the action
    frame(0.25);
    frame(0.25);
    // Two steps of 0.25 after the starting one make half of the duration. Three points form two
    // segments of 0.5 each, so the node stands exactly on the middle point, 10,0.
    ASSERT_EQ(run("record(pos(node))"), "");
    frame(0.25);
    frame(0.25);
    // At full time the node is on the last point, 10,10, and the mover has added that same offset
    // to its start: 5 + 10 = 15 on both axes.
    ASSERT_EQ(run("record(pos(node), pos(mover))"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true 3 10,10 0,0", "CCActionInterval CCActionInterval "
                                                                       "CCCatmullRomBy nil true",
                                                   "10,0", "10,10 15,15"}));
    run("pts, spline, by, mover = nil");
}

TEST_F(InstantSplineTest, PointArrayRefusesAccessOutsideItsPoints)
{
    // Inserting at an index equal to the count appends, but 3 is refused for two points, as are
    // replacing and removing at 2. Replacing at -1 changes the first point: 2,2 1,1 becomes 8,8
    // 1,1, and the insert at 0 then gives 7,7 8,8 1,1. Setting b from a's list drops its 5,5 and
    // copies the points, so b keeps all three when a loses its first point and is later emptied by
    // initWithCapacity. Setting an array from its own list must not lose the points.
    ASSERT_EQ(run(R"(
        local function dump(a) local t = {} for i = 0, a:count() - 1 do t[#t + 1] = pt(a:getControlPointAtIndex(i)) end return table.concat(t, " ") end
        local a = CCPointArray:create(0)
        record(pt(a:getControlPointAtIndex(0)), a:count())
        a:addControlPoint(ccp(1, 1))
        a:reverseInline()
        record(dump(a))
        a:insertControlPoint(ccp(2, 2), 1)
        a:reverseInline()
        record(dump(a))
        a:insertControlPoint(ccp(9, 9), 3); a:replaceControlPoint(ccp(9, 9), 2); a:removeControlPointAtIndex(2)
        a:replaceControlPoint(ccp(8, 8), -1); a:insertControlPoint(ccp(7, 7), 0)
        record(dump(a), dump(a:reverse()), fails(a.addControlPoint, a, nil))
        local b = CCPointArray:create(0)
        b:addControlPoint(ccp(5, 5))
        b:setControlPoints(a:getControlPoints())
        a:setControlPoints(a:getControlPoints())
        a:removeControlPointAtIndex(0)
        record(dump(a), dump(b), tolua.type(a:getControlPoints()), a:initWithCapacity(4), a:count(), dump(b))
        b:setControlPoints(nil)
        record(b:count(), fails(b.setControlPoints, b, ccp(1, 1)), fails(b.setControlPoints, b, CCPointArray))
    )"),
              "");
    run("collectgarbage('collect')");
    // In the fourth record the arguments are evaluated from left to right: a still shows two
    // points before initWithCapacity returns true, and counts 0 after it. Passing nil empties an
    // array, whereas a single point or the class table is refused.
    EXPECT_EQ(records(), (std::vector<std::string>{"0,0 0", "1,1", "2,2 1,1", "7,7 8,8 1,1 1,1 8,8 7,7 "
                                                                             "error in function 'addControlPoint'.",
                                                   "8,8 1,1 7,7 8,8 1,1 const std::vector<CCPoint*> true 0 "
                                                   "7,7 8,8 1,1",
                                                   "0 error in function 'setControlPoints'. "
                                                   "error in function 'setControlPoints'."}));
}

// A point list taken from an array stays the array's list while the array lives, whatever replaces its
// points, and reads nothing once the array is gone (under ASan a read of the freed list would fail here).
TEST_F(InstantSplineTest, PointListFollowsItsArrayAndIsDetachedWhenItDies)
{
    // The list is taken while source holds 1,1, yet target reads 2,2 3,3 through it after the
    // points are replaced, and 4,4 after source is emptied and refilled. The last setControlPoints
    // takes its list from a temporary reversed array.
    ASSERT_EQ(run(R"(
        local function dump(a) local t = {} for i = 0, a:count() - 1 do t[#t + 1] = pt(a:getControlPointAtIndex(i)) end return table.concat(t, " ") end
        source = CCPointArray:create(0); source:retain()
        source:addControlPoint(ccp(1, 1))
        list = source:getControlPoints()
        local other = CCPointArray:create(0); other:addControlPoint(ccp(2, 2)); other:addControlPoint(ccp(3, 3))
        source:setControlPoints(other:getControlPoints())
        target = CCPointArray:create(0); target:retain()
        target:setControlPoints(list)
        record(dump(target))
        source:initWithCapacity(2); source:addControlPoint(ccp(4, 4))
        target:setControlPoints(list)
        record(dump(target))
        source:setControlPoints(source:reverse():getControlPoints())
        source:release(); source = nil
    )"),
              "");
    // The script's own reference is gone; the frame lets the autoreleased one go as well, so that
    // source dies before the list is used again.
    frame(0.1);
    // The helper dump is local to its chunk and has to be defined again here. Target already holds
    // 4,4, and a detached list leaves it that way, unlike nil, which would empty it.
    ASSERT_EQ(run(R"(
        local function dump(a) local t = {} for i = 0, a:count() - 1 do t[#t + 1] = pt(a:getControlPointAtIndex(i)) end return table.concat(t, " ") end
        collectgarbage('collect')
        target:setControlPoints(list)
        record(dump(target), tolua.type(list))
        target:release(); target, list = nil, nil
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"2,2 3,3", "4,4", "4,4 const std::vector<CCPoint*>"}));
}

TEST_F(InstantSplineTest, OrbitCameraReportsItsSphericalPosition)
{
    // The orbit has radius 2 and turns the zenith by 90 degrees in one second. Before it starts,
    // the position reads 0 0 0 whatever numbers are passed in.
    ASSERT_EQ(run(R"(
        orbit = CCOrbitCamera:create(1, 2, 0, 0, 90, 0, 0)
        record(orbit:sphericalRadius(7, 8, 9))
        node:runAction(orbit)
    )"),
              "");
    // This frame starts the orbit; the next one brings it halfway, to 45 degrees, which is 0.785
    // in radians.
    frame(0.1);
    frame(0.5);
    // The three arguments do not affect the answer: passing -1 still gives 2, 0.785 and 0. The
    // second camera is started by hand and never stepped, which is enough for it to report its
    // radius of 1.
    ASSERT_EQ(run(R"(
        local r, zenith, azimuth = orbit:sphericalRadius(-1, -1, -1)
        record(select("#", orbit:sphericalRadius(0, 0, 0)), n(r), n(zenith), n(azimuth), tolua.type(orbit:reverse()))
        local cam = CCOrbitCamera:create(1, 1, 0, 0, 0, 0, 0)
        cam:startWithTarget(CCNode:create())
        record(n(cam:sphericalRadius(0, 0, 0)))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"0 0 0", "3 2 0.785 0 CCActionInterval", "1"}));
    run("orbit = nil");
}

} // namespace
