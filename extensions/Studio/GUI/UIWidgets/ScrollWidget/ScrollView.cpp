/*
 * Lets a finger, a fling, a timed scroll or the wheel move one inner panel behind a clipped view.
 * Children added to the view go to that panel, so scrolling changes a single position. Drags,
 * flings and timed scrolls pass through scrollChildren, which stops at the limits and tells the
 * listener; jumps and the wheel set the position directly. update advances the auto scroll, then
 * the bounce, and a press cancels both. When an auto scroll ends or a finger lifts,
 * checkNeedBounce brings back content drawn past an edge, if bouncing is on.
 */
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollInnerContainer.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ViewKeepAlive.h"
#include "support/CCPointExtension.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

ObjectFactory::TInfo ScrollView::Type("ScrollView", &ScrollView::createInstance);

namespace {

// In units per second. With the deceleration below, a fling at this cap runs for 1 s and covers
// 500 units.
const float kAutoScrollMaxSpeed = 1000.0f;
const float kAutoScrollAcceleration = -1000.0f;
// A release held no longer than this is a tap, not a fling.
const float kMinSlideTime = 0.016f;
// Every bounce back takes this long, however far it goes.
const float kBounceTime = 0.2f;

// (dx, dy) / length, or (1, 0) when the length is 0.
CCPoint unitOr(const CCPoint &vector, float length)
{
    return length > 0 ? CCPoint(vector.x / length, vector.y / length) : CCPoint(1.0f, 0.0f);
}

} // namespace

ScrollView::ScrollView()
    : m_pInnerContainer(nullptr)
    , m_eDirection(SCROLLVIEW_DIR_VERTICAL)
    , m_fTopBoundary(0.0f)
    , m_fBottomBoundary(0.0f)
    , m_fLeftBoundary(0.0f)
    , m_fRightBoundary(0.0f)
    , m_fBounceTopBoundary(0.0f)
    , m_fBounceBottomBoundary(0.0f)
    , m_fBounceLeftBoundary(0.0f)
    , m_fBounceRightBoundary(0.0f)
    , m_bAutoScroll(false)
    , m_fAutoScrollAddUpTime(0.0f)
    , m_fAutoScrollOriginalSpeed(0.0f)
    , m_fAutoScrollAcceleration(kAutoScrollAcceleration)
    , m_bIsAutoScrollSpeedAttenuated(false)
    , m_bNeedCheckAutoScrollDestination(false)
    , m_bBePressed(false)
    , m_fSlidTime(0.0f)
    , m_fChildFocusCancelOffset(5.0f)
    , m_bLeftBounceNeeded(false)
    , m_bTopBounceNeeded(false)
    , m_bRightBounceNeeded(false)
    , m_bBottomBounceNeeded(false)
    , m_bBounceEnabled(false)
    , m_bBouncing(false)
    , m_fBounceOriginalSpeed(0.0f)
    , m_bInertiaScrollEnabled(true)
    , m_pScrollViewEventListener(nullptr)
    , m_pfnScrollViewEventSelector(nullptr)
{
}

// The inner container is not released here: the view holds it as a child, through the node tree.
ScrollView::~ScrollView()
{
    m_pScrollViewEventListener = nullptr;
    m_pfnScrollViewEventSelector = nullptr;
}

ScrollView *ScrollView::create()
{
    ScrollView *view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

CCObject *ScrollView::createInstance()
{
    return create();
}

// Layout::init has to reach initRenderer, which makes the container used below. The container
// takes no touches itself, so that they go to the view that does the scrolling.
bool ScrollView::init()
{
    if (!Layout::init()) {
        return false;
    }
    setTouchEnabled(true);
    setClippingEnabled(true);
    m_pInnerContainer->setTouchEnabled(false);
    return true;
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    m_pInnerContainer = ScrollInnerContainer::create();
    // Layout::addChild is named outright because this class's own addChild passes the child on to
    // the container, which would then be added to itself.
    Layout::addChild(m_pInnerContainer, 1, 1);
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

// Recomputes the limits and shows the top left of the content again, whatever the scroll position
// was. In a view 300 high the bounce limits are 200 for the container's top and 100 for its
// bottom, so content can be drawn a third of the view past an edge. A container 900 high goes to y
// = 300 - 900 = -600, its top level with the view's.
void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    const float w = m_size.width;
    const float h = m_size.height;
    m_fTopBoundary = h;
    m_fRightBoundary = w;
    const float bounceBoundaryParameterX = w / 3.0f;
    const float bounceBoundaryParameterY = h / 3.0f;
    m_fBounceTopBoundary = h - bounceBoundaryParameterY;
    m_fBounceBottomBoundary = bounceBoundaryParameterY;
    m_fBounceLeftBoundary = bounceBoundaryParameterX;
    m_fBounceRightBoundary = w - bounceBoundaryParameterX;
    const CCSize innerSize = m_pInnerContainer->getSize();
    // The container is kept at least as large as the view. The edge tests rely on it: at most one
    // of two opposite edges can then lie inside the view.
    const float innerWidth = std::max(innerSize.width, w);
    const float innerHeight = std::max(innerSize.height, h);
    m_pInnerContainer->setSize(CCSize(innerWidth, innerHeight));
    m_pInnerContainer->setPosition(CCPoint(0.0f, h - innerHeight));
}

// --- Content -----------------------------------------------------------------------------------------------

void ScrollView::setInnerContainerSize(const CCSize &size)
{
    ViewKeepAlive alive(this);
    const float w = m_size.width;
    const float h = m_size.height;
    const CCSize originalInnerSize = m_pInnerContainer->getSize();
    const float innerWidth = size.width < w ? w : size.width;
    const float innerHeight = size.height < h ? h : size.height;
    m_pInnerContainer->setSize(CCSize(innerWidth, innerHeight));

    // With a zero anchor a taller container pushes its top up, and the scroll brings it back. In a
    // view 300 high, going from 600 at y = -300 to 900 puts the top at 600; moving by 600 - 900 =
    // -300 returns it to 300, with y = -600. The listener hears of this scroll too.
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        scrollChildren(0.0f, originalInnerSize.height - innerHeight);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        // Sideways nothing moves unless the right edge has come to or inside the view's. In a view
        // 300 wide, a container 900 wide at x = -600 that is cut to 500 has its right edge at
        // -100, and the scroll by 400 returns it to 300.
        if (m_pInnerContainer->getRightInParent() <= w) {
            scrollChildren(originalInnerSize.width - innerWidth, 0.0f);
        }
        break;
    case SCROLLVIEW_DIR_BOTH: {
        const float offsetX =
            m_pInnerContainer->getRightInParent() <= w ? originalInnerSize.width - innerWidth : 0.0f;
        scrollChildren(offsetX, originalInnerSize.height - innerHeight);
        break;
    }
    default:
        break;
    }

    // Keep the container inside the view.
    const CCSize innerSize = m_pInnerContainer->getSize();
    const CCPoint anchor = m_pInnerContainer->getAnchorPoint();
    // The scroll above may stop at a bounce limit, a third inside the view, so these steps set the
    // container flush. A position is that of the anchor point, hence the anchor in each sum.
    if (m_pInnerContainer->getLeftInParent() > 0.0f) {
        m_pInnerContainer->setPosition(CCPoint(anchor.x * innerSize.width, m_pInnerContainer->getPosition().y));
    }
    if (m_pInnerContainer->getRightInParent() < w) {
        m_pInnerContainer->setPosition(
            CCPoint(w - (1.0f - anchor.x) * innerSize.width, m_pInnerContainer->getPosition().y));
    }
    if (m_pInnerContainer->getPosition().y > 0.0f) {
        m_pInnerContainer->setPosition(CCPoint(m_pInnerContainer->getPosition().x, anchor.y * innerSize.height));
    }
    if (m_pInnerContainer->getTopInParent() < h) {
        m_pInnerContainer->setPosition(
            CCPoint(m_pInnerContainer->getPosition().x, h - (1.0f - anchor.y) * innerSize.height));
    }
}

const CCSize &ScrollView::getInnerContainerSize() const
{
    return m_pInnerContainer->getSize();
}

Layout *ScrollView::getInnerContainer() const
{
    return m_pInnerContainer;
}

void ScrollView::setDirection(SCROLLVIEW_DIR dir)
{
    m_eDirection = dir;
}

void ScrollView::addEventListenerScrollView(CCObject *target, SEL_ScrollViewEvent selector)
{
    m_pScrollViewEventListener = target;
    m_pfnScrollViewEventSelector = selector;
}

// Calls the listener on the spot, in the middle of the step that reports. It may scroll, resize or
// remove the view from there, so entry points such as update and the touch methods make a
// ViewKeepAlive first.
void ScrollView::scrollEvent(ScrollviewEventType type)
{
    if (m_pScrollViewEventListener && m_pfnScrollViewEventSelector) {
        (m_pScrollViewEventListener->*m_pfnScrollViewEventSelector)(this, type);
    }
}

// --- Scroll step -------------------------------------------------------------------------------------------

void ScrollView::moveChildren(float offsetX, float offsetY)
{
    m_moveChildPoint = m_pInnerContainer->getPosition() + CCPoint(offsetX, offsetY);
    m_pInnerContainer->setPosition(m_moveChildPoint);
}

// The bottom counts as reached when the container's bottom edge has risen to its limit, the top
// when its top edge has sunk to its own. Meeting a limit makes the result false, which ends an
// auto scroll. The scrolling event goes out before the move, so a listener that reads the position
// sees the one before this step.
bool ScrollView::scrollChildren(float touchOffsetX, float touchOffsetY)
{
    scrollEvent(SCROLLVIEW_EVENT_SCROLLING);
    const float topLimit = m_bBounceEnabled ? m_fBounceTopBoundary : m_fTopBoundary;
    const float bottomLimit = m_bBounceEnabled ? m_fBounceBottomBoundary : m_fBottomBoundary;
    const float leftLimit = m_bBounceEnabled ? m_fBounceLeftBoundary : m_fLeftBoundary;
    const float rightLimit = m_bBounceEnabled ? m_fBounceRightBoundary : m_fRightBoundary;
    bool scrollEnabled = true;

    // Each clamp stops the offset at its limit and reports the edge reached.
    auto clampBottom = [&](float &dy) -> bool {
        const float bottom = m_pInnerContainer->getBottomInParent();
        if (bottom + dy >= bottomLimit) {
            // With the bottom at -10, a limit of 0 and an offset of 25, the edge would end at 15,
            // so the offset becomes 10.
            dy = bottomLimit - bottom;
            scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
            scrollEnabled = false;
            return true;
        }
        return false;
    };
    auto clampTop = [&](float &dy) -> bool {
        const float top = m_pInnerContainer->getTopInParent();
        if (top + dy <= topLimit) {
            dy = topLimit - top;
            scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
            scrollEnabled = false;
            return true;
        }
        return false;
    };
    auto clampRight = [&](float &dx) -> bool {
        const float right = m_pInnerContainer->getRightInParent();
        if (right + dx <= rightLimit) {
            dx = rightLimit - right;
            scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
            scrollEnabled = false;
            return true;
        }
        return false;
    };
    auto clampLeft = [&](float &dx) -> bool {
        const float left = m_pInnerContainer->getLeftInParent();
        if (left + dx >= leftLimit) {
            dx = leftLimit - left;
            scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
            scrollEnabled = false;
            return true;
        }
        return false;
    };

    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL: {
        // Both tests see the offset asked for; the top clamp wins when both fire.
        float realOffset = touchOffsetY;
        float clamped = touchOffsetY;
        if (clampBottom(clamped)) {
            realOffset = clamped;
        }
        // Set back to the request, since clampBottom may have written its own result into it.
        clamped = touchOffsetY;
        if (clampTop(clamped)) {
            realOffset = clamped;
        }
        moveChildren(0.0f, realOffset);
        break;
    }
    case SCROLLVIEW_DIR_HORIZONTAL: {
        float realOffset = touchOffsetX;
        float clamped = touchOffsetX;
        if (clampRight(clamped)) {
            realOffset = clamped;
        }
        clamped = touchOffsetX;
        if (clampLeft(clamped)) {
            realOffset = clamped;
        }
        moveChildren(realOffset, 0.0f);
        break;
    }
    case SCROLLVIEW_DIR_BOTH: {
        // Only the edges the motion approaches are tested.
        float dx = touchOffsetX;
        float dy = touchOffsetY;
        // An axis without motion is not tested, so content resting against its top can slide
        // sideways without ending the scroll. The clamps change dx and dy in place, and either one
        // can make the result false.
        if (dx > 0.0f) {
            clampLeft(dx);
        } else if (dx < 0.0f) {
            clampRight(dx);
        }
        if (dy > 0.0f) {
            clampBottom(dy);
        } else if (dy < 0.0f) {
            clampTop(dy);
        }
        moveChildren(dx, dy);
        break;
    }
    default:
        break;
    }
    return scrollEnabled;
}

// --- Auto scroll -------------------------------------------------------------------------------------------

void ScrollView::stopAutoScrollChildren()
{
    m_bAutoScroll = false;
    m_fAutoScrollOriginalSpeed = 0.0f;
    m_fAutoScrollAddUpTime = 0.0f;
}

void ScrollView::endAutoScroll()
{
    stopAutoScrollChildren();
    checkNeedBounce();
}

// Stopping first zeroes the elapsed time and the speed, so the new speed must be stored after it
// or it would be wiped.
void ScrollView::startAutoScrollChildrenWithOriginalSpeed(const CCPoint &dir, float v, bool attenuated,
                                                          float acceleration)
{
    stopAutoScrollChildren();
    m_autoScrollDir = dir;
    m_bIsAutoScrollSpeedAttenuated = attenuated;
    m_fAutoScrollOriginalSpeed = v;
    m_bAutoScroll = true;
    m_fAutoScrollAcceleration = acceleration;
}

void ScrollView::startAutoScrollChildrenWithDestination(const CCPoint &des, float time, bool attenuated)
{
    // A time of zero or less would divide by zero: the scroll becomes the jump to the same place, and
    // replaces a running auto scroll as any scroll-to does.
    if (!(time > 0.0f)) {
        stopAutoScrollChildren();
        jumpToDestination(des);
        return;
    }
    // Set again below for a steady scroll. A fling leaves the flag as it was, which has no effect
    // because autoScrollChildren does not read it for attenuated motion.
    m_bNeedCheckAutoScrollDestination = false;
    m_autoScrollDestination = des;
    const CCPoint delta = des - m_pInnerContainer->getPosition();
    const float distance = ccpLength(delta);
    const CCPoint dir = unitOr(delta, distance);
    float originalSpeed = 0.0f;
    float acceleration = kAutoScrollAcceleration;
    // An attenuated scroll starts at twice the mean speed and slows to 0 on arrival: 400 units in
    // 2 s give a speed of 400 and an acceleration of -200, and 400 x 2 - 200 x 2 x 2 / 2 = 400. A
    // steady one runs at 200 and needs the destination check to stop it.
    if (attenuated) {
        acceleration = (-(2.0f * distance)) / (time * time);
        originalSpeed = 2.0f * distance / time;
    } else {
        m_bNeedCheckAutoScrollDestination = true;
        originalSpeed = distance / time;
    }
    startAutoScrollChildrenWithOriginalSpeed(dir, originalSpeed, attenuated, acceleration);
}

void ScrollView::autoScrollChildren(float dt)
{
    const float lastTime = m_fAutoScrollAddUpTime;
    m_fAutoScrollAddUpTime += dt;
    if (m_bIsAutoScrollSpeedAttenuated) {
        // The speed at the end of this frame. At 0 or less the scroll ends without a move, since a
        // further step could run the content backwards.
        const float nowSpeed = m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * m_fAutoScrollAddUpTime;
        if (nowSpeed <= 0.0f) {
            endAutoScroll();
            return;
        }
        // The exact distance under constant deceleration from lastTime to lastTime + dt, so long
        // and short frames add up to the same path. With speed 400, acceleration -200, lastTime
        // 0.5 and dt 0.1, timeParam is 1.1 and the offset (400 - 110) x 0.1 = 29.
        const float timeParam = lastTime * 2.0f + dt;
        const float offset = (m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * timeParam * 0.5f) * dt;
        if (!scrollChildren(offset * m_autoScrollDir.x, offset * m_autoScrollDir.y)) {
            endAutoScroll();
        }
        return;
    }
    float offsetX = m_autoScrollDir.x * dt * m_fAutoScrollOriginalSpeed;
    float offsetY = m_autoScrollDir.y * dt * m_fAutoScrollOriginalSpeed;
    if (m_bNeedCheckAutoScrollDestination) {
        // The check cuts the offset to the destination, so it must come before the scroll. The
        // scroll is made even when the check reports arrival, or the last piece of the way would
        // be missing.
        const bool notDone = checkCustomScrollDestination(&offsetX, &offsetY);
        const bool scrollCheck = scrollChildren(offsetX, offsetY);
        if (!notDone || !scrollCheck) {
            endAutoScroll();
        }
        return;
    }
    if (!scrollChildren(offsetX, offsetY)) {
        endAutoScroll();
    }
}

// False once this step reaches the destination, with the offset cut to end on it. With the goal at
// y = -600, the bottom edge at -590 and an offset of -25, the edge would end at -615, so the
// offset becomes -10. The left and bottom edges equal the position while the container's anchor is
// (0, 0).
bool ScrollView::checkCustomScrollDestination(float *touchOffsetX, float *touchOffsetY)
{
    bool scrollEnabled = true;
    const float L = m_pInnerContainer->getLeftInParent();
    const float B = m_pInnerContainer->getBottomInParent();
    const CCPoint &D = m_autoScrollDestination;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        if ((m_autoScrollDir.y > 0 && B + *touchOffsetY >= D.y) ||
            (m_autoScrollDir.y <= 0 && B + *touchOffsetY <= D.y)) {
            *touchOffsetY = D.y - B;
            scrollEnabled = false;
        }
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        if ((m_autoScrollDir.x > 0 && L + *touchOffsetX >= D.x) ||
            (m_autoScrollDir.x <= 0 && L + *touchOffsetX <= D.x)) {
            *touchOffsetX = D.x - L;
            scrollEnabled = false;
        }
        break;
    case SCROLLVIEW_DIR_BOTH:
        // The destination is the container's position, so its left and bottom edges are what reach it;
        // the right or top edge would pass it and carry the content on to the far edge.
        if ((*touchOffsetX > 0 && L + *touchOffsetX >= D.x) || (*touchOffsetX < 0 && L + *touchOffsetX <= D.x)) {
            *touchOffsetX = D.x - L;
            scrollEnabled = false;
        }
        if ((*touchOffsetY > 0 && B + *touchOffsetY >= D.y) || (*touchOffsetY < 0 && B + *touchOffsetY <= D.y)) {
            *touchOffsetY = D.y - B;
            scrollEnabled = false;
        }
        break;
    default:
        break;
    }
    return scrollEnabled;
}

// --- Bounce ------------------------------------------------------------------------------------------------

void ScrollView::stopBounceChildren()
{
    // The content stays where the bounce had brought it: a press in mid-bounce leaves it past the
    // edge until the release checks again.
    m_bBouncing = false;
    m_fBounceOriginalSpeed = 0.0f;
    m_bLeftBounceNeeded = false;
    m_bRightBounceNeeded = false;
    m_bTopBounceNeeded = false;
    m_bBottomBounceNeeded = false;
}

// Measures against the view's real edges, not the bounce limits, and writes each flag anew, so
// none is left from an earlier bounce. The tests are strict: content flush with an edge needs no
// bounce. A listener may hear of an edge here that scrollChildren has already reported.
void ScrollView::checkBounceBoundary()
{
    const float w = m_size.width;
    const float h = m_size.height;
    m_bBottomBounceNeeded = m_pInnerContainer->getBottomInParent() > 0.0f;
    if (m_bBottomBounceNeeded) {
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    }
    m_bTopBounceNeeded = m_pInnerContainer->getTopInParent() < h;
    if (m_bTopBounceNeeded) {
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
    }
    m_bRightBounceNeeded = m_pInnerContainer->getRightInParent() < w;
    if (m_bRightBounceNeeded) {
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
    }
    m_bLeftBounceNeeded = m_pInnerContainer->getLeftInParent() > 0.0f;
    if (m_bLeftBounceNeeded) {
        scrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
    }
}

// True when a bounce has started, which tells endRecordSlidAction to leave out the fling. With
// bouncing off, no flag is touched and no event sent.
bool ScrollView::checkNeedBounce()
{
    if (!m_bBounceEnabled) {
        return false;
    }
    checkBounceBoundary();
    const float w = m_size.width;
    const float h = m_size.height;
    const float L = m_pInnerContainer->getLeftInParent();
    const float R = m_pInnerContainer->getRightInParent();
    const float T = m_pInnerContainer->getTopInParent();
    const float B = m_pInnerContainer->getBottomInParent();
    CCPoint scrollVector;
    // Corners come first: a single-edge case would bring back one axis and leave the other past
    // its edge. Each vector runs from a point of the container to the point of the view it has to
    // meet.
    if (m_bTopBounceNeeded && m_bLeftBounceNeeded) {
        scrollVector = CCPoint(0.0f, h) - CCPoint(L, T);
    } else if (m_bTopBounceNeeded && m_bRightBounceNeeded) {
        scrollVector = CCPoint(w, h) - CCPoint(R, T);
    } else if (m_bBottomBounceNeeded && m_bLeftBounceNeeded) {
        scrollVector = CCPointZero - CCPoint(L, B);
    } else if (m_bBottomBounceNeeded && m_bRightBounceNeeded) {
        scrollVector = CCPoint(w, 0.0f) - CCPoint(R, B);
    } else if (m_bTopBounceNeeded) {
        scrollVector = CCPoint(0.0f, h) - CCPoint(0.0f, T);
    } else if (m_bBottomBounceNeeded) {
        scrollVector = CCPointZero - CCPoint(0.0f, B);
    } else if (m_bLeftBounceNeeded) {
        scrollVector = CCPointZero - CCPoint(L, 0.0f);
    } else if (m_bRightBounceNeeded) {
        scrollVector = CCPoint(w, 0.0f) - CCPoint(R, 0.0f);
    } else {
        return false;
    }
    const float length = ccpLength(scrollVector);
    m_bounceDir = unitOr(scrollVector, length);
    // With the container's top at 240 in a view 300 high the way back is 60, taken at 300 units
    // per second.
    m_fBounceOriginalSpeed = length / kBounceTime;
    m_bBouncing = true;
    return true;
}

void ScrollView::bounceChildren(float dt)
{
    if (m_fBounceOriginalSpeed <= 0.0f) {
        stopBounceChildren();
    }
    const float offsetX = m_bounceDir.x * dt * m_fBounceOriginalSpeed;
    const float offsetY = m_bounceDir.y * dt * m_fBounceOriginalSpeed;
    if (!bounceScrollChildren(offsetX, offsetY)) {
        stopBounceChildren();
    }
}

// The way back runs against the drag, so the edges are paired the other way round than in
// scrollChildren: moving up, it is the top that has fallen short. With the top at 290, a boundary
// of 300 and a step of 15, the step is cut to 10, the top bounce is reported and the result false
// ends the bounce.
bool ScrollView::bounceScrollChildren(float touchOffsetX, float touchOffsetY)
{
    bool scrollEnabled = true;
    float dx = touchOffsetX;
    float dy = touchOffsetY;
    if (dx > 0.0f) {
        const float R = m_pInnerContainer->getRightInParent();
        if (R + dx >= m_fRightBoundary) {
            dx = m_fRightBoundary - R;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_RIGHT);
            scrollEnabled = false;
        }
    } else if (dx < 0.0f) {
        const float L = m_pInnerContainer->getLeftInParent();
        if (L + dx <= m_fLeftBoundary) {
            dx = m_fLeftBoundary - L;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_LEFT);
            scrollEnabled = false;
        }
    }
    if (dy > 0.0f) {
        const float T = m_pInnerContainer->getTopInParent();
        if (T + dy >= m_fTopBoundary) {
            dy = m_fTopBoundary - T;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_TOP);
            scrollEnabled = false;
        }
    } else if (dy < 0.0f) {
        const float B = m_pInnerContainer->getBottomInParent();
        if (B + dy <= m_fBottomBoundary) {
            dy = m_fBottomBoundary - B;
            scrollEvent(SCROLLVIEW_EVENT_BOUNCE_BOTTOM);
            scrollEnabled = false;
        }
    }
    if (dx != 0.0f || dy != 0.0f) {
        moveChildren(dx, dy);
    }
    return scrollEnabled;
}

// --- Frames ------------------------------------------------------------------------------------------------

void ScrollView::update(float dt)
{
    ViewKeepAlive alive(this);
    // The auto scroll goes first: if it ends past an edge, the bounce it starts takes its first
    // step in this same frame.
    if (m_bAutoScroll) {
        autoScrollChildren(dt);
    }
    if (m_bBouncing) {
        bounceChildren(dt);
    }
    // The press is timed by frames, so a press and release between two updates count as 0 s and
    // give no fling.
    if (m_bBePressed) {
        m_fSlidTime += dt;
    }
}

// --- Scrolling on demand -----------------------------------------------------------------------------------

void ScrollView::scrollToBottom(float time, bool attenuated)
{
    // The scroll targets are positions of the container: y = 0 sets its bottom on the view's. The
    // other axis is given its present value, so it stays put.
    startAutoScrollChildrenWithDestination(CCPoint(m_pInnerContainer->getPosition().x, 0.0f), time, attenuated);
}

// For a view 300 high and content 900 high the target is y = -600, which puts the container's top
// at 300.
void ScrollView::scrollToTop(float time, bool attenuated)
{
    startAutoScrollChildrenWithDestination(
        CCPoint(m_pInnerContainer->getPosition().x, m_size.height - m_pInnerContainer->getSize().height), time,
        attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated)
{
    startAutoScrollChildrenWithDestination(CCPoint(0.0f, m_pInnerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated)
{
    startAutoScrollChildrenWithDestination(
        CCPoint(m_size.width - m_pInnerContainer->getSize().width, m_pInnerContainer->getPosition().y), time,
        attenuated);
}

// A corner needs motion on both axes, so a view that scrolls one way ignores the call and leaves a
// running scroll alone.
void ScrollView::scrollToTopLeft(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    startAutoScrollChildrenWithDestination(CCPoint(0.0f, m_size.height - m_pInnerContainer->getSize().height),
                                           time, attenuated);
}

void ScrollView::scrollToTopRight(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const CCSize inner = m_pInnerContainer->getSize();
    startAutoScrollChildrenWithDestination(CCPoint(m_size.width - inner.width, m_size.height - inner.height),
                                           time, attenuated);
}

void ScrollView::scrollToBottomLeft(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    startAutoScrollChildrenWithDestination(CCPointZero, time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    startAutoScrollChildrenWithDestination(CCPoint(m_size.width - m_pInnerContainer->getSize().width, 0.0f),
                                           time, attenuated);
}

// 0 is the top and 100 the bottom. For a view 300 high and content 900 high, 25 gives -600 + 25 x
// 600 / 100 = -450, a quarter of the way down.
void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated)
{
    const float minY = m_size.height - m_pInnerContainer->getSize().height;
    const float h = -minY;
    startAutoScrollChildrenWithDestination(CCPoint(m_pInnerContainer->getPosition().x, minY + percent * h / 100.0f),
                                           time, attenuated);
}

// 0 is the left and 100 the right, so the target falls as the percent grows: with 600 units to
// scroll, 25 gives x = -150.
void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated)
{
    const float w = m_pInnerContainer->getSize().width - m_size.width;
    startAutoScrollChildrenWithDestination(CCPoint(-(percent * w / 100.0f), m_pInnerContainer->getPosition().y),
                                           time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const CCPoint &percent, float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const float minY = m_size.height - m_pInnerContainer->getSize().height;
    const float h = -minY;
    const float w = m_pInnerContainer->getSize().width - m_size.width;
    startAutoScrollChildrenWithDestination(CCPoint(-(percent.x * w / 100.0f), minY + percent.y * h / 100.0f), time,
                                           attenuated);
}

// Moves at once and sends no event. On an axis the view scrolls, a target beyond the far end is
// raised to it: for a view 300 high and content 900 high, y = -800 becomes -600.
void ScrollView::jumpToDestination(const CCPoint &des)
{
    float finalOffsetX = des.x;
    float finalOffsetY = des.y;
    const bool vertical = m_eDirection == SCROLLVIEW_DIR_VERTICAL || m_eDirection == SCROLLVIEW_DIR_BOTH;
    const bool horizontal = m_eDirection == SCROLLVIEW_DIR_HORIZONTAL || m_eDirection == SCROLLVIEW_DIR_BOTH;
    if (vertical && des.y <= 0.0f) {
        finalOffsetY = std::max(des.y, m_size.height - m_pInnerContainer->getSize().height);
    }
    if (horizontal && des.x <= 0.0f) {
        finalOffsetX = std::max(des.x, m_size.width - m_pInnerContainer->getSize().width);
    }
    m_pInnerContainer->setPosition(CCPoint(finalOffsetX, finalOffsetY));
}

void ScrollView::jumpToBottom()
{
    jumpToDestination(CCPoint(m_pInnerContainer->getPosition().x, 0.0f));
}

void ScrollView::jumpToTop()
{
    jumpToDestination(
        CCPoint(m_pInnerContainer->getPosition().x, m_size.height - m_pInnerContainer->getSize().height));
}

void ScrollView::jumpToLeft()
{
    jumpToDestination(CCPoint(0.0f, m_pInnerContainer->getPosition().y));
}

void ScrollView::jumpToRight()
{
    jumpToDestination(
        CCPoint(m_size.width - m_pInnerContainer->getSize().width, m_pInnerContainer->getPosition().y));
}

void ScrollView::jumpToTopLeft()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    jumpToDestination(CCPoint(0.0f, m_size.height - m_pInnerContainer->getSize().height));
}

void ScrollView::jumpToTopRight()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const CCSize inner = m_pInnerContainer->getSize();
    jumpToDestination(CCPoint(m_size.width - inner.width, m_size.height - inner.height));
}

void ScrollView::jumpToBottomLeft()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    jumpToDestination(CCPointZero);
}

void ScrollView::jumpToBottomRight()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    jumpToDestination(CCPoint(m_size.width - m_pInnerContainer->getSize().width, 0.0f));
}

// Uses the scale of the timed version: with 600 units to scroll, 50 gives y = -600 + 300 = -300.
void ScrollView::jumpToPercentVertical(float percent)
{
    const float minY = m_size.height - m_pInnerContainer->getSize().height;
    const float h = -minY;
    jumpToDestination(CCPoint(m_pInnerContainer->getPosition().x, minY + percent * h / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    const float w = m_pInnerContainer->getSize().width - m_size.width;
    jumpToDestination(CCPoint(-(percent * w / 100.0f), m_pInnerContainer->getPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const CCPoint &percent)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const float minY = m_size.height - m_pInnerContainer->getSize().height;
    const float h = -minY;
    const float w = m_pInnerContainer->getSize().width - m_size.width;
    jumpToDestination(CCPoint(-(percent.x * w / 100.0f), minY + percent.y * h / 100.0f));
}

// --- Children ----------------------------------------------------------------------------------------------

void ScrollView::addChild(CCNode *child)
{
    if (!child) {
        return;
    }
    addChild(child, child->getZOrder(), child->getTag());
}

void ScrollView::addChild(CCNode *child, int zOrder)
{
    if (!child) {
        return;
    }
    addChild(child, zOrder, child->getTag());
}

// The shorter overloads end here as well, so a child lands in the container and scrolls with it.
// The container itself went in through Layout::addChild.
void ScrollView::addChild(CCNode *child, int zOrder, int tag)
{
    m_pInnerContainer->addChild(child, zOrder, tag);
}

void ScrollView::removeChild(CCNode *child)
{
    removeChild(child, true);
}

void ScrollView::removeChild(CCNode *child, bool cleanup)
{
    m_pInnerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    m_pInnerContainer->removeAllChildrenWithCleanup(cleanup);
}

// A caller that walks the view's children sees the content, not the container in between.
CCArray *ScrollView::getChildren()
{
    return m_pInnerContainer->getChildren();
}

unsigned int ScrollView::getChildrenCount() const
{
    return m_pInnerContainer->getChildrenCount();
}

CCNode *ScrollView::getChildByTag(int tag)
{
    return m_pInnerContainer->getChildByTag(tag);
}

Widget *ScrollView::getChildByName(const char *name)
{
    return m_pInnerContainer->getChildByName(name);
}

void ScrollView::addNode(CCNode *node)
{
    Layout::addNode(node);
}

void ScrollView::addNode(CCNode *node, int zOrder)
{
    Layout::addNode(node, zOrder);
}

// The node goes to the container, which is where getNodeByTag, getNodes and the removals look.
void ScrollView::addNode(CCNode *node, int zOrder, int tag)
{
    m_pInnerContainer->addNode(node, zOrder, tag);
}

CCNode *ScrollView::getNodeByTag(int tag)
{
    return m_pInnerContainer->getNodeByTag(tag);
}

CCArray *ScrollView::getNodes()
{
    return m_pInnerContainer->getNodes();
}

void ScrollView::removeNode(CCNode *node)
{
    m_pInnerContainer->removeNode(node);
}

void ScrollView::removeNodeByTag(int tag)
{
    m_pInnerContainer->removeNodeByTag(tag);
}

void ScrollView::removeAllNodes()
{
    m_pInnerContainer->removeAllNodes();
}

// The type arranges the content, so the container holds it. getLayoutType reads it back from
// there, and the view's own type plays no part.
void ScrollView::setLayoutType(LayoutType type)
{
    m_pInnerContainer->setLayoutType(type);
}

LayoutType ScrollView::getLayoutType() const
{
    return m_pInnerContainer->getLayoutType();
}

// The container is the view's own child, and laying it out would overwrite the scroll position, so
// the flag is cleared and nothing is placed.
void ScrollView::doLayout()
{
    m_bDoLayoutDirty = false;
}

void ScrollView::setClippingEnabled(bool enabled)
{
    Layout::setClippingEnabled(enabled);
}

// --- Touches -----------------------------------------------------------------------------------------------

void ScrollView::handlePressLogic(const CCPoint &touchPoint)
{
    // A press catches moving content: both motions stop here. The two points start out equal, so
    // the first move is measured from the press, and the timer restarts for the fling's speed.
    m_touchBeganPoint = convertToNodeSpace(touchPoint);
    m_touchMovingPoint = m_touchBeganPoint;
    stopAutoScrollChildren();
    stopBounceChildren();
    m_fSlidTime = 0.0f;
    m_bBePressed = true;
}

void ScrollView::handleMoveLogic(const CCPoint &touchPoint)
{
    m_touchMovedPoint = convertToNodeSpace(touchPoint);
    // The travel since the last move, not since the press, taken in the view's own space so that
    // its scale and rotation are already accounted for.
    const CCPoint delta = m_touchMovedPoint - m_touchMovingPoint;
    m_touchMovingPoint = m_touchMovedPoint;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        scrollChildren(0.0f, delta.y);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        scrollChildren(delta.x, 0.0f);
        break;
    case SCROLLVIEW_DIR_BOTH:
        scrollChildren(delta.x, delta.y);
        break;
    default:
        break;
    }
}

void ScrollView::handleReleaseLogic(const CCPoint &touchPoint)
{
    m_touchEndedPoint = convertToNodeSpace(touchPoint);
    endRecordSlidAction();
    m_bBePressed = false;
}

void ScrollView::endRecordSlidAction()
{
    // A bounce replaces the fling: content already past an edge would otherwise be flung while it
    // is on its way back.
    if (checkNeedBounce()) {
        return;
    }
    if (!m_bInertiaScrollEnabled || m_fSlidTime <= kMinSlideTime) {
        return;
    }
    float totalDis = 0.0f;
    CCPoint dir;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        totalDis = m_touchEndedPoint.y - m_touchBeganPoint.y;
        dir = totalDis < 0.0f ? CCPoint(0.0f, -1.0f) : CCPoint(0.0f, 1.0f);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        totalDis = m_touchEndedPoint.x - m_touchBeganPoint.x;
        dir = totalDis < 0.0f ? CCPoint(-1.0f, 0.0f) : CCPoint(1.0f, 0.0f);
        break;
    case SCROLLVIEW_DIR_BOTH: {
        const CCPoint subVector = m_touchEndedPoint - m_touchBeganPoint;
        totalDis = ccpLength(subVector);
        dir = unitOr(subVector, totalDis);
        break;
    }
    default:
        break;
    }
    // The mean speed over the whole press, so holding still before lifting makes the fling slower.
    // 60 units in 0.2 s give 300 per second, which runs out after 0.3 s and 45 units; 120 in 0.1 s
    // give 1200, cut to 1000. The time is above kMinSlideTime here, so this does not divide by 0.
    const float orSpeed = std::min(std::fabs(totalDis) / m_fSlidTime, kAutoScrollMaxSpeed);
    startAutoScrollChildrenWithOriginalSpeed(dir, orSpeed, true, kAutoScrollAcceleration);
    m_fSlidTime = 0.0f;
}

void ScrollView::interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint)
{
    ViewKeepAlive alive(this);
    switch (handleState) {
    case 0:
        handlePressLogic(touchPoint);
        break;
    case 1:
        // Travel in any direction counts. A shorter move does not advance the moving point, so the
        // first one past the threshold carries all the travel so far. The child loses its focus
        // because the drag now belongs to the view.
        if (sender && ccpDistance(sender->getTouchStartPos(), touchPoint) > m_fChildFocusCancelOffset) {
            sender->setFocused(false);
            handleMoveLogic(touchPoint);
        }
        break;
    case 2:
    case 3:
        handleReleaseLogic(touchPoint);
        break;
    default:
        break;
    }
}

void ScrollView::checkChildInfo(int state, Widget *sender, const CCPoint &point)
{
    interceptTouchEvent(state, sender, point);
}

// --- The mouse wheel ----------------------------------------------------------------------------------------

bool ScrollView::wheelContainsPoint(const CCPoint &worldPoint)
{
    return isEnabled() && isTouchEnabled() && hitTest(worldPoint) && clippingParentAreaContainPoint(worldPoint);
}

// False means that no turned axis has room to scroll, as when the content fits the view. Content
// already at its end still answers true, though it does not move.
bool ScrollView::scrollWheel(const CCPoint &worldPoint, float notchesX, float notchesY, float worldStep)
{
    const bool vertical = m_eDirection == SCROLLVIEW_DIR_VERTICAL || m_eDirection == SCROLLVIEW_DIR_BOTH;
    const bool horizontal = m_eDirection == SCROLLVIEW_DIR_HORIZONTAL || m_eDirection == SCROLLVIEW_DIR_BOTH;
    const CCSize inner = m_pInnerContainer->getSize();
    // The container's lowest and highest positions: its top at the view's top, its bottom at the view's
    // bottom (its left at the left, its right at the right).
    const float lowestY = m_size.height - inner.height;
    const float lowestX = m_size.width - inner.width;
    const bool roomY = vertical && lowestY < 0.0f;
    const bool roomX = horizontal && lowestX < 0.0f;
    float right = horizontal ? notchesX : 0.0f;
    const float down = vertical ? notchesY : 0.0f;
    // A view that scrolls sideways alone lets a vertical wheel drive it, added to any sideways
    // turn.
    if (horizontal && !vertical) {
        right += notchesY;
    }
    if (!(roomX && right != 0) && !(roomY && down != 0)) {
        return false;
    }
    // While a finger holds the content the wheel is swallowed without moving it, so the drag keeps
    // control.
    if (m_bBePressed) {
        return true;
    }
    ViewKeepAlive alive(this);
    const float step = CCScrollWheelDispatcher::lengthInNode(this, worldPoint, worldStep);
    CCPoint position = m_pInnerContainer->getPosition();
    if (roomX) {
        // Turning right lowers x, turning down raises y. From the top at y = -600, one notch down
        // with a step of 40 gives -560. The clamps keep each axis between its lowest position and
        // 0, without the play that bouncing allows.
        position.x = std::max(lowestX, std::min(0.0f, position.x - right * step));
    }
    if (roomY) {
        position.y = std::max(lowestY, std::min(0.0f, position.y + down * step));
    }
    stopAutoScrollChildren();
    stopBounceChildren();
    m_pInnerContainer->setPosition(position);
    // Sent after the move, so here, unlike in scrollChildren, the listener reads the new position.
    // Reaching an edge by wheel sends no event of its own.
    scrollEvent(SCROLLVIEW_EVENT_SCROLLING);
    return true;
}

bool ScrollView::onTouchBegan(CCTouch *touch, CCEvent *event)
{
    ViewKeepAlive alive(this);
    const bool pass = Layout::onTouchBegan(touch, event);
    // Read after the panel's handling of the touch. A touch that missed the view leaves a running
    // scroll or bounce alone.
    if (m_bHitted) {
        handlePressLogic(m_touchStartPos);
    }
    return pass;
}

void ScrollView::onTouchMoved(CCTouch *touch, CCEvent *event)
{
    ViewKeepAlive alive(this);
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(m_touchMovePos);
}

void ScrollView::onTouchEnded(CCTouch *touch, CCEvent *event)
{
    ViewKeepAlive alive(this);
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(m_touchEndPos);
}

void ScrollView::onTouchCancelled(CCTouch *touch, CCEvent *event)
{
    ViewKeepAlive alive(this);
    Layout::onTouchCancelled(touch, event);
    // A cancelled touch ends as a lifted one does: the press flag is cleared, and a bounce or
    // fling may follow.
    if (touch) {
        handleReleaseLogic(touch->getLocation());
    }
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *ScrollView::createCloneInstance()
{
    return ScrollView::create();
}

void ScrollView::copySpecialProperties(Widget *model)
{
    ScrollView *scrollView = dynamic_cast<ScrollView *>(model);
    if (!scrollView) {
        return;
    }
    Layout::copySpecialProperties(model);
    // The panel's copy reads the view's own layout type, not the inner container's that the model uses.
    setLayoutType(scrollView->getLayoutType());
    // A fresh clone is still vertical during this resize and has no listener, so the events it
    // causes go nowhere. The model's scroll position and listener are not copied here.
    setInnerContainerSize(scrollView->getInnerContainerSize());
    setDirection(scrollView->getDirection());
    setBounceEnabled(scrollView->isBounceEnabled());
    setInertiaScrollEnabled(scrollView->isInertiaScrollEnabled());
}

void ScrollView::copyClonedWidgetChildren(Widget *model)
{
    Layout::copyClonedWidgetChildren(model);
}

} // namespace ui
} // namespace tern2d
