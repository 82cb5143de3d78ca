/*
 * Steps a number up or down with two buttons, once on release and repeatedly while a button is
 * held. Touch handlers choose the touched part from the x position and start or stop a timer; its
 * ticks in update step the value in the direction of that part. Each step ends in
 * setValueWithSendingEvent, which clamps or wraps the value, recolours the labels and sends the
 * event if asked. The part has to be chosen before the timer is started, because the ticks read
 * it.
 */
#include "GUI/CCControlExtension/CCControlStepper.h"

#include <cmath>

#include "CCScheduler.h"
#include "GUI/CCControlExtension/CCControlUtils.h"
#include "label_nodes/CCLabelTTF.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "sprite_nodes/CCSprite.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace extension {

namespace {

const float kAutorepeatDelay = 0.45f;
const float kAutorepeatInterval = 0.15f;
// Ticks up to this count step only on multiples of 3 (every 0.45 s); later ticks all step.
const int kAutorepeatSlowTicks = 11;

} // namespace

CCControlStepper::CCControlStepper()
    : m_minusSprite(nullptr)
    , m_plusSprite(nullptr)
    , m_minusLabel(nullptr)
    , m_plusLabel(nullptr)
    , m_value(0)
    , m_continuous(false)
    , m_autorepeat(false)
    , m_wraps(false)
    , m_minimumValue(0)
    , m_maximumValue(0)
    , m_stepValue(0)
    , m_touchInside(false)
    , m_touchedPart(kCCControlStepperPartNone)
    , m_autorepeatCount(0)
{
}

CCControlStepper::~CCControlStepper()
{
    unscheduleAllSelectors();
    CC_SAFE_RELEASE(m_minusSprite);
    CC_SAFE_RELEASE(m_plusSprite);
    CC_SAFE_RELEASE(m_minusLabel);
    CC_SAFE_RELEASE(m_plusLabel);
}

CCControlStepper *CCControlStepper::create(CCSprite *minusSprite, CCSprite *plusSprite)
{
    CCControlStepper *stepper = new CCControlStepper();
    if (!stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite)) {
        stepper->release();
        return nullptr;
    }
    stepper->autorelease();
    return stepper;
}

bool CCControlStepper::initWithMinusSpriteAndPlusSprite(CCSprite *minusSprite, CCSprite *plusSprite)
{
    if (!minusSprite || !plusSprite) {
        CCLog("CCControlStepper: a minus sprite and a plus sprite are required");
        return false;
    }
    // The labels are made before any sprite is attached, so a failure here leaves the two given
    // sprites without a new parent.
    CCLabelTTF *minusLabel = CCLabelTTF::create("-", "CourierNewPSMT", 40);
    CCLabelTTF *plusLabel = CCLabelTTF::create("+", "CourierNewPSMT", 40);
    if (!minusLabel || !plusLabel) {
        CCLog("CCControlStepper: the \"-\" and \"+\" labels could not be made");
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);

    // The fields are set directly and not through the setters, so initialisation sends no event.
    // The label colours below are therefore set by hand to match value 0: minus disabled at the
    // minimum, plus enabled.
    m_autorepeat = true;
    m_continuous = true;
    m_minimumValue = 0;
    m_maximumValue = 100;
    m_value = 0;
    m_stepValue = 1;
    m_wraps = false;

    ignoreAnchorPointForPosition(false);

    const CCSize minusSize = minusSprite->getContentSize();
    const CCSize plusSize = plusSprite->getContentSize();

    setMinusSprite(minusSprite);
    minusSprite->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
    addChild(minusSprite);

    setMinusLabel(minusLabel);
    minusLabel->setColor(kCCControlStepperLabelColorDisabled);
    minusLabel->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
    minusSprite->addChild(minusLabel);

    setPlusSprite(plusSprite);
    // The plus sprite begins where the minus sprite ends, and the touch code uses the same border
    // to tell the halves apart. With widths 60 and 50 its centre is at x = 85 and the control is
    // 110 wide.
    plusSprite->setPosition(CCPoint(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(plusSprite);

    setPlusLabel(plusLabel);
    plusLabel->setColor(kCCControlStepperLabelColorEnabled);
    plusLabel->setPosition(CCPoint(plusSize.width / 2, plusSize.height / 2));
    plusSprite->addChild(plusLabel);

    const CCRect bounds = CCControlUtils::CCRectUnion(minusSprite->boundingBox(), plusSprite->boundingBox());
    setContentSize(CCSize(minusSize.width + plusSize.width, bounds.size.height));
    return true;
}

void CCControlStepper::setMinusSprite(CCSprite *sprite)
{
    // Retain comes before release so that passing the sprite already held cannot destroy it.
    // Attaching it to the node tree is left to the caller, as in the initialiser.
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_minusSprite);
    m_minusSprite = sprite;
}

void CCControlStepper::setPlusSprite(CCSprite *sprite)
{
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(m_plusSprite);
    m_plusSprite = sprite;
}

void CCControlStepper::setMinusLabel(CCLabelTTF *label)
{
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_minusLabel);
    m_minusLabel = label;
}

void CCControlStepper::setPlusLabel(CCLabelTTF *label)
{
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(m_plusLabel);
    m_plusLabel = label;
}

// --- Value and range ----------------------------------------------------------------------------------

void CCControlStepper::setWraps(bool wraps)
{
    m_wraps = wraps;
    // While wrapping, setValueWithSendingEvent leaves the labels alone, so a label greyed at a
    // limit has to be enabled here. When wrapping is turned off, the setValue below recolours
    // both.
    if (m_wraps) {
        if (m_minusLabel) {
            m_minusLabel->setColor(kCCControlStepperLabelColorEnabled);
        }
        if (m_plusLabel) {
            m_plusLabel->setColor(kCCControlStepperLabelColorEnabled);
        }
    }
    setValue(m_value);
}

void CCControlStepper::setMinimumValue(double minimumValue)
{
    // Comparisons with a value that is not a number are false, so such a limit would silently stop
    // the clamping.
    if (std::isnan(minimumValue)) {
        CCLog("CCControlStepper::setMinimumValue: not a number; ignored");
        return;
    }
    m_minimumValue = minimumValue;
    // Brings the value into the new range and sends an event even if it did not change. With
    // wrapping on, a value of 10 under a new minimum of 20 goes to the maximum.
    setValue(m_value);
}

void CCControlStepper::setMaximumValue(double maximumValue)
{
    if (std::isnan(maximumValue)) {
        CCLog("CCControlStepper::setMaximumValue: not a number; ignored");
        return;
    }
    m_maximumValue = maximumValue;
    setValue(m_value);
}

void CCControlStepper::setValue(double value)
{
    setValueWithSendingEvent(value, true);
}

void CCControlStepper::setStepValue(double stepValue)
{
    // Changes neither the value nor the labels and sends no event; the next tick or release uses
    // the new step.
    m_stepValue = stepValue;
}

void CCControlStepper::setValueWithSendingEvent(double value, bool send)
{
    if (std::isnan(value)) {
        m_value = m_minimumValue;
    } else if (value < m_minimumValue) {
        // Wrapping lands on the opposite limit and drops the overshoot. In [0, 100], 98 plus a
        // step of 7 is 105, which becomes 0 with wrapping and 100 without.
        m_value = m_wraps ? m_maximumValue : m_minimumValue;
    } else if (value > m_maximumValue) {
        m_value = m_wraps ? m_minimumValue : m_maximumValue;
    } else {
        m_value = value;
    }

    if (!m_wraps) {
        if (m_minusLabel) {
            // The exact comparison works at the limits because clamping assigns the limit itself.
            m_minusLabel->setColor(m_value == m_minimumValue ? kCCControlStepperLabelColorDisabled
                                                             : kCCControlStepperLabelColorEnabled);
        }
        if (m_plusLabel) {
            m_plusLabel->setColor(m_value == m_maximumValue ? kCCControlStepperLabelColorDisabled
                                                            : kCCControlStepperLabelColorEnabled);
        }
    }

    if (send) {
        sendActionsForControlEvents(CCControlEventValueChanged);
    }
}

// --- Autorepeat ---------------------------------------------------------------------------------------

void CCControlStepper::startAutorepeat()
{
    // update increments before it tests, so the first tick counts as 0 and steps at once.
    m_autorepeatCount = -1;
    schedule(schedule_selector(CCControlStepper::update), kAutorepeatInterval, kCCRepeatForever,
             kAutorepeatDelay);
}

void CCControlStepper::stopAutorepeat()
{
    unschedule(schedule_selector(CCControlStepper::update));
}

void CCControlStepper::update(float)
{
    m_autorepeatCount++;
    // Tick n comes about 0.45 + 0.15 n seconds after the start. Ticks 0, 3, 6 and 9 step, at 0.45,
    // 0.90, 1.35 and 1.80 s; from tick 12, at 2.25 s, each one does.
    if (m_autorepeatCount <= kAutorepeatSlowTicks && m_autorepeatCount % 3 != 0) {
        return;
    }
    if (m_touchedPart == kCCControlStepperPartMinus) {
        // With m_continuous off the held steps change the value silently, and the setValue on
        // release reports the result. With no touched part the timer runs on without stepping.
        setValueWithSendingEvent(m_value - m_stepValue, m_continuous);
    } else if (m_touchedPart == kCCControlStepperPartPlus) {
        setValueWithSendingEvent(m_value + m_stepValue, m_continuous);
    }
}

// --- Touches ------------------------------------------------------------------------------------------

void CCControlStepper::updateLayoutUsingTouchLocation(CCPoint location)
{
    const float minusWidth = m_minusSprite ? m_minusSprite->getContentSize().width : 0.0f;
    // At a limit the side that would go past it gives no part, so it neither turns grey nor
    // repeats.
    if (location.x < minusWidth && m_value > m_minimumValue) {
        m_touchedPart = kCCControlStepperPartMinus;
    } else if (location.x >= minusWidth && m_value < m_maximumValue) {
        m_touchedPart = kCCControlStepperPartPlus;
    } else {
        m_touchedPart = kCCControlStepperPartNone;
    }
    if (m_minusSprite) {
        m_minusSprite->setColor(m_touchedPart == kCCControlStepperPartMinus ? ccGRAY : ccWHITE);
    }
    if (m_plusSprite) {
        m_plusSprite->setColor(m_touchedPart == kCCControlStepperPartPlus ? ccGRAY : ccWHITE);
    }
}

void CCControlStepper::releaseParts()
{
    // Clearing the part means a later tick has no direction to step in.
    m_touchedPart = kCCControlStepperPartNone;
    if (m_minusSprite) {
        m_minusSprite->setColor(ccWHITE);
    }
    if (m_plusSprite) {
        m_plusSprite->setColor(ccWHITE);
    }
    if (m_autorepeat) {
        stopAutorepeat();
    }
}

bool CCControlStepper::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    // Pressing does not change the value; the first step comes from a tick or from the release.
    // Starting at 0 with step 1, a quick tap gives 1, and a hold of one second gives two ticks
    // plus the release, 3.
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    m_touchInside = true;
    if (m_autorepeat) {
        startAutorepeat();
    }
    return true;
}

void CCControlStepper::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Only re-entry restarts the timer, with its full delay and slow phase. Sliding from one
        // half to the other inside the control keeps the count and just changes the direction.
        if (!m_touchInside) {
            m_touchInside = true;
            if (m_autorepeat) {
                startAutorepeat();
            }
        }
        return;
    }
    m_touchInside = false;
    releaseParts();
}

void CCControlStepper::ccTouchEnded(CCTouch *touch, CCEvent *)
{
    if (m_minusSprite) {
        m_minusSprite->setColor(ccWHITE);
    }
    if (m_plusSprite) {
        m_plusSprite->setColor(ccWHITE);
    }
    // The timer stops before the final step, so the release adds exactly one.
    if (m_autorepeat) {
        stopAutorepeat();
    }
    if (isTouchInside(touch)) {
        const CCPoint location = getTouchLocation(touch);
        const float minusWidth = m_minusSprite ? m_minusSprite->getContentSize().width : 0.0f;
        // The side comes from the release point and not from m_touchedPart, so a tap at a limit
        // still goes through setValue: minus at 0 in [0, 100] gives 100 with wrapping, and
        // otherwise stays at 0 but sends the event. A release outside adds no step.
        setValue(m_value + (location.x < minusWidth ? -m_stepValue : m_stepValue));
    }
}

void CCControlStepper::ccTouchCancelled(CCTouch *, CCEvent *)
{
    // The gesture was taken away: no release happened, so no final step.
    m_touchInside = false;
    // Steps already made by the timer stay in the value.
    releaseParts();
}

} // namespace extension
} // namespace tern2d
