// A widget showing text drawn from a bitmap font, stretched to the widget's size unless it follows the
// text's own size.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {

class CCLabelBMFont;

namespace ui {

// Main thread only. Text set before a font is kept and shown once a font loads.
class LabelBMFont : public Widget
{
public:
    LabelBMFont();
    virtual ~LabelBMFont();

    static LabelBMFont *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual std::string getDescription() const override;

    // Null or empty changes nothing. Otherwise a fresh renderer takes the font and the kept text; a font
    // that cannot be loaded leaves a renderer that shows nothing, and the text is kept for the next font.
    void setFntFile(const char *fileName);
    // Null changes nothing.
    void setText(const char *value);
    // The text last given, shown or not.
    const char *getStringValue() const { return m_strStringValue.c_str(); }

    virtual void setAnchorPoint(const CCPoint &anchor) override;
    virtual const CCSize &getContentSize() override;
    virtual CCNode *getVirtualRenderer() override;

protected:
    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual void updateTextureColor() override;
    virtual void updateTextureOpacity() override;
    virtual void updateTextureRGBA() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;

    void labelBMFontScaleChangedWithSize();

    CCLabelBMFont *m_pLabelBMFontRenderer; // a node child at z -1
    bool m_bFntFileHasInit;
    std::string m_strFntFileName;
    std::string m_strStringValue;
};

} // namespace ui
} // namespace tern2d
