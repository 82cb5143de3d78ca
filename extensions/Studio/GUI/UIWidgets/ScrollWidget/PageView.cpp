/*
 * Shows a row of child panels one at a time and slides the whole row sideways, by drag or by a
 * timed turn. Touches on the view itself, or passed up from a child through checkChildInfo, reach
 * the press, move and release handlers; release picks a target, and scrollToPage records a
 * distance and speed that update spends frame by frame. A page sits both in the pages array and
 * among the node's children, so it must enter through addPage or insertPage. The current index
 * decides where pages stand, the boundary pages where motion stops.
 */
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"

#include <cmath>

#include "Studio/GUI/UIWidgets/ScrollWidget/ViewKeepAlive.h"
#include "cocoa/CCArray.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

ObjectFactory::TInfo PageView::Type("PageView", &PageView::createInstance);

namespace {

// Every turn takes this long, however far it goes.
const float kTurnTime = 0.2f;

// The cast is unchecked: it holds because acceptsPage admits only container widgets. The index
// must be below the count.
Layout *pageAt(CCArray *pages, unsigned int index)
{
    return static_cast<Layout *>(pages->objectAtIndex(index));
}

} // namespace

PageView::PageView()
    : m_nCurPageIdx(0)
    , m_pPages(nullptr)
    , m_touchMoveDir(PAGEVIEW_TOUCHLEFT)
    , m_fTouchStartLocation(0.0f)
    , m_fTouchMoveStartLocation(0.0f)
    , m_pLeftChild(nullptr)
    , m_pRightChild(nullptr)
    , m_fLeftBoundary(0.0f)
    , m_fRightBoundary(0.0f)
    , m_bIsAutoScrolling(false)
    , m_fAutoScrollDistance(0.0f)
    , m_fAutoScrollSpeed(0.0f)
    , m_nAutoScrollDir(0)
    , m_fChildFocusCancelOffset(5.0f)
    , m_pPageViewEventListener(nullptr)
    , m_pfnPageViewEventSelector(nullptr)
{
}

// The array is null when init failed early. It is emptied before the release because getPages
// hands it out, and a holder elsewhere would otherwise keep the pages alive.
PageView::~PageView()
{
    if (m_pPages) {
        m_pPages->removeAllObjects();
        m_pPages->release();
    }
    m_pPageViewEventListener = nullptr;
    m_pfnPageViewEventSelector = nullptr;
}

PageView *PageView::create()
{
    PageView *view = new PageView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

CCObject *PageView::createInstance()
{
    return create();
}

bool PageView::init()
{
    if (!Layout::init()) {
        return false;
    }
    replaceRetained(m_pPages, CCArray::create());
    setClippingEnabled(true);
    setTouchEnabled(true);
    return true;
}

// Scheduled on each entry, not in init: removing a node with cleanup unschedules its update, and a
// view put back without this would never finish a turn.
void PageView::onEnter()
{
    Layout::onEnter();
    scheduleUpdate();
}

std::string PageView::getDescription() const
{
    return "PageView";
}

// --- Pages -------------------------------------------------------------------------------------------------

// A page must be a panel (read from its type, never by casting what the caller passed), not yet a page,
// and free to become this view's child: one the node tree refused would sit in the pages unseen.
bool PageView::acceptsPage(Layout *page)
{
    return page && page->getWidgetType() == WidgetTypeContainer && !m_pPages->containsObject(page) &&
           !page->getParent();
}

// An index past the end is not kept: with two pages, index 7 and forceCreate put the widget in a
// new page that becomes index 2.
void PageView::addWidgetToPage(Widget *widget, int pageIdx, bool forceCreate)
{
    if (!widget || pageIdx < 0) {
        return;
    }
    if (static_cast<unsigned int>(pageIdx) < m_pPages->count()) {
        pageAt(m_pPages, static_cast<unsigned int>(pageIdx))->addChild(widget);
        return;
    }
    if (!forceCreate) {
        return;
    }
    Layout *newPage = Layout::create();
    if (!newPage) {
        return;
    }
    newPage->setSize(m_size);
    newPage->addChild(widget);
    addPage(newPage);
}

void PageView::addPage(Layout *page)
{
    if (!acceptsPage(page)) {
        return;
    }
    if (!page->getSize().equals(m_size)) {
        page->setSize(m_size);
    }
    // Counted before the page is added, so it is the new page's index: with two pages 300 wide and
    // page 1 current, the new one stands at (2 - 1) x 300 = 300.
    const int pageCount = static_cast<int>(m_pPages->count());
    page->setPosition(CCPoint(static_cast<float>(pageCount - m_nCurPageIdx) * m_size.width, 0.0f));
    m_pPages->addObject(page);
    addChild(page);
    updateBoundaryPages();
}

void PageView::insertPage(Layout *page, int idx)
{
    if (idx < 0 || !acceptsPage(page)) {
        return;
    }
    const int pageCount = static_cast<int>(m_pPages->count());
    if (idx >= pageCount) {
        addPage(page);
        return;
    }
    m_pPages->insertObject(page, static_cast<unsigned int>(idx));
    page->setPosition(CCPoint(static_cast<float>(idx - m_nCurPageIdx) * m_size.width, 0.0f));
    addChild(page);
    if (!page->getSize().equals(m_size)) {
        page->setSize(m_size);
    }
    // The pages behind the new one have moved up by one index, so each stands one view width
    // further right.
    for (unsigned int i = static_cast<unsigned int>(idx) + 1; i < m_pPages->count(); ++i) {
        Layout *behind = pageAt(m_pPages, i);
        behind->setPosition(CCPoint(behind->getPosition().x + m_size.width, 0.0f));
    }
    updateBoundaryPages();
}

void PageView::removePage(Layout *page)
{
    if (!page) {
        return;
    }
    removeChild(page);
    updateChildrenPosition();
    updateBoundaryPages();
}

void PageView::removePageAtIndex(int index)
{
    if (Layout *page = getPage(index)) {
        removePage(page);
    }
}

void PageView::removeAllPages()
{
    removeAllChildren();
}

Layout *PageView::getPage(int index)
{
    if (index < 0 || static_cast<unsigned int>(index) >= m_pPages->count()) {
        return nullptr;
    }
    return pageAt(m_pPages, static_cast<unsigned int>(index));
}

// Puts the row back on whole page positions, which drops any drag offset. An index past the end
// falls to the last page: with page 2 of three current, removing one leaves index 1.
void PageView::updateChildrenPosition()
{
    if (!m_pPages) {
        return;
    }
    const int pageCount = static_cast<int>(m_pPages->count());
    if (pageCount <= 0) {
        m_nCurPageIdx = 0;
        return;
    }
    if (m_nCurPageIdx >= pageCount) {
        m_nCurPageIdx = pageCount - 1;
    }
    for (int i = 0; i < pageCount; ++i) {
        pageAt(m_pPages, static_cast<unsigned int>(i))
            ->setPosition(CCPoint(static_cast<float>(i - m_nCurPageIdx) * m_size.width, 0.0f));
    }
}

void PageView::updateBoundaryPages()
{
    if (!m_pPages || m_pPages->count() == 0) {
        m_pLeftChild = nullptr;
        m_pRightChild = nullptr;
        return;
    }
    m_pLeftChild = pageAt(m_pPages, 0);
    m_pRightChild = pageAt(m_pPages, m_pPages->count() - 1);
}

// --- Children ----------------------------------------------------------------------------------------------

// However a page leaves (removePage, removeChild or the page's own removeFromParent), the pages close up
// and the boundary pages and the current index follow, so neither names a page that is gone.
void PageView::removeChild(CCNode *child, bool cleanup)
{
    // Asked before the removal: afterwards the array no longer knows the child, and the child
    // itself may be destroyed.
    const bool page = child && m_pPages && m_pPages->containsObject(child);
    if (page) {
        // The node tree still holds the page here, so dropping the array's reference does not
        // destroy it.
        m_pPages->removeObject(child);
    }
    Layout::removeChild(child, cleanup);
    if (page) {
        updateChildrenPosition();
        updateBoundaryPages();
    }
}

void PageView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

// The boundary pages are set to null through the emptied array before the panel lets its children
// go, so they do not point at destroyed pages.
void PageView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (m_pPages) {
        m_pPages->removeAllObjects();
    }
    m_nCurPageIdx = 0;
    updateBoundaryPages();
    Layout::removeAllChildrenWithCleanup(cleanup);
}

void PageView::setLayoutType(LayoutType)
{
}

LayoutType PageView::getLayoutType() const
{
    return LAYOUT_ABSOLUTE;
}

// Arranging children here would overwrite the positions that drags and turns give the pages.
void PageView::doLayout()
{
    m_bDoLayoutDirty = false;
}

// May run before init has made the pages. Otherwise the row is spaced anew: with page 1 current,
// page 2 goes from x = 300 to 400 when the view widens from 300 to 400.
void PageView::onSizeChanged()
{
    Layout::onSizeChanged();
    m_fRightBoundary = m_size.width;
    if (!m_pPages) {
        return;
    }
    for (unsigned int i = 0; i < m_pPages->count(); ++i) {
        pageAt(m_pPages, i)->setSize(m_size);
    }
    updateChildrenPosition();
}

// --- Motion ------------------------------------------------------------------------------------------------

void PageView::movePages(float offset)
{
    for (unsigned int i = 0; i < m_pPages->count(); ++i) {
        Layout *page = pageAt(m_pPages, i);
        m_movePagePoint = CCPoint(page->getPosition().x + offset, page->getPosition().y);
        page->setPosition(m_movePagePoint);
    }
}

// Tests one edge and shortens the move so that it lands exactly on the view's. In a view 300 wide,
// dragging left with the last page's right edge at 310 and an offset of -25 would leave it at 285,
// so the row moves by -10 instead.
bool PageView::scrollPages(float touchOffset)
{
    if (m_pPages->count() == 0 || !m_pLeftChild || !m_pRightChild) {
        return false;
    }
    switch (m_touchMoveDir) {
    case PAGEVIEW_TOUCHLEFT: {
        const float right = m_pRightChild->getRightInParent();
        if (right + touchOffset <= m_fRightBoundary) {
            movePages(m_fRightBoundary - right);
            return false;
        }
        break;
    }
    case PAGEVIEW_TOUCHRIGHT: {
        const float left = m_pLeftChild->getLeftInParent();
        if (left + touchOffset >= m_fLeftBoundary) {
            movePages(m_fLeftBoundary - left);
            return false;
        }
        break;
    }
    }
    movePages(touchOffset);
    return true;
}

// The distance is what brings the page to x = 0: a page at 300 gives -300, a speed of 1500 and
// direction 0, leftward. The index changes before the motion, so getCurPageIndex already names the
// target during the turn. A page already at 0 ends its turn on the next update.
void PageView::scrollToPage(int idx)
{
    if (idx < 0 || static_cast<unsigned int>(idx) >= m_pPages->count()) {
        return;
    }
    m_nCurPageIdx = idx;
    m_fAutoScrollDistance = -pageAt(m_pPages, static_cast<unsigned int>(idx))->getPosition().x;
    m_fAutoScrollSpeed = std::fabs(m_fAutoScrollDistance) / kTurnTime;
    m_nAutoScrollDir = m_fAutoScrollDistance > 0 ? 1 : 0;
    m_bIsAutoScrolling = true;
}

// The distance keeps its sign and runs towards 0, while step is a positive length. From -300 at
// 1500 per second, frames of 0.016 s take 24 each; twelve of them leave -12, and the thirteenth
// step is cut to 12 so the page stops in place.
void PageView::update(float dt)
{
    if (!m_bIsAutoScrolling) {
        return;
    }
    ViewKeepAlive alive(this);
    float step = m_fAutoScrollSpeed * dt;
    if (m_nAutoScrollDir == 0) {
        if (m_fAutoScrollDistance + step >= 0.0f) {
            step = -m_fAutoScrollDistance;
            m_fAutoScrollDistance = 0.0f;
            m_bIsAutoScrolling = false;
        } else {
            m_fAutoScrollDistance += step;
        }
        scrollPages(-step);
    } else {
        if (m_fAutoScrollDistance - step <= 0.0f) {
            step = m_fAutoScrollDistance;
            m_fAutoScrollDistance = 0.0f;
            m_bIsAutoScrolling = false;
        } else {
            m_fAutoScrollDistance -= step;
        }
        scrollPages(step);
    }
    // Sent last, when the turn's state is settled, so a listener can start another turn. A slide
    // back to the same page sends it too.
    if (!m_bIsAutoScrolling) {
        pageTurningEvent();
    }
}

void PageView::addEventListenerPageView(CCObject *target, SEL_PageViewEvent selector)
{
    m_pPageViewEventListener = target;
    m_pfnPageViewEventSelector = selector;
}

void PageView::pageTurningEvent()
{
    if (m_pPageViewEventListener && m_pfnPageViewEventSelector) {
        (m_pPageViewEventListener->*m_pfnPageViewEventSelector)(this, PAGEVIEW_EVENT_TURNING);
    }
}

// --- Touches -----------------------------------------------------------------------------------------------

void PageView::handlePressLogic(const CCPoint &touchPoint)
{
    const CCPoint nsp = convertToNodeSpace(touchPoint);
    m_fTouchMoveStartLocation = nsp.x;
    m_fTouchStartLocation = nsp.x;
}

// A move with no sideways part keeps the last direction. The direction must be set before
// scrollPages, which picks the edge to test from it.
void PageView::handleMoveLogic(const CCPoint &touchPoint)
{
    const CCPoint nsp = convertToNodeSpace(touchPoint);
    const float offset = nsp.x - m_fTouchMoveStartLocation;
    m_fTouchMoveStartLocation = nsp.x;
    if (offset < 0) {
        m_touchMoveDir = PAGEVIEW_TOUCHLEFT;
    } else if (offset > 0) {
        m_touchMoveDir = PAGEVIEW_TOUCHRIGHT;
    }
    scrollPages(offset);
}

// Decides from where the current page stands; the release point is ignored. In a view 300 wide, a
// page at x = -150 turns to the next one, while at -149 it slides back. The first and last page
// lack a neighbour on one side, so there the row is just moved back.
void PageView::handleReleaseLogic(const CCPoint &)
{
    const unsigned int pageCount = m_pPages->count();
    if (pageCount == 0) {
        return;
    }
    Layout *curPage = pageAt(m_pPages, static_cast<unsigned int>(m_nCurPageIdx));
    const float curPageLocation = curPage->getPosition().x;
    const float boundary = m_size.width / 2.0f;
    // With no width no drag can reach half a page: a view of zero width only ever slides back.
    if (!(m_size.width > 0.0f)) {
        scrollToPage(m_nCurPageIdx);
    } else if (curPageLocation <= -boundary) {
        if (static_cast<unsigned int>(m_nCurPageIdx) >= pageCount - 1) {
            scrollPages(-curPageLocation);
        } else {
            scrollToPage(m_nCurPageIdx + 1);
        }
    } else if (curPageLocation >= boundary) {
        if (m_nCurPageIdx <= 0) {
            scrollPages(-curPageLocation);
        } else {
            scrollToPage(m_nCurPageIdx - 1);
        }
    } else {
        scrollToPage(m_nCurPageIdx);
    }
}

// A move within the threshold does not advance the stored location, so the first one past it
// carries all the travel so far: at 6 units, in an unscaled view, the row moves by 6 at once.
void PageView::interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint)
{
    switch (handleState) {
    case 0:
        handlePressLogic(touchPoint);
        break;
    case 1:
        // Only sideways travel takes the touch from the child: vertical travel belongs to it.
        if (sender && std::fabs(sender->getTouchStartPos().x - touchPoint.x) > m_fChildFocusCancelOffset) {
            sender->setFocused(false);
            handleMoveLogic(touchPoint);
        }
        break;
    case 2:
    // A cancelled touch ends the drag as a lifted one does, so the pages never stay half turned.
    case 3:
        handleReleaseLogic(touchPoint);
        break;
    default:
        break;
    }
}

void PageView::checkChildInfo(int state, Widget *sender, const CCPoint &point)
{
    interceptTouchEvent(state, sender, point);
}

bool PageView::onTouchBegan(CCTouch *touch, CCEvent *event)
{
    const bool pass = Layout::onTouchBegan(touch, event);
    if (m_bHitted && touch) {
        handlePressLogic(touch->getLocation());
    }
    return pass;
}

// The view's focus is not re-evaluated while it moves: the drag belongs to it wherever the finger goes.
void PageView::onTouchMoved(CCTouch *touch, CCEvent *)
{
    if (!touch) {
        return;
    }
    ViewKeepAlive alive(this);
    m_touchMovePos = touch->getLocation();
    handleMoveLogic(m_touchMovePos);
    // The panel's own move handling is not called, so the parent has to be told, and the touch
    // event sent, from here.
    if (Widget *parent = getWidgetParent()) {
        parent->checkChildInfo(1, this, m_touchMovePos);
    }
    sendTouchEvent(TOUCH_EVENT_MOVED);
}

void PageView::onTouchEnded(CCTouch *touch, CCEvent *event)
{
    ViewKeepAlive alive(this);
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(m_touchEndPos);
}

void PageView::onTouchCancelled(CCTouch *touch, CCEvent *event)
{
    ViewKeepAlive alive(this);
    Layout::onTouchCancelled(touch, event);
    if (touch) {
        handleReleaseLogic(touch->getLocation());
    }
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *PageView::createCloneInstance()
{
    return PageView::create();
}

void PageView::copySpecialProperties(Widget *model)
{
    if (dynamic_cast<PageView *>(model)) {
        Layout::copySpecialProperties(model);
    }
}

// Going through addPage puts each copy in the clone's pages array as well as among its children. A
// fresh clone has index 0, so its row starts at x = 0 whatever page the model shows.
void PageView::copyClonedWidgetChildren(Widget *model)
{
    PageView *pageView = dynamic_cast<PageView *>(model);
    if (!pageView) {
        return;
    }
    CCArray *pages = pageView->getPages();
    for (unsigned int i = 0; i < pages->count(); ++i) {
        if (Layout *copy = dynamic_cast<Layout *>(pageAt(pages, i)->clone())) {
            addPage(copy);
        }
    }
}

} // namespace ui
} // namespace tern2d
