// A widget showing system-font text, stretched to the widget's size unless it follows the text's own
// size, with an optional grow-while-pressed look.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "include/ccTextTypes.h"

namespace tern2d {

class CCLabelTTF;

namespace ui {

// Main thread only. The stored font name and size are reported from the start but reach the renderer
// only once they are set, so a new label draws with the text node's own defaults.
class Label : public Widget
{
public:
    Label();
    virtual ~Label();

    static Label *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual std::string getDescription() const override;

    void setText(const std::string &text);
    const char *getStringValue();
    // In bytes, not characters.
    int getStringLength();
    void setFontSize(int size);
    int getFontSize() const { return m_nFontSize; }
    void setFontName(const std::string &name);
    const std::string &getFontName() const { return m_strFontName; }
    // The wrapping box; the next scale fit replaces it with the widget's size (or none while the label
    // follows its text's size).
    void setTextAreaSize(const CCSize &size);
    const CCSize &getTextAreaSize();
    void setTextHorizontalAlignment(CCTextAlignment alignment);
    CCTextAlignment getTextHorizontalAlignment();
    void setTextVerticalAlignment(CCVerticalTextAlignment alignment);
    CCVerticalTextAlignment getTextVerticalAlignment();
    void setTouchScaleChangeEnabled(bool enabled) { m_bTouchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return m_bTouchScaleChangeEnabled; }

    virtual void setAnchorPoint(const CCPoint &anchor) override;
    // The renderer's content size.
    virtual const CCSize &getContentSize() override;
    virtual CCNode *getVirtualRenderer() override;

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void onPressStateChangedToNormal() override;
    virtual void onPressStateChangedToPressed() override;
    virtual void onPressStateChangedToDisabled() override;
    virtual void updateFlippedX() override;
    virtual void updateFlippedY() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    void labelScaleChangedWithSize();

    bool m_bTouchScaleChangeEnabled;
    float m_fNormalScaleValueX;
    float m_fNormalScaleValueY;
    std::string m_strFontName;
    int m_nFontSize;
    float m_fOnSelectedScaleOffset;
    CCLabelTTF *m_pLabelRenderer; // a node child at z -1
};

} // namespace ui
} // namespace tern2d
