// A percentage widget the user drags: a bar, a progress bar filled from the left up to the percent, and
// a ball with a look per state. Every touch that begins on it or moves reports the percent.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {

class CCSprite;

namespace ui {

enum SliderEventType {
    SLIDER_PERCENTCHANGED = 0,
};

typedef void (CCObject::*SEL_SlidPercentChangedEvent)(CCObject *sender, SliderEventType type);

// Touch-enabled when new. Node-space x runs from -bar length / 2 (0 %) to +bar length / 2 (100 %). Main
// thread only.
class Slider : public Widget
{
public:
    Slider();
    virtual ~Slider();

    static Slider *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual std::string getDescription() const override;

    // A null or empty name changes nothing; a missing file or frame is logged and loads nothing.
    void loadBarTexture(const char *fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadProgressBarTexture(const char *fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTextures(const char *normal, const char *pressed, const char *disabled,
                              TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTextureNormal(const char *normal, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTexturePressed(const char *pressed, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadSlidBallTextureDisabled(const char *disabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

    // Makes bar renderers of the other kind with the stored images. While on, content adapt is refused;
    // turning it off gives back the earlier setting.
    void setScale9Enabled(bool able);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    void setCapInsets(const CCRect &capInsets);
    void setCapInsetsBarRenderer(const CCRect &capInsets);
    const CCRect &getCapInsetBarRenderer() const { return m_capInsetsBarRenderer; }
    void setCapInsetProgressBarRebderer(const CCRect &capInsets);
    const CCRect &getCapInsetProgressBarRebderer() const { return m_capInsetsProgressBarRenderer; }
    virtual void ignoreContentAdaptWithSize(bool ignore) override;

    // Clamped to 0..100.
    void setPercent(int percent);
    int getPercent() const { return m_nPercent; }

    // Replaces the listener; the target is not retained.
    void addEventListenerSlider(CCObject *target, SEL_SlidPercentChangedEvent selector);

    virtual bool onTouchBegan(CCTouch *touch, CCEvent *event) override;
    // Sets the percent from the touch and reports it; the parent widget is not told, so no enclosing
    // scroll view takes the drag over.
    virtual void onTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchCancelled(CCTouch *touch, CCEvent *event) override;

    // The bar's content size.
    virtual const CCSize &getContentSize() override;
    virtual CCNode *getVirtualRenderer() override;

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void onPressStateChangedToNormal() override;
    virtual void onPressStateChangedToPressed() override;
    virtual void onPressStateChangedToDisabled() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    void barRendererScaleChangedWithSize();
    void progressBarRendererScaleChangedWithSize();
    // The percent a node-space x stands for, before clamping.
    int percentForX(float x) const;
    void percentChangedEvent();
    CCNode *makeBarRenderer() const;

    CCNode *m_pBarRenderer;         // a node child at z -3
    CCNode *m_pProgressBarRenderer; // a node child at z -2
    CCSize m_progressBarTextureSize;
    CCSprite *m_pSlidBallNormalRenderer;
    CCSprite *m_pSlidBallPressedRenderer;
    CCSprite *m_pSlidBallDisabledRenderer;
    CCNode *m_pSlidBallRenderer; // a node child at z -1 holding the three ball sprites
    float m_fBarLength;
    int m_nPercent;
    bool m_bScale9Enabled;
    bool m_bPrevIgnoreSize;
    std::string m_strTextureFile;
    std::string m_strProgressBarTextureFile;
    std::string m_strSlidBallNormalTextureFile;
    std::string m_strSlidBallPressedTextureFile;
    std::string m_strSlidBallDisabledTextureFile;
    CCRect m_capInsetsBarRenderer;
    CCRect m_capInsetsProgressBarRenderer;
    CCObject *m_pSliderEventListener; // not retained
    SEL_SlidPercentChangedEvent m_pfnSliderEventSelector;
    TextureResType m_eBarTexType;
    TextureResType m_eProgressBarTexType;
    TextureResType m_eBallNTexType;
    TextureResType m_eBallPTexType;
    TextureResType m_eBallDTexType;
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a slider listener selector.
#define sliderpercentchangedselector(_SELECTOR) static_cast<tern2d::ui::SEL_SlidPercentChangedEvent>(&_SELECTOR)
