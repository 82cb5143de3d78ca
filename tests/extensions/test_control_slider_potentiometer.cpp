// Slider and potentiometer: values from touches, ranges and allowed ranges, hit boxes, the knob's angles
// and its wrap across the line below the centre, cancelled drags, degenerate ranges and missing sprites.
#include "GUI/CCControlExtension/CCControlPotentiometer.h"
#include "GUI/CCControlExtension/CCControlSlider.h"

#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "image/PngFile.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "misc_nodes/CCProgressTimer.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTexture2D.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using controltest::EventLog;
using controltest::sameColor;

// Fixture shared by the slider and knob tests. Each control sits at (64, 32), the middle of the
// 128 x 64 surface, so the touch points in the tests can be worked out by hand from that centre.
// Touches go through the touch helper in the coordinates of the surface, not of the control.
class ValueControlTest : public controltest::ControlSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {128, 64}; }

    // A sprite of one opaque colour, w x h points.
    CCSprite *sprite(unsigned int w, unsigned int h, uint8_t r = 200, uint8_t g = 200, uint8_t b = 200)
    {
        return controltest::plainSprite(w, h, {r, g, b, 255});
    }

    // A w x h PNG in a temporary directory; its path.
    std::string png(const char *name, int w, int h)
    {
        host::RgbaImage image;
        image.width = w;
        image.height = h;
        // Four bytes for each pixel, all 180, so alpha is 180 as well. The cast comes before the
        // multiplication so that the product is computed in size_t and not in int.
        image.pixels.assign(static_cast<size_t>(w) * h * 4, 180);
        return scratch.writePng(name, image);
    }

    // A running 100 x 20 slider centred at (64, 32): its track runs from GL x 14 to 114.
    CCControlSlider *runningSlider()
    {
        CCControlSlider *slider = CCControlSlider::create(sprite(100, 10), sprite(100, 10, 0, 0, 255), sprite(10, 20));
        EXPECT_NE(slider, nullptr);
        slider->setPosition(CCPoint(64, 32));
        // The log is attached after the slider is built, so the event counts in the tests start
        // with the first call a test makes itself. It hears value changes only.
        slider->addTargetWithActionForControlEvents(&log, cccontrol_selector(EventLog::onEvent),
                                                    CCControlEventValueChanged);
        // A test may call this more than once. The sliders then lie on top of each other in the
        // same scene and report to the same log.
        scene->addChild(slider);
        return slider;
    }

    // A running knob with a 40 x 40 track whose timer (the centre) sits at GL (64, 32).
    CCControlPotentiometer *runningKnob()
    {
        // The temporary path strings live until the end of this full expression, so the c_str()
        // pointers stay valid for the whole create call.
        CCControlPotentiometer *knob =
            CCControlPotentiometer::create(png("track.png", 40, 40).c_str(), png("progress.png", 40, 40).c_str(),
                                           png("thumb.png", 8, 16).c_str());
        EXPECT_NE(knob, nullptr);
        knob->setPosition(CCPoint(64, 32));
        knob->addTargetWithActionForControlEvents(&log, cccontrol_selector(EventLog::onEvent),
                                                  CCControlEventValueChanged);
        scene->addChild(knob);
        return knob;
    }

    // Target of every control built by runningSlider and runningKnob. A test that builds several
    // controls therefore finds their events mixed in one list.
    EventLog log;
    controltest::ScratchDir scratch{"value-control"};
};

// --- Slider -------------------------------------------------------------------------------------------

TEST_F(ValueControlTest, SliderFollowsTheFingerAlongItsTrack)
{
    CCControlSlider *slider = runningSlider();
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 0);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 1);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 0);
    EXPECT_FLOAT_EQ(slider->getMaximumAllowedValue(), 1);
    // The width comes from the 100 wide track and the height from the 20 high thumb, which is
    // taller than the 10 high track.
    EXPECT_FLOAT_EQ(slider->getContentSize().width, 100);
    EXPECT_FLOAT_EQ(slider->getContentSize().height, 20);
    EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPosition().x, 0);
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 0);

    // Value from a touch: (x - 14) / 100 of the range, as the track starts at 14 and is 100 wide.
    // Here (114 - 14) / 100 = 1. The thumb's x and the width of the progress sprite's texture
    // rectangle follow the same fraction.
    touch(CCTOUCHBEGAN, CCPoint(114, 32));
    EXPECT_FLOAT_EQ(slider->getValue(), 1);
    EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPosition().x, 100) << "the thumb sits at the track's right edge";
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 100);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_TRUE(sameColor(slider->getThumbSprite()->getColor(), ccGRAY));

    touch(CCTOUCHMOVED, CCPoint(64, 32));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 50);
    // Once claimed, a drag is followed outside the hit box too. The y of 60 here and 0 below has
    // no effect on the value: x = 127 would give 1.13 and is cut to 1, x = 39 gives 0.25.
    touch(CCTOUCHMOVED, CCPoint(127, 60));
    EXPECT_FLOAT_EQ(slider->getValue(), 1) << "beyond the track the value stops at the end";
    touch(CCTOUCHMOVED, CCPoint(39, 0));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);

    touch(CCTOUCHENDED, CCPoint(39, 0));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(sameColor(slider->getThumbSprite()->getColor(), ccWHITE));
    EXPECT_EQ(log.events, std::vector<unsigned int>(5, CCControlEventValueChanged)) << "began, three moves, end";
}

TEST_F(ValueControlTest, SliderRangeSettersKeepARangeAndClampTheValue)
{
    CCControlSlider *slider = runningSlider();
    // Each range setter announces once, even though the value stays 0 here. The second setter then
    // lifts the value to 10, the new minimum. The allowed bounds move along with the range, which
    // is why they read 10 and 100 afterwards.
    slider->setMaximumValue(100);
    slider->setMinimumValue(10);
    EXPECT_FLOAT_EQ(slider->getValue(), 10);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 10);
    EXPECT_FLOAT_EQ(slider->getMaximumAllowedValue(), 100);
    EXPECT_EQ(log.events.size(), 2u);
    slider->setValue(10);
    EXPECT_EQ(log.events.size(), 3u) << "an unchanged value is still announced";

    struct Case
    {
        bool setMinimum;
        float bound;
        float minimum, maximum, value;
    };
    // Every case starts from the range 0 to 1 with value 0. A minimum of 5 lies above the maximum
    // 1, so the maximum becomes 5 + 1 = 6 and the value rises to 5. A maximum of -3 lies below the
    // minimum 0, so the minimum becomes -4 and the value falls to -3. A minimum of 0.25 fits, so
    // the maximum stays.
    const Case cases[] = {
        {true, 5, 5, 6, 5},     // a minimum at the maximum pushes the maximum up by one
        {false, -3, -4, -3, -3}, // a maximum at the minimum pushes the minimum down by one
        {true, 0.25f, 0.25f, 1, 0.25f},
    };
    for (const Case &c : cases) {
        CCControlSlider *fresh = runningSlider();
        if (c.setMinimum) {
            fresh->setMinimumValue(c.bound);
        } else {
            fresh->setMaximumValue(c.bound);
        }
        EXPECT_FLOAT_EQ(fresh->getMinimumValue(), c.minimum) << c.bound;
        EXPECT_FLOAT_EQ(fresh->getMaximumValue(), c.maximum) << c.bound;
        EXPECT_FLOAT_EQ(fresh->getValue(), c.value) << c.bound;
        // 7 is above the maximum of every case (6, -3 and 1), so each one must end at its own
        // maximum.
        fresh->setValue(7);
        EXPECT_FLOAT_EQ(fresh->getValue(), c.maximum) << "setValue clamps into the range";
    }
}

TEST_F(ValueControlTest, SliderAllowedRangeLimitsTouchesAndTheReleaseRereadsTheThumb)
{
    CCControlSlider *slider = runningSlider();
    // Only the allowed maximum shrinks; the range stays 0 to 1. The touch at the right end asks
    // for 1 and gets 0.5.
    slider->setMaximumAllowedValue(0.5f);
    touch(CCTOUCHBEGAN, CCPoint(114, 32));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    slider->setValue(0.8f);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.8f) << "code is only held to [minimum, maximum]";
    EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPosition().x, 80);
    // The thumb stands at 80 of 100, which reads as 0.8 and is cut to the allowed 0.5. A value set
    // by code during a drag therefore does not outlast the release if it lies outside the allowed
    // range.
    touch(CCTOUCHENDED, CCPoint(114, 32));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f) << "the release takes the thumb's place through the allowed range";
}

TEST_F(ValueControlTest, SliderHitBoxReachesHalfAThumbBeyondEachEnd)
{
    CCControlSlider *slider = runningSlider();
    // The box runs from 14 - 5 = 9 to 114 + 5 = 119 in x and from 22 to 42 in y, edges included.
    const struct
    {
        CCPoint at;
        bool claimed;
    } cases[] = {
        {CCPoint(9, 32), true},      // half a thumb (5) left of the track
        {CCPoint(8.5f, 32), false},
        {CCPoint(119, 32), true},    // half a thumb right of it
        {CCPoint(119.5f, 32), false},
        {CCPoint(64, 42), true},     // top edge
        {CCPoint(64, 43), false},
    };
    for (const auto &c : cases) {
        touch(CCTOUCHBEGAN, c.at);
        EXPECT_EQ(slider->isSelected(), c.claimed) << c.at.x << ", " << c.at.y;
        // Ending every touch, claimed or not, clears the selection, so the next case can't pass on
        // the state left by the previous one.
        touch(CCTOUCHENDED, c.at);
    }
    // The loop's last claimed touch, at x = 64, left the value at 0.5, so reading 0 shows that
    // this touch did set it. Its place, 5 left of the track, is taken as the track's start.
    touch(CCTOUCHBEGAN, CCPoint(9, 32));
    EXPECT_FLOAT_EQ(slider->getValue(), 0) << "a touch beside the track counts as its end";
    touch(CCTOUCHENDED, CCPoint(9, 32));

    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    touch(CCTOUCHBEGAN, CCPoint(64, 32));
    EXPECT_FALSE(slider->isSelected()) << "a disabled slider takes no touches";
    // The same touch on an enabled slider would have given 0.5.
    EXPECT_FLOAT_EQ(slider->getValue(), 0);
    touch(CCTOUCHENDED, CCPoint(64, 32));
    slider->setEnabled(true);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
}

TEST_F(ValueControlTest, SliderCancelEndsTheDragWithoutChangingTheValue)
{
    CCControlSlider *slider = runningSlider();
    slider->setMaximumAllowedValue(0.5f);
    // The two touches give 0.2 and 0.3, both within the allowed range, so the 0.9 set next can
    // only come from code.
    touch(CCTOUCHBEGAN, CCPoint(34, 32));
    touch(CCTOUCHMOVED, CCPoint(44, 32));
    slider->setValue(0.9f); // a release would pull this back to the allowed 0.5
    // Counted after setValue, which announces too, so that only events caused by the cancel would
    // make a difference.
    const size_t sent = log.events.size();

    touch(CCTOUCHCANCELLED, CCPoint(44, 32));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.9f);
    EXPECT_EQ(log.events.size(), sent) << "nothing is announced for a cancelled drag";
    EXPECT_FALSE(slider->isSelected());
    EXPECT_TRUE(sameColor(slider->getThumbSprite()->getColor(), ccWHITE));

    touch(CCTOUCHBEGAN, CCPoint(64, 32), 1);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f) << "the slider takes the next touch as usual";
    touch(CCTOUCHENDED, CCPoint(64, 32), 1);
}

TEST_F(ValueControlTest, SliderSurvivesDegenerateRangesAndBadNumbers)
{
    CCControlSlider *slider = runningSlider();
    // Floats near 1e30 lie about 7.6e22 apart, so the usual push of the maximum by one changes
    // nothing. With equal bounds, the fraction (value - minimum) / (maximum - minimum) would be 0
    // / 0 and the thumb's place would be NaN. The range must therefore widen by a larger step.
    slider->setMinimumValue(1e30f); // 1e30 + 1 rounds back to 1e30
    EXPECT_GT(slider->getMaximumValue(), slider->getMinimumValue());
    EXPECT_FLOAT_EQ(slider->getValue(), 1e30f);
    EXPECT_TRUE(std::isfinite(slider->getThumbSprite()->getPosition().x));
    touch(CCTOUCHBEGAN, CCPoint(64, 32));
    EXPECT_TRUE(std::isfinite(slider->getValue()));
    touch(CCTOUCHENDED, CCPoint(64, 32));

    CCControlSlider *other = runningSlider();
    // Refused bounds are reported on standard output, so it is captured around just these two
    // calls. The capture must be fetched before another one is started.
    testing::internal::CaptureStdout();
    other->setMaximumValue(NAN);
    other->setMinimumValue(-INFINITY);
    const std::string refusals = testing::internal::GetCapturedStdout();
    EXPECT_NE(refusals.find("CCControlSlider::setMaximumValue: nan is not a finite number; ignored"),
              std::string::npos)
        << refusals;
    EXPECT_NE(refusals.find("CCControlSlider::setMinimumValue: -inf is not a finite number; ignored"),
              std::string::npos)
        << refusals;
    EXPECT_FLOAT_EQ(other->getMinimumValue(), 0) << "non-finite bounds are refused";
    EXPECT_FLOAT_EQ(other->getMaximumValue(), 1);
    // Moves the value off the minimum first; otherwise the NaN that follows, which is turned into
    // the minimum, would leave nothing to see.
    other->setValue(0.5f);
    other->setValue(NAN);
    EXPECT_FLOAT_EQ(other->getValue(), 0);

    // A track without width: every touch means the minimum.
    CCSprite *flat = CCSprite::createWithTexture(sprite(4, 4)->getTexture(), CCRect(0, 0, 0, 4));
    // The thumb is 10 wide, so the hit box still reaches 5 to each side of the centre and the
    // touch at x = 66 falls inside it. The place along the track can't be had by dividing by its
    // width of 0.
    CCControlSlider *thin = CCControlSlider::create(flat, sprite(4, 4), sprite(10, 20));
    ASSERT_NE(thin, nullptr);
    thin->setPosition(CCPoint(64, 32));
    scene->addChild(thin);
    touch(CCTOUCHBEGAN, CCPoint(66, 32), 2);
    EXPECT_FLOAT_EQ(thin->getValue(), 0);
    touch(CCTOUCHENDED, CCPoint(66, 32), 2);
    EXPECT_FLOAT_EQ(thin->getValue(), 0);
}

TEST_F(ValueControlTest, SliderFactoriesAnswerNullWithoutTheirSprites)
{
    // Each of the three sprites is left out in turn, as the factory must refuse any one of them.
    // The overload that takes file names is held to the same rule below.
    EXPECT_EQ(CCControlSlider::create(nullptr, sprite(4, 4), sprite(4, 4)), nullptr);
    EXPECT_EQ(CCControlSlider::create(sprite(4, 4), nullptr, sprite(4, 4)), nullptr);
    EXPECT_EQ(CCControlSlider::create(sprite(4, 4), sprite(4, 4), nullptr), nullptr);
    const std::string track = png("track.png", 30, 6), thumb = png("thumb.png", 6, 6);
    EXPECT_EQ(CCControlSlider::create(track.c_str(), scratch.path("missing.png").c_str(), thumb.c_str()), nullptr);

    CCControlSlider *slider = CCControlSlider::create(track.c_str(), track.c_str(), thumb.c_str());
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->getContentSize().width, 30);
}

// --- Potentiometer ------------------------------------------------------------------------------------

TEST_F(ValueControlTest, KnobValueFillsTheTimerAndTurnsTheThumb)
{
    CCControlPotentiometer *knob = runningKnob();
    EXPECT_FLOAT_EQ(knob->getValue(), 0);
    EXPECT_FLOAT_EQ(knob->getContentSize().width, 40);
    // The thumb shares the timer's centre, so setting its rotation is enough to point it at the
    // value. It is drawn above the timer because of its higher z order.
    EXPECT_TRUE(knob->getThumbSprite()->getPosition().equals(knob->getProgressTimer()->getPosition()));
    EXPECT_EQ(knob->getThumbSprite()->getZOrder(), 2);
    EXPECT_EQ(knob->getProgressTimer()->getZOrder(), 1);

    // The share of the range sets both outputs: percentage is share x 100 and rotation is share x
    // 360, so 0.25 gives 25 and 90. Values outside the range are clamped first, and NaN counts as
    // the minimum.
    const struct
    {
        float set, value, percentage, rotation;
    } cases[] = {
        {0.25f, 0.25f, 25, 90},
        {2, 1, 100, 360},
        {-1, 0, 0, 0},
        {NAN, 0, 0, 0},
    };
    for (const auto &c : cases) {
        knob->setValue(c.set);
        EXPECT_FLOAT_EQ(knob->getValue(), c.value) << c.set;
        EXPECT_FLOAT_EQ(knob->getProgressTimer()->getPercentage(), c.percentage) << c.set;
        EXPECT_FLOAT_EQ(knob->getThumbSprite()->getRotation(), c.rotation) << c.set;
    }
    // One event for each setValue, including the last, which leaves the value at 0.
    EXPECT_EQ(log.events.size(), 4u);
}

TEST_F(ValueControlTest, KnobRangeSettersMoveTheValueToABound)
{
    CCControlPotentiometer *knob = runningKnob();
    knob->setValue(0.5f);
    // Unlike the slider, which clamps its value into the new range, the knob jumps to the opposite
    // bound: 0.5 would still fit in 0.2 to 1, yet it becomes 1.
    knob->setMinimumValue(0.2f);
    EXPECT_FLOAT_EQ(knob->getValue(), 1) << "a new minimum sends the value to the maximum";
    knob->setMaximumValue(0.8f);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.2f) << "a new maximum sends the value to the minimum";
    // The range is 0.2 to 0.8 here, so a minimum of 5 pushes the maximum to 6. The maximum of -2
    // then lies below 5 and pushes the minimum to -3.
    knob->setMinimumValue(5);
    EXPECT_FLOAT_EQ(knob->getMaximumValue(), 6);
    knob->setMaximumValue(-2);
    EXPECT_FLOAT_EQ(knob->getMinimumValue(), -3);

    // Adding one to 1e30 is lost in float rounding, as with the slider, so the maximum has to be
    // moved further for percentage and rotation to stay finite.
    knob->setMinimumValue(1e30f);
    EXPECT_GT(knob->getMaximumValue(), knob->getMinimumValue()) << "the range never becomes empty";
    EXPECT_TRUE(std::isfinite(knob->getProgressTimer()->getPercentage()));
    testing::internal::CaptureStdout();
    knob->setMaximumValue(INFINITY);
    const std::string refusal = testing::internal::GetCapturedStdout();
    EXPECT_NE(refusal.find("CCControlPotentiometer::setMaximumValue: inf is not a finite number; ignored"),
              std::string::npos)
        << refusal;
    EXPECT_FLOAT_EQ(knob->getMinimumValue(), 1e30f) << "non-finite bounds are refused";
    EXPECT_TRUE(std::isfinite(knob->getThumbSprite()->getRotation()));
}

TEST_F(ValueControlTest, KnobTurnsByTheSweptAngleAndWrapsAcrossTheLineBelow)
{
    CCControlPotentiometer *knob = runningKnob();
    // With a range of 0 to 8, a turn of 90 degrees is worth 90 / 360 x 8 = 2. The new maximum also
    // puts the value at the minimum, 0, where the turn starts.
    knob->setMaximumValue(8);
    // A full clockwise turn in quarters, starting at twelve o'clock: each quarter adds a quarter of 8.
    touch(CCTOUCHBEGAN, CCPoint(64, 42));
    EXPECT_TRUE(knob->isSelected());
    EXPECT_TRUE(sameColor(knob->getThumbSprite()->getColor(), ccGRAY));
    // Three, six, nine and twelve o'clock, 10 points from the centre. A move adds the angle swept
    // since the previous point, so the value depends on the path and not on where the finger is:
    // twelve o'clock is 0 at the start and 8 at the end.
    const CCPoint quarters[] = {CCPoint(74, 32), CCPoint(64, 22), CCPoint(54, 32), CCPoint(64, 42)};
    float expected = 0;
    for (const CCPoint &p : quarters) {
        touch(CCTOUCHMOVED, p);
        expected += 2;
        EXPECT_NEAR(knob->getValue(), expected, 1e-4) << p.x << ", " << p.y;
    }
    touch(CCTOUCHENDED, CCPoint(64, 42));
    EXPECT_FALSE(knob->isSelected());
    EXPECT_TRUE(sameColor(knob->getThumbSprite()->getColor(), ccWHITE));

    // Stepping across six o'clock turns by the short way round (2 x atan(0.1) = 11.42 degrees).
    knob->setValue(4);
    // The points lie 1 to either side and 10 below the centre, hence atan(0.1) twice. In value
    // terms the step is 11.42 / 360 x 8, about 0.254.
    const float step = 2 * std::atan(0.1f) * 180 / 3.14159265f / 360 * 8;
    touch(CCTOUCHBEGAN, CCPoint(63, 22));
    // Measured from twelve o'clock, the angle goes from about -174.3 to 174.3 degrees. The plain
    // difference of 348.6 would drive the value to its maximum of 8; taking off a full turn leaves
    // -11.4, and the value drops to about 3.75.
    touch(CCTOUCHMOVED, CCPoint(65, 22));
    EXPECT_NEAR(knob->getValue(), 4 - step, 1e-3) << "left to right below the centre is anticlockwise";
    touch(CCTOUCHMOVED, CCPoint(63, 22));
    EXPECT_NEAR(knob->getValue(), 4, 1e-3);
    touch(CCTOUCHENDED, CCPoint(63, 22));

    // The first line points along x and the second along y, so a quarter turn anticlockwise from
    // the first to the second counts as positive 90.
    EXPECT_FLOAT_EQ(knob->angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
                        CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 0), CCPoint(0, 1)),
                    90);
    EXPECT_FLOAT_EQ(knob->distanceBetweenPointAndPoint(CCPoint(1, 1), CCPoint(4, 5)), 5);
}

TEST_F(ValueControlTest, KnobClaimsOnlyTouchesInsideItsCircle)
{
    CCControlPotentiometer *knob = runningKnob();
    // Distances from the centre are 19.5, 20, about 21.2 (15 across and 15 up) and 0. Only those
    // below 20 are claimed, so the edge is excluded here, while the slider's box includes its
    // edges.
    const struct
    {
        CCPoint at;
        bool claimed;
    } cases[] = {
        {CCPoint(83.5f, 32), true},
        {CCPoint(84, 32), false},   // exactly the radius, 20
        {CCPoint(79, 47), false},   // inside the square, outside the circle
        {CCPoint(64, 32), true},
    };
    for (const auto &c : cases) {
        touch(CCTOUCHBEGAN, c.at);
        // Only the selection is checked: a touch that begins on the knob picks a starting angle
        // and turns nothing until it moves.
        EXPECT_EQ(knob->isSelected(), c.claimed) << c.at.x << ", " << c.at.y;
        touch(CCTOUCHENDED, c.at);
    }
    knob->setEnabled(false);
    EXPECT_EQ(knob->getThumbSprite()->getOpacity(), 128);
    touch(CCTOUCHBEGAN, CCPoint(64, 32));
    EXPECT_FALSE(knob->isSelected());
    touch(CCTOUCHENDED, CCPoint(64, 32));
}

TEST_F(ValueControlTest, KnobCancelEndsTheTurnWithoutChangingTheValue)
{
    CCControlPotentiometer *knob = runningKnob();
    touch(CCTOUCHBEGAN, CCPoint(64, 42));
    touch(CCTOUCHMOVED, CCPoint(74, 32));
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-5);
    const size_t sent = log.events.size();
    // The cancel comes at six o'clock, another quarter on. Handled as a move it would raise the
    // value to 0.5, so a steady 0.25 shows that its position is ignored.
    touch(CCTOUCHCANCELLED, CCPoint(64, 22));
    EXPECT_NEAR(knob->getValue(), 0.25f, 1e-5);
    EXPECT_EQ(log.events.size(), sent);
    EXPECT_FALSE(knob->isSelected());
    EXPECT_TRUE(sameColor(knob->getThumbSprite()->getColor(), ccWHITE));
}

TEST_F(ValueControlTest, KnobFactoryAnswersNullForAMissingPart)
{
    const std::string track = png("track.png", 20, 20), thumb = png("thumb.png", 4, 8);
    const std::string missing = scratch.path("missing.png");
    EXPECT_EQ(CCControlPotentiometer::create(missing.c_str(), track.c_str(), thumb.c_str()), nullptr);
    EXPECT_EQ(CCControlPotentiometer::create(track.c_str(), missing.c_str(), thumb.c_str()), nullptr);
    EXPECT_EQ(CCControlPotentiometer::create(track.c_str(), track.c_str(), missing.c_str()), nullptr);

    // The object is built by hand because the factory would hand back only null, and the state
    // after a refused init could not be looked at. The test holds the reference from new and has
    // to release it itself.
    CCControlPotentiometer *knob = new CCControlPotentiometer();
    EXPECT_FALSE(knob->initWithTrackSprite_ProgressTimer_ThumbSprite(sprite(4, 4), nullptr, sprite(4, 4)));
    EXPECT_EQ(knob->getProgressTimer(), nullptr);
    knob->release();
}

} // namespace
