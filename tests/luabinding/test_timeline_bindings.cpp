// Timeline actions, timelines, the timeline cache and the node reader driven from Lua through the real
// bindings: overload choice, strings pushed back, identity of tracked results, the shared loaders' life, a
// node-tree file played on the running scene with its frame events, and coverage of every name.
#include "SceneLuaTest.h"

#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/NodeReader.h"
#include "platform/CCFileUtils.h"

using namespace tern2d;
using luatest::SceneLuaTest;
using studio::timeline::ActionTimelineCache;
using studio::timeline::NodeReader;

namespace {

// The fixtures root comes from the build as a macro and lacks a trailing slash, which is why SetUp
// adds one before using it as a search path.
const std::string kFixtures = VANTOR_FIXTURES_DIR;

// Fixture for scripts that use the two shared loaders. These are process-wide singletons, so a
// test that left one behind would pass its cached actions or JSON path on to the next test.
class TimelineBindingTest : public SceneLuaTest
{
protected:
    void SetUp() override
    {
        SceneLuaTest::SetUp();
        // run returns the script's error text, so an empty string means the chunk succeeded. If
        // the helpers fail to load, the test body is skipped, though TearDown still runs.
        ASSERT_EQ(run(kScriptHelpers), "");
        // The search path lets the scripts name their file relative to the fixtures root, as
        // eventsFile does, without building an absolute path in Lua.
        CCFileUtils::sharedFileUtils()->addSearchPath((kFixtures + "/").c_str());
        setGlobalString("eventsFile", "luabinding/timeline/events.json");
    }
    void TearDown() override
    {
        // The loaders go while the Lua state and the scene of the base fixture still exist, the
        // reverse of the order in SetUp. Tests that never asked for a loader pass through here
        // too, so both calls have to cope with there being no instance.
        ActionTimelineCache::destroyInstance();
        NodeReader::destroyInstance();
        SceneLuaTest::TearDown();
    }
};

TEST_F(TimelineBindingTest, GotoFrameAndPlayPicksItsOverloadByArguments)
{
    // Argument numbers in the errors count self as #1. With one number, play runs from it to the
    // duration, so 5 gives start 5 and end 30; a following boolean keeps that end, and two numbers
    // with a boolean set both ends. Two bare numbers fit no overload, and the message comes from
    // the single-number form, which wanted nothing at #3. A nil self passes the type checks and is
    // refused by the separate self check.
    EXPECT_EQ(lines(R"(
        local action = ActionTimeline:create()
        action:setDuration(30)
        action:gotoFrameAndPlay(5)
        record(action:getStartFrame(), action:getEndFrame(), action:getCurrentFrame(), action:isPlaying())
        action:gotoFrameAndPlay(3, false)
        record(action:getStartFrame(), action:getEndFrame())
        action:gotoFrameAndPlay(2, 12, true)
        record(action:getStartFrame(), action:getEndFrame())
        record(err(action.gotoFrameAndPlay, action, 1, 2))
        record(err(action.gotoFrameAndPlay, action))
        record(err(action.gotoFrameAndPlay, nil, 1))
    )"),
              (std::vector<std::string>{
                  "5 30 5 true", "3 30", "2 12",
                  "error in function 'gotoFrameAndPlay'.\n     argument #3 is 'number'; '[no object]' expected.\n",
                  "error in function 'gotoFrameAndPlay'.\n     argument #2 is '[no object]'; 'number' expected.\n",
                  "invalid 'self' in function 'gotoFrameAndPlay'"}));
}

TEST_F(TimelineBindingTest, StringsComeBackAfterTheResults)
{
    // A string argument returns after the method's own result. removeAction has no result, so its
    // name is the sole value and the count is 1, while loadAnimationActionWithContent gives the
    // action and both strings, 3 values. A nil file name yields a nil node and an empty string,
    // still 2 values. setJsonPath is the contrast: it gives nothing back, hence the 0.
    EXPECT_EQ(lines(R"(
        local cache = ActionTimelineCache:getInstance()
        local n = select("#", cache:removeAction("x.json"))
        record(n, cache:removeAction("x.json"))
        local action, name = cache:createAction(eventsFile)
        record(tolua.type(action), name == eventsFile)
        record(select("#", cache:loadAnimationActionWithContent("inline.json", "{}")),
               cache:loadAnimationActionWithContent("inline.json", "{}") ~= nil)
        local _, a, b = cache:loadAnimationActionWithContent("inline.json", "{}")
        record(a, b)
        local reader = NodeReader:getInstance()
        local node, given = reader:createNode(nil)
        record(node, given == "", select("#", reader:createNode(nil)))
        record(select("#", reader:setJsonPath("dir/")), reader:getJsonPath())
        local root, file = reader:createNode(eventsFile)
        record(tolua.type(root), root:getChildrenCount(), file == eventsFile)
    )"),
              (std::vector<std::string>{"1 x.json", "ActionTimeline true", "3 true", "inline.json {}",
                                        "nil true 2", "0 dir/", "CCNode 1 true"}));
}

TEST_F(TimelineBindingTest, TimelinesHandBackTrackedObjectsAndClonesAreNew)
{
    // rawequal holds because a native object that is already known to Lua is handed back as its
    // existing userdata, which also preserves the CCSprite type through getNode. Clones are
    // separate objects and the timeline's clone has no node. The global keep carries the timeline
    // into the next chunk, but a Lua variable adds no native reference.
    EXPECT_EQ(lines(R"(
        local t = Timeline:create()
        local frames = t:getFrames()
        record(tolua.type(frames), frames:count(), rawequal(frames, t:getFrames()))
        local sprite = CCSprite:create()
        t:setNode(sprite)
        record(rawequal(t:getNode(), sprite), tolua.type(t:getNode()), t:getActionTag())
        local copy = t:clone()
        record(tolua.type(copy), rawequal(copy, t), copy:getNode())
        local action = ActionTimeline:create()
        action:addTimeline(t)
        record(rawequal(t:getActionTimeline(), action), rawequal(action:clone(), action),
               tolua.type(action:clone()), action:reverse())
        action:startWithTarget(CCLayer:create())
        record(select("#", ActionTimeline:create():clearFrameEventCallFunc()),
               err(action.clearFrameEventCallFunc, action, 1))
        keep = t
    )"),
              (std::vector<std::string>{
                  "const CCArray 0 true", "true CCSprite 0", "Timeline false nil", "true false ActionTimeline nil",
                  "0 error in function 'clearFrameEventCallFunc'.\n     argument #2 is 'number'; '[no object]' "
                  "expected.\n"}));
    // The timeline and its frame array die with the frame's pool: both userdata are detached, not left
    // pointing at freed objects.
    EXPECT_EQ(lines("frames = keep:getFrames() node = keep:getNode()"), std::vector<std::string>{});
    // Nothing here retained the timeline, its array or its node, so draining the pool frees them
    // while the three globals still hold their userdata. They had to be fetched before this point,
    // since a detached timeline can no longer return them.
    nextFrame();
    EXPECT_EQ(lines(R"(
        record(fails(keep.getFrames, keep), fails(frames.count, frames), fails(node.getTag, node))
    )"),
              (std::vector<std::string>{"invalid 'self' in function 'getFrames' invalid 'self' in function 'count' "
                                        "invalid 'self' in function 'getTag'"}));
}

// The timeline's back pointer is not a reference: an action that does not hold the timeline would leave it
// pointing at a dead action once that action goes.
TEST_F(TimelineBindingTest, ATimelinePointsOnlyAtAnActionHoldingIt)
{
    // The retain lets t outlive the coming frame, whereas holder is left to the pool. Setting an
    // action that does not hold t is ignored and the old pointer stays; nil clears it; holder is
    // accepted again because it still has t in its list.
    EXPECT_EQ(lines(R"(
        t = Timeline:create()
        t:retain()
        local holder = ActionTimeline:create()
        holder:addTimeline(t)
        t:setActionTimeline(ActionTimeline:create())
        record(rawequal(t:getActionTimeline(), holder))
        t:setActionTimeline(nil)
        record(t:getActionTimeline())
        t:setActionTimeline(holder)
        record(rawequal(t:getActionTimeline(), holder))
    )"),
              (std::vector<std::string>{"true", "nil", "true"}));
    // This is where holder dies, with t still pointing at it. Its going has to clear that pointer,
    // or the next chunk would read a freed action.
    nextFrame();
    // gotoFrame must work on a timeline without an action. The release at the end pays back the
    // script's own retain.
    EXPECT_EQ(lines("record(t:getActionTimeline()) t:gotoFrame(0) t:release()"), std::vector<std::string>{"nil"});
}

TEST_F(TimelineBindingTest, SharedLoadersEndOnlyThroughDestroyInstance)
{
    // delete is refused while something else holds the instance, and the instance stays the shared
    // one. After destroyInstance the next getInstance makes a new object. The old one is still
    // alive at that moment, so the two cannot share an address and the rawequal test is
    // meaningful.
    EXPECT_EQ(lines(R"(
        for _, class in ipairs({ActionTimelineCache, NodeReader}) do
            local shared = class:getInstance()
            record(fails(shared.delete, shared), rawequal(class:getInstance(), shared))
            class:destroyInstance()
            record(rawequal(class:getInstance(), shared), tolua.type(class:getInstance()))
            old = old or {}
            old[#old + 1] = shared
        end
    )"),
              (std::vector<std::string>{
                  "object still held elsewhere, not destroyed in function 'delete' true", "false ActionTimelineCache",
                  "object still held elsewhere, not destroyed in function 'delete' true", "false NodeReader"}));
    // Their creators, which held them, leave with the frame's pool: the old instances die and their userdata
    // is detached.
    nextFrame();
    EXPECT_EQ(lines("record(fails(old[1].purge, old[1]), fails(old[2].purge, old[2]))"),
              (std::vector<std::string>{"invalid 'self' in function 'purge' invalid 'self' in function 'purge'"}));
}

// A node-tree file's action played on its own tree in the running scene: the event frames reach the
// script's function as frames, in order, and a handler may stop its action or drop its function.
TEST_F(TimelineBindingTest, ATreeFromAFilePlaysAndReportsItsEventFrames)
{
    // The handler is set before play starts so that the event on frame 0 is not missed. root can
    // be local because the scene holds it, but action and child are global since later chunks use
    // them.
    ASSERT_EQ(run(R"(
        local root = NodeReader:getInstance():createNode(eventsFile)
        scene:addChild(root)
        action = ActionTimelineCache:getInstance():createAction(eventsFile)
        events, frames = {}, {}
        action:setFrameEventCallFunc(function(frame)
            events[#events + 1] = tolua.type(frame) .. "@" .. action:getCurrentFrame()
            frames[#frames + 1] = frame
        end)
        root:runAction(action)
        action:gotoFrameAndPlay(0)
        child = root:getChildByTag(2)
    )"),
              "");
    // Four steps of a tenth of a second carry play beyond frame 10, so both event frames have been
    // reported by the time the lists are examined.
    for (int i = 0; i < 4; ++i) {
        frame(0.1);
    }
    // types is used as a set: next gives its first key, Frame, and asking for the key after it
    // gives nil, so nothing of another type arrived. The child's changed position shows that the
    // timeline moved the tree as well as raising events. Clearing twice checks that clearing with
    // no handler set is harmless.
    EXPECT_EQ(lines(R"(
        local types = {}
        for _, frame in ipairs(frames) do types[tolua.type(frame)] = true end
        record(events[1], events[2], rawequal(frames[1], frames[2]), next(types), next(types, "Frame"),
               child:getPositionX() > 0)
        action:setFrameEventCallFunc(function(frame) action:stop() events = {"stopped"} end)
        action:clearFrameEventCallFunc()
        action:clearFrameEventCallFunc()
    )"),
              // "start" at frame 0 as play begins, "middle" at frame 10 (the step to 11 passes it).
              (std::vector<std::string>{"Frame@0 Frame@11 false Frame nil true"}));
    // Play goes on here with no handler set, so an event frame reached now has nobody to report
    // to.
    frame(0.2);
    // The action is removed from its target inside its own callback, so the step that is calling
    // the handler must survive losing its action.
    EXPECT_EQ(lines(R"(
        action:setFrameEventCallFunc(function(frame) action:getTarget():stopAction(action) events = {"stopped"} end)
    )"),
              std::vector<std::string>{});
    frame(0.2);
    frame(0.2);
    // The list began with Frame@0 and is replaced by the handler, so finding stopped in first
    // place proves that the handler ran.
    EXPECT_EQ(lines("record(events[1])"), std::vector<std::string>{"stopped"});
}

TEST_F(TimelineBindingTest, EveryNameIsCalled)
{
    // The classes are listed by hand, so a newly bound timeline class has to be added here to be
    // exercised.
    EXPECT_EQ(coverageRun({"ActionTimeline", "ActionTimelineCache", "NodeReader", "Timeline"}, "timeline"),
              std::vector<std::string>{});
}

} // namespace
