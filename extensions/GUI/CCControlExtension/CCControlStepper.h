// A pair of minus and plus buttons stepping a value between a minimum and a maximum, optionally wrapping
// around, and repeating the step while a finger is held on one of them.
#pragma once

#include "GUI/CCControlExtension/CCControl.h"
#include "include/ccTypes.h"

namespace tern2d {

class CCLabelTTF;
class CCSprite;

namespace extension {

// The part of the stepper a touch is on.
enum
{
    kCCControlStepperPartMinus = 0,
    kCCControlStepperPartPlus = 1,
    kCCControlStepperPartNone = 2,
};

// Colours of the "-" and "+" labels: enabled while a step that way is possible, disabled at the bound.
const ccColor3B kCCControlStepperLabelColorEnabled = {55, 55, 55};
const ccColor3B kCCControlStepperLabelColorDisabled = {147, 147, 147};

// Sends CCControlEventValueChanged each time its value is set. The autorepeat runs on the node's
// scheduler: a held part steps after 0.45 s, 0.90 s, 1.35 s and 1.80 s, then every 0.15 s. Main thread only.
class CCControlStepper : public CCControl
{
public:
    CCControlStepper();
    // Stops the autorepeat; releases the sprites and labels.
    virtual ~CCControlStepper();

    // Null when a sprite is missing or the initialiser fails.
    static CCControlStepper *create(CCSprite *minusSprite, CCSprite *plusSprite);
    // Minus on the left, plus on its right, each with its label; range [0, 100], step 1, value 0,
    // autorepeat and continuous on, no wrapping. False when a sprite is null or a label cannot be made.
    bool initWithMinusSpriteAndPlusSprite(CCSprite *minusSprite, CCSprite *plusSprite);

    // On: a step past one bound lands on the other, and the labels keep the enabled colour.
    virtual void setWraps(bool wraps);
    // Neither keeps the minimum below the maximum. Not a number is refused (logged).
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() { return m_value; }
    virtual void setStepValue(double stepValue);
    // Below the minimum gives the minimum (or the maximum when wrapping), above the maximum the maximum
    // (or the minimum); not a number gives the minimum. Sends the event when `send` is true.
    virtual void setValueWithSendingEvent(double value, bool send);
    // Whether autorepeated steps send the event.
    virtual bool isContinuous() { return m_continuous; }

    virtual CCSprite *getMinusSprite() { return m_minusSprite; }
    virtual void setMinusSprite(CCSprite *sprite);
    virtual CCSprite *getPlusSprite() { return m_plusSprite; }
    virtual void setPlusSprite(CCSprite *sprite);
    virtual CCLabelTTF *getMinusLabel() { return m_minusLabel; }
    virtual void setMinusLabel(CCLabelTTF *label);
    virtual CCLabelTTF *getPlusLabel() { return m_plusLabel; }
    virtual void setPlusLabel(CCLabelTTF *label);

    // One autorepeat tick (scheduled by startAutorepeat).
    virtual void update(float dt) override;
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    // Stops the autorepeat and clears the pressed look, without the step a release would make.
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

    void startAutorepeat();
    void stopAutorepeat();
    // Picks the touched part from a location in the stepper's space and greys it.
    void updateLayoutUsingTouchLocation(CCPoint location);

protected:
    // Back to rest: no touched part, both sprites white, no autorepeat.
    void releaseParts();

    CCSprite *m_minusSprite;  // retained
    CCSprite *m_plusSprite;   // retained
    CCLabelTTF *m_minusLabel; // retained
    CCLabelTTF *m_plusLabel;  // retained
    double m_value;
    bool m_continuous;
    bool m_autorepeat;
    bool m_wraps;
    double m_minimumValue;
    double m_maximumValue;
    double m_stepValue;
    bool m_touchInside;
    int m_touchedPart;
    int m_autorepeatCount;
};

} // namespace extension
} // namespace tern2d
