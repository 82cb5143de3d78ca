// Timelines: which key frame a jump or a step enters and the percent it applies, frames stored out of
// order, refused frames, binding nodes, clones, and the node a timeline keeps alive while bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "TimelineTestSupport.h"

using namespace tern2d;
using namespace studio::timeline;
using timelinetest::CountingNode;
using timelinetest::LoggingFrame;
using Log = std::vector<std::string>;

namespace {

class TimelineTest : public timelinetest::PoolTest
{
protected:
    Timeline *timelineWith(const std::vector<unsigned int> &indices)
    {
        Timeline *timeline = Timeline::create();
        for (unsigned int index : indices)
            timeline->addFrame(LoggingFrame::create(index, &log));
        return timeline;
    }
    // The log since the last call.
    Log take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    Log log;
};

TEST_F(TimelineTest, JumpsEnterTheKeyFrameAtOrBeforeTheTarget)
{
    Timeline *timeline = timelineWith({0, 10, 20});
    timeline->gotoFrame(15);
    EXPECT_EQ(take(), (Log{"enter 10 next 20", "apply 10 0.5"}));
    // Inside the current span: nothing entered, only applied.
    timeline->gotoFrame(12);
    EXPECT_EQ(take(), (Log{"apply 10 0.2"}));
    timeline->gotoFrame(25);
    EXPECT_EQ(take(), (Log{"enter 20 next 20", "apply 20 0"}));
    timeline->gotoFrame(3);
    EXPECT_EQ(take(), (Log{"enter 0 next 10", "apply 0 0.3"}));
    // A negative frame counts as later than every key frame.
    timeline->gotoFrame(-4);
    EXPECT_EQ(take(), (Log{"enter 20 next 20", "apply 20 0"}));
}

TEST_F(TimelineTest, AJumpBeforeTheFirstKeyFrameSpansFromZero)
{
    Timeline *timeline = timelineWith({5, 10});
    timeline->gotoFrame(2);
    EXPECT_EQ(take(), (Log{"enter 5 next 5", "apply 5 0.4"}));
    timeline->gotoFrame(3);
    EXPECT_EQ(take(), (Log{"apply 5 0.6"}));
}

TEST_F(TimelineTest, StepsEnterOnLeavingTheSpanAndEveryStepPastTheLastKeyFrame)
{
    Timeline *timeline = timelineWith({0, 10});
    for (int frame = 0; frame <= 12; ++frame)
        timeline->stepToFrame(frame);
    Log entered;
    for (const std::string &line : take())
        if (line.compare(0, 5, "enter") == 0)
            entered.push_back(line);
    EXPECT_EQ(entered, (Log{"enter 0 next 10", "enter 10 next 10", "enter 10 next 10", "enter 10 next 10"}));
}

TEST_F(TimelineTest, StepsWalkOnFromTheRememberedPairAndWrap)
{
    Timeline *timeline = timelineWith({0, 10, 20, 30});
    timeline->stepToFrame(25);
    EXPECT_EQ(take().front(), "enter 20 next 30");
    // Back to the start: the walk wraps round to the first pair.
    timeline->stepToFrame(5);
    EXPECT_EQ(take(), (Log{"enter 0 next 10", "apply 0 0.5"}));
}

TEST_F(TimelineTest, FramesStoredOutOfOrderStillEndOnAKeyFrame)
{
    const std::vector<std::vector<unsigned int>> orders = {
        {0, 30, 10, 20}, {20, 0, 40, 10, 30}, {5, 5, 5}, {0, 40, 0, 40, 0, 50}, {10, 0},
    };
    for (const auto &order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        Timeline *jumping = timelineWith(order);
        Timeline *stepping = timelineWith(order);
        for (int frame = -2; frame < 60; ++frame) {
            jumping->gotoFrame(frame);
            stepping->stepToFrame(frame);
        }
        // Every call applied a key frame of the timeline: nothing was lost to a null frame.
        size_t applies = 0;
        for (const std::string &line : take())
            applies += line.compare(0, 5, "apply") == 0;
        EXPECT_EQ(applies, 2u * 62u);
    }
}

TEST_F(TimelineTest, NullFramesAndPositionsOutOfRangeAreRefused)
{
    Timeline *timeline = timelineWith({0});
    timeline->addFrame(nullptr);
    timeline->insertFrame(nullptr, 0);
    LoggingFrame *late = LoggingFrame::create(9, &log);
    timeline->insertFrame(late, 2);
    timeline->insertFrame(late, -1);
    EXPECT_EQ(timeline->getFrames()->count(), 1u);
    EXPECT_EQ(late->getTimeline(), nullptr);
    timeline->insertFrame(late, 1);
    LoggingFrame *early = LoggingFrame::create(0, &log);
    timeline->insertFrame(early, 0);
    EXPECT_EQ(timeline->getFrames()->count(), 3u);
    EXPECT_EQ(timeline->getFrames()->objectAtIndex(0), early);
    EXPECT_EQ(late->getTimeline(), timeline);
}

TEST_F(TimelineTest, RemovingTheCurrentFrameLeavesItUnboundAndUnused)
{
    Timeline *timeline = timelineWith({0, 10});
    CountingNode *node = CountingNode::create();
    timeline->setNode(node);
    timeline->gotoFrame(15);
    Frame *current = static_cast<Frame *>(timeline->getFrames()->objectAtIndex(1));
    current->retain();
    take();
    timeline->removeFrame(current);
    EXPECT_EQ(current->getTimeline(), nullptr);
    EXPECT_EQ(current->getNode(), nullptr);
    timeline->gotoFrame(15); // the other frame is entered; the removed one is never touched
    EXPECT_EQ(take(), (Log{"enter 0 next 0", "apply 0 0"}));
    // A frame of another timeline is not taken from it.
    Timeline *other = timelineWith({3});
    Frame *foreign = static_cast<Frame *>(other->getFrames()->objectAtIndex(0));
    timeline->removeFrame(foreign);
    EXPECT_EQ(foreign->getTimeline(), other);
    current->release();
    // An empty timeline ignores jumps and steps.
    Timeline *empty = Timeline::create();
    empty->gotoFrame(3);
    empty->stepToFrame(3);
    EXPECT_TRUE(take().empty());
}

TEST_F(TimelineTest, SetNodeBindsEveryFrameAndClonesAreUnbound)
{
    Timeline *timeline = Timeline::create();
    timeline->setActionTag(42);
    RotationFrame *first = RotationFrame::create();
    RotationFrame *second = RotationFrame::create();
    second->setFrameIndex(10);
    second->setRotation(90);
    timeline->addFrame(first);
    timeline->addFrame(second);
    CountingNode *node = CountingNode::create();
    timeline->setNode(node);
    EXPECT_EQ(timeline->getNode(), node);
    EXPECT_EQ(first->getNode(), node);
    EXPECT_EQ(second->getNode(), node);

    Timeline *copy = timeline->clone();
    EXPECT_EQ(copy->getActionTag(), 42);
    EXPECT_EQ(copy->getNode(), nullptr);
    ASSERT_EQ(copy->getFrames()->count(), 2u);
    RotationFrame *copied = static_cast<RotationFrame *>(copy->getFrames()->objectAtIndex(1));
    EXPECT_NE(copied, second);
    EXPECT_EQ(copied->getFrameIndex(), 10u);
    EXPECT_FLOAT_EQ(copied->getRotation(), 90);
    EXPECT_EQ(copied->getTimeline(), copy);
    EXPECT_EQ(copied->getNode(), nullptr);

    timeline->gotoFrame(5);
    EXPECT_FLOAT_EQ(node->getRotation(), 45);
    const int calls = node->setterCalls;
    copy->gotoFrame(5); // unbound: changes no node
    EXPECT_EQ(node->setterCalls, calls);
}

// Open choice: a bound node is retained, so a node that leaves its tree and is dropped by everyone else is
// still alive for the timeline, and is freed once the timeline lets it go.
TEST_F(TimelineTest, ABoundNodeLivesUntilTheTimelineLetsItGo)
{
    bool destroyed = false;
    Timeline *timeline = Timeline::create();
    timeline->retain();
    RotationFrame *from = RotationFrame::create();
    RotationFrame *to = RotationFrame::create();
    to->setFrameIndex(10);
    to->setRotation(100);
    timeline->addFrame(from);
    timeline->addFrame(to);
    CCNode *parent = CCNode::create();
    {
        CountingNode *node = new CountingNode();
        node->init();
        node->destroyed = &destroyed;
        parent->addChild(node);
        timeline->setNode(node);
        node->release();
        parent->removeChild(node, true);
    }
    EXPECT_FALSE(destroyed);
    for (int frame = 0; frame < 12; ++frame)
        timeline->stepToFrame(frame);
    EXPECT_FLOAT_EQ(timeline->getNode()->getRotation(), 100);
    timeline->setNode(nullptr);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(from->getNode(), nullptr);
    timeline->stepToFrame(3);
    timeline->release();
}

} // namespace
