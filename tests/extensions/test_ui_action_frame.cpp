// The editor's easing curves and the UI action frames: the values each curve hands its inner action,
// copies and reverses, the easing-number table, and the action each kind of key frame makes.
#include "Studio/Action/CCActionEaseEx.h"
#include "Studio/Action/CCActionFrame.h"

#include "UiActionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "actions/CCActionEase.h"
#include "base_nodes/CCNodeRGBA.h"

using namespace tern2d;
using namespace tern2d::extension;
using uiactiontest::ProbeAction;

namespace {

// Adds nothing to its base. Objects the tests make with new or copy() carry a reference of their
// own, which the test gives back with release() or autorelease().
class UiActionFrameTest : public uiactiontest::UiActionPoolTest
{
};

// What an ease hands its inner probe at time t.
float handed(CCActionEase *ease, float t)
{
    // The update runs at once, so the value read on the next line is the one this t produced. The
    // cast there is unchecked: every ease passed in must wrap a ProbeAction.
    ease->update(t);
    return static_cast<ProbeAction *>(ease->getInnerAction())->last();
}

using EaseFactory = std::function<CCActionEase *(CCActionInterval *)>;
template <class T> EaseFactory factory()
{
    // Each T::create returns its own type; the stated return type turns them all into CCActionEase
    // *, so that curves of different classes fit one table.
    return [](CCActionInterval *inner) -> CCActionEase * { return T::create(inner); };
}

// The ends are the same for every curve, so the loop checks them and a case holds only the two
// inner points. The quarter is what tells the in-out curves apart, as all of them give 0.5 at the
// half.
struct CurveCase
{
    const char *name;
    EaseFactory make;
    float atHalf;
    // A point off the middle, where a curve shows itself: t = 0.25.
    float atQuarter;
};

TEST_F(UiActionFrameTest, EveryCurveStartsAtZeroEndsAtOneAndBendsTheMiddleByItsTable)
{
    // About 0.134. The in-out circle gives half of this at t = 0.25, because it doubles t first:
    // about 0.067.
    const float circleInHalf = static_cast<float>(1 - std::sqrt(1.0 - 0.25));
    // The out curves are the in curves turned round: quartic out at 0.25 is 1 - 0.75^4 =
    // 0.68359375. The in-out curves run the in curve on doubled time at half height: quadratic at
    // 0.25 is 0.5 * 0.5^2 = 0.125.
    const CurveCase cases[] = {
        {"quadratic in", factory<CCEaseQuadraticActionIn>(), 0.25f, 0.0625f},
        {"quadratic out", factory<CCEaseQuadraticActionOut>(), 0.75f, 0.4375f},
        {"quadratic in-out", factory<CCEaseQuadraticActionInOut>(), 0.5f, 0.125f},
        {"quartic in", factory<CCEaseQuarticActionIn>(), 0.0625f, 0.00390625f},
        {"quartic out (easing 11)", factory<CCEaseQuarticActionOut>(), 0.9375f, 1 - powf(0.75f, 4)},
        {"quartic in-out", factory<CCEaseQuarticActionInOut>(), 0.5f, 0.03125f},
        {"quintic in", factory<CCEaseQuinticActionIn>(), 0.03125f, powf(0.25f, 5)},
        {"quintic out", factory<CCEaseQuinticActionOut>(), 0.96875f, powf(-0.75f, 5) + 1},
        {"quintic in-out", factory<CCEaseQuinticActionInOut>(), 0.5f, 0.5f * powf(0.5f, 5)},
        {"circle in", factory<CCEaseCircleActionIn>(), circleInHalf, static_cast<float>(1 - std::sqrt(1.0 - 0.0625))},
        {"circle out", factory<CCEaseCircleActionOut>(), sqrtf(0.75f), sqrtf(1 - 0.5625f)},
        // A choice: the bone tweens' circular and cubic in-out curves, not linear time.
        {"circle in-out", factory<CCEaseCircleActionInOut>(), 0.5f,
         static_cast<float>(-0.5 * (std::sqrt(1.0 - 0.25) - 1))},
        {"cubic in", factory<CCEaseCubicActionIn>(), 0.125f, powf(0.25f, 3)},
        {"cubic out", factory<CCEaseCubicActionOut>(), 0.875f, powf(-0.75f, 3) + 1},
        {"cubic in-out", factory<CCEaseCubicActionInOut>(), 0.5f, 0.0625f},
    };
    for (const CurveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new probe for each curve, so no value recorded under one case can be read in the next.
        CCActionEase *ease = c.make(ProbeAction::create());
        ASSERT_NE(ease, nullptr);
        // create() is given no duration, so the ease must take it from the probe.
        EXPECT_FLOAT_EQ(ease->getDuration(), 1.0f);
        // EXPECT_FLOAT_EQ allows four units in the last place, which around 0 is next to nothing:
        // a remainder such as 1e-8 from a curve's formula would fail here.
        EXPECT_FLOAT_EQ(handed(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(handed(ease, 1.0f), 1.0f);
        EXPECT_FLOAT_EQ(handed(ease, 0.5f), c.atHalf);
        EXPECT_FLOAT_EQ(handed(ease, 0.25f), c.atQuarter);
    }
    // The in-out curves meet exactly in the middle: t = 0.5 takes the second branch.
    for (const EaseFactory &make : {factory<CCEaseQuadraticActionInOut>(), factory<CCEaseQuarticActionInOut>(),
                                    factory<CCEaseQuinticActionInOut>()})
        EXPECT_EQ(handed(make(ProbeAction::create()), 0.5f), 0.5f);
}

// Callers have to check the result of create(): a missing inner action shows up as a null ease
// there and not later, when the ease is updated.
TEST_F(UiActionFrameTest, NoInnerActionGivesNoEase)
{
    EXPECT_EQ(CCEaseQuadraticActionIn::create(nullptr), nullptr);
    EXPECT_EQ(CCEaseBezierAction::create(nullptr), nullptr);
}

TEST_F(UiActionFrameTest, BezierCurveRunsItsControlValuesUnnormalised)
{
    CCEaseBezierAction *straight = CCEaseBezierAction::create(ProbeAction::create());
    // These values give 3t^2 - 2t^3, which meets t at 0, 0.5 and 1 but not between: at 0.25 it is
    // 0.15625.
    straight->setBezierParamer(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(handed(straight, 0.5f), 0.5f);

    CCEaseBezierAction *flat = CCEaseBezierAction::create(ProbeAction::create());
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f})
        EXPECT_EQ(handed(flat, t), 0.0f) << "a new Bezier ease has all control values 0";

    CCEaseBezierAction *high = CCEaseBezierAction::create(ProbeAction::create());
    // Nothing is scaled or clamped to 0..1: the curve starts at its first value, 2, and halfway
    // gives (2 + 3*3 + 3*3 + 2) / 8 = 2.75.
    high->setBezierParamer(2, 3, 3, 2);
    EXPECT_FLOAT_EQ(handed(high, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(handed(high, 0.5f), 2.75f);
}

// P0..P3 Bernstein value at t, for comparing a curve with known control values.
float bernstein(float p0, float p1, float p2, float p3, float t)
{
    // t is the curve's own parameter and goes straight into the weights, which sum to 1; no x
    // coordinate is solved for.
    const float s = 1 - t;
    return p0 * s * s * s + 3 * p1 * t * s * s + 3 * p2 * t * t * s + p3 * t * t * t;
}

TEST_F(UiActionFrameTest, ReversesKeepTheCurveAndTheBezierTakesItsValuesBackwards)
{
    ProbeAction *inner = ProbeAction::create();
    CCEaseBezierAction *bezier = CCEaseBezierAction::create(inner);
    bezier->setBezierParamer(0, 0.2f, 0.9f, 1);
    // The values 0, 0.2, 0.9, 1 become 1, 0.9, 0.2, 0, so the reversed ease hands 1 at the start
    // and 0 at the end, over an inner action that is itself reversed.
    CCEaseBezierAction *reversed = dynamic_cast<CCEaseBezierAction *>(bezier->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(static_cast<ProbeAction *>(reversed->getInnerAction())->reversedFrom, inner);
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        EXPECT_NEAR(handed(reversed, t), bernstein(1, 0.9f, 0.2f, 0, t), 1e-6f) << t;

    // The class stays the same: an in curve reverses to an in curve, and only the inner action
    // turns round.
    EXPECT_NE(dynamic_cast<CCEaseQuadraticActionIn *>(CCEaseQuadraticActionIn::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseCubicActionOut *>(CCEaseCubicActionOut::create(inner)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCEaseQuarticActionOut *>(CCEaseQuarticActionOut::create(inner)->reverse()), nullptr);

    // An inner action without a reverse gives no reverse at all.
    ProbeAction *oneWay = ProbeAction::create(false);
    // The null from the inner reverse() comes through as the ease's own result, so callers must
    // check it before use.
    EXPECT_EQ(CCEaseQuadraticActionIn::create(oneWay)->reverse(), nullptr);
    EXPECT_EQ(CCEaseBezierAction::create(oneWay)->reverse(), nullptr);
    EXPECT_EQ(CCEaseCircleActionInOut::create(oneWay)->reverse(), nullptr);
}

TEST_F(UiActionFrameTest, ACopyRunsTheSameCurveOverACopyOfTheInnerAction)
{
    ProbeAction *inner = ProbeAction::create();
    CCEaseBezierAction *bezier = CCEaseBezierAction::create(inner);
    // Four different values, one negative and one above 1, so a value lost, swapped or clamped in
    // the copy changes the curve.
    bezier->setBezierParamer(0.1f, 0.7f, -0.4f, 1.3f);
    CCEaseBezierAction *copy = dynamic_cast<CCEaseBezierAction *>(bezier->copy());
    ASSERT_NE(copy, nullptr);
    copy->autorelease();
    // A shared inner action would make the comparison below meaningless, since both eases would
    // write to the same probe.
    EXPECT_NE(copy->getInnerAction(), inner);
    EXPECT_NE(dynamic_cast<ProbeAction *>(copy->getInnerAction()), nullptr);
    for (float t : {0.0f, 0.3f, 0.8f, 1.0f})
        EXPECT_FLOAT_EQ(handed(copy, t), handed(bezier, t));

    // copy() hands over a reference the caller owns, hence the release at the end. The cast checks
    // that the copy keeps its own class and is not just a plain ease.
    CCObject *quintic = CCEaseQuinticActionOut::create(inner)->copy();
    ASSERT_NE(dynamic_cast<CCEaseQuinticActionOut *>(quintic), nullptr);
    EXPECT_FLOAT_EQ(handed(static_cast<CCActionEase *>(quintic), 0.5f), 0.96875f);
    quintic->release();
}

// --- Frames --------------------------------------------------------------------------------------------

template <class T> bool is(CCActionInterval *action) { return dynamic_cast<T *>(action) != nullptr; }

TEST_F(UiActionFrameTest, EasingNumbersPickTheEditorsCurves)
{
    using Check = bool (*)(CCActionInterval *);
    // From 1 up, the numbers go in threes of in, out and in-out: 11 is the second of the fourth
    // three, so quartic out. The number -1 stands apart for the custom curve. A null action fails
    // every check, as dynamic_cast of null gives null.
    const std::pair<int, Check> table[] = {
        {-1, is<CCEaseBezierAction>},
        {1, is<CCEaseSineIn>}, {2, is<CCEaseSineOut>}, {3, is<CCEaseSineInOut>},
        {4, is<CCEaseQuadraticActionIn>}, {5, is<CCEaseQuadraticActionOut>}, {6, is<CCEaseQuadraticActionInOut>},
        {7, is<CCEaseCubicActionIn>}, {8, is<CCEaseCubicActionOut>}, {9, is<CCEaseCubicActionInOut>},
        {10, is<CCEaseQuarticActionIn>}, {11, is<CCEaseQuarticActionOut>}, {12, is<CCEaseQuarticActionInOut>},
        {13, is<CCEaseQuinticActionIn>}, {14, is<CCEaseQuinticActionOut>}, {15, is<CCEaseQuinticActionInOut>},
        {16, is<CCEaseExponentialIn>}, {17, is<CCEaseExponentialOut>}, {18, is<CCEaseExponentialInOut>},
        {19, is<CCEaseCircleActionIn>}, {20, is<CCEaseCircleActionOut>}, {21, is<CCEaseCircleActionInOut>},
        {22, is<CCEaseElasticIn>}, {23, is<CCEaseElasticOut>}, {24, is<CCEaseElasticInOut>},
        {25, is<CCEaseBackIn>}, {26, is<CCEaseBackOut>}, {27, is<CCEaseBackInOut>},
        {28, is<CCEaseBounceIn>}, {29, is<CCEaseBounceOut>}, {30, is<CCEaseBounceInOut>},
    };
    ActionMoveFrame *frame = new ActionMoveFrame();
    for (const auto &entry : table) {
        frame->setEasingType(entry.first);
        ProbeAction *probe = ProbeAction::create();
        CCActionInterval *eased = frame->getEasingAction(probe);
        EXPECT_TRUE(entry.second(eased)) << "easing " << entry.first;
        // The very same pointer, so the ease wraps the action it was given and not a copy.
        EXPECT_EQ(static_cast<CCActionEase *>(eased)->getInnerAction(), probe) << "easing " << entry.first;
    }
    // Zero, the neighbours just outside the table (31 and -2) and numbers far from it: the action
    // comes back as it went in, with no ease around it.
    for (int unwrapped : {0, 31, 99, -2, 10000}) {
        frame->setEasingType(unwrapped);
        ProbeAction *probe = ProbeAction::create();
        EXPECT_EQ(frame->getEasingAction(probe), probe) << "easing " << unwrapped;
    }
    // The type is still 10000 here, so this is the unwrapped path returning the null it was given.
    EXPECT_EQ(frame->getEasingAction(nullptr), nullptr);

    // Easing 11 hands 0.9375 to the move halfway.
    frame->setEasingType(11);
    EXPECT_FLOAT_EQ(handed(static_cast<CCActionEase *>(frame->getEasingAction(ProbeAction::create())), 0.5f), 0.9375f);
    frame->release();
}

TEST_F(UiActionFrameTest, ACustomCurveReadsMissingParametersAsZero)
{
    ActionMoveFrame *frame = new ActionMoveFrame();
    frame->setEasingType(-1);
    // Only the first control value is stated, so the curve falls from 0.5 to 0; halfway it is 0.5
    // * 0.125 = 0.0625.
    frame->setEasingParameter({0.5f});
    CCActionEase *eased = static_cast<CCActionEase *>(frame->getEasingAction(ProbeAction::create()));
    EXPECT_FLOAT_EQ(handed(eased, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(handed(eased, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(handed(eased, 0.5f), bernstein(0.5f, 0, 0, 0, 0.5f));

    // Replacing the parameters empties the old list first.
    frame->setEasingParameter({0, 0, 1, 1, 7});
    // The list shrinks from five to three, so the fourth value is missing and reads as 0. Had old
    // entries stayed, whether by appending or by overwriting in place, the fourth would be 1 and
    // the curve would end at 1.
    frame->setEasingParameter({1, 1, 1});
    ASSERT_EQ(frame->getEasingParameter().size(), 3u);
    eased = static_cast<CCActionEase *>(frame->getEasingAction(ProbeAction::create()));
    EXPECT_FLOAT_EQ(handed(eased, 1.0f), 0.0f);
    frame->release();
}

// The frame's action from `previous` run to its end on a node that starts as `node` is.
void runToEnd(ActionFrame *frame, CCNode *node, ActionFrame *previous = nullptr, float t = 1.0f)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    CCActionInterval *action = previous ? frame->getAction(1.0f, previous) : frame->getAction(1.0f);
    ASSERT_NE(action, nullptr);
    // Has to come before update(): a relative action takes its starting state from the node here.
    // The scheduler is not involved, and t is the share of the action done, not seconds.
    action->startWithTarget(node);
    action->update(t);
}

TEST_F(UiActionFrameTest, DefaultFramesAreOpaqueWhiteUnscaledAndAtTheOrigin)
{
    CCNodeRGBA *node = CCNodeRGBA::create();
    // Every property starts away from the frame's default, so an action that does nothing cannot
    // pass.
    node->setPosition(CCPoint(5, 6));
    node->setScaleX(3);
    node->setScaleY(4);
    node->setColor(ccc3(1, 2, 3));
    node->setOpacity(9);
    ActionMoveFrame *move = new ActionMoveFrame();
    ActionScaleFrame *scale = new ActionScaleFrame();
    ActionTintFrame *tint = new ActionTintFrame();
    ActionFadeFrame *fade = new ActionFadeFrame();
    runToEnd(move, node);
    runToEnd(scale, node);
    runToEnd(tint, node);
    runToEnd(fade, node);
    EXPECT_TRUE(node->getPosition().equals(CCPoint(0, 0)));
    EXPECT_FLOAT_EQ(node->getScaleX(), 1);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1);
    EXPECT_EQ(node->getColor().r, 255);
    EXPECT_EQ(node->getColor().g, 255);
    EXPECT_EQ(node->getColor().b, 255);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(move->getFrameType(), kKeyframeMove);
    EXPECT_EQ(scale->getFrameType(), kKeyframeScale);
    EXPECT_EQ(tint->getFrameType(), kKeyframeTint);
    EXPECT_EQ(fade->getFrameType(), kKeyframeFade);
    // The casts give the list one element type, without which it could not be deduced from four
    // different frame classes.
    for (CCObject *frame : {static_cast<CCObject *>(move), static_cast<CCObject *>(scale),
                            static_cast<CCObject *>(tint), static_cast<CCObject *>(fade)})
        frame->release();
}

TEST_F(UiActionFrameTest, FadeTakesTheOpacityTruncatedToEightBits)
{
    // Only the low eight bits survive: 300 is 256 + 44 and gives 44, -1 gives 255 and -256 gives
    // 0. Nothing is clamped.
    const std::pair<int, int> cases[] = {{255, 255}, {0, 0}, {128, 128}, {300, 44}, {-1, 255}, {-256, 0}};
    for (const auto &c : cases) {
        ActionFadeFrame *fade = new ActionFadeFrame();
        fade->setOpacity(c.first);
        CCNodeRGBA *node = CCNodeRGBA::create();
        runToEnd(fade, node);
        EXPECT_EQ(node->getOpacity(), c.second) << c.first;
        fade->release();
    }
}

TEST_F(UiActionFrameTest, RotationIsAbsoluteFirstThenRelativeToThePreviousFrame)
{
    ActionRotationFrame *first = new ActionRotationFrame();
    first->setRotation(10);
    ActionRotationFrame *second = new ActionRotationFrame();
    second->setRotation(350);

    CCNodeRGBA *node = CCNodeRGBA::create();
    EXPECT_TRUE(is<CCRotateTo>(first->getAction(1.0f, nullptr)));
    runToEnd(first, node);
    EXPECT_FLOAT_EQ(node->getRotation(), 10);

    // +340, the long way round, not -20.
    EXPECT_TRUE(is<CCRotateBy>(second->getAction(1.0f, first)));
    // The turn is 350 - 10 = 340, so halfway the node stands at 10 + 170 = 180. The short way
    // round would have it at 0.
    runToEnd(second, node, first, 0.5f);
    EXPECT_FLOAT_EQ(node->getRotation(), 180);
    // The relative turn adds to whatever angle the node has when it starts, so the node goes back
    // to 10 first; from 180 it would end at 520.
    node->setRotation(10);
    runToEnd(second, node, first, 1.0f);
    EXPECT_FLOAT_EQ(node->getRotation(), 350);

    // The easing wraps the relative turn too.
    second->setEasingType(5);
    EXPECT_TRUE(is<CCEaseQuadraticActionOut>(second->getAction(1.0f, first)));
    first->release();
    second->release();
}

TEST_F(UiActionFrameTest, ABareFrameAsksForADefinitionAndMakesNoAction)
{
    ActionFrame *frame = new ActionFrame();
    // The base class reports on standard output, so the capture must start before the calls and be
    // collected after both. The search is for a part of the text and does not tell which of the
    // two calls wrote it.
    testing::internal::CaptureStdout();
    EXPECT_EQ(frame->getAction(1.0f), nullptr);
    // The frame serves as its own previous frame, just to have a non-null one.
    EXPECT_EQ(frame->getAction(1.0f, frame), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Need a definition of <getAction> for ActionFrame"), std::string::npos) << out;
    frame->release();
}

} // namespace
