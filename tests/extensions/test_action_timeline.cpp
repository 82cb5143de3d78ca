// The timeline action: play ranges, looping and stopping, speed, frame events, binding to a tree by action
// tag, clones, and staying safe when a frame handler stops the action or frees the tree it plays on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "TimelineTestSupport.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCDictionary.h"

using namespace tern2d;
using namespace studio::timeline;
using timelinetest::CountingNode;

namespace {

// Sixty steps of this length move an action at speed 1 by about 60 frames, so one step stands for
// one frame. Time is summed in floats and rounds, which is why several checks below allow a frame
// either way.
const float kStep = 1.0f / 60.0f;

// The text is logged before onEvent runs, so a handler that stops or frees the action still leaves
// its event in the log.
class EventSink : public CCObject
{
public:
    void onFrame(Frame *frame)
    {
        // The cast is unchecked. It holds because the timelines that report here are built by
        // eventTimeline; rotation timelines in the same action must not reach this callback.
        events.push_back(static_cast<EventFrame *>(frame)->getEvent());
        // This stays the last statement: the handler may have freed the action, and with it the
        // frame, by the time it returns.
        if (onEvent)
            onEvent(frame);
    }
    std::vector<std::string> events;
    std::function<void(Frame *)> onEvent;
};

// Frames are added in the order of the list, so callers give (index, text) pairs by ascending
// index. An empty list gives a timeline without frames, which serves below as a different object
// with the same tag.
Timeline *eventTimeline(int tag, const std::vector<std::pair<unsigned int, std::string>> &events)
{
    Timeline *timeline = Timeline::create();
    timeline->setActionTag(tag);
    for (const auto &entry : events) {
        EventFrame *frame = EventFrame::create();
        frame->setFrameIndex(entry.first);
        frame->setEvent(entry.second);
        timeline->addFrame(frame);
    }
    return timeline;
}

// The first key frame keeps its default index 0, so the turn runs from frame 0 to toIndex. No
// tween flag is set, and the values still blend: rotationTimeline(2, 0, 20, 10) gives 10 at frame
// 5. A frame read from a file without "tween" does not blend.
Timeline *rotationTimeline(int tag, float from, float to, unsigned int toIndex)
{
    Timeline *timeline = Timeline::create();
    timeline->setActionTag(tag);
    RotationFrame *first = RotationFrame::create();
    first->setRotation(from);
    RotationFrame *second = RotationFrame::create();
    second->setRotation(to);
    second->setFrameIndex(toIndex);
    timeline->addFrame(first);
    timeline->addFrame(second);
    return timeline;
}

// A node carrying an action tag, as the readers build them.
template <class T = CountingNode> T *tagged(int tag)
{
    T *node = T::create();
    // The tag travels as the node's user object. A node without one, or with a user object of
    // another class, counts as untagged.
    node->setUserObject(TimelineActionData::create(tag));
    return node;
}

// These tests step their actions by hand, without a scene or the director, so each frame number
// follows from the deltas passed to step.
class ActionTimelineTest : public timelinetest::PoolTest
{
protected:
    // An action of `duration` frames with one event timeline, so that it has something to step.
    ActionTimeline *actionOf(int duration)
    {
        ActionTimeline *action = ActionTimeline::create();
        action->setDuration(duration);
        action->addTimeline(eventTimeline(0, {{0, "start"}}));
        return action;
    }
    // Current frame after each of `steps` steps.
    std::vector<int> play(ActionTimeline *action, int steps, float delta = kStep)
    {
        // The frame shown before the first step is not in the list. Callers that take front() or
        // back() need at least one step.
        std::vector<int> frames;
        for (int i = 0; i < steps; ++i) {
            action->step(delta);
            frames.push_back(action->getCurrentFrame());
        }
        return frames;
    }
};

// A pass over 60 frames takes about 61 steps, so the restarts fall near steps 61, 122 and 183; a
// fourth would come near 244, after the 200 steps taken here.
TEST_F(ActionTimelineTest, ALoopingPassRestartsAtTheStartFrame)
{
    ActionTimeline *action = actionOf(60);
    action->gotoFrameAndPlay(0);
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(action->getEndFrame(), 60);
    std::vector<int> frames = play(action, 200);
    EXPECT_TRUE(action->isPlaying());
    // A drop in the frame number marks a restart. Each drop must leave from the end of the range
    // and land at its start, so a jump from the middle fails as well.
    int restarts = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        EXPECT_LE(frames[i], 61); // a pass may step one frame past its end
        if (frames[i] < frames[i - 1]) {
            ++restarts;
            EXPECT_GE(frames[i - 1], 60);
            EXPECT_LE(frames[i], 1); // just after the start frame
        }
    }
    EXPECT_EQ(restarts, 3);
}

TEST_F(ActionTimelineTest, WithoutLoopPlayStopsWithTimeHeldAtTheEnd)
{
    ActionTimeline *action = actionOf(60);
    action->gotoFrameAndPlay(0, false);
    std::vector<int> frames = play(action, 100);
    EXPECT_FALSE(action->isPlaying());
    // The 100 steps outlast the 60-frame range, so about 40 of them come after the stop. They must
    // neither advance the frame further nor send it back to the start.
    const int last = frames.back();
    EXPECT_GE(last, 60);
    EXPECT_LE(last, 61);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GE(frames[i], frames[i - 1]);
    // Time stayed at the end frame: resuming goes on from there and stops again at once.
    action->resume();
    action->step(kStep);
    EXPECT_GE(action->getCurrentFrame(), 60);
    EXPECT_FALSE(action->isPlaying());
}

TEST_F(ActionTimelineTest, SpeedScalesTimeAndZeroHoldsTheFrame)
{
    // A duration of 1000 keeps all three inside one pass: the fast action gets to about 5 + 120 =
    // 125 in 60 steps, so no restart disturbs the comparison.
    ActionTimeline *normal = actionOf(1000);
    ActionTimeline *fast = actionOf(1000);
    ActionTimeline *held = actionOf(1000);
    fast->setTimeSpeed(2);
    held->setTimeSpeed(0);
    for (ActionTimeline *action : {normal, fast, held})
        action->gotoFrameAndPlay(5);
    const int normalFrame = play(normal, 60).back();
    const int fastFrame = play(fast, 60).back();
    EXPECT_NEAR(normalFrame, 65, 1);
    // Speed scales the distance from the start frame, not the frame number itself: about 60 frames
    // at speed 1 against 120 at speed 2.
    EXPECT_NEAR(fastFrame - 5, 2 * (normalFrame - 5), 1);
    // Time at frame 5 is taken in single precision, so the first step may land on frame 4; speed 0 then
    // stays there.
    std::vector<int> heldFrames = play(held, 60);
    EXPECT_NEAR(heldFrames.front(), 5, 1);
    EXPECT_EQ(heldFrames.back(), heldFrames.front());
    // Speed 0 is not a pause: the action still counts as playing and would move on once the speed
    // is raised.
    EXPECT_TRUE(held->isPlaying());
}

TEST_F(ActionTimelineTest, PlayRangesPausingAndSettingTheFrame)
{
    ActionTimeline *action = actionOf(100);
    // The arguments are start, end, current and loop, so play begins in the middle of the range.
    action->gotoFrameAndPlay(10, 20, 15, false);
    EXPECT_EQ(action->getStartFrame(), 10);
    EXPECT_EQ(action->getEndFrame(), 20);
    EXPECT_EQ(action->getCurrentFrame(), 15);
    // Values outside 10 to 20 are ignored, not clamped: 9 does not become 10, nor 21 become 20.
    // The loop tries the first value beyond each end and a negative one.
    for (int outside : {9, 21, -1})
        action->setCurrentFrame(outside);
    EXPECT_EQ(action->getCurrentFrame(), 15);
    action->setCurrentFrame(12);
    EXPECT_EQ(action->getCurrentFrame(), 12);
    // setCurrentFrame has to move the elapsed time along with the frame number. If time had stayed
    // at frame 15, this step would give about 16.
    EXPECT_NEAR(play(action, 1).back(), 13, 1);

    // Frame 30 lies beyond the end of the range that was playing, and the jump still takes effect,
    // unlike setCurrentFrame with such a value.
    action->gotoFrameAndPause(30);
    EXPECT_FALSE(action->isPlaying());
    EXPECT_EQ(action->getStartFrame(), 30);
    EXPECT_EQ(action->getEndFrame(), 20); // left as it was
    EXPECT_EQ(action->getCurrentFrame(), 30);
    // A paused action ignores the time it is given.
    action->step(kStep);
    EXPECT_EQ(action->getCurrentFrame(), 30);

    // Nothing advances without timelines or with duration 0.
    ActionTimeline *empty = ActionTimeline::create();
    empty->setDuration(10);
    empty->gotoFrameAndPlay(0);
    empty->step(kStep);
    EXPECT_EQ(empty->getCurrentFrame(), 0);
    // This action does have a timeline, so the duration alone is what holds it at frame 0.
    ActionTimeline *zero = actionOf(0);
    zero->gotoFrameAndPlay(0);
    zero->step(kStep);
    EXPECT_EQ(zero->getCurrentFrame(), 0);
}

// Records the full form of gotoFrameAndPlay, which the shorter forms reach through the virtual table.
class RecordingAction : public ActionTimeline
{
public:
    using ActionTimeline::gotoFrameAndPlay;
    // Overriding one overload hides the others of that name, hence the using declaration above.
    // The base is not called, so nothing plays and the arguments are all that is left to check.
    void gotoFrameAndPlay(int start, int end, int current, bool loop) override
    {
        calls.push_back({start, end, current, loop ? 1 : 0});
    }
    // One row per call: start, end, current, and the loop flag as 1 or 0.
    std::vector<std::vector<int>> calls;
};

TEST_F(ActionTimelineTest, ShortPlayFormsGoThroughTheFullOne)
{
    // The object is built directly and initialised by hand, because the inherited create() would
    // make a plain ActionTimeline without the recording override.
    RecordingAction action;
    action.init();
    // This has to come before the play calls, since the short forms take their end frame from the
    // duration at the time of the call.
    action.setDuration(40);
    action.gotoFrameAndPlay(3);
    action.gotoFrameAndPlay(4, false);
    action.gotoFrameAndPlay(5, 9, true);
    // The first form fills in the duration as end, the start as current frame and a true loop
    // flag: 3 becomes {3, 40, 3, 1}. The form with a range also starts at its first frame, 5.
    EXPECT_EQ(action.calls, (std::vector<std::vector<int>>{{3, 40, 3, 1}, {4, 40, 4, 0}, {5, 9, 5, 1}}));
}

// Open choice: the loop flag is false until the first gotoFrameAndPlay, so resuming a fresh action plays
// a single pass of its (empty) range and stops.
TEST_F(ActionTimelineTest, ResumeBeforeAnyPlayDoesNotLoop)
{
    ActionTimeline *action = actionOf(10);
    action->resume();
    action->step(kStep);
    EXPECT_FALSE(action->isPlaying());
}

TEST_F(ActionTimelineTest, TimelinesAreHeldOncePerTag)
{
    ActionTimeline *action = ActionTimeline::create();
    Timeline *timeline = eventTimeline(4, {{0, "a"}});
    action->addTimeline(timeline);
    // Adding the same timeline again, or null, changes nothing. Sameness goes by object and not by
    // tag: the clone test below keeps two different timelines of tag 1 in one action.
    action->addTimeline(timeline);
    action->addTimeline(nullptr);
    EXPECT_EQ(action->getTimelines()->count(), 1u);
    EXPECT_EQ(timeline->getActionTimeline(), action);
    // Another timeline with an equal tag is not the one held, so removing it leaves the list
    // alone.
    action->removeTimeline(eventTimeline(4, {}));
    EXPECT_EQ(action->getTimelines()->count(), 1u);
    action->removeTimeline(timeline);
    EXPECT_EQ(action->getTimelines()->count(), 0u);
    // Removal must also clear the link back to the action, or a timeline that outlives its action
    // would keep a dangling pointer.
    EXPECT_EQ(timeline->getActionTimeline(), nullptr);
}

TEST_F(ActionTimelineTest, EventsReachTheCallbackUnboundAndEveryStepOfTheLastKeyFrame)
{
    EventSink sink;
    ActionTimeline *action = ActionTimeline::create();
    action->setDuration(60);
    // Tag 9 matches no node: the timeline stays unbound and still reports its events.
    action->addTimeline(eventTimeline(9, {{0, "start"}, {50, "end"}}));
    action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&EventSink::onFrame));
    CCNode *root = tagged(1);
    action->startWithTarget(root);
    action->gotoFrameAndPlay(0, false);
    // The jump to frame 0 reports "start" by itself, before any step. Clearing the log afterwards
    // leaves just what the steps report.
    ASSERT_EQ(sink.events, std::vector<std::string>{"start"});
    sink.events.clear();
    std::vector<int> frames = play(action, 100);
    int stepsAtTheEnd = 0;
    // The count ends at the first repeated frame number, which marks the stop. Frames 50 to 60
    // give about 11 steps; the lower bound of 10 leaves room for rounding.
    for (size_t i = 0; i < frames.size() && (i == 0 || frames[i] != frames[i - 1]); ++i)
        stepsAtTheEnd += frames[i] >= 50;
    EXPECT_GE(stepsAtTheEnd, 10);
    // One "end" for each step from frame 50 on, and nothing from the steps before it: an earlier
    // key frame is reported when entered, the last one again on each step.
    EXPECT_EQ(sink.events, std::vector<std::string>(stepsAtTheEnd, "end"));
}

TEST_F(ActionTimelineTest, StartingBindsTheTreeDepthFirstByTag)
{
    // The walk visits root, a, a1 and then b. Tag 2 occurs twice on purpose, so that the order of
    // the walk decides which node gets the timeline.
    CountingNode *root = tagged(1);
    CountingNode *a = tagged(2);
    CountingNode *a1 = tagged(3);
    CountingNode *b = tagged(2);
    CountingNode *untagged = CountingNode::create();
    CountingNode *otherUserObject = CountingNode::create();
    // A user object that is not TimelineActionData must be passed over, not cast to it.
    otherUserObject->setUserObject(CCDictionary::create());
    root->addChild(a);
    a->addChild(a1);
    root->addChild(b);
    root->addChild(untagged);
    root->addChild(otherUserObject);

    ActionTimeline *action = ActionTimeline::create();
    action->setDuration(20);
    Timeline *rootTimeline = rotationTimeline(1, 0, 10, 10);
    Timeline *twoTimeline = rotationTimeline(2, 0, 20, 10);
    Timeline *threeTimeline = rotationTimeline(3, 0, 30, 10);
    for (Timeline *timeline : {rootTimeline, twoTimeline, threeTimeline})
        action->addTimeline(timeline);
    action->startWithTarget(root);
    EXPECT_EQ(action->getTarget(), root);
    EXPECT_EQ(rootTimeline->getNode(), root);
    EXPECT_EQ(twoTimeline->getNode(), b); // the last node of tag 2 in tree order
    EXPECT_EQ(threeTimeline->getNode(), a1);

    // This node would win tag 3 if the tree were walked again. It is added after the start, so it
    // shows that the jump below uses the existing binding.
    CountingNode *late = tagged(3);
    root->addChild(late);
    action->gotoFrameAndPause(5);
    // Frame 5 is halfway to the key at 10, so the targets 10, 20 and 30 give 5, 10 and 15.
    EXPECT_FLOAT_EQ(root->getRotation(), 5);
    EXPECT_FLOAT_EQ(b->getRotation(), 10);
    EXPECT_FLOAT_EQ(a1->getRotation(), 15);
    // Node a carries tag 2 but lost its timeline to b, so it must stay as untouched as the nodes
    // without a usable tag.
    EXPECT_EQ(a->setterCalls + untagged->setterCalls + otherUserObject->setterCalls + late->setterCalls, 0);
    // An action manager drops actions that report being done. A paused timeline must stay with its
    // target so that it can be resumed.
    EXPECT_FALSE(action->isDone());
    EXPECT_EQ(action->reverse(), nullptr);
}

TEST_F(ActionTimelineTest, ClonesAreStoppedCopiesOrderedByTag)
{
    EventSink sink;
    ActionTimeline *action = ActionTimeline::create();
    // Duration and speed differ from the 0 and 1 of a fresh action, so a clone that failed to copy
    // them would show.
    action->setDuration(40);
    action->setTimeSpeed(0.5f);
    for (int tag : {5, 1, 3, 1})
        action->addTimeline(rotationTimeline(tag, 0, static_cast<float>(tag), 10));
    action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&EventSink::onFrame));
    action->setScriptObjectDict(CCDictionary::create());
    action->gotoFrameAndPlay(2);

    ActionTimeline *copy = action->clone();
    EXPECT_EQ(copy->getDuration(), 40);
    EXPECT_FLOAT_EQ(copy->getTimeSpeed(), 0.5f);
    EXPECT_FALSE(copy->isPlaying());
    EXPECT_EQ(copy->getCurrentFrame(), 0);
    EXPECT_EQ(copy->getScriptObjectDict(), nullptr);
    std::vector<int> tags;
    for (CCObject *object : *copy->getTimelines()) {
        Timeline *timeline = static_cast<Timeline *>(object);
        tags.push_back(timeline->getActionTag());
        // The copied timelines must point at the copy; a link to the original would tie the two
        // actions together.
        EXPECT_EQ(timeline->getActionTimeline(), copy);
        EXPECT_EQ(timeline->getFrames()->count(), 2u);
    }
    // Added as 5, 1, 3, 1, the timelines come out sorted, and both of tag 1 are kept.
    EXPECT_EQ(tags, (std::vector<int>{1, 1, 3, 5}));
}

TEST_F(ActionTimelineTest, TheScriptObjectDictionaryIsRetained)
{
    ActionTimeline *action = ActionTimeline::create();
    CCDictionary *dict = CCDictionary::create();
    // The count is compared with its value before the call, because the dictionary already has a
    // reference from its creation.
    const unsigned int before = dict->retainCount();
    action->setScriptObjectDict(dict);
    EXPECT_EQ(action->getScriptObjectDict(), dict);
    EXPECT_EQ(dict->retainCount(), before + 1);
    action->setScriptObjectDict(nullptr);
    EXPECT_EQ(dict->retainCount(), before);
}

TEST_F(ActionTimelineTest, AHandlerMayDropTheLastReferenceDuringADirectStep)
{
    EventSink sink;
    // Built with new and not create(), so that the test owns the single reference which the
    // handler gives up.
    ActionTimeline *action = new ActionTimeline();
    action->init();
    action->setDuration(30);
    action->addTimeline(eventTimeline(0, {{2, "drop"}}));
    action->addTimeline(rotationTimeline(0, 0, 30, 30)); // stepped after the handler ran
    action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&EventSink::onFrame));
    action->gotoFrameAndPlay(3, 30, 0, false);
    sink.events.clear();
    // Draining the pool drops the temporary references to the timelines, leaving the action as
    // their owner. Without this the pool would keep them alive and hide a use after release.
    tern2d::CCPoolManager::sharedPoolManager()->pop();
    sink.onEvent = [action](Frame *) { action->release(); };
    // Two and a half frames of time land in the middle of frame 2, so rounding cannot move the
    // step to frame 1 or 3. The rotation timeline is still to be stepped when the handler releases
    // the action, so step has to keep the action alive until it returns.
    action->step(2.5f * kStep);
    EXPECT_EQ(sink.events, std::vector<std::string>{"drop"});
}

// Runs the action through a manager of its own, as the director would.
class RunningActionTest : public ActionTimelineTest
{
protected:
    void SetUp() override { manager = new CCActionManager(); }
    void TearDown() override
    {
        // The manager goes first, letting go of actions and targets it still holds before the base
        // class cleans up.
        manager->release();
        ActionTimelineTest::TearDown();
    }
    CCActionManager *manager = nullptr;
};

TEST_F(RunningActionTest, AFrameHandlerMayStopTheAction)
{
    EventSink sink;
    CountingNode *root = tagged(1);
    // The pool is drained below, and the handler and the last checks still need the root.
    root->retain();
    // This must precede runAction, which registers the action with the node's current manager;
    // otherwise the updates below would not step it.
    root->setActionManager(manager);
    ActionTimeline *action = ActionTimeline::create();
    action->setDuration(30);
    action->addTimeline(eventTimeline(1, {{3, "stop"}}));
    // Added after the event timeline, so that there is work left in the same step once the handler
    // has stopped the action.
    action->addTimeline(rotationTimeline(1, 0, 30, 30));
    action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&EventSink::onFrame));
    root->runAction(action);
    manager->resumeTarget(root); // the root is not in a running scene
    action->gotoFrameAndPlay(0);
    sink.events.clear(); // the jump to 0 entered the event frame already
    tern2d::CCPoolManager::sharedPoolManager()->pop(); // only the manager holds the action now
    sink.onEvent = [root](Frame *) { root->stopAllActions(); };
    // Ten updates go well beyond frame 3. The last key frame reports on each step, so an action
    // that went on running would log "stop" again.
    for (int i = 0; i < 10; ++i)
        manager->update(kStep);
    EXPECT_EQ(sink.events, std::vector<std::string>{"stop"});
    EXPECT_EQ(root->numberOfRunningActions(), 0u);
    root->release();
}

TEST_F(RunningActionTest, AFrameHandlerMayFreeTheTreeItPlaysOn)
{
    EventSink sink;
    bool rootDestroyed = false;
    bool childDestroyed = false;
    CCNode *holder = CCNode::create();
    // The holder is the one node the test keeps. The root and the child have to depend on it for
    // their lives, so that the handler can free them.
    holder->retain();
    CountingNode *root = tagged(1);
    root->destroyed = &rootDestroyed;
    root->setActionManager(manager);
    CountingNode *child = tagged(2);
    child->destroyed = &childDestroyed;
    root->addChild(child);
    holder->addChild(root);

    ActionTimeline *action = ActionTimeline::create();
    action->setDuration(30);
    action->addTimeline(eventTimeline(1, {{3, "remove"}}));
    // Tag 2 is stepped after the event, in the same pass, on a node its tree no longer holds.
    action->addTimeline(rotationTimeline(2, 0, 30, 30));
    action->setFrameEventCallFunc(&sink, static_cast<SEL_FrameEventCallFunc>(&EventSink::onFrame));
    root->runAction(action);
    manager->resumeTarget(root); // the root is not in a running scene
    action->gotoFrameAndPlay(0);
    sink.events.clear(); // the jump to 0 entered the event frame already
    tern2d::CCPoolManager::sharedPoolManager()->pop();
    // Removing with cleanup also stops the root's actions, so the tree and the running action lose
    // their owners in the middle of a step.
    sink.onEvent = [holder](Frame *) { holder->removeAllChildrenWithCleanup(true); };
    for (int i = 0; i < 10; ++i)
        manager->update(kStep);
    // Objects autoreleased during the updates go now, before the flags are read. Both flags must
    // be true: whatever kept the nodes alive through the step may not hold them longer.
    tern2d::CCPoolManager::sharedPoolManager()->pop();
    EXPECT_EQ(sink.events, std::vector<std::string>{"remove"});
    EXPECT_TRUE(rootDestroyed);
    EXPECT_TRUE(childDestroyed);
    holder->release();
}

} // namespace
