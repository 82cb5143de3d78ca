// The scrollable panel: an inner container holds every child added and is moved by drags, by inertia
// after a drag, by animated scrolls and by jumps, with an optional spring back from the edges. Each
// movement is reported to one listener.
#pragma once

#include <string>

#include "Studio/GUI/Layouts/Layout.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/UIScrollInterface.h"
#include "Studio/Trigger/ObjectFactory.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"

namespace tern2d {
namespace ui {

// The values are published to scripts.
enum SCROLLVIEW_DIR {
    SCROLLVIEW_DIR_NONE = 0,
    SCROLLVIEW_DIR_VERTICAL = 1,
    SCROLLVIEW_DIR_HORIZONTAL = 2,
    SCROLLVIEW_DIR_BOTH = 3,
};

enum ScrollviewEventType {
    SCROLLVIEW_EVENT_SCROLL_TO_TOP = 0,
    SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM = 1,
    SCROLLVIEW_EVENT_SCROLL_TO_LEFT = 2,
    SCROLLVIEW_EVENT_SCROLL_TO_RIGHT = 3,
    SCROLLVIEW_EVENT_SCROLLING = 4,
    SCROLLVIEW_EVENT_BOUNCE_TOP = 5,
    SCROLLVIEW_EVENT_BOUNCE_BOTTOM = 6,
    SCROLLVIEW_EVENT_BOUNCE_LEFT = 7,
    SCROLLVIEW_EVENT_BOUNCE_RIGHT = 8,
};

typedef void (CCObject::*SEL_ScrollViewEvent)(CCObject *sender, ScrollviewEventType type);

class ScrollInnerContainer;

// Vertical, bounce off and inertia on when new. Positions are the inner container's, in the view's node
// space (origin bottom left); times are seconds. Frames run only while the view is in the running scene.
// The desktop's mouse wheel scrolls it too (CCScrollWheelDelegate). Main thread only.
class ScrollView : public Layout, public UIScrollInterface, public CCScrollWheelDelegate
{
public:
    ScrollView();
    virtual ~ScrollView();

    static ScrollView *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual void onEnter() override;
    // Auto scroll, then bounce, then the time a drag has been held.
    virtual void update(float dt) override;
    virtual std::string getDescription() const override;

    // --- Content -------------------------------------------------------------------------------------------
    // Raised to the view's size on each axis; the content's top stays where it was, and the container is
    // then kept inside the view.
    void setInnerContainerSize(const CCSize &size);
    const CCSize &getInnerContainerSize() const;
    Layout *getInnerContainer() const;

    virtual void setDirection(SCROLLVIEW_DIR dir);
    SCROLLVIEW_DIR getDirection() const { return m_eDirection; }
    void setBounceEnabled(bool enabled) { m_bBounceEnabled = enabled; }
    bool isBounceEnabled() const { return m_bBounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { m_bInertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return m_bInertiaScrollEnabled; }

    // Replaces the listener; the target is not retained. Events are sent only when both are set.
    void addEventListenerScrollView(CCObject *target, SEL_ScrollViewEvent selector);

    // --- Scrolling on demand -------------------------------------------------------------------------------
    // Attenuated: the speed falls to zero at the destination; otherwise constant, stopping exactly there.
    // A time not above 0 moves at once, as the matching jump. Corners and both-axis percents need
    // SCROLLVIEW_DIR_BOTH. Percent 0 is the top or the left, 100 the bottom or the right.
    void scrollToBottom(float time, bool attenuated);
    void scrollToTop(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToTopRight(float time, bool attenuated);
    void scrollToBottomLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const CCPoint &percent, float time, bool attenuated);
    // The same destinations at once: no event, no bounce, and a running auto scroll goes on from there.
    void jumpToBottom();
    void jumpToTop();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const CCPoint &percent);

    // --- Children: they live in the inner container ----------------------------------------------------------
    virtual void addChild(CCNode *child) override;
    virtual void addChild(CCNode *child, int zOrder) override;
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    virtual void removeChild(CCNode *child) override;
    virtual void removeChild(CCNode *child, bool cleanup) override;
    virtual void removeAllChildren() override;
    virtual void removeAllChildrenWithCleanup(bool cleanup) override;
    virtual CCArray *getChildren() override;
    virtual unsigned int getChildrenCount() const override;
    virtual CCNode *getChildByTag(int tag) override;
    virtual Widget *getChildByName(const char *name) override;
    virtual void addNode(CCNode *node) override;
    virtual void addNode(CCNode *node, int zOrder) override;
    virtual void addNode(CCNode *node, int zOrder, int tag) override;
    virtual CCNode *getNodeByTag(int tag) override;
    virtual CCArray *getNodes() override;
    virtual void removeNode(CCNode *node) override;
    virtual void removeNodeByTag(int tag) override;
    virtual void removeAllNodes() override;
    virtual void setLayoutType(LayoutType type) override;
    virtual LayoutType getLayoutType() const override;
    // The inner container lays the children out; the view only clears its own flag.
    virtual void doLayout() override;
    virtual void setClippingEnabled(bool enabled) override;

    // --- Touches -------------------------------------------------------------------------------------------
    virtual bool onTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void onTouchCancelled(CCTouch *touch, CCEvent *event) override;
    virtual void checkChildInfo(int state, Widget *sender, const CCPoint &point) override;

    // One scroll step: SCROLLVIEW_EVENT_SCROLLING, then the move clamped to the limits of the direction.
    // False when a limit clamped it.
    virtual bool scrollChildren(float touchOffsetX, float touchOffsetY);
    // The release decision: a bounce back, an inertia scroll, or nothing.
    virtual void endRecordSlidAction();

    // --- The mouse wheel -------------------------------------------------------------------------------------
    // While enabled and taking touches, over the part of it that shows.
    virtual bool wheelContainsPoint(const CCPoint &worldPoint) override;
    // Along the direction: a turn toward the person shows what lies below, to the right what lies right; a
    // view that scrolls only sideways takes the vertical turn as a sideways one. The container stays
    // within the view's edges (no bounce) and moves at once, stopping an auto scroll or a bounce; the
    // listener hears SCROLLVIEW_EVENT_SCROLLING. False on an axis whose content is no larger than the view.
    // A view held by a finger keeps it (taken, unmoved).
    virtual bool scrollWheel(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep) override;

protected:
    virtual void handlePressLogic(const CCPoint &touchPoint) override;
    virtual void handleMoveLogic(const CCPoint &touchPoint) override;
    virtual void handleReleaseLogic(const CCPoint &touchPoint) override;
    // Takes a descendant's touch once it travels more than the cancel offset; 2 and 3 release.
    virtual void interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint) override;

    virtual void initRenderer() override;
    virtual void onSizeChanged() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;
    virtual void copyClonedWidgetChildren(Widget *model) override;

    void moveChildren(float offsetX, float offsetY);
    void autoScrollChildren(float dt);
    void bounceChildren(float dt);
    bool checkNeedBounce();
    void checkBounceBoundary();
    bool bounceScrollChildren(float touchOffsetX, float touchOffsetY);
    bool checkCustomScrollDestination(float *touchOffsetX, float *touchOffsetY);
    void startAutoScrollChildrenWithOriginalSpeed(const CCPoint &dir, float v, bool attenuated,
                                                  float acceleration);
    void startAutoScrollChildrenWithDestination(const CCPoint &des, float time, bool attenuated);
    void stopAutoScrollChildren();
    void stopBounceChildren();
    void jumpToDestination(const CCPoint &des);
    void scrollEvent(ScrollviewEventType type);
    // Stops any auto scroll and ends the frame's motion with the bounce check.
    void endAutoScroll();

    ScrollInnerContainer *m_pInnerContainer; // a node child at z 1, tag 1
    SCROLLVIEW_DIR m_eDirection;
    CCPoint m_touchBeganPoint;
    CCPoint m_touchMovedPoint;
    CCPoint m_touchEndedPoint;
    CCPoint m_touchMovingPoint;
    CCPoint m_autoScrollDir;
    float m_fTopBoundary;
    float m_fBottomBoundary;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fBounceTopBoundary;
    float m_fBounceBottomBoundary;
    float m_fBounceLeftBoundary;
    float m_fBounceRightBoundary;
    bool m_bAutoScroll;
    float m_fAutoScrollAddUpTime;
    float m_fAutoScrollOriginalSpeed;
    float m_fAutoScrollAcceleration;
    bool m_bIsAutoScrollSpeedAttenuated;
    bool m_bNeedCheckAutoScrollDestination;
    CCPoint m_autoScrollDestination;
    bool m_bBePressed;
    float m_fSlidTime;
    CCPoint m_moveChildPoint;
    float m_fChildFocusCancelOffset;
    bool m_bLeftBounceNeeded;
    bool m_bTopBounceNeeded;
    bool m_bRightBounceNeeded;
    bool m_bBottomBounceNeeded;
    bool m_bBounceEnabled;
    bool m_bBouncing;
    CCPoint m_bounceDir;
    float m_fBounceOriginalSpeed;
    bool m_bInertiaScrollEnabled;
    CCObject *m_pScrollViewEventListener; // not retained
    SEL_ScrollViewEvent m_pfnScrollViewEventSelector;
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a scroll-view listener selector.
#define scrollvieweventselector(_SELECTOR) static_cast<tern2d::ui::SEL_ScrollViewEvent>(&_SELECTOR)
