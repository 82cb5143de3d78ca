// The base of the second editor's widget set: a node with widget children beside its node children,
// a size in points or as a fraction of the parent, a touch state machine that reports to one listener,
// a bright style, layout parameters by kind, and a clone protocol that copies a whole widget tree.
#pragma once

#include <string>

#include "Studio/GUI/Layouts/LayoutParameter.h"
#include "base_nodes/CCNodeRGBA.h"

namespace tern2d {

class CCArray;
class CCDictionary;
class CCEvent;
class CCTouch;

namespace ui {

// The enumerations of the widget set; their values are published to scripts.
enum BrightStyle {
    // Not yet set: the next style set always takes effect.
    BRIGHT_NONE = -1,
    BRIGHT_NORMAL = 0,
    BRIGHT_HIGHLIGHT = 1,
};

enum WidgetType {
    WidgetTypeWidget = 0,
    // Panels and the views built on them.
    WidgetTypeContainer = 1,
};

enum TextureResType {
    // An image file path.
    UI_TEX_TYPE_LOCAL = 0,
    // The name of a sprite frame already in the sprite-frame cache.
    UI_TEX_TYPE_PLIST = 1,
};

enum TouchEventType {
    TOUCH_EVENT_BEGAN = 0,
    TOUCH_EVENT_MOVED = 1,
    TOUCH_EVENT_ENDED = 2,
    TOUCH_EVENT_CANCELED = 3,
};

// Which of custom size and size percent is the master when the parent's size changes.
enum SizeType {
    SIZE_ABSOLUTE = 0,
    SIZE_PERCENT = 1,
};

// Which of position and position percent is the master when the parent's size changes.
enum PositionType {
    POSITION_ABSOLUTE = 0,
    POSITION_PERCENT = 1,
};

// A touch listener: a member function of the target taking the sending widget and the event.
typedef void (CCObject::*SEL_TouchEvent)(CCObject *sender, TouchEventType type);

// Main thread only. The touch group drives the touch operations; percent fields are fractions of the
// parent's size (1 = the whole width or height). Until the widget runs, the size and position setters
// only record; the percents are brought in line on enter and whenever the parent's size changes.
class Widget : public CCNodeRGBA
{
public:
    Widget();
    virtual ~Widget();

    // A new autoreleased widget, or null when init fails.
    static Widget *create();
    // The node's init, the three containers, initRenderer, bright, content adapt on, anchor (0.5, 0.5).
    virtual bool init() override;

    // --- Switches ------------------------------------------------------------------------------------------
    // Stores the flag and passes it to every widget child. A disabled widget is neither drawn nor touched.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_bEnabled; }
    // Only stores the flag: touches arrive through the touch group.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_bTouchEnabled; }
    // True: normal or highlighted look; false: disabled look. True always calls the normal hook.
    void setBright(bool bright);
    bool isBright() const { return m_bBright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return m_eBrightStyle; }
    // Focus follows a touch that is down and inside; while bright it sets the highlighted look.
    void setFocused(bool focused);
    bool isFocused() const { return m_bFocus; }

    // Replaces the listener; the target is not retained. Events are sent only when both are set.
    void addTouchEventListener(CCObject *target, SEL_TouchEvent selector);

    // --- Identity ------------------------------------------------------------------------------------------
    // Copies the text; null changes nothing.
    void setName(const char *name);
    const char *getName() const { return m_strName.c_str(); }
    WidgetType getWidgetType() const { return m_WidgetType; }
    void setActionTag(int tag) { m_nActionTag = tag; }
    int getActionTag() const { return m_nActionTag; }
    // "Widget"; each subclass gives its class name.
    virtual std::string getDescription() const;

    // --- Size and position ---------------------------------------------------------------------------------
    virtual void setSize(const CCSize &size);
    virtual void setSizePercent(const CCPoint &percent);
    void setSizeType(SizeType type) { m_eSizeType = type; }
    SizeType getSizeType() const { return m_eSizeType; }
    const CCSize &getSize() const { return m_size; }
    const CCSize &getCustomSize() const { return m_customSize; }
    const CCPoint &getSizePercent() const { return m_sizePercent; }
    // True: the size follows the renderer's content size; false: it is the custom size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_bIgnoreSize; }
    // The size children take their percents of; the size in the base class.
    virtual const CCSize &getLayoutSize();
    // The size.
    virtual const CCSize &getContentSize() override;

    using CCNodeRGBA::setPosition;
    // A running widget under a widget brings its position percent in line.
    virtual void setPosition(const CCPoint &position) override;
    void setPositionPercent(const CCPoint &percent);
    const CCPoint &getPositionPercent() const { return m_positionPercent; }
    void setPositionType(PositionType type) { m_ePositionType = type; }
    PositionType getPositionType() const { return m_ePositionType; }

    // Edges of the widget's size rectangle in the parent's space.
    float getLeftInParent();
    float getBottomInParent();
    float getRightInParent();
    float getTopInParent();
    // The node-space origin in world space.
    CCPoint getWorldPosition();

    // Brings size and percents in line with `parentSize` as the size and position types say.
    void updateSizeAndPosition(const CCSize &parentSize);
    // The same with the widget parent's layout size, or the parent node's content size.
    void updateSizeAndPosition();

    // --- Touches -------------------------------------------------------------------------------------------
    // The world point lies in the size rectangle around the anchor, edges included.
    virtual bool hitTest(const CCPoint &point);
    // True when the point lies inside every clipping panel above the widget.
    bool clippingParentAreaContainPoint(const CCPoint &point);
    // The touch state machine; points are GL locations. Began answers whether the widget took the touch.
    virtual bool onTouchBegan(CCTouch *touch, CCEvent *event);
    virtual void onTouchMoved(CCTouch *touch, CCEvent *event);
    virtual void onTouchEnded(CCTouch *touch, CCEvent *event);
    virtual void onTouchCancelled(CCTouch *touch, CCEvent *event);
    // A child's touch state (0 began, 1 moved, 2 ended) travels up the widget parents; scroll views
    // take it to intercept their children's touches.
    virtual void checkChildInfo(int state, Widget *sender, const CCPoint &point);
    void didNotSelectSelf() {}
    const CCPoint &getTouchStartPos() const { return m_touchStartPos; }
    const CCPoint &getTouchMovePos() const { return m_touchMovePos; }
    const CCPoint &getTouchEndPos() const { return m_touchEndPos; }

    // --- Widget children and plain nodes -------------------------------------------------------------------
    // A widget becomes a node child and a widget child. Anything else is attached as a plain node, as
    // addNode does; a child the node tree refuses is attached as neither.
    virtual void addChild(CCNode *child) override;
    virtual void addChild(CCNode *child, int zOrder) override;
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    // First widget child in array order with the tag or the name; null when none (or for a null name).
    virtual CCNode *getChildByTag(int tag) override;
    virtual Widget *getChildByName(const char *name);
    // The widget children, in drawing order once sorted.
    virtual CCArray *getChildren() override;
    virtual unsigned int getChildrenCount() const override;
    virtual void removeFromParent() override;
    virtual void removeFromParentAndCleanup(bool cleanup) override;
    virtual void removeChild(CCNode *child) override;
    virtual void removeChild(CCNode *child, bool cleanup) override;
    using CCNodeRGBA::removeChildByTag;
    virtual void removeChildByTag(int tag, bool cleanup) override;
    // Every widget child; plain nodes and other node children stay.
    virtual void removeAllChildren() override;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;
    // The node children, then (when they were out of order) the widget children: by z order, equals in
    // order of arrival.
    virtual void sortAllChildren() override;
    Widget *getWidgetParent();

    virtual void addNode(CCNode *node);
    virtual void addNode(CCNode *node, int zOrder);
    virtual void addNode(CCNode *node, int zOrder, int tag);
    virtual CCNode *getNodeByTag(int tag);
    virtual CCArray *getNodes();
    virtual void removeNode(CCNode *node);
    virtual void removeNodeByTag(int tag);
    virtual void removeAllNodes();

    // --- Layout parameters ---------------------------------------------------------------------------------
    // Stored under its own kind, replacing one of the same kind; null changes nothing.
    void setLayoutParameter(LayoutParameter *parameter);
    // Null when none of that kind was set.
    LayoutParameter *getLayoutParameter(LayoutParameterType type);

    // --- Colour, opacity, flips ----------------------------------------------------------------------------
    // The widget's own colour and opacity; the node's stay at their defaults and the widget tints its
    // renderers through the update hooks.
    virtual void setColor(const ccColor3B &color) override;
    virtual const ccColor3B &getColor() override;
    virtual void setOpacity(GLubyte opacity) override;
    virtual GLubyte getOpacity() override;
    virtual void setFlipX(bool flipX);
    virtual bool isFlipX();
    virtual void setFlipY(bool flipY);
    virtual bool isFlipY();

    // --- Life cycle and drawing ----------------------------------------------------------------------------
    // Percent sizes and positions take effect before the children enter.
    virtual void onEnter() override;
    virtual void onExit() override;
    // Only while enabled.
    virtual void visit() override;

    // --- Clone and script data -----------------------------------------------------------------------------
    // A copy of the widget and its widget subtree; no listener, plain nodes, script data or actions.
    Widget *clone();
    // Retains the new dictionary, then releases the old one (null clears it).
    virtual void setScriptObjectDict(CCDictionary *dictionary);
    virtual CCDictionary *getScriptObjectDict();
    // The node that shows the widget; the widget itself in the base class.
    virtual CCNode *getVirtualRenderer();

    // Calls setAnchorPoint with the current anchor, so an override passes it to new renderers.
    void updateAnchorPoint();

    // Told first thing by every widget's destructor, so holders of unretained widget pointers (the UI
    // action nodes) let go before the pointer dangles. Adding an observer twice keeps one. Main thread only.
    typedef void (*DestroyObserver)(Widget *widget);
    static void addDestroyObserver(DestroyObserver observer);

protected:
    // --- Hooks for subclasses ------------------------------------------------------------------------------
    // Each widget child follows its percents; subclasses call this first, then resize their renderers.
    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void updateTextureColor() {}
    virtual void updateTextureOpacity() {}
    virtual void updateTextureRGBA() {}
    virtual void updateFlippedX() {}
    virtual void updateFlippedY() {}
    virtual Widget *createCloneInstance();
    virtual void copySpecialProperties(Widget *model) { (void)model; }
    virtual void copyClonedWidgetChildren(Widget *model);
    // Whether the widget clips its widget children, so that touches outside it do not reach them; panels
    // answer their clipping switch.
    virtual bool clipsWidgetChildren() { return false; }

    void copyProperties(Widget *model);
    // Whether init has run: a widget a script made with new has no containers or renderers, and the
    // hooks that reach them are skipped.
    bool rendersReady() const { return m_widgetChildren != nullptr; }
    // Tint a renderer that takes colour with the widget's colour, opacity or both.
    void updateColorToRenderer(CCNode *renderer);
    void updateOpacityToRenderer(CCNode *renderer);
    void updateRGBAToRenderer(CCNode *renderer);

    // The widget parent's size, or the parent node's content size; zero without a parent.
    CCSize parentSize();
    void sendTouchEvent(TouchEventType type);

    bool m_bEnabled;
    bool m_bBright;
    bool m_bTouchEnabled;
    bool m_bFocus;
    BrightStyle m_eBrightStyle;
    CCPoint m_touchStartPos;
    CCPoint m_touchMovePos;
    CCPoint m_touchEndPos;
    CCObject *m_pTouchEventListener; // not retained
    SEL_TouchEvent m_pfnTouchEventSelector;
    std::string m_strName;
    WidgetType m_WidgetType;
    int m_nActionTag;
    CCSize m_size;
    CCSize m_customSize;
    bool m_bIgnoreSize;
    bool m_bAffectByClipping;
    SizeType m_eSizeType;
    CCPoint m_sizePercent;
    PositionType m_ePositionType;
    CCPoint m_positionPercent;
    bool m_bReorderWidgetChildDirty;
    bool m_bHitted;
    CCArray *m_widgetChildren;         // retained, made in init
    CCDictionary *m_pLayoutParameterDictionary; // retained, made in init; keys are LayoutParameterType
    CCArray *m_pNodes;                 // retained, made in init
    ccColor3B m_color;
    GLubyte m_nOpacity;
    bool m_bFlipX;
    bool m_bFlipY;
    CCDictionary *m_pScriptObjectDict; // retained, may be null
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a touch listener selector.
#define toucheventselector(_SELECTOR) static_cast<tern2d::ui::SEL_TouchEvent>(&_SELECTOR)
