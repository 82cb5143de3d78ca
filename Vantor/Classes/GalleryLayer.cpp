#include "GalleryLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CCDirector.h"
#include "PetScrollView.h"
#include "actions/CCActionInterval.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "platform/CCCommon.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

const float kAnimDuration = 0.15f;
const float kMinScaleRatio = 0.8f;
const float kMaxScaleRatio = 1.0f;
const int kTouchPriority = 1;

// The size ratio of an item d slots from the current one before clamping: 1.0, 0.9, 0.8, ...
float sizeRatio(int d)
{
    return static_cast<float>(100 - 10 * d) / 100.0f;
}

} // namespace

GalleryLayer::GalleryLayer()
    : m_pScrollView(nullptr),
      m_nShowIdx(0),
      m_fScaleFactor(0.5f),
      m_fAnchorX(0.0f),
      m_pItems(nullptr),
      m_nItemWidth(60),
      m_nWindow(4)
{
}

GalleryLayer::~GalleryLayer()
{
    if (m_pItems) {
        m_pItems->release();
    }
}

GalleryLayer *GalleryLayer::create()
{
    GalleryLayer *layer = new GalleryLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool GalleryLayer::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    m_tLastTouchPoint = CCPoint(0.0f, 0.0f);
    m_tTouchBeganPoint = CCPoint(0.0f, 0.0f);
    m_nShowIdx = 0;
    m_fScaleFactor = 0.5f;
    m_fAnchorX = 0.0f;
    if (m_pItems) {
        m_pItems->release();
    }
    m_pItems = new CCArray();
    m_pItems->initWithCapacity(4);
    m_nItemWidth = 60;
    m_nWindow = 4;

    CCScrollView *view = CCScrollView::create();
    if (!view) {
        return false;
    }
    view->setContentOffset(CCPoint(0.0f, 0.0f), false);
    view->setTouchEnabled(false);
    view->setDirection(kCCScrollViewDirectionHorizontal);
    CCLayer::addChild(view, 0, -1);
    m_pScrollView = view;
    return true;
}

void GalleryLayer::setContentSize(const CCSize &size)
{
    CCLayer::setContentSize(size);
    if (m_pScrollView) {
        m_pScrollView->setViewSize(size);
    }
}

void GalleryLayer::addChild(CCNode *child)
{
    addChild(child, child ? child->getZOrder() : 0, child ? child->getTag() : kCCNodeTagInvalid);
}

void GalleryLayer::addChild(CCNode *child, int zOrder)
{
    addChild(child, zOrder, child ? child->getTag() : kCCNodeTagInvalid);
}

void GalleryLayer::addChild(CCNode *child, int zOrder, int tag)
{
    if (!child) {
        CCLog("GalleryLayer::addChild: the item is null; ignored");
        return;
    }
    if (!m_pScrollView || child->getParent()) {
        CCLayer::addChild(child, zOrder, tag); // refused and logged there
        return;
    }
    const float x = m_pScrollView->getViewSize().width * 0.5f +
                    static_cast<float>(m_pItems->count()) * static_cast<float>(m_nItemWidth);
    const float y = child->getContentSize().height * 0.5f * m_fScaleFactor + 10.0f;
    child->setPosition(CCPoint(x, y));
    m_pItems->addObject(child);
    m_pScrollView->addChild(child, zOrder, tag);
    child->setAnchorPoint(CCPoint(0.5f, 0.5f));
}

void GalleryLayer::onEnter()
{
    CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    // A script that switched touches on before the layer entered has the engine register it too: first,
    // the gallery's own form is the one kept (see setTouchEnabled, DECISIONS D51).
    if (isTouchEnabled()) {
        dispatcher->addTargetedDelegate(this, kTouchPriority, false);
    }
    CCLayer::onEnter();
    dispatcher->addTargetedDelegate(this, kTouchPriority, false);
}

void GalleryLayer::onExit()
{
    CCDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    CCLayer::onExit();
}

void GalleryLayer::setTouchEnabled(bool enabled)
{
    // Switched on, the engine's switch registers the layer in the engine's form: standard at 0, in which
    // nothing drags the gallery, or targeted as a script entry or the touch mode says, swallowing the
    // drags the views behind it would have. Registered first, the gallery's own form stays, as the
    // dispatcher keeps one targeted entry per delegate; a standard entry is left as the engine makes it.
    // Switched off, the engine removes every entry, and the touches the gallery had claimed go with its
    // own.
    if (enabled && !isTouchEnabled() && isRunning()) {
        CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    }
    CCLayer::setTouchEnabled(enabled);
}

CCTargetedTouchHandler *GalleryLayer::touchHandler()
{
    CCTouchDispatcher *dispatcher = CCDirector::sharedDirector()->getTouchDispatcher();
    return dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(this));
}

void GalleryLayer::setWidth(int width)
{
    // Every index computation divides by the width.
    if (width <= 0) {
        CCLog("GalleryLayer::setWidth: the item width must be positive, got %d; kept %d", width, m_nItemWidth);
        return;
    }
    m_nItemWidth = width;
}

void GalleryLayer::scrollToIdx(int i)
{
    m_pScrollView->setContentOffset(CCPoint(0.0f, 0.0f), false);
    m_nShowIdx = 0;
    adjustScrollView(-static_cast<float>(i) * static_cast<float>(m_nItemWidth));
}

void GalleryLayer::setNodeOpacity(CCNode *node, unsigned char opacity)
{
    ::setNodeOpacity(node, opacity);
}

// --- Index and layout ---------------------------------------------------------------------------------------

void GalleryLayer::adjustScrollView(float dx)
{
    const CCPoint position = m_pScrollView->getContainer()->getPosition();
    const float x = position.x + dx;
    m_pScrollView->setContentOffset(CCPoint(x, position.y), false);

    // Floored: moving right, the previous item is current once it fills the slot, the first one as
    // soon as the offset passes 0 (truncated toward zero, it came only at one width, DECISIONS D51).
    int n = static_cast<int>(std::floor(-x / static_cast<float>(m_nItemWidth)));
    if (x - m_fAnchorX > 0.0f) {
        ++n;
    }
    const int last = static_cast<int>(m_pItems->count()) - 1;
    n = std::max(0, std::min(n, last));
    if (n != m_nShowIdx) {
        m_nShowIdx = n;
        m_fAnchorX = x;
    }
    updateScrollView();
}

void GalleryLayer::windowRange(int *first, int *last) const
{
    const int count = static_cast<int>(m_pItems->count());
    *first = std::max(0, m_nShowIdx - m_nWindow + 1);
    *last = std::min(count - 1, m_nShowIdx + m_nWindow - 1);
}

void GalleryLayer::updateScrollView()
{
    if (!m_pItems || m_pItems->count() == 0) {
        return;
    }
    for (CCObject *object : *m_pItems) {
        CCNode *item = static_cast<CCNode *>(object);
        item->stopAllActions();
        item->setVisible(false);
    }
    const float t = (m_pScrollView->getContentOffset().x - m_fAnchorX) * 0.1f / static_cast<float>(m_nItemWidth);
    int first = 0, last = -1;
    windowRange(&first, &last);
    for (int j = first; j <= last; ++j) {
        CCNode *item = static_cast<CCNode *>(m_pItems->objectAtIndex(j));
        const int d = std::abs(j - m_nShowIdx);
        item->setVisible(true);
        setNodeOpacity(item, d < 3 ? 255 : 128);
        item->setZOrder(j <= m_nShowIdx ? j : -j);
        const float base = sizeRatio(d);
        float v = j >= m_nShowIdx ? base - t : base + t;
        v = std::max(kMinScaleRatio, std::min(kMaxScaleRatio, v));
        item->setScale(m_fScaleFactor * v);
    }
}

void GalleryLayer::runAnim()
{
    int first = 0, last = -1;
    windowRange(&first, &last);
    for (int j = first; j <= last; ++j) {
        CCNode *item = static_cast<CCNode *>(m_pItems->objectAtIndex(j));
        const int d = std::abs(j - m_nShowIdx);
        item->runAction(CCScaleTo::create(kAnimDuration, m_fScaleFactor * std::max(kMinScaleRatio, sizeRatio(d))));
    }
}

// --- Touches ------------------------------------------------------------------------------------------------

bool GalleryLayer::viewContains(const CCPoint &worldPoint) const
{
    const CCPoint origin = m_pScrollView->convertToWorldSpace(CCPoint(0.0f, 0.0f));
    const CCSize size = m_pScrollView->getViewSize();
    return CCRect(origin.x, origin.y, size.width, size.height).containsPoint(worldPoint);
}

bool GalleryLayer::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    if (!touch) {
        return false;
    }
    const CCPoint location = touch->getLocation();
    if (!viewContains(location)) {
        return false;
    }
    m_tLastTouchPoint = location;
    m_tTouchBeganPoint = location;
    m_fAnchorX = m_pScrollView->getContentOffset().x;
    return true;
}

void GalleryLayer::ccTouchMoved(CCTouch *touch, CCEvent *event)
{
    const CCPoint location = touch->getLocation();
    adjustScrollView(location.x - m_tLastTouchPoint.x);
    m_tLastTouchPoint = location;
    CCLayer::ccTouchMoved(touch, event);
}

void GalleryLayer::ccTouchEnded(CCTouch *touch, CCEvent *event)
{
    const float diff = touch->getLocation().x - m_tLastTouchPoint.x;
    if (std::fabs(diff) > static_cast<float>(m_nItemWidth)) {
        adjustScrollView(diff);
    }
    m_pScrollView->setContentOffset(CCPoint(-static_cast<float>(m_nShowIdx * m_nItemWidth), 0.0f), true);
    runAnim();
    m_fAnchorX = 0.0f;
    CCLayer::ccTouchEnded(touch, event);
}

void GalleryLayer::ccTouchCancelled(CCTouch *touch, CCEvent *)
{
    const float diff = touch->getLocation().x - m_tLastTouchPoint.x;
    if (std::fabs(diff) > static_cast<float>(m_nItemWidth)) {
        adjustScrollView(diff);
    }
    m_fAnchorX = 0.0f;
    runAnim();
}

// --- The mouse wheel ----------------------------------------------------------------------------------------

// The dispatcher, not isTouchEnabled(), says whether the gallery takes touches: the gallery registers
// itself with the flag off, and a script's switch can take the registration away behind its back.
bool GalleryLayer::wheelContainsPoint(const CCPoint &worldPoint)
{
    return isRunning() && touchHandler() && viewContains(worldPoint);
}

bool GalleryLayer::scrollWheel(const CCPoint &, float notchesX, float notchesY, float)
{
    const int count = static_cast<int>(m_pItems->count());
    const float turn = notchesX + notchesY;
    CCTargetedTouchHandler *handler = touchHandler();
    if (!handler || count < 2 || turn == 0.0f) {
        return false;
    }
    // A finger on the gallery holds it. Its claim lives in the dispatcher's entry, so a switch that takes
    // the entry away mid-drag leaves no finger behind to hold the wheel off.
    if (handler->getClaimedTouches()->count() > 0) {
        return true;
    }
    const int target = std::clamp(m_nShowIdx + (turn > 0.0f ? 1 : -1), 0, count - 1);
    // A glide still under way after a release would carry the content off the new slot: its move and
    // the view's per-frame step go (the view schedules nothing else with its touch off).
    m_pScrollView->getContainer()->stopAllActions();
    m_pScrollView->unscheduleAllSelectors();
    // As after a release: scrollToIdx counts the index from an anchor at 0.
    m_fAnchorX = 0.0f;
    scrollToIdx(target);
    return true;
}
