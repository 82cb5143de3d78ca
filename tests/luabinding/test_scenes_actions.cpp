// Scenes, transitions, actions, the scheduler and the action manager driven from Lua while the director steps
// frames on the headless surface: the convention errors, which variant each overloaded create takes, what the
// actions do to a node over time, script schedules and the action manager's pause and resume.
#include "SceneActionFixture.h"
#include "CoverageGroups.h"

using namespace tern2d;
using luatest::SceneActionTest;

namespace {

TEST_F(SceneActionTest, ConventionErrors)
{
    // The class or object before the colon counts as argument #1, so in the fade's create the
    // scene is #3 and the colour #4. CCActionInterval.create differs from the others in wanting an
    // action instance in first place, which is why passing the class is refused and passing the
    // delay a works. A duration of 0 is accepted there, but the resulting action still reports one
    // above 0.
    ASSERT_EQ(run(R"(
        local s = CCScene:create()
        record(failure(CCTransitionFade.create, CCTransitionFade, 1, s, nil))
        record(failure(CCTransitionFade.create, CCTransitionFade, 1, s, ccc3(1, 2, 3), 5))
        record(failure(CCScene.create))
        record(failure(CCActionInterval.create, CCActionInterval, 1))
        record(failure(CCTransitionProgressRadialCW.create, CCTransitionProgressRadialCW, "x", s))
        record(fails(CCMoveBy.create, CCMoveBy, 1, nil))
        record(fails(CCNode.getTag, nil))
        local a = CCDelayTime:create(1)
        record(tolua.type(CCActionInterval.create(a, 2)), CCActionInterval.create(a, 0):getDuration() > 0)
    )"),
              "");
    EXPECT_EQ(records(),
              (std::vector<std::string>{
                  "error in function 'create'.\n     argument #4 is 'nil'; 'value' expected.\n",
                  "error in function 'create'.\n     argument #5 is 'number'; '[no object]' expected.\n",
                  "error in function 'create'.\n     argument #1 is '[no object]'; 'CCScene' expected.\n",
                  "error in function 'create'.\n     argument #1 is 'class CCActionInterval'; 'CCActionInterval' "
                  "expected.\n",
                  "error in function 'create'.\n     argument #2 is 'string'; 'number' expected.\n",
                  "error in function 'create'.", "invalid 'self' in function 'getTag'", "CCActionInterval true"}));
}

TEST_F(SceneActionTest, EveryTransitionCreatesItsOwnClass)
{
    // The loop collects the names whose create returns another class and counts those that return
    // nil both for a nil scene and for the fixture's own scene. With 34 names and none wrong, the
    // joined list is empty, which leaves the two spaces in "34  34". The transitions kept in
    // globals are read from C++ below, because the orientation and colour show which overload was
    // taken.
    ASSERT_EQ(run(R"(
        local incoming = CCScene:create()
        local names = { "CCTransitionScene", "CCTransitionRotoZoom", "CCTransitionJumpZoom", "CCTransitionMoveInL",
          "CCTransitionMoveInR", "CCTransitionMoveInT", "CCTransitionMoveInB", "CCTransitionSlideInL",
          "CCTransitionSlideInR", "CCTransitionSlideInB", "CCTransitionSlideInT", "CCTransitionShrinkGrow",
          "CCTransitionFlipX", "CCTransitionFlipY", "CCTransitionFlipAngular", "CCTransitionZoomFlipX",
          "CCTransitionZoomFlipY", "CCTransitionZoomFlipAngular", "CCTransitionFade", "CCTransitionCrossFade",
          "CCTransitionTurnOffTiles", "CCTransitionSplitCols", "CCTransitionSplitRows", "CCTransitionFadeTR",
          "CCTransitionFadeBL", "CCTransitionFadeUp", "CCTransitionFadeDown", "CCTransitionProgressRadialCCW",
          "CCTransitionProgressRadialCW", "CCTransitionProgress", "CCTransitionProgressHorizontal",
          "CCTransitionProgressVertical", "CCTransitionProgressInOut", "CCTransitionProgressOutIn" }
        local wrong, nils = {}, 0
        for _, name in ipairs(names) do
          local t = _G[name]:create(0.5, incoming)
          if tolua.type(t) ~= name then wrong[#wrong + 1] = name end
          if _G[name]:create(0.5, nil) == nil and _G[name]:create(0.5, scene) == nil then nils = nils + 1 end
        end
        record(#names, table.concat(wrong, " "), nils)
        record(tolua.type(CCTransitionSceneOriented:create(1, incoming, 1)),
               tolua.type(CCTransitionPageTurn:create(1, incoming, true)),
               CCTransitionSceneOriented:create(1, nil, 0), CCTransitionPageTurn:create(1, nil, false))
        flipX = CCTransitionFlipX:create(1, incoming)
        flipY = CCTransitionFlipY:create(1, incoming)
        zoomAngular = CCTransitionZoomFlipAngular:create(1, incoming)
        flipYUp = CCTransitionFlipY:create(1, incoming, kCCTransitionOrientationDownOver)
        -- An orientation converts through the enumeration's own (unsigned) type: a negative number is 0.
        flipNegative = CCTransitionFlipX:create(1, incoming, -1)
        fade = CCTransitionFade:create(1, incoming)
        red = CCTransitionFade:create(1, incoming, ccc3(255, 0, 0))
        record(tolua.type(CCTransitionPageTurn:create(2, incoming, false):actionWithSize(CCSize(4, 3))))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"34  34", "CCTransitionSceneOriented CCTransitionPageTurn nil nil",
                                                   "CCActionInterval"}));
    // Without an orientation argument the default depends on the class: 1 for the X and angular
    // flips, 0 for the Y flip.
    EXPECT_EQ(globalObject<CCTransitionSceneOriented>("flipX")->getOrientation(), 1);
    EXPECT_EQ(globalObject<CCTransitionSceneOriented>("flipY")->getOrientation(), 0);
    EXPECT_EQ(globalObject<CCTransitionSceneOriented>("zoomAngular")->getOrientation(), 1);
    // The Y flip's default is 0, so a 1 here can only come from the argument.
    EXPECT_EQ(globalObject<CCTransitionSceneOriented>("flipYUp")->getOrientation(), 1);
    // The X flip's default is 1, so a 0 here shows that -1 was converted and passed on, not
    // dropped in favour of the default.
    EXPECT_EQ(globalObject<CCTransitionSceneOriented>("flipNegative")->getOrientation(), 0);
    const ccColor4B black = globalObject<CCTransitionFade>("fade")->getColor();
    // The channels are unsigned, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(black.r + black.g + black.b, 0);
    EXPECT_EQ(globalObject<CCTransitionFade>("red")->getColor().r, 255);
    // Lua fills the missing values of a multiple assignment with nil, so this one statement clears
    // every name in the list.
    run("flipX, flipY, zoomAngular, flipYUp, flipNegative, fade, red = nil");
}

TEST_F(SceneActionTest, FadeTransitionHandsOverAfterItsDuration)
{
    ASSERT_EQ(run(R"(
        incoming = CCScene:create()
        CCDirector:sharedDirector():replaceScene(CCTransitionFade:create(0.5, incoming))
    )"),
              "");
    // The switch to the transition, its first tick (which starts the clock), then the fade and the hand-over.
    frame(0.1);
    EXPECT_EQ(run("record(tolua.type(CCDirector:sharedDirector():getRunningScene()))"), "");
    run_for(0.4);
    // By now 0.5 seconds of frames have passed, as long as the fade itself, but the first tick
    // only started the clock. The transition is therefore still running, and the next 0.4 seconds
    // bring the hand-over.
    EXPECT_EQ(run("record(CCDirector:sharedDirector():getRunningScene() == incoming)"), "");
    run_for(0.4);
    EXPECT_EQ(run("record(CCDirector:sharedDirector():getRunningScene() == incoming)"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"CCTransitionFade", "false", "true"}));
    run("incoming = nil");
}

TEST_F(SceneActionTest, IntervalActionsMoveTheNode)
{
    // A sequence adds its durations, 0.25 + 0.5 + 1 = 1.75, while a spawn takes the longest, 1.
    // The single sequence keeps 0.25 because it was built before the list grew, and an empty list
    // gives nil. A repeat count of -3 acts as 0, so its duration is 0 and the node never stays at
    // 0,0. The tint deltas are cut to 16 bits: 65539 becomes 3, -1 stays and 65536 becomes 0,
    // turning 10, 10, 10 into 13, 9, 10.
    ASSERT_EQ(run(R"(
        node:runAction(CCMoveBy:create(1, ccp(10, 0)))
        seq = CCSequence:createWithTwoActions(CCMoveBy:create(1, ccp(0, 4)), CCDelayTime:create(0.5))
        local list = CCArray:create()
        list:addObject(CCDelayTime:create(0.25))
        single = CCSequence:create(list)
        list:addObject(CCDelayTime:create(0.5)); list:addObject(CCDelayTime:create(1))
        record(seq:getDuration(), single:getDuration(), CCSequence:create(list):getDuration(),
               CCSequence:create(CCArray:create()), CCSpawn:create(list):getDuration())
        scaleUniform = CCScaleTo:create(1, 2)
        scaleXY = CCScaleTo:create(1, 2, 3)
        rotate = CCRotateBy:create(1, 90)
        record(tolua.type(scaleUniform), tolua.type(rotate), n(CCRepeat:create(CCDelayTime:create(1), -3):getDuration()))
        never = CCNode:create(); scene:addChild(never)
        never:runAction(CCRepeat:create(CCMoveBy:create(0.1, ccp(0, 5)), -3))
        local tagged = CCDelayTime:create(1)
        tagged:setTag(-1)
        record(tagged:getTag())
        local bc = ccBezierConfig()
        bc.endPosition.x = 5
        bc.controlPoint_1 = ccp(1, 2)
        record(bc.endPosition.x, bc.controlPoint_1.y, fails(function() bc.controlPoint_2 = nil end))
        tinted = CCLayerRGBA:create()
        tinted:setColor(ccc3(10, 10, 10))
        scene:addChild(tinted)
        tinted:runAction(CCTintBy:create(0, 65539, -1, 65536))
        scaled = CCNode:create(); scene:addChild(scaled); scaled:runAction(scaleXY)
        uniform = CCNode:create(); scene:addChild(uniform); uniform:runAction(scaleUniform)
        turned = CCNode:create(); scene:addChild(turned); turned:runAction(rotate)
    )"),
              "");
    // An interval action's first tick only starts its clock, so half a second of frames counts as
    // 0.4 and the node stands at 4 of its 10 points.
    run_for(0.5);
    ASSERT_EQ(run("record(pos(node))"), "");
    // The extra 0.1 makes up for that first tick. In all 1.1 seconds have run, so the one-second
    // actions are finished and the node has none left.
    run_for(0.6);
    ASSERT_EQ(run(R"(
        record(pos(node), node:numberOfRunningActions(), pos(never))
        local c = tinted:getColor()
        record(c.r, c.g, c.b)
        record(scaled:getScaleX(), scaled:getScaleY(), uniform:getScaleX(), uniform:getScaleY(), turned:getRotation())
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1.5 0.25 1.75 nil 1", "CCScaleTo CCRotateBy 0", "-1",
                                                   "5 2 invalid type in variable assignment.", "4,0", "10,0 0 0,0",
                                                   "13 9 10", "2 3 2 2 90"}));
    run("seq, single, scaleUniform, scaleXY, rotate, tinted, scaled, uniform, turned, never = nil");
}

// Reverses, repeats, speed, follow and the targeted action; nil inner actions and targets give nil.
TEST_F(SceneActionTest, CompositesAndModifiers)
{
    // CCRotateTo has no reverse, so a sequence, spawn, repeat or speed wrapped around it returns
    // nil from reverse; only CCReverseTime still gives an action. The targeted action runs on node
    // but moves other, which is why the two positions are checked apart.
    ASSERT_EQ(run(R"(
        local noReverse = CCRotateTo:create(1, 90)
        record(CCSequence:createWithTwoActions(noReverse, CCDelayTime:create(1)):reverse(),
               CCSpawn:createWithTwoActions(CCDelayTime:create(1), noReverse):reverse(),
               CCRepeat:create(noReverse, 2):reverse(), CCRepeatForever:create(noReverse):reverse(),
               CCSpeed:create(noReverse, 2):reverse(), CCReverseTime:create(noReverse):reverse() ~= nil)
        local back = CCSequence:createWithTwoActions(CCMoveBy:create(1, ccp(1, 0)), CCDelayTime:create(1)):reverse()
        record(tolua.type(back), tolua.type(CCSpeed:create(CCMoveBy:create(1, ccp(1, 0)), 2):reverse()))
        record(CCRepeat:create(nil, 3), CCSpeed:create(nil, 2), CCFollow:create(nil), CCRepeatForever:create(nil),
               CCSequence:createWithTwoActions(nil, noReverse), CCTargetedAction:create(node, nil),
               CCReverseTime:create(nil))
        local speed = CCSpeed:create(CCDelayTime:create(1), 2)
        speed:setSpeed(4)
        record(speed:getSpeed(), speed:isDone())
        local follow = CCFollow:create(node)
        record(follow:isBoundarySet(), CCFollow:create(node, CCRect(0, 0, 200, 200)):isBoundarySet())
        other = CCNode:create(); scene:addChild(other)
        local targeted = CCTargetedAction:create(other, CCMoveBy:create(0.5, ccp(3, 0)))
        record(targeted:getForcedTarget() == other)
        node:runAction(targeted)
        node:runAction(CCRepeat:create(CCMoveBy:create(0.25, ccp(0, 1)), 2))
    )"),
              "");
    // Both actions last 0.5 seconds, the repeat as 2 times 0.25, and the additional 0.1 covers the
    // tick that starts the clock. The repeat moves node by 1 point each time, giving 0,2.
    run_for(0.6);
    ASSERT_EQ(run("record(pos(other), pos(node)); other = nil"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"nil nil nil nil nil true", "CCActionInterval CCSpeed",
                                                   "nil nil nil nil nil nil nil", "4 false", "false true", "true",
                                                   "3,0 0,2"}));
}

// A followed node is kept inside the boundary: the follower's position keeps the rectangle on screen.
TEST_F(SceneActionTest, FollowKeepsTheNodeInsideItsRectangle)
{
    // Both followed nodes stand at 1000,1000 and differ only in the rectangle, so the second pair
    // shows the position that the first would reach without a limit.
    ASSERT_EQ(run(R"(
        world = CCNode:create(); scene:addChild(world)
        hero = CCNode:create(); world:addChild(hero)
        hero:setPosition(1000, 1000)
        world:runAction(CCFollow:create(hero, CCRect(0, 0, 128, 128)))
        free = CCNode:create(); scene:addChild(free)
        walker = CCNode:create(); free:addChild(walker)
        walker:setPosition(1000, 1000)
        free:runAction(CCFollow:create(walker))
    )"),
              "");
    frame(0.1);
    // The surface is 64 points wide: a 128-point world moves at most 64 points left and down.
    ASSERT_EQ(run("record(pos(world), pos(free)); world, hero, free, walker = nil"), "");
    // Centring the walker on a 64-point surface takes 32 - 1000 = -968. The bounded world would go
    // there too, but stops at 64 - 128 = -64.
    EXPECT_EQ(records(), (std::vector<std::string>{"-64,-64 -968,-968"}));
}

TEST_F(SceneActionTest, ScriptSchedulesAndTimeScale)
{
    // The same function is scheduled three times and each entry must get a handle of its own, or
    // unscheduling one would hit another. The third entry starts paused and must add nothing to
    // calls.
    ASSERT_EQ(run(R"(
        calls, seen = 0, {}
        function tick(dt) calls = calls + 1; seen[#seen + 1] = dt end
        local scheduler = CCDirector:sharedDirector():getScheduler()
        first = scheduler:scheduleScriptFunc(tick, 0, false)
        second = scheduler:scheduleScriptFunc(tick, 0, false)
        paused = scheduler:scheduleScriptFunc(tick, 0, true)
        record(first ~= second, second ~= paused)
    )"),
              "");
    // A timer's first update only starts its clock, so of the two frames only the second calls
    // tick. The two active entries make that 2 calls, not 4.
    frame(0.1);
    frame(0.1);
    // Unscheduling a handle twice, or one that was never given out, must do no harm. The function
    // tick looks up calls and seen as globals at each call, so replacing them here restarts the
    // count for the entry that is left. The timer is retained because the script uses it again
    // after the next frames.
    ASSERT_EQ(run(R"(
        record(calls)
        local scheduler = CCDirector:sharedDirector():getScheduler()
        scheduler:unscheduleScriptEntry(first)
        scheduler:unscheduleScriptEntry(first)
        scheduler:unscheduleScriptEntry(-5)
        scheduler:setTimeScale(0.5)
        calls, seen = 0, {}
        stepped = {}
        timer = CCTimer:timerWithScriptHandler(function(dt) stepped[#stepped + 1] = dt end, 0)
        timer:retain()
        node:scheduleUpdateWithPriorityLua(function(dt) updated = dt end, 0)
    )"),
              "");
    frame(0.2);
    frame(0.2);
    // At a time scale of 0.5 the 0.2-second frames reach the scheduled function and the node's
    // update handler as 0.1. The script's own timer is updated directly and bypasses the
    // scheduler, so it sees the full 0.2, and of its two updates only the second calls the
    // function. Afterwards the scale is set back to 1 and the remaining entries are removed, so
    // that nothing keeps firing.
    ASSERT_EQ(run(R"(
        timer:update(0.2); timer:update(0.2)
        local scheduler = CCDirector:sharedDirector():getScheduler()
        record(calls, n(seen[#seen]), n(updated), n(scheduler:getTimeScale()), #stepped, n(stepped[#stepped]))
        scheduler:setTimeScale(1)
        scheduler:unscheduleScriptEntry(second)
        scheduler:unscheduleScriptEntry(paused)
        node:unscheduleUpdate()
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true true", "2", "2 0.1 0.1 0.5 1 0.2"}));
    // The timer made by the script owns its function: once the timer is gone, so is the function.
    lua_getglobal(L, "timer");
    // The retain made by the script keeps the timer alive while this borrowed pointer is in use.
    CCTimer *timer = static_cast<CCTimer *>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(timer, nullptr);
    // The id is copied out now because the timer can no longer be asked once it is released.
    const int handler = timer->getScriptHandler();
    // Each lookup pushes one value, a function or nil, so each is followed by a pop that keeps the
    // Lua stack level.
    toluafix_get_function_by_refid(L, handler);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);
    ASSERT_EQ(run("timer:release(); timer = nil"), "");
    // The same id now finds nil, which shows that the timer's end dropped the function from the
    // registry.
    toluafix_get_function_by_refid(L, handler);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

// A scheduled function that unschedules itself, or removes the node an update handler belongs to, leaves the
// frame and the Lua stack sound.
TEST_F(SceneActionTest, HandlersRemovingThemselvesDuringTheUpdate)
{
    // The name entry is a global, so the function finds its own handle when it runs, after the
    // assignment is complete. The update handler removes the node it belongs to, which ends its
    // own schedule in the middle of the update.
    ASSERT_EQ(run(R"(
        runs, updates = 0, 0
        local scheduler = CCDirector:sharedDirector():getScheduler()
        entry = scheduler:scheduleScriptFunc(function()
          runs = runs + 1
          CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(entry)
        end, 0, false)
        local doomed = CCNode:create(); scene:addChild(doomed)
        doomed:scheduleUpdateWithPriorityLua(function()
          updates = updates + 1
          doomed:removeFromParentAndCleanup(true)
        end, 0)
    )"),
              "");
    // Four frames leave room for a second call if a removal failed to take effect. The scheduled
    // function spends the first frame starting its clock, so fewer frames would prove less. The
    // stack is checked after each one, since a value left behind by a handler would otherwise pile
    // up unnoticed.
    for (int i = 0; i < 4; ++i) {
        frame(0.1);
        EXPECT_EQ(lua_gettop(L), 0);
    }
    ASSERT_EQ(run("record(runs, updates)"), "");
    EXPECT_EQ(records(), std::vector<std::string>{"1 1"});
}

TEST_F(SceneActionTest, ActionManagerPausesAndResumesExactlyTheRunningTargets)
{
    // Tags convert to an unsigned number here and a negative one becomes 0, so looking up or
    // removing -1 finds the action tagged 0. Target c is added already paused, so the set returned
    // by pauseAllRunningActions must hold a and b but not c.
    ASSERT_EQ(run(R"(
        local manager = node:getActionManager()
        a = CCNode:create(); b = CCNode:create(); c = CCNode:create()
        for _, target in ipairs({ a, b, c }) do scene:addChild(target) end
        local zero = CCMoveBy:create(1, ccp(10, 0)); zero:setTag(0)
        manager:addAction(zero, a, false)
        manager:addAction(CCMoveBy:create(1, ccp(10, 0)), b, false)
        manager:addAction(CCMoveBy:create(1, ccp(10, 0)), c, true)
        record(manager:numberOfRunningActionsInTarget(a), manager:getActionByTag(-1, a) == zero,
               manager:getActionByTag(7, a))
        manager:removeActionByTag(-1, a)
        record(manager:numberOfRunningActionsInTarget(a))
        manager:addAction(CCMoveBy:create(1, ccp(10, 0)), a, false)
        -- The set is autoreleased: a script that keeps it past the frame retains it.
        paused = manager:pauseAllRunningActions()
        paused:retain()
        record(tolua.type(paused))
    )"),
              "");
    // Everything is paused during this half second, so all three nodes must still be at 0,0.
    run_for(0.5);
    // Resuming the set wakes just the targets that pauseAllRunningActions stopped. The release
    // then balances the script's retain.
    ASSERT_EQ(run(R"(
        record(pos(a), pos(b), pos(c))
        node:getActionManager():resumeTargets(paused)
        paused:release()
    )"),
              "");
    // The resumed actions spend their first tick starting the clock, so a and b reach 4,0, while c
    // stays at 0,0 because it was not in the set.
    run_for(0.5);
    // The action on c was never given a tag, so the lookup with -1, which becomes 0, does not find
    // it and c still counts 1 action. Target b is paused before removeAllActions to show that
    // paused targets are emptied as well.
    ASSERT_EQ(run(R"(
        record(pos(a), pos(b), pos(c))
        local manager = node:getActionManager()
        manager:resumeTarget(c)
        manager:pauseTarget(b)
        manager:removeAction(manager:getActionByTag(-1, c))
        manager:removeAllActionsFromTarget(a)
        record(manager:numberOfRunningActionsInTarget(a), manager:numberOfRunningActionsInTarget(c))
        manager:removeAllActions()
        record(manager:numberOfRunningActionsInTarget(b))
        a, b, c, paused = nil
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"1 true nil", "0", "CCSet", "0,0 0,0 0,0", "4,0 4,0 0,0",
                                                   "0 1", "0"}));
}

TEST_F(SceneActionTest, CoverageCallsEveryName)
{
    // The class names come from the shared coverage groups, under the same key that is passed to
    // coverageRun below.
    const std::vector<std::string> &classes = luatest::coverageClasses("scenes_actions");
    // Animations have no script constructor yet.
    CCAnimation *animation = CCAnimation::create();
    animation->setDelayPerUnit(0.1f);
    // The push leaves the animation on the Lua stack under its class name, and lua_setglobal pops
    // it again, so the stack is level before the run starts.
    stack->pushCCObject(animation, "CCAnimation");
    lua_setglobal(L, "animation");
    const std::vector<std::string> problems = coverageRun(classes, "scenes_actions");
    // The global is cleared before the check, so the script's reference is dropped whether or not
    // problems were found.
    run("animation = nil");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
