// The action bases: the interval time rule, start/stop, copy and reverse, CCSpeed and CCFollow.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "CCDirector.h"
#include "actions/CCAction.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Records every progress value it is given.
class RecordingInterval : public CCActionInterval
{
public:
    static RecordingInterval *create(float d)
    {
        RecordingInterval *ret = new RecordingInterval();
        ret->initWithDuration(d);
        ret->autorelease();
        return ret;
    }
    void update(float t) override { updates.push_back(t); }

    // Fills the copy level by level, as every action class does; the base levels must write into it.
    CCObject *copyWithZone(CCZone *zone) override
    {
        CCZone ownZone;
        RecordingInterval *copy;
        if (zone && zone->copyObject) {
            copy = static_cast<RecordingInterval *>(zone->copyObject);
        } else {
            copy = new RecordingInterval();
            ownZone.copyObject = copy;
            zone = &ownZone;
        }
        CCActionInterval::copyWithZone(zone);
        copy->marker = marker;
        return copy;
    }

    std::vector<float> updates;
    int marker = 0;
};

// An interval action with a reverse, for the wrappers that forward reverse(). Its mirror lasts half as
// long, so a test can tell from the timing which of the two a wrapper drives.
class ReversibleInterval : public RecordingInterval
{
public:
    static ReversibleInterval *create(float d)
    {
        ReversibleInterval *ret = new ReversibleInterval();
        ret->initWithDuration(d);
        ret->autorelease();
        return ret;
    }
    CCActionInterval *reverse() override { return create(m_fDuration / 2); }
};

class InstantProbe : public CCActionInstant
{
public:
    void update(float t) override { updates.push_back(t); }
    std::vector<float> updates;
};

// Gives tests a window size without a GL view; the member pointer is taken through a derived class,
// which is the one legal way to reach a protected member from outside.
struct DirectorWinSize : CCDirector
{
    static void set(const CCSize &size)
    {
        CCSize CCDirector::*member = &DirectorWinSize::m_obWinSizeInPoints;
        CCDirector::sharedDirector()->*member = size;
    }
};

class ActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCDirector::sharedDirector();
        node = CCNode::create();
        node->retain();
    }
    void TearDown() override
    {
        node->release();
        DirectorWinSize::set(CCSizeZero);
        CCPoolManager::sharedPoolManager()->pop();
    }

    CCNode *node = nullptr;
};

const float kEps = FLT_EPSILON;

// ---- time rule

struct TimeRuleCase
{
    const char *name;
    float duration;
    bool setDurationAfterInit; // duration applied with setDuration after initWithDuration(1)
    std::vector<float> dts;
    std::vector<float> expectedUpdates;
    std::vector<bool> doneAfterStep;
};

TEST_F(ActionTest, IntervalTimeRule)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<TimeRuleCase> cases = {
        {"zero duration takes two frames", 0.0f, false, {1.0f / 30, 1.0f / 30}, {0.0f, 1.0f}, {false, true}},
        {"first dt is dropped however large", 1.0f, false, {5.0f}, {0.0f}, {false}},
        {"progress then clamp at 1", 1.0f, false, {0.1f, 0.5f, 0.25f, 0.5f}, {0.0f, 0.5f, 0.75f, 1.0f},
         {false, false, false, true}},
        {"negative duration is done after its first step", -1.0f, false, {0.1f}, {0.0f}, {true}},
        {"setDuration(0) keeps 0 and is done after one step", 0.0f, true, {0.1f, 0.1f}, {0.0f, 1.0f},
         {true, true}},
        {"negative dt clamps at 0", 1.0f, false, {0.0f, -0.5f}, {0.0f, 0.0f}, {false, false}},
        {"not-a-number progress gives 1", 1.0f, false, {0.0f, nan}, {0.0f, 1.0f}, {false, false}},
    };
    for (const TimeRuleCase &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingInterval *a = RecordingInterval::create(c.setDurationAfterInit ? 1.0f : c.duration);
        if (c.setDurationAfterInit)
            a->setDuration(c.duration);
        a->startWithTarget(node);
        for (size_t i = 0; i < c.dts.size(); ++i) {
            a->step(c.dts[i]);
            ASSERT_EQ(i + 1, a->updates.size());
            EXPECT_FLOAT_EQ(c.expectedUpdates[i], a->updates[i]) << "step " << i;
            EXPECT_EQ(c.doneAfterStep[i], a->isDone()) << "step " << i;
        }
    }
}

TEST_F(ActionTest, ZeroDurationBecomesEpsilonAndElapsedStartsAtZero)
{
    CCActionInterval *a = CCActionInterval::create(0.0f);
    EXPECT_EQ(kEps, a->getDuration());
    a->startWithTarget(node);
    a->step(5.0f);
    EXPECT_EQ(0.0f, a->getElapsed());
    EXPECT_FALSE(a->isDone());

    CCActionInterval *negative = CCActionInterval::create(-2.0f);
    EXPECT_EQ(-2.0f, negative->getDuration());
}

TEST_F(ActionTest, RestartResetsTheClock)
{
    RecordingInterval *a = RecordingInterval::create(1.0f);
    a->startWithTarget(node);
    a->step(0.0f);
    a->step(0.6f);
    a->step(0.6f);
    ASSERT_TRUE(a->isDone());
    a->stop();

    a->startWithTarget(node);
    EXPECT_FALSE(a->isDone());
    EXPECT_EQ(0.0f, a->getElapsed());
    a->updates.clear();
    a->step(3.0f);
    EXPECT_EQ(std::vector<float>{0.0f}, a->updates);
}

TEST_F(ActionTest, StopClearsTargetButKeepsOriginalTarget)
{
    CCActionInterval *a = CCActionInterval::create(1.0f);
    EXPECT_EQ(nullptr, a->getTarget());
    EXPECT_EQ(kCCActionTagInvalid, a->getTag());
    a->startWithTarget(node);
    EXPECT_EQ(node, a->getTarget());
    EXPECT_EQ(node, a->getOriginalTarget());
    a->stop();
    EXPECT_EQ(nullptr, a->getTarget());
    EXPECT_EQ(node, a->getOriginalTarget());
}

TEST_F(ActionTest, AmplitudeRateOfAPlainIntervalIsInert)
{
    CCActionInterval *a = CCActionInterval::create(1.0f);
    a->setAmplitudeRate(0.7f);
    EXPECT_EQ(0.0f, a->getAmplitudeRate());
}

// ---- copy and reverse

TEST_F(ActionTest, CopyOfARunningIntervalIsFreshAndKeepsTagAndDuration)
{
    RecordingInterval *a = RecordingInterval::create(2.0f);
    a->setTag(7);
    a->marker = 42;
    a->startWithTarget(node);
    a->step(0.0f);
    a->step(0.5f);

    CCObject *copied = a->copy();
    RecordingInterval *c = dynamic_cast<RecordingInterval *>(copied);
    ASSERT_NE(nullptr, c) << "the subclass's copy object must be the one every level fills";
    EXPECT_EQ(1u, c->retainCount());
    EXPECT_EQ(42, c->marker);
    EXPECT_EQ(7, c->getTag());
    EXPECT_EQ(2.0f, c->getDuration());
    EXPECT_EQ(0.0f, c->getElapsed());
    EXPECT_EQ(nullptr, c->getTarget());
    EXPECT_EQ(nullptr, c->getOriginalTarget());
    // First tick still pending: the first step drops its dt.
    c->startWithTarget(node);
    c->step(1.5f);
    EXPECT_EQ(std::vector<float>{0.0f}, c->updates);
    c->release();

    // The plain base copies as its own class.
    CCActionInterval *plain = CCActionInterval::create(3.0f);
    CCObject *plainCopy = plain->copy();
    EXPECT_EQ(typeid(CCActionInterval), typeid(*plainCopy));
    EXPECT_EQ(3.0f, static_cast<CCActionInterval *>(plainCopy)->getDuration());
    plainCopy->release();
}

TEST_F(ActionTest, ReverseOfBasesWithoutMirrorIsNull)
{
    EXPECT_EQ(nullptr, CCActionInterval::create(1.0f)->reverse());
}

TEST_F(ActionTest, InstantStepsOnceAtOneAndReversesToACopy)
{
    InstantProbe *a = new InstantProbe();
    a->setTag(3);
    EXPECT_EQ(0.0f, a->getDuration());
    EXPECT_TRUE(a->isDone());
    a->startWithTarget(node);
    a->step(0.25f);
    EXPECT_EQ(std::vector<float>{1.0f}, a->updates);

    CCActionInstant plain;
    plain.setTag(9);
    CCFiniteTimeAction *r = plain.reverse();
    ASSERT_NE(nullptr, r);
    EXPECT_NE(static_cast<CCFiniteTimeAction *>(&plain), r);
    EXPECT_EQ(typeid(CCActionInstant), typeid(*r));
    EXPECT_EQ(9, r->getTag());
    EXPECT_EQ(nullptr, r->getTarget());
    // Autoreleased: the pool holds the only reference.
    EXPECT_EQ(1u, r->retainCount());
    a->release();
}

// ---- CCSpeed

TEST_F(ActionTest, SpeedZeroHoldsTheInnerActionAtItsFirstTick)
{
    RecordingInterval *inner = RecordingInterval::create(1.0f);
    CCSpeed *speed = CCSpeed::create(inner, 0.0f);
    speed->startWithTarget(node);
    EXPECT_EQ(node, inner->getTarget());
    for (int i = 0; i < 100; ++i)
        speed->step(1.0f / 30);
    EXPECT_FALSE(speed->isDone());
    EXPECT_EQ(0.0f, inner->getElapsed());
    for (float t : inner->updates)
        EXPECT_EQ(0.0f, t);
}

TEST_F(ActionTest, SpeedTwoFinishesInHalfTheTime)
{
    RecordingInterval *inner = RecordingInterval::create(1.0f);
    CCSpeed *speed = CCSpeed::create(inner, 2.0f);
    EXPECT_EQ(2.0f, speed->getSpeed());
    speed->startWithTarget(node);
    int frames = 0;
    while (!speed->isDone() && frames < 100) {
        speed->step(1.0f / 30);
        ++frames;
    }
    // One frame for the first tick, then about 0.5 s of frames at 1/30 s.
    EXPECT_GE(frames, 16);
    EXPECT_LE(frames, 17);
    EXPECT_FLOAT_EQ(1.0f, inner->updates.back());

    speed->stop();
    EXPECT_EQ(nullptr, speed->getTarget());
    EXPECT_EQ(nullptr, inner->getTarget());
}

TEST_F(ActionTest, SpeedRefusesNullAndReversesOnlyWhatHasAReverse)
{
    EXPECT_EQ(nullptr, CCSpeed::create(nullptr, 1.0f));

    CCSpeed *plain = CCSpeed::create(CCActionInterval::create(1.0f), 3.0f);
    EXPECT_EQ(nullptr, plain->reverse());

    CCSpeed *mirrored = CCSpeed::create(ReversibleInterval::create(2.0f), 3.0f);
    CCSpeed *r = mirrored->reverse();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(3.0f, r->getSpeed());
    // The reverse wraps the inner action's reverse: run it and look at what it drives.
    r->startWithTarget(node);
    r->step(0.0f);
    r->step(0.25f);
    EXPECT_FALSE(r->isDone()); // 0.75 s of the 1 s mirror
    r->step(0.25f);
    EXPECT_TRUE(r->isDone()); // the 2 s original would still be running
}

TEST_F(ActionTest, SpeedCopyOwnsACopyOfTheInnerAction)
{
    RecordingInterval *inner = RecordingInterval::create(1.0f);
    inner->retain();
    CCSpeed *speed = CCSpeed::create(inner, 0.5f);
    speed->setTag(11);

    CCSpeed *copy = static_cast<CCSpeed *>(speed->copy());
    EXPECT_EQ(11, copy->getTag());
    EXPECT_EQ(0.5f, copy->getSpeed());
    copy->startWithTarget(node);
    copy->step(0.0f);
    copy->step(1.0f); // 0.5 s of inner time
    EXPECT_FALSE(copy->isDone());
    copy->step(1.0f);
    EXPECT_TRUE(copy->isDone());
    // The original's inner action was never touched.
    EXPECT_TRUE(inner->updates.empty());
    EXPECT_EQ(nullptr, inner->getTarget());
    copy->release();
    inner->release();
}

// ---- CCFollow

TEST_F(ActionTest, FollowWithoutWorldRecentresEveryStep)
{
    DirectorWinSize::set(CCSize(480, 320));
    CCNode *followed = CCNode::create();
    CCFollow *follow = CCFollow::create(followed);
    EXPECT_FALSE(follow->isBoundarySet());
    follow->startWithTarget(node);

    const CCPoint positions[] = {CCPoint(0, 0), CCPoint(1000, -50), CCPoint(-300, 700)};
    for (const CCPoint &p : positions) {
        followed->setPosition(p);
        follow->step(123.0f);
        EXPECT_FLOAT_EQ(240 - p.x, node->getPosition().x);
        EXPECT_FLOAT_EQ(160 - p.y, node->getPosition().y);
    }
}

struct FollowCase
{
    const char *name;
    CCRect world;
    // Expected target position after following these points.
    std::vector<CCPoint> followedAt;
    std::vector<CCPoint> expected;
};

TEST_F(ActionTest, FollowInsideAWorldRectangle)
{
    const float W = 480, H = 320;
    DirectorWinSize::set(CCSize(W, H));
    const CCPoint untouched(-7, -9);
    const std::vector<FollowCase> cases = {
        // World twice as wide: x kept within [-W, 0], y pinned at 0.
        {"double width",
         CCRect(0, 0, 2 * W, H),
         {CCPoint(0, 0), CCPoint(W, 500), CCPoint(5 * W, -500), CCPoint(W / 2 + 10, H / 2)},
         {CCPoint(0, 0), CCPoint(-W / 2, 0), CCPoint(-W, 0), CCPoint(-10, 0)}},
        // World exactly the screen: fully covered, the target is never moved.
        {"screen sized", CCRect(0, 0, W, H), {CCPoint(1000, 1000), CCPoint(-50, 3)}, {untouched, untouched}},
        // World narrower than the screen: x centred at W/4; y within [-H, 0].
        {"narrow and tall",
         CCRect(0, 0, W / 2, 2 * H),
         {CCPoint(0, 0), CCPoint(99, H + H / 2)},
         {CCPoint(W / 4, 0), CCPoint(W / 4, -H)}},
        // Offset world: bounds move with the origin.
        {"offset", CCRect(100, 50, 2 * W, 2 * H), {CCPoint(0, 0), CCPoint(10 * W, 10 * H)},
         {CCPoint(-100, -50), CCPoint(-100 - W, -50 - H)}},
    };
    for (const FollowCase &c : cases) {
        SCOPED_TRACE(c.name);
        CCNode *followed = CCNode::create();
        CCFollow *follow = CCFollow::create(followed, c.world);
        EXPECT_TRUE(follow->isBoundarySet());
        node->setPosition(untouched);
        follow->startWithTarget(node);
        for (size_t i = 0; i < c.followedAt.size(); ++i) {
            followed->setPosition(c.followedAt[i]);
            follow->step(0.0f);
            EXPECT_FLOAT_EQ(c.expected[i].x, node->getPosition().x) << "step " << i;
            EXPECT_FLOAT_EQ(c.expected[i].y, node->getPosition().y) << "step " << i;
        }
    }
}

TEST_F(ActionTest, FollowIsDoneWhenTheFollowedNodeStopsRunning)
{
    CCNode *followed = CCNode::create();
    CCFollow *follow = CCFollow::create(followed);
    EXPECT_TRUE(follow->isDone());
    followed->onEnter();
    EXPECT_FALSE(follow->isDone());
    followed->onExit();
    EXPECT_TRUE(follow->isDone());
}

TEST_F(ActionTest, FollowRefusesNullAndCopiesItsSetup)
{
    EXPECT_EQ(nullptr, CCFollow::create(nullptr));

    DirectorWinSize::set(CCSize(200, 100));
    CCNode *followed = CCNode::create();
    unsigned int before = followed->retainCount();
    CCFollow *follow = CCFollow::create(followed, CCRect(0, 0, 400, 100));
    EXPECT_EQ(before + 1, followed->retainCount());
    follow->setTag(4);

    // The copy keeps the screen size of the original even when the window changes afterwards.
    DirectorWinSize::set(CCSize(1000, 1000));
    CCFollow *copy = static_cast<CCFollow *>(follow->copy());
    EXPECT_EQ(before + 2, followed->retainCount());
    EXPECT_EQ(4, copy->getTag());
    EXPECT_TRUE(copy->isBoundarySet());
    copy->startWithTarget(node);
    followed->setPosition(CCPoint(250, 0));
    copy->step(0.0f);
    EXPECT_FLOAT_EQ(-150.0f, node->getPosition().x);
    EXPECT_FLOAT_EQ(0.0f, node->getPosition().y);
    copy->release();
    EXPECT_EQ(before + 1, followed->retainCount());

    // Clearing the flag turns the follow back into plain recentring.
    follow->setBoudarySet(false);
    follow->startWithTarget(node);
    follow->step(0.0f);
    EXPECT_FLOAT_EQ(100 - 250.0f, node->getPosition().x);
}

} // namespace
