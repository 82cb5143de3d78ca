// A horizontal, snapping gallery: items sit one item width apart in a scroll view, follow the finger,
// and on release glide to the current slot while their sizes ease into place. The layer keeps the
// index and does its own touch handling.
#pragma once

#include "GUI/CCScrollView/CCScrollView.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"

namespace tern2d {
class CCArray;
class CCTargetedTouchHandler;
}

// Main thread only.
class GalleryLayer : public tern2d::CCLayer, public tern2d::CCScrollWheelDelegate
{
public:
    GalleryLayer();
    virtual ~GalleryLayer();

    static GalleryLayer *create();
    virtual bool init() override;

    // The layer's size, and the scroll view's view size once the view exists.
    virtual void setContentSize(const tern2d::CCSize &size) override;
    // Items go into the scroll view's container, in slots one item width apart from the middle of the view.
    virtual void addChild(tern2d::CCNode *child) override;
    virtual void addChild(tern2d::CCNode *child, int zOrder) override;
    virtual void addChild(tern2d::CCNode *child, int zOrder, int tag) override;

    // Registered with the touch dispatcher (targeted, priority 1, not swallowing) from onEnter to onExit,
    // whatever isTouchEnabled() says (false unless a script switched it on), in that form also where the
    // engine's switch registers the layer otherwise.
    virtual void onEnter() override;
    virtual void onExit() override;
    // The engine's switch, the gallery's own registration kept: switched on while running, the gallery is
    // registered in its form above, besides what the engine's switch adds; switched off after being on, it
    // has no registration, and a finger down on it is forgotten, until the switch is on again or the layer
    // enters a scene anew. Switching off a flag already off changes nothing.
    virtual void setTouchEnabled(bool enabled) override;
    virtual bool ccTouchBegan(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchMoved(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchEnded(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;
    virtual void ccTouchCancelled(tern2d::CCTouch *touch, tern2d::CCEvent *event) override;

    // The desktop's wheel, over the rectangle that takes touches, while the gallery is registered for
    // them: each turn (toward the person or to the right) brings the next item to the slot at once, the
    // other way the previous one. A turn at the first or last item is taken too, so that no view behind
    // the gallery moves; a gallery of fewer than two items, or one a script's switch took off the
    // dispatcher, takes none. A finger down on the gallery keeps it (taken, unmoved).
    virtual bool wheelContainsPoint(const tern2d::CCPoint &worldPoint) override;
    virtual bool scrollWheel(const tern2d::CCPoint &worldPoint, float notchesX, float notchesY,
                             float worldStep) override;

    // 0-based index of the current item.
    int getShowIdx() const { return m_nShowIdx; }
    // The slot distance for later computations (items already placed stay). Must be positive: 0 or
    // less is refused with a log line and the width stays as it was.
    void setWidth(int width);
    int getWidth() const { return m_nItemWidth; }
    // Jumps (no animation) so that item i is current, with the scales set at once.
    void scrollToIdx(int i);
    tern2d::CCPoint getTouchBeganPoint() const { return m_tTouchBeganPoint; }
    tern2d::extension::CCScrollView *getScrollView() { return m_pScrollView; }
    // Content offset x at the start of the drag or at the last index change.
    float getAnchorX() const { return m_fAnchorX; }
    tern2d::CCArray *getItems() { return m_pItems; }

    // As the free setNodeOpacity: the node when it is a CCNodeRGBA, then its descendants.
    void setNodeOpacity(tern2d::CCNode *node, unsigned char opacity);

    // Moves the content by dx and moves the index once an item has fully reached the slot, the next one
    // moving left, the previous one moving right (the first item as soon as the offset passes 0).
    void adjustScrollView(float dx);
    // Shows, orders, dims and scales the items in the window around the current one; hides the rest.
    void updateScrollView();
    // Eases the scales of the items in the window to their resting sizes over 0.15 s.
    void runAnim();

private:
    // The items whose index lies within the window around the current one: [first, last].
    void windowRange(int *first, int *last) const;
    // Whether `worldPoint` lies in the scroll view's rectangle, where the layer claims touches.
    bool viewContains(const tern2d::CCPoint &worldPoint) const;
    // The gallery's entry in the touch dispatcher's targeted list, which holds the touches it claimed;
    // null while it has none.
    tern2d::CCTargetedTouchHandler *touchHandler();

    tern2d::extension::CCScrollView *m_pScrollView; // a child of the layer
    tern2d::CCPoint m_tLastTouchPoint;
    tern2d::CCPoint m_tTouchBeganPoint;
    int m_nShowIdx;
    float m_fScaleFactor;
    float m_fAnchorX;
    tern2d::CCArray *m_pItems; // retained; the items belong to the scroll view's container
    int m_nItemWidth;
    int m_nWindow;
};
