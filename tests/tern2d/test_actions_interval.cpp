// Transform and appearance actions: values at given times, start values read from the node, stacking
// moves, reverses and copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "CCDirector.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCAutoreleasePool.h"

using namespace tern2d;

namespace {

// Most checks here take a single sample: they set the node up, start an action on it and give it
// one update at a chosen t, then compare the node's values with ones worked out by hand. That t is
// the progress from 0 to 1, not a time in seconds. Tests about stacking, finishing or stopping use
// the action manager or drive start, update and stop themselves. The node has colour and opacity,
// so fades and tints act on it too. Starting an action reads the node's current values, so the
// node must be set up before the start.
class IntervalActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = CCDirector::sharedDirector()->getActionManager();
        node = CCNodeRGBA::create();
        node->retain();
    }
    void TearDown() override
    {
        manager->removeAllActionsFromTarget(node);
        node->release();
        CCPoolManager::sharedPoolManager()->pop();
    }

    // Starts the action on the node and gives it one update at t.
    static void at(CCActionInterval *action, CCNode *target, float t)
    {
        // Every call is a fresh start, so an action can be sampled repeatedly as long as the
        // caller resets the node in between.
        action->startWithTarget(target);
        action->update(t);
    }

    // Runs the action through the action manager in 1/60 s frames until it is done (or a frame cap).
    void runToEnd(CCAction *action, CCNode *target)
    {
        // The manager lets go of an action when it finishes; this reference keeps it usable until
        // the end of the function.
        action->retain();
        manager->addAction(action, target, false);
        // The loop waits for all actions of the target, not only this one. The cap of 10000
        // frames, about 167 s, turns an endless action into a failure and not a hang.
        for (int frame = 0; frame < 10000 && manager->numberOfRunningActionsInTarget(target) > 0; ++frame)
            manager->update(1.0f / 60);
        EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(target)) << "action never finished";
        action->release();
    }

    CCActionManager *manager = nullptr;
    CCNodeRGBA *node = nullptr;
};

// ---- rotation

struct RotateToCase
{
    float start;
    float destination;
    std::vector<std::pair<float, float>> expected; // (t, rotation)
};

// The difference between the destination and the reduced start is brought within half a turn. From
// 350 to 10 it is -340, which becomes +20, so the node ends at 370: the same direction as 10, but
// not the same number. From 10 to 350 it is +340, which becomes -20, and the end is -10.
TEST_F(IntervalActionsTest, RotateToTakesTheShorterWay)
{
    const std::vector<RotateToCase> cases = {
        {350.0f, 10.0f, {{0.0f, 350.0f}, {0.5f, 360.0f}, {1.0f, 370.0f}}},
        // 10 - (-350) = 360 wraps to 0: the node stays where it is.
        {-350.0f, 10.0f, {{0.0f, -350.0f}, {0.5f, -350.0f}, {1.0f, -350.0f}}},
        {10.0f, 350.0f, {{0.5f, 0.0f}, {1.0f, -10.0f}}},
        {0.0f, 90.0f, {{0.5f, 45.0f}, {1.0f, 90.0f}}},
        // The start is reduced modulo 360 first.
        {720.0f + 30.0f, 60.0f, {{0.0f, 30.0f}, {1.0f, 60.0f}}},
    };
    for (const RotateToCase &c : cases) {
        for (const auto &[t, rotation] : c.expected) {
            SCOPED_TRACE(testing::Message() << "from " << c.start << " to " << c.destination << " at " << t);
            // Reset for each t, because the previous sample has already turned the node.
            node->setRotation(c.start);
            at(CCRotateTo::create(1.0f, c.destination), node, t);
            EXPECT_FLOAT_EQ(rotation, node->getRotationX());
            EXPECT_FLOAT_EQ(rotation, node->getRotationY());
        }
    }
}

TEST_F(IntervalActionsTest, RotateToPerAxisAndHasNoReverse)
{
    node->setRotationX(350.0f);
    node->setRotationY(0.0f);
    CCRotateTo *rotate = CCRotateTo::create(1.0f, 0.0f);
    // Initialising again replaces the single angle with one for each axis. X goes from 350 by +20
    // and is at 360 half-way; Y goes from 0 by -90 and is at -45.
    rotate->initWithDuration(1.0f, 10.0f, -90.0f);
    at(rotate, node, 0.5f);
    EXPECT_FLOAT_EQ(360.0f, node->getRotationX());
    EXPECT_FLOAT_EQ(-45.0f, node->getRotationY());
    // Null means that there is no reverse, so a caller has to check the result before putting it
    // into a sequence.
    EXPECT_EQ(nullptr, rotate->reverse());
}

TEST_F(IntervalActionsTest, RotateByAddsToTheStartAndReverses)
{
    node->setRotationX(30.0f);
    node->setRotationY(-10.0f);
    CCRotateBy *rotate = CCRotateBy::create(2.0f, 90.0f, 20.0f);
    // Half of (90, 20) on top of (30, -10) gives (75, 0).
    at(rotate, node, 0.5f);
    EXPECT_FLOAT_EQ(75.0f, node->getRotationX());
    EXPECT_FLOAT_EQ(0.0f, node->getRotationY());

    CCActionInterval *back = rotate->reverse();
    ASSERT_NE(nullptr, back);
    EXPECT_FLOAT_EQ(2.0f, back->getDuration());
    // The reverse starts from where the node is now, not from where the first rotation began: 75 -
    // 90 = -15 and 0 - 20 = -20.
    at(back, node, 1.0f);
    EXPECT_FLOAT_EQ(-15.0f, node->getRotationX());
    EXPECT_FLOAT_EQ(-20.0f, node->getRotationY());
}

// ---- skew

struct SkewCase
{
    const char *name;
    // A factory and not an action, so that each case builds its own when its turn comes.
    std::function<CCActionInterval *()> make;
    float startX, startY;
    // Progress from 0 to 1; a value of 0 shows what the start alone does to the skew.
    float t;
    float expectedX, expectedY;
};

// Both axes reduce their start, but by different periods, and only the skew-to picks the shorter
// way afterwards. The end value can therefore differ from the destination by a full period: a Y
// skew from 200 to 0 ends at 360.
TEST_F(IntervalActionsTest, SkewReducesTheStartAndTakesTheShorterWay)
{
    const std::vector<SkewCase> cases = {
        // X is reduced modulo 180 (200 -> 20), Y modulo 360 (200 stays).
        {"skew-to start", [] { return CCSkewTo::create(1.0f, 0.0f, 0.0f); }, 200.0f, 200.0f, 0.0f, 20.0f, 200.0f},
        // Y: 0 - 200 = -200 goes the other way round, +160.
        {"skew-to end", [] { return CCSkewTo::create(1.0f, 0.0f, 0.0f); }, 200.0f, 200.0f, 1.0f, 0.0f, 360.0f},
        {"skew-to half", [] { return CCSkewTo::create(1.0f, 40.0f, -30.0f); }, 0.0f, 10.0f, 0.5f, 20.0f, -10.0f},
        {"skew-by jumps to the reduced start", [] { return CCSkewBy::create(1.0f, 30.0f, 0.0f); }, 190.0f, 5.0f, 0.0f,
         10.0f, 5.0f},
        {"skew-by end", [] { return CCSkewBy::create(1.0f, 30.0f, 0.0f); }, 190.0f, 5.0f, 1.0f, 40.0f, 5.0f},
        // Amounts are not wrapped: a skew-by of 300 goes the long way.
        {"skew-by large amount", [] { return CCSkewBy::create(1.0f, 0.0f, 300.0f); }, 0.0f, 0.0f, 1.0f, 0.0f, 300.0f},
    };
    for (const SkewCase &c : cases) {
        SCOPED_TRACE(c.name);
        node->setSkewX(c.startX);
        node->setSkewY(c.startY);
        at(c.make(), node, c.t);
        EXPECT_FLOAT_EQ(c.expectedX, node->getSkewX());
        EXPECT_FLOAT_EQ(c.expectedY, node->getSkewY());
    }
}

TEST_F(IntervalActionsTest, SkewByReversesAndCopiesAsASkewBy)
{
    CCSkewBy *skew = CCSkewBy::create(1.0f, 30.0f, -10.0f);
    CCActionInterval *back = skew->reverse();
    // The class matters: a CCSkewTo with the same numbers would move the node to (-30, 10) and not
    // by that amount.
    ASSERT_NE(nullptr, dynamic_cast<CCSkewBy *>(back));
    node->setSkewX(50.0f);
    node->setSkewY(50.0f);
    // 50 - 30 = 20 and 50 + 10 = 60. The copy below starts from there and brings both axes back to
    // 50.
    at(back, node, 1.0f);
    EXPECT_FLOAT_EQ(20.0f, node->getSkewX());
    EXPECT_FLOAT_EQ(60.0f, node->getSkewY());

    CCObject *copy = skew->copy();
    ASSERT_NE(nullptr, dynamic_cast<CCSkewBy *>(copy));
    at(static_cast<CCSkewBy *>(copy), node, 1.0f);
    EXPECT_FLOAT_EQ(50.0f, node->getSkewX());
    EXPECT_FLOAT_EQ(50.0f, node->getSkewY());
    copy->release();

    EXPECT_EQ(nullptr, CCSkewTo::create(1.0f, 1.0f, 1.0f)->reverse());
}

// ---- moves

TEST_F(IntervalActionsTest, TwoMoveBysOnOneNodeAddUp)
{
    node->setPosition(CCPoint(10.0f, 20.0f));
    // Both moves run at the same time. If each wrote its own start plus its share of the way, the
    // one updated last would wipe out the other; each has to take over what moved the node since
    // its last update.
    manager->addAction(CCMoveBy::create(1.0f, CCPoint(100.0f, 0.0f)), node, false);
    manager->addAction(CCMoveBy::create(0.5f, CCPoint(0.0f, 100.0f)), node, false);
    // 90 frames are 1.5 s, well past the end of the longer move.
    for (int frame = 0; frame < 90; ++frame)
        manager->update(1.0f / 60);
    EXPECT_EQ(0u, manager->numberOfRunningActionsInTarget(node));
    // The position is built up over many small steps, hence the wider tolerance.
    EXPECT_NEAR(110.0f, node->getPosition().x, 1e-3);
    EXPECT_NEAR(120.0f, node->getPosition().y, 1e-3);
}

TEST_F(IntervalActionsTest, MoveToKeepsAnOffsetMadeWhileItRuns)
{
    node->setPosition(CCPoint(0.0f, 0.0f));
    CCMoveTo *move = CCMoveTo::create(1.0f, CCPoint(100.0f, 50.0f));
    // Started by hand, because both updates must belong to the same run; at() would start the move
    // again and lose the offset.
    move->startWithTarget(node);
    move->update(0.5f);
    EXPECT_FLOAT_EQ(50.0f, node->getPosition().x);
    EXPECT_FLOAT_EQ(25.0f, node->getPosition().y);
    // A push from outside between two updates. The move keeps it and ends at 105, 5 past its
    // destination of 100.
    node->setPosition(node->getPosition() + CCPoint(5.0f, 0.0f));
    move->update(1.0f);
    EXPECT_FLOAT_EQ(105.0f, node->getPosition().x);
    EXPECT_FLOAT_EQ(50.0f, node->getPosition().y);
}

TEST_F(IntervalActionsTest, MoveReverses)
{
    CCMoveBy *by = CCMoveBy::create(2.0f, CCPoint(30.0f, -40.0f));
    node->setPosition(CCPoint(1.0f, 2.0f));
    // (1, 2) minus (30, -40) gives (-29, 42).
    at(by->reverse(), node, 1.0f);
    EXPECT_FLOAT_EQ(-29.0f, node->getPosition().x);
    EXPECT_FLOAT_EQ(42.0f, node->getPosition().y);

    // A move-to knows its delta only once started: its reverse is a zero move before that.
    CCMoveTo *to = CCMoveTo::create(1.0f, CCPoint(100.0f, 0.0f));
    node->setPosition(CCPoint(0.0f, 0.0f));
    at(to->reverse(), node, 1.0f);
    EXPECT_FLOAT_EQ(0.0f, node->getPosition().x);
    // This run takes the node from 0 to 100, so the delta is now (100, 0) and the next reverse
    // brings it back to 0.
    at(to, node, 1.0f);
    at(to->reverse(), node, 1.0f);
    EXPECT_FLOAT_EQ(0.0f, node->getPosition().x);
}

TEST_F(IntervalActionsTest, JumpByValuesAtGivenTimes)
{
    // Two jumps of height 50 while moving by (100, 20): offset y = 4 * 50 * f * (1 - f) + 20 * t.
    const std::vector<std::vector<float>> cases = {
        {0.0f, 0.0f, 0.0f},   {0.25f, 25.0f, 55.0f}, {0.5f, 50.0f, 10.0f},
        {0.75f, 75.0f, 65.0f}, {1.0f, 100.0f, 20.0f},
    };
    // Each row holds t and the expected x and y offsets. In the formula above, f is the fractional
    // part of 2 * t: at t = 0.25 it is 0.5, which gives a hop of 50 plus 5 of the climb, so 55.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c[0]);
        node->setPosition(CCPoint(10.0f, 10.0f));
        at(CCJumpBy::create(1.0f, CCPoint(100.0f, 20.0f), 50.0f, 2), node, c[0]);
        EXPECT_NEAR(10.0f + c[1], node->getPosition().x, 1e-4);
        EXPECT_NEAR(10.0f + c[2], node->getPosition().y, 1e-4);
    }

    node->setPosition(CCPoint(100.0f, 20.0f));
    // Only the movement is turned round; the hop still goes up. At a quarter of the way y is 20 +
    // 50 - 5 = 65.
    at(CCJumpBy::create(1.0f, CCPoint(100.0f, 20.0f), 50.0f, 2)->reverse(), node, 0.25f);
    EXPECT_NEAR(75.0f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(65.0f, node->getPosition().y, 1e-4);
}

TEST_F(IntervalActionsTest, JumpToRunTwiceInASequenceLandsOnTheDestinationAgain)
{
    CCJumpTo *jump = CCJumpTo::create(0.5f, CCPoint(200.0f, 100.0f), 30.0f, 3);
    // Before the first start the reverse jumps back by the destination itself.
    node->setPosition(CCPoint(300.0f, 300.0f));
    // (300, 300) minus the destination (200, 100) gives (100, 200).
    at(jump->reverse(), node, 1.0f);
    EXPECT_NEAR(100.0f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(200.0f, node->getPosition().y, 1e-4);

    node->setPosition(CCPoint(0.0f, 0.0f));
    // The same object fills both halves, so it is started twice. The second start must work out
    // its delta from the destination again and not from what the first start left behind.
    CCSequence *twice = CCSequence::createWithTwoActions(jump, jump);
    twice->startWithTarget(node);
    // The halves last equally long, so 0.5 is exactly the end of the first jump.
    twice->update(0.5f);
    EXPECT_NEAR(200.0f, node->getPosition().x, 1e-3);
    EXPECT_NEAR(100.0f, node->getPosition().y, 1e-3);
    twice->update(0.75f);
    // Mid-way through the second run: the delta is now (0, 0), so only the hop is left.
    EXPECT_NEAR(200.0f, node->getPosition().x, 1e-3);
    // 0.75 of the sequence is 0.5 of the second run. With three jumps that is 1.5 hops, so f = 0.5
    // and the node is at the top, 30 above the destination.
    EXPECT_NEAR(100.0f + 4 * 30.0f * 0.5f * 0.5f, node->getPosition().y, 1e-3);
    twice->update(1.0f);
    EXPECT_NEAR(200.0f, node->getPosition().x, 1e-3);
    EXPECT_NEAR(100.0f, node->getPosition().y, 1e-3);
}

TEST_F(IntervalActionsTest, BezierFollowsTheCurveAndItsReverseWalksItBack)
{
    ccBezierConfig config;
    config.controlPoint_1 = CCPoint(0.0f, 100.0f);
    config.controlPoint_2 = CCPoint(100.0f, 100.0f);
    config.endPosition = CCPoint(100.0f, 0.0f);
    // One object serves all the samples. Each start reads the start point again, so the earlier
    // runs leave nothing behind.
    CCBezierBy *curve = CCBezierBy::create(1.0f, config);

    // B(t) = 3t(1-t)^2 c1 + 3t^2(1-t) c2 + t^3 e, from the start (10, 10).
    const std::vector<std::vector<float>> cases = {
        {0.0f, 10.0f, 10.0f}, {0.25f, 10.0f + 15.625f, 10.0f + 56.25f}, {0.5f, 60.0f, 85.0f}, {1.0f, 110.0f, 10.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "t = " << c[0]);
        node->setPosition(CCPoint(10.0f, 10.0f));
        at(curve, node, c[0]);
        EXPECT_NEAR(c[1], node->getPosition().x, 1e-4);
        EXPECT_NEAR(c[2], node->getPosition().y, 1e-4);
    }

    // The reverse at t is the curve at 1 - t.
    CCActionInterval *back = curve->reverse();
    // The reverse has to begin at the end of the curve, (110, 10), to pass through the same
    // points.
    node->setPosition(CCPoint(110.0f, 10.0f));
    at(back, node, 0.75f);
    EXPECT_NEAR(10.0f + 15.625f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(10.0f + 56.25f, node->getPosition().y, 1e-4);

    // Absolute points: the same curve from wherever the node starts.
    ccBezierConfig absolute;
    // These are the relative points above with the start (10, 10) added, so half-way the node must
    // again be at (60, 85).
    absolute.controlPoint_1 = CCPoint(10.0f, 110.0f);
    absolute.controlPoint_2 = CCPoint(110.0f, 110.0f);
    absolute.endPosition = CCPoint(110.0f, 10.0f);
    node->setPosition(CCPoint(10.0f, 10.0f));
    at(CCBezierTo::create(1.0f, absolute), node, 0.5f);
    EXPECT_NEAR(60.0f, node->getPosition().x, 1e-4);
    EXPECT_NEAR(85.0f, node->getPosition().y, 1e-4);
}

// ---- scale

TEST_F(IntervalActionsTest, ScaleToAndScaleByWithReverse)
{
    node->setScaleX(1.0f);
    node->setScaleY(2.0f);
    // Both axes go to 3 from their own start: X from 1 is at 2 half-way, Y from 2 is at 2.5.
    at(CCScaleTo::create(1.0f, 3.0f), node, 0.5f);
    EXPECT_FLOAT_EQ(2.0f, node->getScaleX());
    EXPECT_FLOAT_EQ(2.5f, node->getScaleY());
    EXPECT_EQ(nullptr, CCScaleTo::create(1.0f, 3.0f)->reverse());

    node->setScale(0.5f);
    CCScaleBy *twice = CCScaleBy::create(1.0f, 2.0f);
    // A scale-by multiplies the start: 0.5 * 2 = 1. The reverse multiplies by 1/2 and so restores
    // 0.5.
    runToEnd(twice, node);
    EXPECT_FLOAT_EQ(1.0f, node->getScaleX());
    EXPECT_FLOAT_EQ(1.0f, node->getScaleY());
    runToEnd(twice->reverse(), node);
    EXPECT_FLOAT_EQ(0.5f, node->getScaleX());
    EXPECT_FLOAT_EQ(0.5f, node->getScaleY());

    node->setScale(1.0f);
    // Each axis gets its own inverse, 1/2 and 1/4.
    at(CCScaleBy::create(1.0f, 2.0f, 4.0f)->reverse(), node, 1.0f);
    EXPECT_FLOAT_EQ(0.5f, node->getScaleX());
    EXPECT_FLOAT_EQ(0.25f, node->getScaleY());
}

TEST_F(IntervalActionsTest, ScaleByZeroHasNoReverse)
{
    // Scaling by 1/0 would leave the node with an infinite or NaN scale.
    EXPECT_EQ(nullptr, CCScaleBy::create(1.0f, 0.0f)->reverse());
    // One zero axis is enough to rule out the reverse, even though the other could be inverted.
    EXPECT_EQ(nullptr, CCScaleBy::create(1.0f, 2.0f, 0.0f)->reverse());
}

// ---- visibility, opacity, colour

TEST_F(IntervalActionsTest, BlinkHidesTheFirstHalfOfEachSliceAndRestoresOnStop)
{
    // 5 blinks over 1 s: slices of 0.2, hidden for the first 0.1 of each.
    const std::vector<std::pair<float, bool>> cases = {
        {0.05f, false}, {0.15f, true}, {0.25f, false}, {0.35f, true}, {0.61f, false}, {0.95f, true}};
    // The pattern must be the same for a node that was hidden at first; the original state only
    // matters when the action stops.
    for (bool original : {true, false}) {
        node->setVisible(original);
        CCBlink *blink = CCBlink::create(1.0f, 5);
        // The start remembers the visibility that stop() puts back, so all updates have to lie
        // between this one start and the stop.
        blink->startWithTarget(node);
        for (const auto &[t, visible] : cases) {
            blink->update(t);
            EXPECT_EQ(visible, node->isVisible()) << "t = " << t;
        }
        blink->stop();
        EXPECT_EQ(original, node->isVisible());
    }

    node->setVisible(true);
    // Here the manager ends the action. Finishing normally has to restore the visibility as well,
    // without a stop() from the test.
    runToEnd(CCBlink::create(0.3f, 3), node);
    EXPECT_TRUE(node->isVisible());
}

TEST_F(IntervalActionsTest, BlinkWithZeroTimesStaysHiddenUntilStopped)
{
    node->setVisible(true);
    CCBlink *blink = CCBlink::create(1.0f, 0);
    blink->startWithTarget(node);
    // With no blinks there are no slices to show the node in, so it is hidden at any progress,
    // early or late.
    blink->update(0.3f);
    EXPECT_FALSE(node->isVisible());
    blink->update(0.9f);
    EXPECT_FALSE(node->isVisible());
    blink->stop();
    EXPECT_TRUE(node->isVisible());
}

struct OpacityCase
{
    const char *name;
    std::function<CCActionInterval *()> make;
    // Fade-in and fade-out ignore this value, as they run between 0 and 255; only the fade-to
    // starts from it.
    GLubyte start;
    float t;
    GLubyte expected;
};

TEST_F(IntervalActionsTest, FadeValuesAreTruncated)
{
    const std::vector<OpacityCase> cases = {
        {"fade-in half", [] { return CCFadeIn::create(1.0f); }, 10, 0.5f, 127},
        {"fade-in end", [] { return CCFadeIn::create(1.0f); }, 10, 1.0f, 255},
        {"fade-out half", [] { return CCFadeOut::create(1.0f); }, 200, 0.5f, 127},
        {"fade-out end", [] { return CCFadeOut::create(1.0f); }, 200, 1.0f, 0},
        {"fade-to 128 from 255 (191.5)", [] { return CCFadeTo::create(0.5f, 128); }, 255, 0.5f, 191},
        {"fade-to up", [] { return CCFadeTo::create(0.5f, 200); }, 100, 0.25f, 125},
        {"fade-in reversed is a fade-out", [] { return CCFadeIn::create(1.0f)->reverse(); }, 255, 0.25f, 191},
        {"fade-out reversed is a fade-in", [] { return CCFadeOut::create(1.0f)->reverse(); }, 0, 0.25f, 63},
    };
    for (const OpacityCase &c : cases) {
        SCOPED_TRACE(c.name);
        node->setOpacity(c.start);
        at(c.make(), node, c.t);
        EXPECT_EQ(c.expected, node->getOpacity());
    }
    EXPECT_EQ(nullptr, CCFadeTo::create(1.0f, 3)->reverse());
}

struct TintCase
{
    const char *name;
    std::function<CCActionInterval *()> make;
    // Tints start from the node's colour, so every component of the expected value depends on this
    // one.
    ccColor3B start;
    float t;
    ccColor3B expected;
};

TEST_F(IntervalActionsTest, TintValuesTruncateAndWrap)
{
    const std::vector<TintCase> cases = {
        {"tint-to half", [] { return CCTintTo::create(1.0f, 0, 100, 255); }, ccc3(200, 0, 50), 0.5f,
         ccc3(100, 50, 152)},
        {"tint-to end", [] { return CCTintTo::create(1.0f, 0, 100, 255); }, ccc3(200, 0, 50), 1.0f, ccc3(0, 100, 255)},
        {"tint-by 300 wraps to 44", [] { return CCTintBy::create(1.0f, 100, 0, 0); }, ccc3(200, 7, 9), 1.0f,
         ccc3(44, 7, 9)},
        {"tint-by below 0 wraps", [] { return CCTintBy::create(1.0f, -20, 10, -5); }, ccc3(10, 0, 5), 1.0f,
         ccc3(246, 10, 0)},
        {"tint-by half", [] { return CCTintBy::create(1.0f, -100, 51, 0); }, ccc3(200, 0, 5), 0.5f, ccc3(150, 25, 5)},
        {"tint-by reversed", [] { return CCTintBy::create(1.0f, 100, -50, 0)->reverse(); }, ccc3(200, 0, 5), 1.0f,
         ccc3(100, 50, 5)},
    };
    for (const TintCase &c : cases) {
        SCOPED_TRACE(c.name);
        node->setColor(c.start);
        at(c.make(), node, c.t);
        EXPECT_EQ(c.expected.r, node->getColor().r);
        EXPECT_EQ(c.expected.g, node->getColor().g);
        EXPECT_EQ(c.expected.b, node->getColor().b);
    }
    EXPECT_EQ(nullptr, CCTintTo::create(1.0f, 1, 2, 3)->reverse());
}

TEST_F(IntervalActionsTest, FadeAndTintLeaveNodesWithoutColourAlone)
{
    CCNode *plain = CCNode::create();
    // Makes sure that the test means something: the node must really lack the colour interface.
    ASSERT_EQ(nullptr, dynamic_cast<CCRGBAProtocol *>(plain));
    const std::vector<CCActionInterval *> actions = {CCFadeIn::create(1.0f), CCFadeOut::create(1.0f),
                                                     CCFadeTo::create(1.0f, 9), CCTintTo::create(1.0f, 1, 2, 3),
                                                     CCTintBy::create(1.0f, 1, 2, 3)};
    for (CCActionInterval *action : actions) {
        // The whole life of the action is run on such a node, since the start, the update and the
        // stop each have to cope with the missing interface.
        at(action, plain, 0.5f);
        action->update(1.0f);
        action->stop();
        EXPECT_EQ(nullptr, action->getTarget());
    }
}

// ---- copies and missing targets

struct NodeState
{
    // A snapshot of the node values that the actions from everyAction() can change. An action that
    // changes something else needs a new member here, in stateOf() and in the comparison.
    CCPoint position;
    float rotationX, rotationY, skewX, skewY, scaleX, scaleY;
    GLubyte opacity;
    ccColor3B color;
    bool visible;
};

NodeState stateOf(CCNodeRGBA *n)
{
    // The values are matched to the members by position. Most of them are floats, so a swapped
    // pair would still compile.
    return {n->getPosition(), n->getRotationX(), n->getRotationY(), n->getSkewX(), n->getSkewY(),
            n->getScaleX(),   n->getScaleY(),    n->getOpacity(),   n->getColor(), n->isVisible()};
}

// Gives both nodes of a comparison the same start. The values are away from the defaults, and 350
// and 190 make the rotation and the skew go through their reduction and wrapping.
void prepare(CCNodeRGBA *n)
{
    n->setPosition(CCPoint(5.0f, 7.0f));
    n->setRotation(350.0f);
    n->setSkewX(190.0f);
    n->setSkewY(10.0f);
    n->setScaleX(0.5f);
    n->setScaleY(2.0f);
    n->setOpacity(200);
    n->setColor(ccc3(10, 20, 30));
    n->setVisible(true);
}

// A new kind of action belongs in this list, which feeds both the copy test and the test without a
// target. Where an action takes a value for each axis, the two differ, so a copy that mixes them
// up is noticed. The actions are autoreleased and stay valid until the pool is popped.
std::vector<std::pair<const char *, CCActionInterval *>> everyAction()
{
    ccBezierConfig config;
    config.controlPoint_1 = CCPoint(1.0f, 50.0f);
    config.controlPoint_2 = CCPoint(60.0f, 40.0f);
    config.endPosition = CCPoint(80.0f, -20.0f);
    return {
        {"move-by", CCMoveBy::create(1.0f, CCPoint(3.0f, 4.0f))},
        {"move-to", CCMoveTo::create(1.0f, CCPoint(-30.0f, 40.0f))},
        {"jump-by", CCJumpBy::create(1.0f, CCPoint(3.0f, 4.0f), 20.0f, 3)},
        {"jump-to", CCJumpTo::create(1.0f, CCPoint(-30.0f, 40.0f), 20.0f, 3)},
        {"bezier-by", CCBezierBy::create(1.0f, config)},
        {"bezier-to", CCBezierTo::create(1.0f, config)},
        {"rotate-to", CCRotateTo::create(1.0f, 10.0f)},
        {"rotate-by", CCRotateBy::create(1.0f, 15.0f, -25.0f)},
        {"skew-to", CCSkewTo::create(1.0f, 15.0f, -25.0f)},
        {"skew-by", CCSkewBy::create(1.0f, 15.0f, -25.0f)},
        {"scale-to", CCScaleTo::create(1.0f, 3.0f, 4.0f)},
        {"scale-by", CCScaleBy::create(1.0f, 3.0f, 4.0f)},
        {"fade-in", CCFadeIn::create(1.0f)},
        {"fade-out", CCFadeOut::create(1.0f)},
        {"fade-to", CCFadeTo::create(1.0f, 99)},
        {"tint-to", CCTintTo::create(1.0f, 90, 80, 70)},
        {"tint-by", CCTintBy::create(1.0f, 90, -80, 70)},
        {"blink", CCBlink::create(1.0f, 3)},
    };
}

TEST_F(IntervalActionsTest, CopiesCarryTheParametersAndTheTag)
{
    CCNodeRGBA *other = CCNodeRGBA::create();
    for (const auto &[name, action] : everyAction()) {
        SCOPED_TRACE(name);
        action->setTag(42);
        // Run the original first, so the copy must not pick up anything taken at its start.
        const std::vector<float> times = {0.0f, 0.3f, 0.8f, 1.0f};
        // Needed for every action, because the one before has changed the node.
        prepare(node);
        action->startWithTarget(node);
        for (float t : times)
            action->update(t);
        NodeState expected = stateOf(node);

        CCActionInterval *copy = static_cast<CCActionInterval *>(action->copy());
        // Compares the dynamic classes: a copy made by a base class would have the parameters but
        // behave differently.
        EXPECT_EQ(typeid(*action), typeid(*copy));
        EXPECT_EQ(42, copy->getTag());
        // The original still has its target at this point; the copy must not take it over.
        EXPECT_EQ(nullptr, copy->getTarget());
        EXPECT_FLOAT_EQ(action->getDuration(), copy->getDuration());
        prepare(other);
        // Same start state and same updates as for the original, so any difference in the result
        // comes from the copy.
        copy->startWithTarget(other);
        for (float t : times)
            copy->update(t);
        NodeState got = stateOf(other);
        // copy() hands its reference to the caller, unlike the autoreleased originals.
        copy->release();

        EXPECT_FLOAT_EQ(expected.position.x, got.position.x);
        EXPECT_FLOAT_EQ(expected.position.y, got.position.y);
        EXPECT_FLOAT_EQ(expected.rotationX, got.rotationX);
        EXPECT_FLOAT_EQ(expected.rotationY, got.rotationY);
        EXPECT_FLOAT_EQ(expected.skewX, got.skewX);
        EXPECT_FLOAT_EQ(expected.skewY, got.skewY);
        EXPECT_FLOAT_EQ(expected.scaleX, got.scaleX);
        EXPECT_FLOAT_EQ(expected.scaleY, got.scaleY);
        EXPECT_EQ(expected.opacity, got.opacity);
        EXPECT_EQ(expected.color.r, got.color.r);
        EXPECT_EQ(expected.color.g, got.color.g);
        EXPECT_EQ(expected.color.b, got.color.b);
        EXPECT_EQ(expected.visible, got.visible);
    }
}

// Moves and rotations set a node of a class that keeps CCNode's setters directly, and go through the
// virtual setters for any other class, also after the target is changed without a restart.
TEST_F(IntervalActionsTest, MovesAndRotationsReachOverriddenSetters)
{
    // Counts the calls and passes them on to CCNode, so the values still arrive and can be
    // compared with those of the plain node.
    class WatchedNode : public CCNode
    {
    public:
        void setPosition(const CCPoint &position) override
        {
            ++positions;
            CCNode::setPosition(position);
        }
        void setRotationX(float r) override
        {
            ++rotations;
            CCNode::setRotationX(r);
        }
        void setRotationY(float r) override
        {
            ++rotations;
            CCNode::setRotationY(r);
        }
        int positions = 0;
        int rotations = 0;
    };
    struct Case
    {
        const char *name;
        std::function<CCActionInterval *()> make;
        int positions, rotations; // setter calls per update
    };
    // A rotation counts two calls per update, one for each axis.
    const std::vector<Case> cases = {
        {"move by", [] { return CCMoveBy::create(1.0f, CCPoint(10.0f, 20.0f)); }, 1, 0},
        {"move to", [] { return CCMoveTo::create(1.0f, CCPoint(10.0f, 20.0f)); }, 1, 0},
        {"jump by", [] { return CCJumpBy::create(1.0f, CCPoint(10.0f, 0.0f), 5.0f, 2); }, 1, 0},
        {"rotate by", [] { return CCRotateBy::create(1.0f, 90.0f); }, 0, 2},
        {"rotate to", [] { return CCRotateTo::create(1.0f, 90.0f); }, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WatchedNode watched;
        // The node lives on the stack and does not come from create(), so init() is called by
        // hand.
        watched.init();
        CCNode *plain = CCNode::create();

        // On a plain node the values land as the virtual setters would put them.
        CCActionInterval *onPlain = c.make();
        at(onPlain, plain, 0.5f);
        CCActionInterval *onWatched = c.make();
        at(onWatched, &watched, 0.5f);
        // The counters cover the start as well, so the start itself must not call a setter.
        EXPECT_EQ(c.positions, watched.positions);
        EXPECT_EQ(c.rotations, watched.rotations);
        // Compared exactly and not as nearly equal floats: the direct way and the virtual one must
        // give the same value to the last bit.
        EXPECT_EQ(plain->getPosition().x, watched.getPosition().x);
        EXPECT_EQ(plain->getPosition().y, watched.getPosition().y);
        EXPECT_EQ(plain->getRotationX(), watched.getRotationX());
        EXPECT_EQ(plain->getRotationY(), watched.getRotationY());

        // Started on the plain node, then pointed at the watched one.
        onPlain->setTarget(&watched);
        // The action still has the start values it read from the plain node. If it also kept its
        // choice of the direct way from then, the overridden setters would be skipped and the
        // counters would stay where they were.
        onPlain->update(0.75f);
        EXPECT_EQ(2 * c.positions, watched.positions);
        EXPECT_EQ(2 * c.rotations, watched.rotations);
    }
}

// A node whose x-rotation setter stops the rotation still receives the y rotation of the same update: the
// target is read once for both axes, where a second read found it gone.
TEST_F(IntervalActionsTest, RotationStoppedByItsOwnSetterFinishesTheUpdate)
{
    class StoppingNode : public CCNode
    {
    public:
        void setRotationX(float r) override
        {
            CCNode::setRotationX(r);
            // Null until the test assigns it, so earlier calls of the setter only set the value.
            // Afterwards the stop happens in the middle of the action's own update and clears its
            // target.
            if (running)
                running->stop();
        }
        CCAction *running = nullptr;
    };
    // The casts give both elements the same type, which the braced list needs.
    for (CCActionInterval *rotate : {static_cast<CCActionInterval *>(CCRotateBy::create(1.0f, 90.0f)),
                                     static_cast<CCActionInterval *>(CCRotateTo::create(1.0f, 90.0f))}) {
        StoppingNode stopping;
        stopping.init();
        stopping.running = rotate;
        at(rotate, &stopping, 0.5f);
        // Shows that the stop really took place inside the update, so the 45 on Y was set after
        // it.
        EXPECT_EQ(nullptr, rotate->getTarget());
        EXPECT_FLOAT_EQ(45.0f, stopping.getRotationX());
        EXPECT_FLOAT_EQ(45.0f, stopping.getRotationY());
    }
}

TEST_F(IntervalActionsTest, UpdatesWithoutATargetDoNothing)
{
    // A composite may update an inner action after stopping it.
    for (const auto &[name, action] : everyAction()) {
        SCOPED_TRACE(name);
        // The first case: an action that was never started.
        action->update(0.5f);
        action->startWithTarget(node);
        action->stop();
        // The second case: the target was there and has been taken away again by stop(). The
        // values read at the start are still in the action, but there is no node to apply them to.
        action->update(1.0f);
        // A second stop() has to be harmless too, also for the blink, which puts the visibility of
        // its node back when it stops.
        action->stop();
        EXPECT_EQ(nullptr, action->getTarget());
    }
}

TEST_F(IntervalActionsTest, StartValuesAreReadAtEveryStart)
{
    CCScaleTo *scale = CCScaleTo::create(1.0f, 2.0f);
    node->setScale(1.0f);
    // From 1 towards 2, so half-way the scale is 1.5.
    at(scale, node, 0.5f);
    EXPECT_FLOAT_EQ(1.5f, node->getScale());
    scale->stop();
    node->setScale(4.0f);
    // The second start reads 4, and half-way to 2 is 3. With the start value of the first run the
    // result would be 1.5 again.
    at(scale, node, 0.5f);
    EXPECT_FLOAT_EQ(3.0f, node->getScale());
}

} // namespace
