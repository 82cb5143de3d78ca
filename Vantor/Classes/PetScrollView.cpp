/*
 * Turns a drag into a glide that ends on an item. The end of a moved touch schedules
 * decelerateToItem, which shifts the container each frame by a shrinking m_tScrollDistance until
 * it is slow or meets a limit, then asks the layout delegate for the nearest item's offset. The
 * delegate reads that same distance to tell gliding from resting, so it has to be zeroed before
 * the last offset is set. The wheel skips the glide and jumps by whole items. Both objects come
 * from create(), which ties the delegate to the view.
 */
#include "PetScrollView.h"

#include <algorithm>
#include <cmath>

#include "PetScrollViewDelegate.h"
#include "SimpleAudioEngine.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Share of the speed kept per frame: a fling of 20 points per frame needs 59 steps to fall to 1 or
// less.
const float kDecelerateRate = 0.95f;
const float kStopDistance = 1.0f;

} // namespace

void setNodeOpacity(CCNode *node, unsigned char opacity)
{
    if (!node) {
        return;
    }
    // A node that is no CCNodeRGBA is passed over, yet its children are still visited. Each gets
    // the same absolute value, not a share of its parent's.
    if (CCNodeRGBA *rgba = dynamic_cast<CCNodeRGBA *>(node)) {
        rgba->setOpacity(opacity);
    }
    if (CCArray *children = node->getChildren()) {
        for (CCObject *child : *children) {
            setNodeOpacity(static_cast<CCNode *>(child), opacity);
        }
    }
}

PetScrollView::PetScrollView() : m_bSoundPlayed(false), m_pPetDelegate(nullptr) {}

PetScrollView::~PetScrollView()
{
    // The release below may delete the delegate, so the inherited pointer is cleared first and
    // does not dangle while the base destructor runs.
    m_pDelegate = nullptr;
    if (m_pPetDelegate) {
        m_pPetDelegate->release();
    }
}

PetScrollView *PetScrollView::create()
{
    PetScrollView *view = new PetScrollView();
    // A failed init() skips making the delegate, so one null test covers both failures.
    PetScrollViewDelegate *delegate = view->init() ? PetScrollViewDelegate::create() : nullptr;
    if (!delegate) {
        view->release();
        return nullptr;
    }
    view->m_strSoundPath.clear();
    // create() hands the delegate over autoreleased; this reference, given back in the destructor,
    // keeps it beyond the pool's next drain.
    delegate->retain();
    view->m_pPetDelegate = delegate;
    view->setDelegate(delegate);
    view->autorelease();
    return view;
}

void PetScrollView::setSoundPath(const char *path)
{
    if (path) {
        m_strSoundPath = path;
    }
}

void PetScrollView::setScrollViewChildren()
{
    if (!m_pPetDelegate) {
        return;
    }
    // The items must be collected before the layout call, which works on the delegate's list and
    // not on the container.
    m_pPetDelegate->setScrollViewChildren(this);
    m_pPetDelegate->scrollViewDidScroll(this);
}

int PetScrollView::getShowIdx()
{
    // Follows the last reported item, so during a glide it still gives the earlier one. 0 means
    // that there is no delegate.
    return m_pPetDelegate ? m_pPetDelegate->getCurrentIndex() + 1 : 0;
}

void PetScrollView::scrollToIdx(int i)
{
    if (!m_pPetDelegate) {
        return;
    }
    // Item i is in the middle at offset -i * width: item 2 at width 300 gives -600. The index is
    // not clamped here; scrollWheel clamps its own before calling.
    setContentOffset(CCPoint(-static_cast<float>(i * m_pPetDelegate->getItemWidth()), 0.0f), false);
}

void PetScrollView::setDelegateParent(CCNode *parent)
{
    if (parent && m_pPetDelegate) {
        parent->addChild(m_pPetDelegate);
    }
}

// --- Touches ------------------------------------------------------------------------------------------------

bool PetScrollView::ccTouchBegan(CCTouch *touch, CCEvent *event)
{
    if (!touch) {
        return false;
    }
    // Stored before the base class decides, so a touch that is not claimed also replaces the
    // point.
    m_tTouchBeganPoint = touch->getLocation();
    const bool claimed = CCScrollView::ccTouchBegan(touch, event);
    if (claimed) {
        // Re-arms the sound for the new drag; it plays on the first move, so a tap without
        // movement stays silent.
        m_bSoundPlayed = false;
    }
    return claimed;
}

void PetScrollView::ccTouchMoved(CCTouch *touch, CCEvent *event)
{
    if (!m_strSoundPath.empty() && !m_bSoundPlayed) {
        m_bSoundPlayed = true;
        TernAudio::SimpleAudioEngine::sharedEngine()->playEffect(m_strSoundPath.c_str(), false);
    }
    CCScrollView::ccTouchMoved(touch, event);
}

void PetScrollView::ccTouchEnded(CCTouch *touch, CCEvent *event)
{
    if (!isVisible()) {
        return;
    }
    // Tested before the touch is removed: a count of 1 means the last finger is leaving, and
    // m_bTouchMoved must be read before it is reset below. The scheduled step runs in a later
    // frame, when m_bDragging is already false; otherwise it would cancel itself.
    if (m_pTouches->containsObject(touch)) {
        if (m_pTouches->count() == 1 && m_bTouchMoved) {
            schedule(schedule_selector(PetScrollView::decelerateToItem));
        }
        m_pTouches->removeObject(touch);
    }
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
    // Goes straight to CCLayer, past CCScrollView's handler, because the touch bookkeeping and the
    // start of the glide are done above.
    CCLayer::ccTouchEnded(touch, event);
}

// --- Deceleration -------------------------------------------------------------------------------------------

bool PetScrollView::scrollWheel(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep)
{
    CCArray *items = m_pPetDelegate ? m_pPetDelegate->getItems() : nullptr;
    const int width = m_pPetDelegate ? m_pPetDelegate->getItemWidth() : 0;
    if (!items || items->count() == 0 || width <= 0) {
        return CCScrollView::scrollWheel(worldPoint, notchesX, notchesY, worldStep);
    }
    // Only the sign of the sum counts: three notches at once still move one item, and opposite
    // turns on the two axes can cancel out.
    const float turn = notchesX + notchesY;
    if (turn == 0.0f) {
        return false;
    }
    // A finger holding the carousel wins; the turn is reported as handled but moves nothing.
    if (m_bDragging) {
        return true;
    }
    const int last = static_cast<int>(items->count()) - 1;
    // The item nearest the middle now, whether the carousel rests or still glides.
    const int current = std::clamp(static_cast<int>(std::lround(-getContentOffset().x / width)), 0, last);
    // With width 300 and five items, offset -560 rounds to item 2; a positive turn picks item 3
    // and thus offset -900.
    const int target = std::clamp(current + (turn > 0 ? 1 : -1), 0, last);
    // A running fling, animated scroll or container action would pull the carousel off the target
    // again. The distance is zeroed before the jump so that the delegate sees a view at rest and
    // reports the item.
    unschedule(schedule_selector(PetScrollView::decelerateToItem));
    unschedule(schedule_selector(PetScrollView::performedAnimatedScroll));
    m_pContainer->stopAllActions();
    m_tScrollDistance = CCPoint(0.0f, 0.0f);
    scrollToIdx(target);
    return true;
}

void PetScrollView::decelerateToItem(float)
{
    // A new drag has taken over: the glide ends without snapping, and that drag's own end starts
    // the next one.
    if (m_bDragging) {
        unschedule(schedule_selector(PetScrollView::decelerateToItem));
        m_tScrollDistance = CCPoint(0.0f, 0.0f);
        return;
    }
    m_pContainer->setPosition(m_pContainer->getPosition() + m_tScrollDistance);

    CCPoint maxInset, minInset;
    if (m_bBounceable) {
        maxInset = m_fMaxInset;
        minInset = m_fMinInset;
    } else {
        maxInset = maxContainerOffset();
        minInset = minContainerOffset();
    }
    // Read before setContentOffset, so the limit tests below judge the position the fling reached,
    // even if that call adjusts it.
    const float newX = m_pContainer->getPosition().x;
    const float newY = m_pContainer->getPosition().y;
    m_tScrollDistance = m_tScrollDistance * kDecelerateRate;
    setContentOffset(CCPoint(newX, newY));

    // A limit ends the fling only on an axis the view scrolls along and that has room to scroll: a
    // horizontal carousel whose container is no taller than the view sits on a vertical limit all the
    // time, which would stop every fling after one frame.
    const bool checkX = m_eDirection != kCCScrollViewDirectionVertical && minInset.x < maxInset.x;
    const bool checkY = m_eDirection != kCCScrollViewDirectionHorizontal && minInset.y < maxInset.y;
    // Uses the speed already reduced for the next frame; both axes must be slow.
    const bool slow = std::fabs(m_tScrollDistance.x) <= kStopDistance && std::fabs(m_tScrollDistance.y) <= kStopDistance;
    const bool atX = checkX && (newX >= maxInset.x || newX <= minInset.x);
    const bool atY = checkY && (newY >= maxInset.y || newY <= minInset.y);
    if (!slow && !atX && !atY) {
        return;
    }

    unschedule(schedule_selector(PetScrollView::decelerateToItem));
    // Must precede the final setContentOffset, since the delegate reports nothing while the
    // distance is not zero.
    m_tScrollDistance = CCPoint(0.0f, 0.0f);
    const CCPoint current = m_pContainer->getPosition();
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    float x = current.x;
    float y = current.y;
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal) {
        // The nesting decides which limit wins when the minimum exceeds the maximum: the maximum
        // for x, the minimum for y. With limits 100 and 0, x becomes 0 and y becomes 100.
        x = std::min(std::max(x, minOffset.x), maxOffset.x);
    }
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical) {
        y = std::max(std::min(y, maxOffset.y), minOffset.y);
    }
    if (m_pPetDelegate) {
        // Only x snaps to an item: -560 at width 300 becomes -600. Without items the result is 0.
        x = m_pPetDelegate->getOffset(x);
    }
    if (x != current.x || y != current.y) {
        setContentOffset(CCPoint(x, y), true);
    } else {
        // Already resting on an item: lay out once more at rest, so that the item is reported.
        setContentOffset(current, false);
    }
}
