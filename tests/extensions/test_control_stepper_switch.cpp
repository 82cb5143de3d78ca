// Stepper and switch: taps, the stepper's autorepeat times under a stepped scheduler, wrapping and label
// colours, cancelled touches, the switch's tap, drag and slide with the event sent at once, and its face
// drawn through the mask (pixel probes).
#include "GUI/CCControlExtension/CCControlStepper.h"
#include "GUI/CCControlExtension/CCControlSwitch.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "CCScheduler.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using controltest::EventLog;
using controltest::Rgba;
using controltest::sameColor;

// Puts a real stepper or switch into a scene, feeds it touches at chosen GL points and checks what
// its getters, its colours, the shared event log and the drawn pixels then say. Time moves only
// when a test moves it: the stepper tests step the scheduler by hand, while the switch tests run
// whole frames so that the slide advances. Order matters in both. A held stepper needs one
// starting tick before its ticks are counted, and pixels are read only after a frame has drawn the
// latest face position. The log belongs to the fixture, so event counts add up over the controls a
// test creates.
class ControlStepperSwitchTest : public controltest::ControlSceneTest
{
protected:
    CCSprite *plain(unsigned int w, unsigned int h, Rgba colour = {220, 220, 220, 255})
    {
        return controltest::plainSprite(w, h, colour);
    }

    // Sends the two touches back to back with no tick or frame between them, so the autorepeat
    // cannot add a step and a slide has not moved yet when the caller checks the result.
    void tap(CCPoint gl)
    {
        touch(CCTOUCHBEGAN, gl);
        touch(CCTOUCHENDED, gl);
    }

    // --- Stepper: 40 x 20, centred at (32, 32); minus under GL x 12..32, plus under 32..52.

    const CCPoint kMinus = CCPoint(22, 32);
    const CCPoint kPlus = CCPoint(42, 32);

    // Builds a stepper with the default range and adds it to the scene. The scene keeps it alive,
    // so callers use the returned pointer without releasing it.
    CCControlStepper *runningStepper()
    {
        CCControlStepper *stepper = CCControlStepper::create(plain(20, 20), plain(20, 20));
        EXPECT_NE(stepper, nullptr);
        stepper->setPosition(CCPoint(32, 32));
        // Only value changes are subscribed to, so touch down, drag and touch up events never
        // reach the log and its size can be compared with the number of steps.
        stepper->addTargetWithActionForControlEvents(&log, cccontrol_selector(EventLog::onEvent),
                                                     CCControlEventValueChanged);
        scene->addChild(stepper);
        return stepper;
    }

    // The scheduler stepped directly, 0.15 s per tick: the first tick after a touch only starts the
    // autorepeat timer, so tick k afterwards is k x 0.15 s into the hold.
    void startTimers() { director->getScheduler()->update(0.15f); }
    // The value after each of `n` ticks.
    std::vector<double> ticks(CCControlStepper *stepper, int n)
    {
        std::vector<double> values;
        for (int i = 0; i < n; ++i) {
            director->getScheduler()->update(0.15f);
            // Reading after each tick, not only at the end, shows on which tick a step fell; a
            // repeat that is one tick late changes the list even if the final value agrees.
            values.push_back(stepper->getValue());
        }
        return values;
    }

    // --- Switch: a 40 x 20 mask, transparent in its top and bottom three rows; a 30 x 20 "on" strip,
    // bright green above and dark green below; a 30 x 20 red "off" strip; a 20 x 20 blue thumb. Centred at
    // (32, 32), so switch point (x, y) is GL (12 + x, 22 + y). The face slides from 0 (on) to -20 (off).

    CCControlSwitch *makeSwitch(CCLabelTTF *onLabel = nullptr, CCLabelTTF *offLabel = nullptr)
    {
        // Rows count from the top here, so rows 3 to 16 are opaque. Switch points count from the
        // bottom: y = 1 falls on row 18 and y = 18 on row 1, both transparent.
        CCSprite *mask = controltest::paintedSprite(40, 20, [](unsigned, unsigned y) {
            return Rgba{255, 255, 255, static_cast<uint8_t>(y < 3 || y >= 17 ? 0 : 255)};
        });
        // The two greens tell up from down. If the face were drawn upside down, the probes at y =
        // 15 and y = 5 would swap colours, which a strip of one colour could not show.
        CCSprite *on = controltest::paintedSprite(30, 20, [](unsigned, unsigned y) {
            return y < 10 ? Rgba{0, 255, 0, 255} : Rgba{0, 128, 0, 255};
        });
        CCControlSwitch *control =
            CCControlSwitch::create(mask, on, plain(30, 20, {255, 0, 0, 255}), plain(20, 20, {0, 0, 255, 255}),
                                    onLabel, offLabel);
        EXPECT_NE(control, nullptr);
        return control;
    }
    // Adds a switch without labels to the scene and listens for value changes only. Tests that
    // need just the layout call makeSwitch directly and leave the scene out.
    CCControlSwitch *runningSwitch()
    {
        CCControlSwitch *control = makeSwitch();
        control->setPosition(CCPoint(32, 32));
        control->addTargetWithActionForControlEvents(&log, cccontrol_selector(EventLog::onEvent),
                                                     CCControlEventValueChanged);
        scene->addChild(control);
        return control;
    }
    // The face offset is the one number that the positions of both strips, the thumb and the
    // labels follow, so most slide and drag checks read it alone.
    float faceX(CCControlSwitch *control) { return control->getSwitchSprite()->getSliderXPosition(); }
    CCPoint at(float x, float y) { return CCPoint(12 + x, 22 + y); }
    // The drawn pixel under switch point (x, y).
    Rgba probe(int x, int y) { return pixelAt(12 + x, surfaceSize().second - 1 - (22 + y)); }

    // One log serves the whole test. Tests that build several controls in a loop therefore compare
    // it with the total, and others note its size first and compare against that.
    EventLog log;
};

::testing::AssertionResult near(const Rgba &actual, const Rgba &expected)
{
    // Compares red, green and blue only and leaves alpha out. Each channel may differ by 2 to
    // absorb rounding in drawing: for an expected 128, a drawn 126 passes and 125 fails.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(actual[i] - expected[i]) > 2) {
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                                 << int(actual[2]) << "), want (" << int(expected[0]) << ", "
                                                 << int(expected[1]) << ", " << int(expected[2]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// --- Stepper ------------------------------------------------------------------------------------------

TEST_F(ControlStepperSwitchTest, StepperTapsStepOnceAndGreyTheLabelAtABound)
{
    CCControlStepper *stepper = runningStepper();
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0);
    EXPECT_TRUE(stepper->isContinuous());
    EXPECT_FLOAT_EQ(stepper->getContentSize().width, 40);
    // The value starts at the minimum, 0, so the minus label already has the disabled grey while
    // the plus label has the darker enabled colour.
    EXPECT_TRUE(sameColor(stepper->getMinusLabel()->getColor(), ccc3(147, 147, 147)));
    EXPECT_TRUE(sameColor(stepper->getPlusLabel()->getColor(), ccc3(55, 55, 55)));
    EXPECT_EQ(stepper->getMinusLabel()->getParent(), stepper->getMinusSprite());

    tap(kPlus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1);
    EXPECT_EQ(log.events, std::vector<unsigned int>{CCControlEventValueChanged});
    // At 1 the value touches neither bound of 0 to 100, so both labels must show the enabled
    // colour; the minus label has to be restored, not just left alone.
    EXPECT_TRUE(sameColor(stepper->getMinusLabel()->getColor(), ccc3(55, 55, 55)));
    EXPECT_TRUE(sameColor(stepper->getPlusLabel()->getColor(), ccc3(55, 55, 55)));
    tap(kMinus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0);

    stepper->setValue(100);
    EXPECT_TRUE(sameColor(stepper->getPlusLabel()->getColor(), ccc3(147, 147, 147)));
    // Values beyond the range are clamped, not refused: 250 becomes the maximum, 100.
    stepper->setValue(250);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 100);

    // A plus part wider than high still sets the width to the sum of both parts.
    CCControlStepper *wide = CCControlStepper::create(plain(20, 20), plain(30, 10));
    ASSERT_NE(wide, nullptr);
    // The parts sit side by side, so widths add up, 20 + 30 = 50, while the height is that of the
    // taller part, 20 rather than 10.
    EXPECT_FLOAT_EQ(wide->getContentSize().width, 50);
    EXPECT_FLOAT_EQ(wide->getContentSize().height, 20);

    stepper->setEnabled(false);
    tap(kPlus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 100) << "a disabled stepper takes no touches";
}

// Traces one long hold. The third tick is 3 x 0.15 = 0.45 s and gives the first step; the fourth
// step falls on tick 12, and from tick 15 on each tick steps, so 17 ticks make 4 + 3 = 7 steps.
TEST_F(ControlStepperSwitchTest, StepperHeldRepeatsEveryThirdTickThenEveryTick)
{
    CCControlStepper *stepper = runningStepper();
    touch(CCTOUCHBEGAN, kPlus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0) << "touch down does not step";
    EXPECT_TRUE(sameColor(stepper->getPlusSprite()->getColor(), ccGRAY));
    EXPECT_TRUE(sameColor(stepper->getMinusSprite()->getColor(), ccWHITE));
    startTimers();
    // Steps at 0.45, 0.90, 1.35 and 1.80 s, then from 2.25 s every 0.15 s.
    const std::vector<double> expected = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6, 7};
    EXPECT_EQ(ticks(stepper, 17), expected);
    // The control is continuous by default, so each repeated step sends its own event and not just
    // the release.
    EXPECT_EQ(log.events.size(), 7u);

    touch(CCTOUCHENDED, kPlus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 8) << "the release adds its own step";
    EXPECT_TRUE(sameColor(stepper->getPlusSprite()->getColor(), ccWHITE));
    // By now the hold was stepping on each tick, so a repeat left running would read 9 to 14 here
    // instead of six times 8.
    EXPECT_EQ(ticks(stepper, 6), std::vector<double>(6, 8)) << "the release stops the repeat";
}

// Holding minus at 0 must not start the repeat, even when wrapping would allow a step. Twenty
// ticks are 3 s, well past the 2.25 s at which the fast rate begins. The release is handled apart
// from the repeat: it steps down once, which wraps to 100 or is clamped back to 0.
TEST_F(ControlStepperSwitchTest, StepperAtItsMinimumDoesNotRepeatButTheReleaseStillSteps)
{
    for (bool wraps : {false, true}) {
        CCControlStepper *stepper = runningStepper();
        stepper->setWraps(wraps);
        touch(CCTOUCHBEGAN, kMinus);
        EXPECT_TRUE(sameColor(stepper->getMinusSprite()->getColor(), ccWHITE)) << "no part is touched";
        startTimers();
        EXPECT_EQ(ticks(stepper, 20), std::vector<double>(20, 0));
        touch(CCTOUCHENDED, kMinus);
        EXPECT_DOUBLE_EQ(stepper->getValue(), wraps ? 100 : 0) << wraps;
    }
}

// Stepping past a bound lands on the opposite bound and carries no remainder: 100 + 1 gives 0, and
// 0 - 1 gives 100. The third case shows that a step inside the range is unaffected. No bound
// blocks a wrapping stepper, so neither label is greyed, even with the value at 0 or 100.
TEST_F(ControlStepperSwitchTest, StepperWrapsAroundAndKeepsBothLabelsEnabled)
{
    const struct
    {
        double start;
        CCPoint part;
        double result;
    } cases[] = {
        {100, kPlus, 0},
        {0, kMinus, 100},
        {50, kPlus, 51},
    };
    const ccColor3B enabled = ccc3(55, 55, 55);
    for (const auto &c : cases) {
        CCControlStepper *stepper = runningStepper();
        stepper->setWraps(true);
        stepper->setValue(c.start);
        tap(c.part);
        EXPECT_DOUBLE_EQ(stepper->getValue(), c.result) << c.start;
        EXPECT_TRUE(sameColor(stepper->getMinusLabel()->getColor(), enabled));
        EXPECT_TRUE(sameColor(stepper->getPlusLabel()->getColor(), enabled));
    }
}

TEST_F(ControlStepperSwitchTest, StepperDragOutStopsTheRepeatAndDragInRestartsIt)
{
    CCControlStepper *stepper = runningStepper();
    touch(CCTOUCHBEGAN, kPlus);
    startTimers();
    ticks(stepper, 3);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1);

    // The stepper covers y from 22 to 42, so y = 60 is outside although x is still that of the
    // plus part. The touch itself goes on, which is why it can come back in below.
    touch(CCTOUCHMOVED, CCPoint(42, 60));
    EXPECT_TRUE(sameColor(stepper->getPlusSprite()->getColor(), ccWHITE));
    EXPECT_EQ(ticks(stepper, 10), std::vector<double>(10, 1));

    touch(CCTOUCHMOVED, kPlus);
    EXPECT_TRUE(sameColor(stepper->getPlusSprite()->getColor(), ccGRAY));
    // Leaving stopped the timer, so coming back schedules it anew and it again needs a starting
    // tick before ticks count.
    startTimers();
    EXPECT_EQ(ticks(stepper, 3), (std::vector<double>{1, 1, 2})) << "a fresh count: the first step waits 0.45 s";

    touch(CCTOUCHMOVED, kMinus);
    // No starting tick is needed this time, because the timer keeps running while the finger
    // passes from one part to the other. The third tick then steps down, from 2 to 1.
    EXPECT_EQ(ticks(stepper, 3), (std::vector<double>{2, 2, 1})) << "moving across changes the stepping part";
    touch(CCTOUCHENDED, CCPoint(42, 60));
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1) << "a release outside adds no step";
}

TEST_F(ControlStepperSwitchTest, StepperCancelStopsTheRepeatWithoutAFinalStep)
{
    CCControlStepper *stepper = runningStepper();
    // Taken before the touch, while nothing is scheduled. A scheduled selector keeps a reference
    // to its target, so a timer left behind by the cancel would show as a higher count at the end.
    const unsigned int references = stepper->retainCount();
    touch(CCTOUCHBEGAN, kPlus);
    startTimers();
    ticks(stepper, 3);
    ASSERT_DOUBLE_EQ(stepper->getValue(), 1);
    const size_t sent = log.events.size();

    touch(CCTOUCHCANCELLED, kPlus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1);
    EXPECT_EQ(log.events.size(), sent);
    EXPECT_TRUE(sameColor(stepper->getPlusSprite()->getColor(), ccWHITE));
    EXPECT_EQ(ticks(stepper, 12), std::vector<double>(12, 1));
    EXPECT_EQ(stepper->retainCount(), references) << "the scheduler no longer holds the stepper";
}

TEST_F(ControlStepperSwitchTest, StepperSurvivesAnEmptyRangeAndBadInput)
{
    EXPECT_EQ(CCControlStepper::create(nullptr, plain(20, 20)), nullptr);
    EXPECT_EQ(CCControlStepper::create(plain(20, 20), nullptr), nullptr);

    CCControlStepper *stepper = runningStepper();
    // The minimum is raised first, while the maximum is still 100, so the two never cross. The
    // value 0 is pulled up to 5, and the second call then closes the range to that one point,
    // where both bounds are reached and both labels are grey.
    stepper->setMinimumValue(5);
    stepper->setMaximumValue(5);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 5);
    tap(kPlus);
    tap(kMinus);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 5);
    EXPECT_TRUE(sameColor(stepper->getMinusLabel()->getColor(), ccc3(147, 147, 147)));
    EXPECT_TRUE(sameColor(stepper->getPlusLabel()->getColor(), ccc3(147, 147, 147)));

    // Ordered comparisons with NaN are false, so a plain clamp could let it through; it has to be
    // turned away before it reaches a bound or the value.
    stepper->setMaximumValue(NAN);
    stepper->setValue(NAN);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 5) << "not a number is refused as a bound and as a value";
}

// --- Switch -------------------------------------------------------------------------------------------

TEST_F(ControlStepperSwitchTest, SwitchStartsOnAndSizesToItsMask)
{
    CCControlSwitch *control = runningSwitch();
    EXPECT_TRUE(control->isOn());
    EXPECT_FLOAT_EQ(control->getContentSize().width, 40);
    EXPECT_FLOAT_EQ(control->getContentSize().height, 20);
    EXPECT_TRUE(control->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    CCControlSwitchSprite *face = control->getSwitchSprite();
    EXPECT_FLOAT_EQ(face->getOnPosition(), 0);
    // With a 20 wide thumb and a 30 wide "on" strip this is 20 / 2 - 30 = -20, the offset that
    // brings the thumb's centre from x = 30 to x = 10.
    EXPECT_FLOAT_EQ(face->getOffPosition(), -20) << "thumb width / 2 - on width";
    EXPECT_FLOAT_EQ(faceX(control), 0);
    EXPECT_TRUE(face->getThumbSprite()->getPosition().equals(CCPoint(30, 10)));
    EXPECT_EQ(face->getThumbSprite()->getParent(), face);

    control->setOn(false);
    EXPECT_FLOAT_EQ(faceX(control), -20) << "without animation the face jumps";
    EXPECT_TRUE(face->getThumbSprite()->getPosition().equals(CCPoint(10, 10)));
    EXPECT_EQ(log.events, std::vector<unsigned int>{CCControlEventValueChanged});
}

TEST_F(ControlStepperSwitchTest, SwitchTapTogglesWithASlideAndAnnouncesAtOnce)
{
    CCControlSwitch *control = runningSwitch();
    touch(CCTOUCHBEGAN, at(30, 10));
    EXPECT_TRUE(sameColor(control->getSwitchSprite()->getThumbSprite()->getColor(), ccGRAY));
    touch(CCTOUCHENDED, at(30, 10));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(log.events.size(), 1u) << "sent before the slide ends";
    // The value and the event change on release, but no frame has run since, so the face is still
    // where it was. Code that needs the visible position must not infer it from isOn.
    EXPECT_FLOAT_EQ(faceX(control), 0);
    EXPECT_TRUE(sameColor(control->getSwitchSprite()->getThumbSprite()->getColor(), ccWHITE));

    frames(0.1);
    // The limits leave out both ends, so a face that jumped and one that never started would both
    // fail. After 0.25 s in total the slide must have ended exactly at -20.
    EXPECT_LT(faceX(control), -2);
    EXPECT_GT(faceX(control), -18);
    frames(0.15);
    EXPECT_FLOAT_EQ(faceX(control), -20);

    tap(at(10, 10));
    EXPECT_TRUE(control->isOn());
    frames(0.25);
    EXPECT_FLOAT_EQ(faceX(control), 0);
    EXPECT_EQ(log.events.size(), 2u);
}

// The release point alone decides the value, with the middle of the 40 wide switch as the border:
// 19 gives off, while 20 already counts as on. How far the finger went before that does not
// matter.
TEST_F(ControlStepperSwitchTest, SwitchDragMovesTheFaceAndTheReleaseSideDecides)
{
    const struct
    {
        float releaseX;
        bool on;
    } cases[] = {{19, false}, {20, true}, {39, true}, {1, false}};
    for (const auto &c : cases) {
        CCControlSwitch *control = runningSwitch();
        touch(CCTOUCHBEGAN, at(30, 10));
        touch(CCTOUCHMOVED, at(20, 10));
        // The finger went from 30 to 20, so the face shifts by the same -10, from 0.
        EXPECT_FLOAT_EQ(faceX(control), -10) << "the face follows the finger";
        EXPECT_TRUE(control->getSwitchSprite()->getThumbSprite()->getPosition().equals(CCPoint(20, 10)));
        // From 30 to -15 is a shift of -45, which is held at -20. The point is also outside the
        // switch, so the drag has to keep following the finger there.
        touch(CCTOUCHMOVED, at(-15, 10));
        EXPECT_FLOAT_EQ(faceX(control), -20) << "and stops at the off position";
        touch(CCTOUCHMOVED, at(c.releaseX, 10));
        EXPECT_TRUE(control->hasMoved());
        touch(CCTOUCHENDED, at(c.releaseX, 10));
        EXPECT_EQ(control->isOn(), c.on) << c.releaseX;
        frames(0.25);
        EXPECT_FLOAT_EQ(faceX(control), c.on ? 0 : -20) << c.releaseX;
        // The next control takes the same place, so this one is removed to leave a single switch
        // for the touches to reach.
        scene->removeChild(control, true);
    }
    // One event for each release, including the two that end at on, where the switch started; the
    // moves in between send none.
    EXPECT_EQ(log.events.size(), 4u);
}

TEST_F(ControlStepperSwitchTest, SwitchJumpOrCancelReplacesARunningSlide)
{
    CCControlSwitch *control = runningSwitch();
    tap(at(30, 10)); // a slide to off begins
    frame();
    // The tap has already set the value to off and its slide is one frame old. Setting the value
    // without animation must stop that slide, or the face would go on to -20 while isOn says true.
    control->setOn(true);
    frames(0.3);
    EXPECT_FLOAT_EQ(faceX(control), 0) << "the old slide does not carry the face away from the new value";

    // A cancelled tap or drag is no decision: the value and the events stay, the face goes back.
    const size_t sent = log.events.size();
    touch(CCTOUCHBEGAN, at(30, 10));
    touch(CCTOUCHCANCELLED, at(30, 10));
    touch(CCTOUCHBEGAN, at(30, 10));
    // The first cancel had no move before it and so covers a tap; this move makes the second one a
    // drag, with the face left at 15 - 30 = -15 for the cancel to bring back.
    touch(CCTOUCHMOVED, at(15, 10));
    EXPECT_FLOAT_EQ(faceX(control), -15);
    touch(CCTOUCHCANCELLED, at(15, 10));
    EXPECT_TRUE(control->isOn());
    EXPECT_EQ(log.events.size(), sent);
    EXPECT_TRUE(sameColor(control->getSwitchSprite()->getThumbSprite()->getColor(), ccWHITE));
    frames(0.25);
    EXPECT_FLOAT_EQ(faceX(control), 0);
}

// Dimming is done through the face's opacity while the control state stays normal, so code must
// not read the disabled condition from getState. The last tap shows that enabling restores touches
// as well as full opacity.
TEST_F(ControlStepperSwitchTest, SwitchDisabledIsDimmedKeepsItsStateAndIgnoresTouches)
{
    CCControlSwitch *control = runningSwitch();
    control->setEnabled(false);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
    EXPECT_EQ(control->getState(), CCControlStateNormal);
    tap(at(30, 10));
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(log.events.empty());
    control->setEnabled(true);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 255);
    tap(at(30, 10));
    EXPECT_FALSE(control->isOn());
}

// Each of the four sprites is left out in turn with the others present, so each check is reached
// on its own.
TEST_F(ControlStepperSwitchTest, SwitchFactoriesAnswerNullWithoutTheirSprites)
{
    CCSprite *s = plain(20, 20);
    EXPECT_EQ(CCControlSwitch::create(nullptr, s, s, s), nullptr);
    EXPECT_EQ(CCControlSwitch::create(s, nullptr, s, s), nullptr);
    EXPECT_EQ(CCControlSwitch::create(s, s, nullptr, s), nullptr);
    EXPECT_EQ(CCControlSwitch::create(s, s, s, nullptr), nullptr);
    EXPECT_NE(CCControlSwitch::create(s, s, s, s), nullptr) << "the labels are optional";
}

TEST_F(ControlStepperSwitchTest, SwitchLabelsSitBesideTheThumb)
{
    CCLabelTTF *onLabel = CCLabelTTF::create("On", "Arial", 8);
    CCLabelTTF *offLabel = CCLabelTTF::create("Off", "Arial", 8);
    ASSERT_TRUE(onLabel && offLabel);
    CCControlSwitch *control = makeSwitch(onLabel, offLabel);
    // A label is centred on its strip and then pushed away from the thumb by a sixth of the
    // thumb's width, 20 / 6. The strips' centres are 15 and 30 + 15 = 45 with the face at 0, and
    // both move by -20 when the switch goes off.
    EXPECT_NEAR(onLabel->getPosition().x, 15 - 20.0f / 6, 1e-4);
    EXPECT_NEAR(offLabel->getPosition().x, 45 + 20.0f / 6, 1e-4);
    EXPECT_FLOAT_EQ(onLabel->getPosition().y, 10);
    control->setOn(false);
    EXPECT_NEAR(onLabel->getPosition().x, -5 - 20.0f / 6, 1e-4);
    EXPECT_NEAR(offLabel->getPosition().x, 25 + 20.0f / 6, 1e-4);
}

TEST_F(ControlStepperSwitchTest, SwitchFaceIsDrawnThroughTheMask)
{
    CCControlSwitch *control = runningSwitch();
    // A frame has to be drawn after each change of the face, since pixels are read from the last
    // one drawn. The background is sampled in a corner clear of the switch, so the test does not
    // depend on the clear colour.
    frame();
    const Rgba background = pixelAt(1, 1);
    const Rgba brightGreen = {0, 255, 0, 255}, darkGreen = {0, 128, 0, 255}, red = {255, 0, 0, 255},
               blue = {0, 0, 255, 255};

    // On: the "on" strip right way up, cut away by the mask's transparent rows; the thumb is not masked.
    EXPECT_TRUE(near(probe(5, 15), brightGreen));
    EXPECT_TRUE(near(probe(5, 5), darkGreen));
    EXPECT_TRUE(near(probe(5, 1), background));
    EXPECT_TRUE(near(probe(5, 18), background));
    EXPECT_TRUE(near(probe(15, 7), darkGreen));
    // With the face at 0 the thumb is centred on x = 30 and covers 20 to 40, so x = 25 is on it.
    // At y = 1 the mask is transparent, yet blue must still show.
    EXPECT_TRUE(near(probe(25, 10), blue));
    EXPECT_TRUE(near(probe(25, 1), blue));
    EXPECT_TRUE(near(probe(45, 10), background)) << "nothing of the face shows outside the mask";

    // Half way: both strips show on either side of the thumb.
    control->getSwitchSprite()->setSliderXPosition(-10);
    // At -10 the "on" strip ends at x = 20, where the "off" strip begins, and the thumb covers 10
    // to 30 over that joint. The probes at 5, 15 and 35 thus meet green, blue and red.
    frame();
    EXPECT_TRUE(near(probe(5, 15), brightGreen));
    EXPECT_TRUE(near(probe(15, 10), blue));
    EXPECT_TRUE(near(probe(35, 10), red));

    // Off: thumb at the left, the "off" strip to its right.
    control->setOn(false);
    // At -20 the thumb covers 0 to 20 and the "off" strip 10 to 40. The probe at y = 1 shows that
    // this strip is cut by the mask just as the "on" strip was.
    frame();
    EXPECT_TRUE(near(probe(5, 10), blue));
    EXPECT_TRUE(near(probe(30, 10), red));
    EXPECT_TRUE(near(probe(30, 1), background));
    EXPECT_TRUE(near(probe(35, 15), red));
}

} // namespace
