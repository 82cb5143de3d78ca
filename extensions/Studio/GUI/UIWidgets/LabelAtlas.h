// A widget showing text drawn from a character-map image of equal cells, stretched to the widget's size
// unless it follows the text's own size.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "label_nodes/CCLabelAtlas.h"

namespace tern2d {
namespace ui {

// The renderer of LabelAtlas: made without a character map (the widget's setProperty gives it one), it
// draws nothing until it has one, and takes the opacity cascaded to it as its own opacity.
class UICCLabelAtlas : public CCLabelAtlas
{
public:
    UICCLabelAtlas();
    virtual ~UICCLabelAtlas();

    // Autoreleased and not initialised.
    static UICCLabelAtlas *create();

    virtual void draw() override;
    virtual void updateDisplayedOpacity(GLubyte opacity) override;

private:
    // setOpacity cascades back into updateDisplayedOpacity when cascading is on.
    bool m_bUpdatingOpacity;
};

// Main thread only.
class LabelAtlas : public Widget
{
public:
    LabelAtlas();
    virtual ~LabelAtlas();

    static LabelAtlas *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual std::string getDescription() const override;

    // Cells of itemWidth x itemHeight; cell 0 shows the first byte of startCharMap. A character map that
    // cannot be loaded, or an empty cell, leaves a renderer that draws nothing but keeps the text.
    void setProperty(const std::string &stringValue, const std::string &charMapFile, int itemWidth, int itemHeight,
                     const std::string &startCharMap);
    void setStringValue(const std::string &value);
    const char *getStringValue() const;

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

    void labelAtlasScaleChangedWithSize();

    UICCLabelAtlas *m_pLabelAtlasRenderer; // a node child at z -1
    std::string m_strStringValue;
    std::string m_strCharMapFileName;
    int m_nItemWidth;
    int m_nItemHeight;
    std::string m_strStartCharMap;
};

} // namespace ui
} // namespace tern2d
