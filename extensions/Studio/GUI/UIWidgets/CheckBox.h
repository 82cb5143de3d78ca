// The check box: a two-state toggle drawn from five images (box, box pressed, cross, and disabled box
// and cross). A tap inside toggles it and reports the new state to a second listener.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {

class CCSprite;

namespace ui {

// The values are published to scripts.
enum CheckBoxEventType {
    CHECKBOX_STATE_EVENT_SELECTED = 0,
    CHECKBOX_STATE_EVENT_UNSELECTED = 1,
};

// A check-box listener: a member function of the target taking the sending check box and the event.
typedef void (CCObject::*SEL_SelectedStateEvent)(CCObject *sender, CheckBoxEventType type);

// Touch-enabled, unselected and following its box image's size when new. Main thread only.
class CheckBox : public Widget
{
public:
    CheckBox();
    virtual ~CheckBox();

    static CheckBox *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual std::string getDescription() const override;

    void loadTextures(const char *backGround, const char *backGroundSelected, const char *cross,
                      const char *backGroundDisabled, const char *frontCrossDisabled,
                      TextureResType texType = UI_TEX_TYPE_LOCAL);
    // A null or empty name, a missing file or a frame not in the cache loads nothing and changes nothing.
    void loadTextureBackGround(const char *backGround, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureBackGroundSelected(const char *backGroundSelected, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureFrontCross(const char *cross, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureBackGroundDisabled(const char *backGroundDisabled, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureFrontCrossDisabled(const char *frontCrossDisabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

    // Shows or hides the cross; sends no event.
    void setSelectedState(bool selected);
    bool getSelectedState() const { return m_bIsSelected; }
    // Replaces the listener; the target is not retained. Events are sent only when both are set.
    void addEventListenerCheckBox(CCObject *target, SEL_SelectedStateEvent selector);

    // Released inside: touch ended, then the toggle and its state event. Released outside: nothing.
    virtual void onTouchEnded(CCTouch *touch, CCEvent *event) override;

    virtual void setAnchorPoint(const CCPoint &anchor) override;
    // The box image's size.
    virtual const CCSize &getContentSize() override;
    // The box image.
    virtual CCNode *getVirtualRenderer() override;
    CCSprite *getBackGroundRenderer() const { return m_pBackGroundBoxRenderer; }
    CCSprite *getBackGroundSelectedRenderer() const { return m_pBackGroundSelectedBoxRenderer; }
    CCSprite *getFrontCrossRenderer() const { return m_pFrontCrossRenderer; }
    CCSprite *getBackGroundDisabledRenderer() const { return m_pBackGroundBoxDisabledRenderer; }
    CCSprite *getFrontCrossDisabledRenderer() const { return m_pFrontCrossDisabledRenderer; }

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void onPressStateChangedToNormal() override;
    virtual void onPressStateChangedToPressed() override;
    virtual void onPressStateChangedToDisabled() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual void updateFlippedX() override;
    virtual void updateFlippedY() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    // Loads one of the five images; false when nothing loaded.
    bool loadImage(CCSprite *renderer, const char *name, TextureResType texType, std::string &storedName,
                   TextureResType &storedType);
    // Fits one image to the check box's size; the box also sets the size while content adapt is on.
    void imageScaleChangedWithSize(CCSprite *renderer, bool isBox);
    void selectedEvent();
    void unSelectedEvent();

    CCSprite *m_pBackGroundBoxRenderer; // the five are node children at z -1
    CCSprite *m_pBackGroundSelectedBoxRenderer;
    CCSprite *m_pFrontCrossRenderer;
    CCSprite *m_pBackGroundBoxDisabledRenderer;
    CCSprite *m_pFrontCrossDisabledRenderer;
    bool m_bIsSelected;
    CCObject *m_pCheckBoxEventListener; // not retained
    SEL_SelectedStateEvent m_pfnCheckBoxEventSelector;
    TextureResType m_eBackGroundTexType;
    TextureResType m_eBackGroundSelectedTexType;
    TextureResType m_eFrontCrossTexType;
    TextureResType m_eBackGroundDisabledTexType;
    TextureResType m_eFrontCrossDisabledTexType;
    std::string m_strBackGroundFileName;
    std::string m_strBackGroundSelectedFileName;
    std::string m_strFrontCrossFileName;
    std::string m_strBackGroundDisabledFileName;
    std::string m_strFrontCrossDisabledFileName;
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a check-box listener selector.
#define checkboxselectedeventselector(_SELECTOR) static_cast<tern2d::ui::SEL_SelectedStateEvent>(&_SELECTOR)
