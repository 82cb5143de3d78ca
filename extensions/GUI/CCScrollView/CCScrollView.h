// A layer showing a clipped window onto a larger container node, which one finger drags and flings (with
// deceleration and bounce-back) and two fingers pinch.
#pragma once

#include <map>

#include "actions/CCActionTween.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"

namespace tern2d {

class CCArray;

namespace extension {

class CCScrollView;

enum CCScrollViewDirection
{
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth
};

// Kinds of script handlers a scroll view keeps (the table view adds more).
enum
{
    kScrollViewScroll = 0,
    kScrollViewZoom,
};

class CCScrollViewDelegate
{
public:
    virtual ~CCScrollViewDelegate() {}
    // After every change of the content offset.
    virtual void scrollViewDidScroll(CCScrollView *view) = 0;
    virtual void scrollViewDidZoom(CCScrollView *view) = 0;
};

// Registered with the touch dispatcher as a targeted delegate that does not swallow. The desktop's mouse
// wheel scrolls it too (CCScrollWheelDelegate). Main thread only.
class CCScrollView : public CCLayer, public CCActionTweenDelegate, public CCScrollWheelDelegate
{
public:
    CCScrollView();
    virtual ~CCScrollView();

    // Autoreleased, or null when initialisation fails. A null container gets an empty layer.
    static CCScrollView *create(CCSize size, CCNode *container = nullptr);
    static CCScrollView *create();
    // A 200 x 200 view with its own container.
    virtual bool init() override;
    virtual bool initWithViewSize(CCSize size, CCNode *container = nullptr);

    // --- Offset and zoom -----------------------------------------------------------------------------------
    // Without animation a view that does not bounce clamps the offset to [minContainerOffset, (0, 0)].
    void setContentOffset(CCPoint offset, bool animated = false);
    CCPoint getContentOffset();
    // Moves the container there over `duration` seconds, reporting a scroll every frame.
    void setContentOffsetInDuration(CCPoint offset, float duration);

    // The scale is clamped to [minimum scale, maximum scale] (both 1). Any value other than the current
    // one reports a zoom and a scroll, even when the clamp keeps the scale as it was.
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float scale, float duration);

    // The offset at which the container's top-right corner meets the view's.
    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    // Whether the node's bounding box meets the part of the container in view.
    bool isNodeVisible(CCNode *node);

    // Stops (resumes) the container's and its children's timers and actions.
    void pause(CCObject *sender);
    void resume(CCObject *sender);

    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }
    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool bounceable) { m_bBounceable = bounceable; }

    // The size of the window onto the container; also the view's own node size.
    CCSize getViewSize() { return m_tViewSize; }
    void setViewSize(CCSize size);

    CCNode *getContainer() { return m_pContainer; }
    // Replaces every child by `container`; null is ignored.
    void setContainer(CCNode *container);

    CCScrollViewDirection getDirection() { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection direction) { m_eDirection = direction; }

    // Not retained.
    CCScrollViewDelegate *getDelegate() { return m_pDelegate; }
    void setDelegate(CCScrollViewDelegate *delegate) { m_pDelegate = delegate; }

    // Recomputes the bounce limits from the container and view sizes.
    void updateInset();

    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }

    // --- Touches ---------------------------------------------------------------------------------------------
    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;
    // Disabling also forgets the tracked touches and the drag.
    virtual void setTouchEnabled(bool enabled) override;
    virtual void registerWithTouchDispatcher() override;

    // --- The mouse wheel -------------------------------------------------------------------------------------
    // While touch is on, over the view's rectangle.
    virtual bool wheelContainsPoint(const CCPoint &worldPoint) override;
    // Along the view's direction: a turn toward the person shows what lies below (the container moves
    // up), to the right what lies right; a view that scrolls only sideways takes the vertical turn as a
    // sideways one. The offset stays within [minContainerOffset, maxContainerOffset] whether the view
    // bounces or not, and moves at once (a fling or an animated scroll under way stops); the delegate
    // hears of it as of any scroll. False on an axis whose content is no larger than the view. A drag
    // keeps the view (taken, unmoved).
    virtual bool scrollWheel(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep) override;

    // --- Node ------------------------------------------------------------------------------------------------
    // The container's size (the view's own node size is the view size).
    virtual void setContentSize(const CCSize &size) override;
    virtual const CCSize &getContentSize() override;
    virtual void visit() override;
    // The container goes to the view itself, anything else into the container.
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    virtual void addChild(CCNode *child, int zOrder) override;
    virtual void addChild(CCNode *child) override;

    // The animated zoom's tween, key "zoomScale".
    virtual void updateTweenAction(float value, const char *key) override;

    // --- Script handlers -----------------------------------------------------------------------------------
    // One handler id per kind; 0 when none. An id that is replaced, unregistered or still held when the
    // view dies is given back to the script engine.
    void registerScriptHandler(int handler, int kind);
    void unregisterScriptHandler(int kind);
    int getScriptHandler(int kind);

protected:
    // Brings the container back within the offset range, per the direction's axes.
    void relocateContainer(bool animated);
    // Per-frame fling step after a drag.
    void deaccelerateScrolling(float dt);
    // Per-frame report while an animated offset change runs, and its end.
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(CCNode *node);
    // Sets and restores the scissor box around the children.
    void beforeDraw();
    void afterDraw();
    // The view's rectangle in world space, of positive size whatever the signs of the scales.
    CCRect getViewRect();

    CCScrollViewDelegate *m_pDelegate; // not retained
    CCScrollViewDirection m_eDirection;
    bool m_bDragging;
    CCNode *m_pContainer; // a child of the view
    bool m_bTouchMoved;
    CCPoint m_fMaxInset;
    CCPoint m_fMinInset;
    bool m_bBounceable;
    bool m_bClippingToBounds;
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint; // in the view's space
    float m_fTouchLength;
    CCArray *m_pTouches; // owned
    CCSize m_tViewSize;
    float m_fMinScale;
    float m_fMaxScale;
    CCRect m_tParentScissorRect;
    bool m_bScissorRestored;
    std::map<int, int> m_mapScriptHandler;
};

} // namespace extension
} // namespace tern2d
