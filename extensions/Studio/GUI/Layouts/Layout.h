// The panel: the container widget. It draws a background (a solid or gradient colour layer under an
// image, plain or nine-slice), clips its content by stencil or by scissor rectangle, and places its
// widget children absolutely, in a column, in a row or relative to each other.
#pragma once

#include <string>

#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Trigger/ObjectFactory.h"

namespace tern2d {

class CCDrawNode;
class CCLayerColor;
class CCLayerGradient;

namespace ui {

// The enumerations' values are published to scripts.
enum LayoutType {
    LAYOUT_ABSOLUTE = 0,
    LAYOUT_LINEAR_VERTICAL = 1,
    LAYOUT_LINEAR_HORIZONTAL = 2,
    LAYOUT_RELATIVE = 3,
};

enum LayoutBackGroundColorType {
    LAYOUT_COLOR_NONE = 0,
    LAYOUT_COLOR_SOLID = 1,
    LAYOUT_COLOR_GRADIENT = 2,
};

enum LayoutClippingType {
    LAYOUT_CLIPPING_STENCIL = 0,
    LAYOUT_CLIPPING_SCISSOR = 1,
};

// A new panel has size (0, 0), anchor (0, 0) and content adapt off. Layout is lazy: adding or removing
// children, a new layout type, a size change, enter or requestDoLayout mark it dirty, and the next drawn
// frame places the children. Main thread only; the stencil bookkeeping relies on drawing being
// single-threaded.
class Layout : public Widget
{
public:
    Layout();
    virtual ~Layout();

    static Layout *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual std::string getDescription() const override;

    // --- Children ------------------------------------------------------------------------------------------
    // A widget child gets the layout parameter this panel's type needs when it has none.
    using Widget::addChild;
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    using Widget::removeChild;
    virtual void removeChild(CCNode *child, bool cleanup) override;
    virtual void removeAllChildren() override;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;
    // Sorts, then lays the children out when dirty.
    virtual void sortAllChildren() override;

    // --- Layout --------------------------------------------------------------------------------------------
    // Supplies missing parameters to the widget children; the layout takes effect at the next frame.
    virtual void setLayoutType(LayoutType type);
    virtual LayoutType getLayoutType() const { return m_eLayoutType; }
    // A child's own resize or move does not mark the layout dirty: the caller asks here.
    void requestDoLayout() { m_bDoLayoutDirty = true; }
    // Places the children when dirty.
    virtual void doLayout();

    // --- Clipping ------------------------------------------------------------------------------------------
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return m_bClippingEnabled; }
    void setClippingType(LayoutClippingType type);
    LayoutClippingType getClippingType() const { return m_eClippingType; }
    // The panel's area on screen cut to the nearest clipping panel above it; cached until the next size
    // change or enter (moving the panel does not refresh it).
    const CCRect &getClippingRect();

    // --- Background ----------------------------------------------------------------------------------------
    void setBackGroundColorType(LayoutBackGroundColorType type);
    LayoutBackGroundColorType getBackGroundColorType() const { return m_colorType; }
    void setBackGroundColor(const ccColor3B &color);
    void setBackGroundColor(const ccColor3B &startColor, const ccColor3B &endColor);
    const ccColor3B &getBackGroundColor() const { return m_cColor; }
    const ccColor3B &getBackGroundStartColor() const { return m_gStartColor; }
    const ccColor3B &getBackGroundEndColor() const { return m_gEndColor; }
    // Kept while the type is none, for the layer made later.
    void setBackGroundColorOpacity(GLubyte opacity);
    GLubyte getBackGroundColorOpacity() const { return m_nCOpacity; }
    void setBackGroundColorVector(const CCPoint &vector);
    const CCPoint &getBackGroundColorVector() const { return m_AlongVector; }

    // Centred in the panel; nine-slice stretches it to the panel's size. A name that does not load
    // changes nothing.
    void setBackGroundImage(const char *fileName, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return m_bBackGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const CCRect &capInsets);
    const CCRect &getBackGroundImageCapInsets() const { return m_backGroundImageCapInsets; }
    // The nine-slice switch and the insets stay.
    void removeBackGroundImage();
    const CCSize &getBackGroundImageTextureSize() const { return m_backGroundImageTextureSize; }
    void setBackGroundImageColor(const ccColor3B &color);
    const ccColor3B &getBackGroundImageColor() const { return m_backGroundImageColor; }
    void setBackGroundImageOpacity(GLubyte opacity);
    GLubyte getBackGroundImageOpacity() const { return m_backGroundImageOpacity; }

    // --- Touches, life cycle, drawing ----------------------------------------------------------------------
    // The panel's rectangle (0, 0, W, H) in node space, edges included, whatever the anchor.
    virtual bool hitTest(const CCPoint &point) override;
    virtual void onEnter() override;
    virtual void onExit() override;
    virtual void visit() override;

    // The renderers, for readers and tests; null while not configured.
    CCNode *getBackGroundImageRenderer() const { return m_pBackGroundImage; }
    CCLayerColor *getColorRenderer() const { return m_pColorRender; }
    CCLayerGradient *getGradientRenderer() const { return m_pGradientRender; }

protected:
    virtual void onSizeChanged() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;
    virtual bool clipsWidgetChildren() override { return m_bClippingEnabled; }

    void supplyTheLayoutParameterLackToChild(Widget *child);
    void doLinearVertical();
    void doLinearHorizontal();
    void doRelative();
    // One pass of the relative layout; the number of children it placed.
    int placeRelativeChildren(CCArray *children);
    void setStencilClippingSize(const CCSize &size);
    void stencilClippingVisit();
    void scissorClippingVisit();
    // A new background image renderer of the current kind, autoreleased and not yet added.
    CCNode *makeBackGroundImageRenderer() const;
    void removeBackGroundColorLayers(LayoutBackGroundColorType type);

    bool m_bClippingEnabled;
    bool m_bBackGroundScale9Enabled;
    CCNode *m_pBackGroundImage; // a node child while configured
    std::string m_strBackGroundImageFileName;
    CCRect m_backGroundImageCapInsets;
    LayoutBackGroundColorType m_colorType;
    TextureResType m_eBGImageTexType;
    CCLayerColor *m_pColorRender;       // a node child while the type is solid
    CCLayerGradient *m_pGradientRender; // a node child while the type is gradient
    ccColor3B m_cColor;
    ccColor3B m_gStartColor;
    ccColor3B m_gEndColor;
    CCPoint m_AlongVector;
    GLubyte m_nCOpacity;
    CCSize m_backGroundImageTextureSize;
    LayoutType m_eLayoutType;
    LayoutClippingType m_eClippingType;
    CCDrawNode *m_pClippingStencil; // retained while stencil clipping is on
    bool m_bHandleScissor;
    CCRect m_clippingRect;
    Layout *m_pClippingParent; // not retained; found anew by each rectangle computation
    bool m_bDoLayoutDirty;
    bool m_bClippingRectDirty;
    ccColor3B m_backGroundImageColor;
    GLubyte m_backGroundImageOpacity;
};

} // namespace ui
} // namespace tern2d
