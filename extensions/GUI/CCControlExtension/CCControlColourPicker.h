// A colour chooser: a hue ring and a saturation / brightness square drawn from one sprite sheet. The
// colour is kept as HSV and shown as the control's own colour.
#pragma once

#include "GUI/CCControlExtension/CCControl.h"
#include "GUI/CCControlExtension/CCControlHuePicker.h"
#include "GUI/CCControlExtension/CCControlSaturationBrightnessPicker.h"
#include "GUI/CCControlExtension/CCControlUtils.h"

namespace tern2d {

class CCSprite;

namespace extension {

// The sprite sheet every picker is drawn from.
constexpr const char *kColourPickerSpriteSheetPlist = "extensions/CCControlColourPickerSpriteSheet.plist";
constexpr const char *kColourPickerSpriteSheetImage = "extensions/CCControlColourPickerSpriteSheet.png";

// Sends CCControlEventValueChanged whenever the user changes the colour; setColor sends nothing. The
// picker claims no touches itself: its two pickers do. Main thread only.
class CCControlColourPicker : public CCControl
{
public:
    CCControlColourPicker();
    virtual ~CCControlColourPicker();

    // An autoreleased picker, or null when the sprite sheet or one of its frames is missing.
    static CCControlColourPicker *create();
    // Panel centred on the picker's origin, hue ring and square on it; colour black.
    virtual bool init() override;

    // Also takes the colour into the pickers.
    virtual void setColor(const ccColor3B &color) override;
    // Reaches both pickers.
    virtual void setEnabled(bool enabled) override;
    // False: the pickers take the touches.
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;

    virtual CCControlSaturationBrightnessPicker *getcolourPicker() const { return m_colourPicker; }
    virtual void setcolourPicker(CCControlSaturationBrightnessPicker *picker);
    virtual CCControlHuePicker *getHuePicker() const { return m_huePicker; }
    virtual void setHuePicker(CCControlHuePicker *picker);
    virtual CCSprite *getBackground() const { return m_background; }
    virtual void setBackground(CCSprite *background);

    // The hue or saturation / brightness the user chose: the colour follows, then the event is sent.
    void hueSliderValueChanged(CCObject *sender, unsigned int controlEvent);
    void colourSliderValueChanged(CCObject *sender, unsigned int controlEvent);

    // Hue ring and square colour from the HSV value.
    void updateControlPicker();
    // The same, and the square's slider moved to the saturation and value.
    void updateHueAndControlPicker();

protected:
    HSV m_hsv;
    CCControlSaturationBrightnessPicker *m_colourPicker; // retained, also a child
    CCControlHuePicker *m_huePicker;                     // retained, also a child
    CCSprite *m_background;                              // retained

private:
    // The layer colour from the HSV value.
    void showHSV();
};

} // namespace extension
} // namespace tern2d
