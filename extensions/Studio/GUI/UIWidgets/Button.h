// The push button: normal, pressed and disabled images, each a plain or a nine-slice sprite, scaled to
// the button's size, with an optional zoom while pressed and a text title on top.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {

class CCLabelTTF;

namespace ui {

// Touch-enabled and following its normal image's size when new; shows nothing until images are loaded.
// Main thread only.
class Button : public Widget
{
public:
    Button();
    virtual ~Button();

    static Button *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual std::string getDescription() const override;

    // --- Images --------------------------------------------------------------------------------------------
    void loadTextures(const char *normal, const char *selected, const char *disabled,
                      TextureResType texType = UI_TEX_TYPE_LOCAL);
    // A null or empty name, a missing file or a frame not in the cache loads nothing and changes nothing.
    void loadTextureNormal(const char *normal, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTexturePressed(const char *selected, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureDisabled(const char *disabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

    // Makes new renderers of the other kind and loads the stored images into them. While on, content
    // adapt is refused; turning it off gives back the earlier setting.
    virtual void setScale9Enabled(bool able);
    bool isScale9Enabled() const { return m_bScale9Enabled; }
    void setCapInsets(const CCRect &capInsets);
    void setCapInsetsNormalRenderer(const CCRect &capInsets);
    void setCapInsetsPressedRenderer(const CCRect &capInsets);
    void setCapInsetsDisabledRenderer(const CCRect &capInsets);
    const CCRect &getCapInsetNormalRenderer() const { return m_capInsetsNormal; }
    const CCRect &getCapInsetPressedRenderer() const { return m_capInsetsPressed; }
    const CCRect &getCapInsetDisabledRenderer() const { return m_capInsetsDisabled; }
    virtual void ignoreContentAdaptWithSize(bool ignore) override;

    // Zoom the pressed image by 0.1 over 0.05 s while pressed.
    void setPressedActionEnabled(bool enabled) { m_bPressedActionEnabled = enabled; }
    bool isPressedActionEnabled() const { return m_bPressedActionEnabled; }

    // --- Title ---------------------------------------------------------------------------------------------
    void setTitleText(const std::string &text);
    std::string getTitleText() const;
    // Tints the title (its displayed colour); getTitleColor answers the label's own colour.
    void setTitleColor(const ccColor3B &color);
    const ccColor3B &getTitleColor() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleFontName(const char *fontName);
    const char *getTitleFontName() const;

    // --- Renderers -----------------------------------------------------------------------------------------
    // The anchor goes to the three images too, and the title moves to the centre of the button's area.
    virtual void setAnchorPoint(const CCPoint &anchor) override;
    // The normal image's size as loaded.
    virtual const CCSize &getContentSize() override;
    // The image of the current look; null while the bright style is none.
    virtual CCNode *getVirtualRenderer() override;
    CCNode *getNormalRenderer() const { return m_pButtonNormalRenderer; }
    CCNode *getPressedRenderer() const { return m_pButtonClickedRenderer; }
    CCNode *getDisabledRenderer() const { return m_pButtonDisableRenderer; }
    CCLabelTTF *getTitleRenderer() const { return m_pTitleRenderer; }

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

    // Fit each image to the button's size (or the button to the normal image's).
    void normalTextureScaleChangedWithSize();
    void pressedTextureScaleChangedWithSize();
    void disabledTextureScaleChangedWithSize();
    // A new image renderer of the current kind, autoreleased.
    CCNode *makeImageRenderer() const;

    CCNode *m_pButtonNormalRenderer;  // node children at z -2
    CCNode *m_pButtonClickedRenderer;
    CCNode *m_pButtonDisableRenderer;
    CCLabelTTF *m_pTitleRenderer;     // node child at z -1
    std::string m_strNormalFileName;
    std::string m_strClickedFileName;
    std::string m_strDisabledFileName;
    bool m_bPrevIgnoreSize;
    bool m_bScale9Enabled;
    CCRect m_capInsetsNormal;
    CCRect m_capInsetsPressed;
    CCRect m_capInsetsDisabled;
    TextureResType m_eNormalTexType;
    TextureResType m_ePressedTexType;
    TextureResType m_eDisabledTexType;
    CCSize m_normalTextureSize;
    CCSize m_pressedTextureSize;
    CCSize m_disabledTextureSize;
    bool m_bPressedActionEnabled;
    ccColor3B m_titleColor;
    float m_fNormalTextureScaleXInSize;
    float m_fNormalTextureScaleYInSize;
    float m_fPressedTextureScaleXInSize;
    float m_fPressedTextureScaleYInSize;
    bool m_bNormalTextureLoaded;
    bool m_bPressedTextureLoaded;
    bool m_bDisabledTextureLoaded;
};

} // namespace ui
} // namespace tern2d
