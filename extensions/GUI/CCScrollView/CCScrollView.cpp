/*
 * Scrolls and zooms a container node behind a fixed window; the container's position is the
 * content offset, normally running from a negative minimum up to (0, 0). A drag goes from
 * ccTouchBegan through ccTouchMoved to setContentOffset, and ccTouchEnded then schedules
 * deaccelerateScrolling, which finishes in relocateContainer. A second finger clears m_bDragging
 * and turns the moves into setZoomScale calls, while the per-frame callbacks drop out once they
 * see m_bDragging set. Drawing goes through visit, which puts beforeDraw and afterDraw around the
 * children to clip them. An init method has to run first, since the constructor leaves the
 * container null.
 */
#include "GUI/CCScrollView/CCScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CCDirector.h"
#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "effects/CCGrid.h"
#include "kazmath/GL/matrix.h"
#include "platform/CCCommon.h"
#include "platform/CCDevice.h"
#include "platform/CCGLCalls.h"
#include "platform/linux/CCEGLView.h"
#include "script_support/CCScriptSupport.h"
#include "support/CCPointExtension.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {
namespace extension {

namespace {

// Applied once per scheduled call, whatever the frame time: a last drag step of 20 points falls to
// 1 or less after 59 calls, having carried the container about 380 points.
const float kScrollDeaccelRate = 0.95f;
// In points per call. Both axes must be at or under it before a fling counts as slow.
const float kScrollDeaccelDist = 1.0f;
// In seconds, used for the bounce back and for offset or zoom changes asked for with `animated`.
const float kBoundsScrollDuration = 0.15f;
// The share of the view size a bouncing fling may overshoot by: 40 points for a view 200 wide.
const float kInsetRatio = 0.2f;
// A drag starts once the finger has travelled this far, in inches.
const float kMoveInch = 7.0f / 160.0f;

CCEGLView *glView()
{
    return CCDirector::sharedDirector()->getOpenGLView();
}

// Design points to inches on the screen, through the view's scale and the device's density.
float pointsToInches(float distance)
{
    // The two view scales are averaged, and a missing view counts as scale 1. With scale 1 and 160
    // dpi, 7 points give 7/160 inch, exactly the drag threshold; at 320 dpi it takes 14 points.
    CCEGLView *view = glView();
    const float factor = view ? (view->getScaleX() + view->getScaleY()) / 2.0f : 1.0f;
    int dpi = CCDevice::getDPI();
    if (dpi <= 0) {
        dpi = 160; // a density the platform could not tell: the unit the threshold is written in
    }
    return distance * factor / static_cast<float>(dpi);
}

} // namespace

// The touch array is made here rather than in init, so it exists even for a view that was never
// initialised. `new` gives the view its own reference, which the destructor releases.
CCScrollView::CCScrollView()
    : m_pDelegate(nullptr),
      m_eDirection(kCCScrollViewDirectionBoth),
      m_bDragging(false),
      m_pContainer(nullptr),
      m_bTouchMoved(false),
      m_bBounceable(false),
      m_bClippingToBounds(false),
      m_fTouchLength(0.0f),
      m_pTouches(new CCArray()),
      m_fMinScale(1.0f),
      m_fMaxScale(1.0f),
      m_bScissorRestored(false)
{
}

CCScrollView::~CCScrollView()
{
    if (m_pTouches) {
        m_pTouches->release();
    }
    // Every kind, including those a derived view added.
    while (!m_mapScriptHandler.empty()) {
        // The call erases the entry it is given, so the loop ends, and an id held under several
        // kinds goes back once, with the last of them.
        unregisterScriptHandler(m_mapScriptHandler.begin()->first);
    }
}

CCScrollView *CCScrollView::create(CCSize size, CCNode *container)
{
    CCScrollView *view = new CCScrollView();
    if (!view->initWithViewSize(size, container)) {
        // `new` left one reference, so a view whose initialisation failed is destroyed here
        // instead of being left to the autorelease pool.
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

CCScrollView *CCScrollView::create()
{
    CCScrollView *view = new CCScrollView();
    if (!view->init()) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool CCScrollView::init()
{
    return initWithViewSize(CCSize(200.0f, 200.0f), nullptr);
}

// A refusal because of the container's parent comes before any member is set. A container passed
// in keeps its size, and a null one is replaced by an autoreleased layer that survives until
// addChild takes a reference to it.
bool CCScrollView::initWithViewSize(CCSize size, CCNode *container)
{
    if (!CCLayer::init()) {
        return false;
    }
    // The view holds its container only as a child: one that belongs elsewhere cannot be held safely.
    if (container && container->getParent() && container->getParent() != this) {
        CCLog("CCScrollView::initWithViewSize: the container already has a parent; refused");
        return false;
    }
    if (!container) {
        container = CCLayer::create();
        if (!container) {
            return false;
        }
        container->ignoreAnchorPointForPosition(false);
        container->setAnchorPoint(CCPoint(0.0f, 0.0f));
    }
    // Set before addChild, which compares each child with this pointer to tell the container from
    // ordinary content.
    m_pContainer = container;
    setViewSize(size);
    setTouchEnabled(true);
    m_pTouches->removeAllObjects();
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = kCCScrollViewDirectionBoth;
    m_pContainer->setPosition(CCPoint(0.0f, 0.0f));
    m_fTouchLength = 0.0f;
    addChild(m_pContainer);
    m_fMinScale = m_fMaxScale = 1.0f;
    m_mapScriptHandler.clear();
    return true;
}

// --- Offset and zoom ----------------------------------------------------------------------------------------

// A view made without init (a script's `new`) has no container: it shows nothing and moves nothing.
void CCScrollView::setContentOffset(CCPoint offset, bool animated)
{
    if (!m_pContainer) {
        return;
    }
    // The animated path leaves before the clamp, so its target is used as given even when the view
    // does not bounce.
    if (animated) {
        setContentOffsetInDuration(offset, kBoundsScrollDuration);
        return;
    }
    // The outer max lets the minimum win when the content is smaller than the view: a container
    // 100 high in a view 200 high has minimum 100 and maximum 0, so y becomes 100 and the content
    // sits at the top.
    if (!m_bBounceable) {
        const CCPoint minOffset = minContainerOffset();
        const CCPoint maxOffset = maxContainerOffset();
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    m_pContainer->setPosition(offset);
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

CCPoint CCScrollView::getContentOffset()
{
    return m_pContainer ? m_pContainer->getPosition() : CCPoint(0.0f, 0.0f);
}

// Two things run side by side: an action on the container moves it, and a timer on the view
// reports each frame to the delegate. The second action of the sequence calls
// stoppedAnimatedScroll, which ends the timer, so stopping the container's actions early means the
// timer must be unscheduled separately, as scrollWheel does.
void CCScrollView::setContentOffsetInDuration(CCPoint offset, float duration)
{
    if (!m_pContainer) {
        return;
    }
    CCFiniteTimeAction *scroll = CCMoveTo::create(duration, offset);
    CCFiniteTimeAction *expire = CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
    m_pContainer->runAction(CCSequence::createWithTwoActions(scroll, expire));
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

void CCScrollView::setZoomScale(float scale)
{
    // A NaN compares unequal to every scale, so the equality test below would let it through.
    if (!std::isfinite(scale)) {
        CCLog("CCScrollView::setZoomScale: the scale is not a finite number; ignored");
        return;
    }
    if (!m_pContainer || m_pContainer->getScale() == scale) {
        return;
    }
    CCPoint center;
    // A touch length of zero means no pinch has been measured since the last first touch; the zoom
    // is then centred on the middle of the view.
    if (m_fTouchLength == 0.0f) {
        center = convertToWorldSpace(CCPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f));
    } else {
        center = m_tTouchPoint;
    }
    // The content point under the centre is noted before scaling, then the container is shifted so
    // that the point returns there. With a 200 x 200 view at the world origin, the container at
    // (0, 0) and a scale going from 1 to an allowed 2, the point (100, 100) lands on (200, 200),
    // so the container moves by (-100, -100).
    const CCPoint oldCenter = m_pContainer->convertToNodeSpace(center);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, scale)));
    const CCPoint newCenter = m_pContainer->convertToWorldSpace(oldCenter);
    const CCPoint offset = center - newCenter;
    // The delegate hears of the zoom while the container has its new scale but not yet its
    // corrected position. The position is read again afterwards, so a move made by the delegate is
    // kept, and setContentOffset then reports the scroll.
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidZoom(this);
    }
    setContentOffset(m_pContainer->getPosition() + offset);
}

void CCScrollView::setZoomScale(float scale, bool animated)
{
    if (animated) {
        setZoomScaleInDuration(scale, kBoundsScrollDuration);
    } else {
        setZoomScale(scale);
    }
}

float CCScrollView::getZoomScale()
{
    return m_pContainer ? m_pContainer->getScale() : 1.0f;
}

void CCScrollView::setZoomScaleInDuration(float scale, float duration)
{
    if (duration <= 0.0f) {
        setZoomScale(scale);
        return;
    }
    if (m_pContainer && m_pContainer->getScale() != scale) {
        // The tween runs on the view, not on the container, and comes back through
        // updateTweenAction. Each step is therefore an ordinary setZoomScale, with its clamp and
        // its reports, and stopping the container's actions does not end it.
        runAction(CCActionTween::create(duration, "zoomScale", m_pContainer->getScale(), scale));
    }
}

void CCScrollView::updateTweenAction(float value, const char *key)
{
    // Values for other keys, or with a null key, are ignored, so a tween with a different key
    // cannot change the zoom.
    if (key && std::strcmp(key, "zoomScale") == 0) {
        setZoomScale(value);
    }
}

// View size minus scaled content size: a 200 x 200 view over 500 x 600 content gives (-300, -400)
// at scale 1 and (-50, -100) at scale 0.5. Content smaller than the view gives a positive value,
// above the maximum, which is why callers test minimum < maximum to see whether an axis has room
// to scroll.
CCPoint CCScrollView::minContainerOffset()
{
    if (!m_pContainer) {
        return CCPoint(0.0f, 0.0f);
    }
    const CCSize &size = m_pContainer->getContentSize();
    return CCPoint(m_tViewSize.width - size.width * m_pContainer->getScaleX(),
                   m_tViewSize.height - size.height * m_pContainer->getScaleY());
}

// At (0, 0) the container's bottom-left corner lies on the view's, whatever the zoom.
CCPoint CCScrollView::maxContainerOffset()
{
    return CCPoint(0.0f, 0.0f);
}

// Widens the offset range by a fifth of the view on each side: with a view 200 wide and content
// 500 wide, x may run from -340 to 40. The limits are stored, so a later change of view size or
// zoom counts only after the next call.
void CCScrollView::updateInset()
{
    if (!m_pContainer) {
        return;
    }
    const CCPoint maxOffset = maxContainerOffset();
    const CCPoint minOffset = minContainerOffset();
    m_fMaxInset = CCPoint(maxOffset.x + m_tViewSize.width * kInsetRatio, maxOffset.y + m_tViewSize.height * kInsetRatio);
    m_fMinInset = CCPoint(minOffset.x - m_tViewSize.width * kInsetRatio, minOffset.y - m_tViewSize.height * kInsetRatio);
}

bool CCScrollView::isNodeVisible(CCNode *node)
{
    if (!node) {
        return false;
    }
    // The window is turned into container space, because boundingBox is given in the space of the
    // node's parent; the node is thus expected to be a direct child of the container. Offset
    // (-100, -50) at scale 2 with a 200 x 200 view gives the rectangle (50, 25) of size 100 x 100.
    const CCPoint offset = getContentOffset();
    const float scale = getZoomScale();
    const CCRect viewRect(-offset.x / scale, -offset.y / scale, m_tViewSize.width / scale,
                          m_tViewSize.height / scale);
    return viewRect.intersectsRect(node->boundingBox());
}

void CCScrollView::pause(CCObject *)
{
    if (!m_pContainer) {
        return;
    }
    // Reaches the container and its direct children, not deeper descendants. The view's own
    // timers, such as the fling, are not paused by this.
    m_pContainer->pauseSchedulerAndActions();
    if (CCArray *children = m_pContainer->getChildren()) {
        for (CCObject *child : *children) {
            static_cast<CCNode *>(child)->pauseSchedulerAndActions();
        }
    }
}

void CCScrollView::resume(CCObject *)
{
    if (!m_pContainer) {
        return;
    }
    if (CCArray *children = m_pContainer->getChildren()) {
        for (CCObject *child : *children) {
            static_cast<CCNode *>(child)->resumeSchedulerAndActions();
        }
    }
    m_pContainer->resumeSchedulerAndActions();
}

void CCScrollView::setViewSize(CCSize size)
{
    m_tViewSize = size;
    // The base version is named on purpose: this class's setContentSize would resize the container
    // instead of the view.
    CCNode::setContentSize(size);
}

void CCScrollView::setContainer(CCNode *container)
{
    if (!container) {
        return;
    }
    if (container->getParent() && container->getParent() != this) {
        CCLog("CCScrollView::setContainer: the container already has a parent; refused");
        return;
    }
    // Removing the children may drop the last reference to the node when it is the current container.
    container->retain();
    removeAllChildrenWithCleanup(true);
    // From the removal above until this line the old pointer may refer to a destroyed node. It
    // must be replaced before addChild, which would otherwise try to put the new container inside
    // the old one.
    m_pContainer = container;
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(CCPoint(0.0f, 0.0f));
    addChild(container);
    container->release();
    setViewSize(m_tViewSize);
}

// Does nothing when the container is already in range, so callers may use it freely after a
// scroll, and no delegate call or animation results in that case.
void CCScrollView::relocateContainer(bool animated)
{
    if (!m_pContainer) {
        return;
    }
    const CCPoint oldPoint = m_pContainer->getPosition();
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    // The nesting of min and max differs between the axes, which matters when the content is
    // smaller than the view. For 100 x 100 content in a 200 x 200 view the minimum is 100 and the
    // maximum 0: x takes the maximum, 0, and lines up left, while y takes the minimum, 100, and
    // lines up at the top.
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal) {
        newX = std::min(std::max(newX, minOffset.x), maxOffset.x);
    }
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical) {
        newY = std::max(std::min(newY, maxOffset.y), minOffset.y);
    }
    if (newX != oldPoint.x || newY != oldPoint.y) {
        setContentOffset(CCPoint(newX, newY), animated);
    }
}

void CCScrollView::deaccelerateScrolling(float)
{
    // A first finger put down during a fling sets m_bDragging, and the fling ends at its next step
    // without relocating the container, which the finger now controls.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    // The distance starts as the last step of the drag, so the fling goes on at the speed at which
    // the finger left.
    m_pContainer->setPosition(m_pContainer->getPosition() + m_tScrollDistance);

    // A bouncing view may run on into the stored insets before it is stopped; any other view is
    // stopped at the offset range itself.
    CCPoint maxInset, minInset;
    if (m_bBounceable) {
        maxInset = m_fMaxInset;
        minInset = m_fMinInset;
    } else {
        maxInset = maxContainerOffset();
        minInset = minContainerOffset();
    }
    // Read before setContentOffset can clamp them, so the limit tests below see where the fling
    // really got to.
    const float newX = m_pContainer->getPosition().x;
    const float newY = m_pContainer->getPosition().y;
    m_tScrollDistance = m_tScrollDistance * kScrollDeaccelRate;
    // The container already stands here; the call clamps a view that does not bounce and tells the
    // delegate.
    setContentOffset(CCPoint(newX, newY));

    // Only an axis the view scrolls along, and that has room to scroll, can end a fling at a limit: a
    // view that does not bounce over a container as wide as itself sits exactly on both horizontal
    // limits all the time, which would stop every vertical fling at once.
    const bool checkX = m_eDirection != kCCScrollViewDirectionVertical && minInset.x < maxInset.x;
    const bool checkY = m_eDirection != kCCScrollViewDirectionHorizontal && minInset.y < maxInset.y;
    const bool slow = std::fabs(m_tScrollDistance.x) <= kScrollDeaccelDist &&
                      std::fabs(m_tScrollDistance.y) <= kScrollDeaccelDist;
    const bool atX = checkX && (newX >= maxInset.x || newX <= minInset.x);
    const bool atY = checkY && (newY >= maxInset.y || newY <= minInset.y);
    if (slow || atX || atY) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        // Slides back a container that ended in the overshoot zone. A fling that merely slowed
        // down within range is left where it is.
        relocateContainer(true);
    }
}

// Moves nothing itself: the action on the container does that, and this passes each frame on to
// the delegate.
void CCScrollView::performedAnimatedScroll(float)
{
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

void CCScrollView::stoppedAnimatedScroll(CCNode *)
{
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    // The move has finished by now, so this last report shows the final offset, which the
    // per-frame reports may have missed.
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

// --- Touches ------------------------------------------------------------------------------------------------

void CCScrollView::registerWithTouchDispatcher()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
}

void CCScrollView::setTouchEnabled(bool enabled)
{
    CCLayer::setTouchEnabled(enabled);
    // Touches tracked now may get no end event once touch is off. A leftover m_bTouchMoved would
    // make ccTouchBegan refuse every later touch, and leftover touches would spoil the finger
    // count.
    if (!enabled) {
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches) {
            m_pTouches->removeAllObjects();
        }
    }
}

bool CCScrollView::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!isVisible() || !touch || !m_pContainer) {
        return false;
    }
    const CCRect frame = getViewRect();
    // Into container space and back out again, which yields the touch's world position, the space
    // getViewRect answers in.
    const CCPoint world = m_pContainer->convertToWorldSpace(m_pContainer->convertTouchToNodeSpace(touch));
    // Once a drag has passed its threshold, further fingers are refused, so a pinch has to begin
    // before that. A third finger is still tracked, but with three down ccTouchMoved neither drags
    // nor zooms; a fourth is refused.
    if (m_pTouches->count() > 2 || m_bTouchMoved || !frame.containsPoint(world)) {
        return false;
    }
    if (!m_pTouches->containsObject(touch)) {
        m_pTouches->addObject(touch);
    }
    // The first finger starts a fresh gesture: the old fling distance is dropped, and a zero touch
    // length marks that no pinch is measured. Setting m_bDragging also makes a running fling stop
    // at its next step.
    if (m_pTouches->count() == 1) {
        m_tTouchPoint = convertTouchToNodeSpace(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = CCPoint(0.0f, 0.0f);
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        CCTouch *first = static_cast<CCTouch *>(m_pTouches->objectAtIndex(0));
        CCTouch *second = static_cast<CCTouch *>(m_pTouches->objectAtIndex(1));
        m_tTouchPoint = ccpMidpoint(convertTouchToNodeSpace(first), convertTouchToNodeSpace(second));
        // The starting distance is measured in container space, as ccTouchMoved measures the later
        // ones, so that their ratio gives the zoom. Clearing m_bDragging below is what selects the
        // pinch branch there.
        m_fTouchLength = ccpDistance(m_pContainer->convertTouchToNodeSpace(first),
                                     m_pContainer->convertTouchToNodeSpace(second));
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    if (!isVisible() || !m_pTouches->containsObject(touch)) {
        return;
    }
    // After a pinch loses one finger the count is 1 but m_bDragging is still off, so the remaining
    // finger alone moves nothing.
    if (m_pTouches->count() == 1 && m_bDragging) {
        const CCRect frame = getViewRect();
        const CCPoint newPoint = convertTouchToNodeSpace(touch);
        CCPoint moveDistance = newPoint - m_tTouchPoint;

        float distance;
        if (m_eDirection == kCCScrollViewDirectionVertical) {
            distance = moveDistance.y;
        } else if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            distance = moveDistance.x;
        } else {
            distance = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
        }
        if (!m_bTouchMoved) {
            // Returning here leaves m_tTouchPoint at the start, so small moves add up: where the
            // threshold is 7 points, a move of 3 and then one of 5 start the drag at 8. For a
            // one-axis view only travel along that axis counts.
            if (std::fabs(pointsToInches(distance)) < kMoveInch) {
                return;
            }
            // The drag starts here: the distance that made it start is not scrolled.
            moveDistance = CCPoint(0.0f, 0.0f);
        }
        // Updated even when the finger is outside the view, where nothing scrolls. When it comes
        // back in, the container goes on from there instead of jumping by the distance covered
        // outside.
        m_tTouchPoint = newPoint;
        m_bTouchMoved = true;

        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            switch (m_eDirection) {
            case kCCScrollViewDirectionVertical:
                moveDistance = CCPoint(0.0f, moveDistance.y);
                break;
            case kCCScrollViewDirectionHorizontal:
                moveDistance = CCPoint(moveDistance.x, 0.0f);
                break;
            default:
                break;
            }
            // Kept for the fling: if the finger lifts now, deaccelerateScrolling starts with this
            // step.
            m_tScrollDistance = moveDistance;
            setContentOffset(m_pContainer->getPosition() + moveDistance);
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        // Two fingers that started on the same spot give no length to scale by.
        if (m_fTouchLength <= 0.0f) {
            return;
        }
        CCTouch *first = static_cast<CCTouch *>(m_pTouches->objectAtIndex(0));
        CCTouch *second = static_cast<CCTouch *>(m_pTouches->objectAtIndex(1));
        const float length = ccpDistance(m_pContainer->convertTouchToNodeSpace(first),
                                         m_pContainer->convertTouchToNodeSpace(second));
        // Lengths in container space shrink as the scale grows, so multiplying by the current
        // scale keeps the result steady. Fingers going from 100 to 150 apart at scale 1 give 1.5,
        // if the limits allow it; with the fingers still, the next length is 100 and 1.5 * 100 /
        // 100 is 1.5 again.
        setZoomScale(getZoomScale() * length / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch *touch, CCEvent *)
{
    if (!isVisible()) {
        return;
    }
    if (m_pTouches->containsObject(touch)) {
        // A fling needs the last finger to lift after a real drag; a tap or one finger of a pinch
        // starts none. The first step runs on a later tick, after m_bDragging is cleared below,
        // and would otherwise unschedule itself.
        if (m_pTouches->count() == 1 && m_bTouchMoved) {
            schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        }
        m_pTouches->removeObject(touch);
    }
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::ccTouchCancelled(CCTouch *touch, CCEvent *)
{
    if (!isVisible()) {
        return;
    }
    // Unlike a normal end, a cancelled touch starts no fling.
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// --- Node ---------------------------------------------------------------------------------------------------

void CCScrollView::setContentSize(const CCSize &size)
{
    // Without a container the size is dropped, not stored. With one, the bounce limits follow at
    // once, since they depend on the content size.
    if (m_pContainer) {
        m_pContainer->setContentSize(size);
        updateInset();
    }
}

const CCSize &CCScrollView::getContentSize()
{
    return m_pContainer ? m_pContainer->getContentSize() : CCNode::getContentSize();
}

void CCScrollView::addChild(CCNode *child, int zOrder, int tag)
{
    if (!child) {
        CCLayer::addChild(child, zOrder, tag); // refused and logged there
        return;
    }
    // Offsets and the clamping range assume positions measured from the bottom-left corner, so
    // every child, the container included, gets its anchor there, replacing whatever it had.
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(CCPoint(0.0f, 0.0f));
    if (m_pContainer && child != m_pContainer) {
        m_pContainer->addChild(child, zOrder, tag);
    } else {
        CCLayer::addChild(child, zOrder, tag);
    }
}

void CCScrollView::addChild(CCNode *child, int zOrder)
{
    addChild(child, zOrder, child ? child->getTag() : kCCNodeTagInvalid);
}

void CCScrollView::addChild(CCNode *child)
{
    // The child's own order and tag serve as defaults. A null child is passed on with
    // placeholders, so that the three-argument form deals with it in one place.
    addChild(child, child ? child->getZOrder() : 0, child ? child->getTag() : kCCNodeTagInvalid);
}

// --- The mouse wheel ----------------------------------------------------------------------------------------

bool CCScrollView::wheelContainsPoint(const CCPoint &worldPoint)
{
    return isTouchEnabled() && m_pContainer && getViewRect().containsPoint(worldPoint);
}

bool CCScrollView::scrollWheel(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep)
{
    if (!m_pContainer) {
        return false;
    }
    const bool vertical = m_eDirection == kCCScrollViewDirectionVertical || m_eDirection == kCCScrollViewDirectionBoth;
    const bool horizontal =
        m_eDirection == kCCScrollViewDirectionHorizontal || m_eDirection == kCCScrollViewDirectionBoth;
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    const bool roomY = vertical && minOffset.y < maxOffset.y;
    const bool roomX = horizontal && minOffset.x < maxOffset.x;
    float right = horizontal ? notchesX : 0.0f;
    float down = vertical ? notchesY : 0.0f;
    // A sideways view adds the vertical turn to the horizontal one, so an ordinary wheel can
    // scroll it.
    if (horizontal && !vertical) {
        right += notchesY;
    }
    // An axis counts only if it has both room and a turn. A view already at its limit still has
    // room, so it takes the turn and stays put.
    if (!(roomX && right != 0) && !(roomY && down != 0)) {
        return false;
    }
    if (m_bDragging) {
        return true;
    }
    const float step = CCScrollWheelDispatcher::lengthInNode(this, worldPoint, worldStep);
    CCPoint offset = getContentOffset();
    if (roomX) {
        // Turning right moves the container left, and turning down moves it up. With 500 high
        // content in a 200 high view, offset -300 shows the top; two notches down at a step of 20
        // give -260. Both axes stay in range even when the view bounces.
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x - right * step));
    }
    if (roomY) {
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y + down * step));
    }
    // A running fling or animated scroll would carry the container away from the new offset.
    // stopAllActions also discards the closing call to stoppedAnimatedScroll, so the report timer
    // has to be unscheduled by hand; any other action on the container ends as well.
    unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    m_pContainer->stopAllActions();
    // At a limit the offset does not change, and the delegate is spared a report of a scroll that
    // did not happen.
    if (offset.x != getContentOffset().x || offset.y != getContentOffset().y) {
        setContentOffset(offset, false);
    }
    return true;
}

CCRect CCScrollView::getViewRect()
{
    CCPoint screenPos = convertToWorldSpace(CCPoint(0.0f, 0.0f));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    // The view's scale is multiplied by that of each ancestor to get the size in world units; only
    // scales enter into the size.
    for (CCNode *p = m_pParent; p; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view or ancestor: the rectangle starts at the other edge.
    if (scaleX < 0.0f) {
        // For a width of 200, a scale of -1 and an origin at x = 300, the rectangle starts at 100
        // and is 200 wide.
        screenPos.x += m_tViewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += m_tViewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return CCRect(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

void CCScrollView::beforeDraw()
{
    m_bScissorRestored = false;
    CCEGLView *view = glView();
    if (!m_bClippingToBounds || !view) {
        return;
    }
    const CCRect frame = getViewRect();
    // A scissor already on belongs to something enclosing this view, for instance another scroll
    // view. It is saved and narrowed to the overlap: (0, 0, 100, 100) with a frame of (50, 50,
    // 100, 100) leaves (50, 50, 50, 50).
    if (view->isScissorEnabled()) {
        m_bScissorRestored = true;
        m_tParentScissorRect = view->getScissorRect();
        if (frame.intersectsRect(m_tParentScissorRect)) {
            const float x = std::max(frame.getMinX(), m_tParentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), m_tParentScissorRect.getMinY());
            const float xx = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
            view->setScissorInPoints(x, y, xx - x, yy - y);
        } else {
            // Wholly outside the enclosing clip: nothing of this view may show, not even the part of
            // its container that reaches into the enclosing clip.
            view->setScissorInPoints(frame.getMinX(), frame.getMinY(), 0.0f, 0.0f);
        }
    } else {
        // No enclosing clip, so this view switches the test on, and afterDraw switches it off
        // again.
        gl::enable(GL_SCISSOR_TEST);
        view->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void CCScrollView::afterDraw()
{
    CCEGLView *view = glView();
    // Tested again independently of beforeDraw, so the clipping flag must not change while the
    // children are being visited, or the two halves would no longer match.
    if (!m_bClippingToBounds || !view) {
        return;
    }
    if (m_bScissorRestored) {
        view->setScissorInPoints(m_tParentScissorRect.origin.x, m_tParentScissorRect.origin.y,
                                 m_tParentScissorRect.size.width, m_tParentScissorRect.size.height);
    } else {
        gl::disable(GL_SCISSOR_TEST);
    }
}

void CCScrollView::visit()
{
    if (!isVisible()) {
        return;
    }
    kmGLPushMatrix();
    CCGridBase *grid = m_pGrid && m_pGrid->isActive() ? m_pGrid : nullptr;
    if (grid) {
        // Held until afterDraw, because visiting the children could replace or drop the view's
        // grid; the same object must receive both calls.
        grid->retain();
        grid->beforeDraw();
        transformAncestors();
    }
    transform();
    beforeDraw();

    if (m_pChildren && m_pChildren->count() > 0) {
        unsigned int i = 0;
        // Relies on the children being in z order: with orders -1, 0 and 2, the first is visited,
        // then the view draws itself, then the other two follow. The count is read anew on each
        // pass, in case a visit changes the list.
        for (; i < m_pChildren->count(); ++i) {
            CCNode *child = static_cast<CCNode *>(m_pChildren->objectAtIndex(i));
            if (child->getZOrder() >= 0) {
                break;
            }
            child->visit();
        }
        draw();
        for (; i < m_pChildren->count(); ++i) {
            static_cast<CCNode *>(m_pChildren->objectAtIndex(i))->visit();
        }
    } else {
        draw();
    }

    // Undone in reverse order: the clip goes back before the grid draws its result, so that
    // drawing is not cut to this view's rectangle.
    afterDraw();
    if (grid) {
        grid->afterDraw(this);
        grid->release();
    }
    kmGLPopMatrix();
}

// --- Script handlers ----------------------------------------------------------------------------------------

void CCScrollView::registerScriptHandler(int handler, int kind)
{
    // Registering the id already held would give it back and keep it.
    if (getScriptHandler(kind) == handler) {
        return;
    }
    // Gives the previous id back to the engine, unless another kind still holds it, before the new
    // one takes its place.
    unregisterScriptHandler(kind);
    m_mapScriptHandler[kind] = handler;
}

void CCScrollView::unregisterScriptHandler(int kind)
{
    const auto found = m_mapScriptHandler.find(kind);
    if (found == m_mapScriptHandler.end()) {
        return;
    }
    const int handler = found->second;
    // Erased before the search below, so that the entry does not count as a holder of its own id.
    // With id 7 under two kinds, the first removal finds the other and keeps the function; the
    // second finds none and gives it back.
    m_mapScriptHandler.erase(found);
    // The script function stays in the runtime's registry until its id is given back; an id still held
    // under another kind goes back with its last holder.
    if (handler == 0) {
        return;
    }
    for (const auto &entry : m_mapScriptHandler) {
        if (entry.second == handler) {
            return;
        }
    }
    if (CCScriptEngineProtocol *engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(handler);
    }
}

int CCScrollView::getScriptHandler(int kind)
{
    const auto found = m_mapScriptHandler.find(kind);
    // Looked up with find rather than operator[], which would add an entry for each kind asked
    // about.
    return found == m_mapScriptHandler.end() ? 0 : found->second;
}

} // namespace extension
} // namespace tern2d
