/*
 * Turns the data source's cell sizes into a table of start positions, and uses that table both to
 * place cells and to find which indexes the current scroll offset shows. Each scroll leads to
 * fillVisibleCells, which recycles cells outside the window into the free list and requests the
 * missing ones through updateCellAtIndex. m_pCellsUsed, sorted by index, and m_indices describe
 * the same cells and have to change together. Positions must be computed before the content size,
 * and the content size before cells are placed, since each step reads the result of the one
 * before.
 */
#include "GUI/CCScrollView/CCTableView.h"

#include <algorithm>
#include <climits>

#include "GUI/CCScrollView/CCSorting.h"
#include "platform/CCCommon.h"
#include "touch_dispatcher/CCTouch.h"

namespace tern2d {
namespace extension {

// Both lists exist from construction on, so methods can use them even if init never runs. The old
// direction starts as none, so the first _updateContentSize with a real direction also sets the
// scroll offset.
CCTableView::CCTableView()
    : m_pTouchedCell(nullptr),
      m_eVordering(kCCTableViewFillBottomUp),
      m_pCellsUsed(new CCArrayForObjectSorting()),
      m_pCellsFreed(new CCArrayForObjectSorting()),
      m_pDataSource(nullptr),
      m_pTableViewDelegate(nullptr),
      m_eOldDirection(kCCScrollViewDirectionNone)
{
}

CCTableView::~CCTableView()
{
    if (m_pCellsUsed) {
        m_pCellsUsed->release();
    }
    if (m_pCellsFreed) {
        m_pCellsFreed->release();
    }
    unregisterAllScriptHandler();
}

CCTableView *CCTableView::create(CCTableViewDataSource *dataSource, CCSize size)
{
    return create(dataSource, size, nullptr);
}

CCTableView *CCTableView::create(CCTableViewDataSource *dataSource, CCSize size, CCNode *container)
{
    CCTableView *table = new CCTableView();
    if (!table->initWithViewSize(size, container)) {
        table->release();
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    // The data source has to be set by now, since the layout asks it for count and sizes.
    // Positions come first because the content size is read from their last entry.
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

bool CCTableView::initWithViewSize(CCSize size, CCNode *container)
{
    if (!CCScrollView::initWithViewSize(size, container)) {
        return false;
    }
    // The constructor, or an earlier init, already made these lists; they are released here so
    // that replacing them does not leak.
    if (m_pCellsUsed) {
        m_pCellsUsed->release();
    }
    if (m_pCellsFreed) {
        m_pCellsFreed->release();
    }
    m_pCellsUsed = new CCArrayForObjectSorting();
    m_pCellsFreed = new CCArrayForObjectSorting();
    m_indices.clear();
    m_eVordering = kCCTableViewFillBottomUp;
    setDirection(kCCScrollViewDirectionVertical);
    // The qualified call reaches the scroll view's own delegate slot, because setDelegate in this
    // class stores the table delegate instead. The table takes that slot itself and passes
    // scrolling on from scrollViewDidScroll.
    CCScrollView::setDelegate(this);
    return true;
}

void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder order)
{
    if (m_eVordering == order) {
        return;
    }
    m_eVordering = order;
    // With no cells in use there is nothing to place again, so storing the order is enough.
    if (m_pCellsUsed->count() > 0) {
        reloadData();
    }
}

// --- Data source answers ------------------------------------------------------------------------------------

unsigned int CCTableView::cellCount(bool logRefusal)
{
    // A table made without init (a script's `new`) has no container to hold cells.
    const unsigned int n = m_pDataSource && getContainer() ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    // A count past INT_MAX is a negative number from a script (-1 being the all-ones "no index"): no
    // index could be laid out for it, and one more position than cells would wrap to zero.
    if (n <= static_cast<unsigned int>(INT_MAX)) {
        return n;
    }
    // Only _updateCellPositions asks for the log, so a bad count is reported once per layout and
    // not on every scroll.
    if (logRefusal) {
        CCLog("CCTableView: the data source's cell count %u is not a count; the table shows no cells", n);
    }
    return 0;
}

CCSize CCTableView::cellSizeAt(unsigned int idx)
{
    return m_pDataSource ? m_pDataSource->tableCellSizeForIndex(this, idx) : CCSize(0.0f, 0.0f);
}

unsigned int CCTableView::laidOutCount() const
{
    // The positions hold one entry more than there are cells, the end of the last one. The vector
    // is empty only before the first layout.
    return m_vCellsPositions.empty() ? 0 : static_cast<unsigned int>(m_vCellsPositions.size() - 1);
}

// --- Layout -------------------------------------------------------------------------------------------------

void CCTableView::_updateCellPositions()
{
    const unsigned int n = cellCount(true);
    // Entry i is the start of cell i and entry n the total extent, so cell i always ends at entry
    // i + 1. Heights 40, 60 and 50 give 0, 40, 100, 150.
    m_vCellsPositions.resize(n + 1, 0.0f);
    if (n == 0) {
        m_vCellsPositions[0] = 0.0f;
        return;
    }
    float pos = 0.0f;
    for (unsigned int i = 0; i < n; ++i) {
        m_vCellsPositions[i] = pos;
        const CCSize size = cellSizeAt(i);
        pos += m_eDirection == kCCScrollViewDirectionHorizontal ? size.width : size.height;
    }
    m_vCellsPositions[n] = pos;
}

void CCTableView::_updateContentSize()
{
    const unsigned int n = cellCount();
    CCSize size(0.0f, 0.0f);
    if (n > 0) {
        // Read at the laid-out count and not at n: if the data source's count has changed since
        // the layout, this is still the total of the cells that were measured.
        const float extent = m_vCellsPositions[laidOutCount()];
        if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            size = CCSize(extent, m_tViewSize.height);
        } else {
            size = CCSize(m_tViewSize.width, extent);
        }
    }
    setContentSize(size);

    // The offset is reset only when the direction differs from the last one seen, so inserting or
    // removing a cell does not throw the user back to the start. reloadData sets the old direction
    // to none to force the reset.
    if (m_eOldDirection != m_eDirection) {
        if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            setContentOffset(CCPoint(0.0f, 0.0f));
        } else {
            setContentOffset(CCPoint(0.0f, minContainerOffset().y));
        }
        m_eOldDirection = m_eDirection;
    }
}

CCPoint CCTableView::__offsetFromIndex(unsigned int idx)
{
    // An index beyond the cells laid out (a count changed without a reload) sits at the end.
    const float start = m_vCellsPositions.empty()
                            ? 0.0f
                            : m_vCellsPositions[std::min<std::size_t>(idx, m_vCellsPositions.size() - 1)];
    if (m_eDirection == kCCScrollViewDirectionHorizontal) {
        return CCPoint(start, 0.0f);
    }
    return CCPoint(0.0f, start);
}

CCPoint CCTableView::_offsetFromIndex(unsigned int idx)
{
    CCPoint offset = __offsetFromIndex(idx);
    if (m_eVordering == kCCTableViewFillTopDown) {
        // Positions are measured from the top in this order, while y grows upwards, so the start
        // is mirrored and the cell's own height taken off to reach its lower edge. In a content
        // height of 150, a cell starting at 40 with height 60 gets y = 150 - 40 - 60 = 50. A
        // horizontal table has start y 0, so its cells hang from the top edge.
        offset.y = getContainer()->getContentSize().height - offset.y - cellSizeAt(idx).height;
    }
    return offset;
}

int CCTableView::__indexFromOffset(CCPoint offset)
{
    // The smaller of both counts keeps index + 1 inside the positions when the data source's count
    // has grown without a new layout.
    const int n = static_cast<int>(std::min(cellCount(), laidOutCount()));
    const float search = m_eDirection == kCCScrollViewDirectionHorizontal ? offset.x : offset.y;
    int low = 0;
    int high = n - 1;
    while (high >= low) {
        const int index = low + (high - low) / 2;
        const float cellStart = m_vCellsPositions[index];
        const float cellEnd = m_vCellsPositions[index + 1];
        // Both ends are inclusive, so an offset on a shared edge belongs to whichever cell is
        // probed first. With positions 0, 40, 100, 150 the offset 100 gives cell 1, not cell 2.
        if (search >= cellStart && search <= cellEnd) {
            return index;
        }
        if (search < cellStart) {
            high = index - 1;
        } else {
            low = index + 1;
        }
    }
    // low is still 0 when the offset lies before the first cell or there are no cells. Otherwise
    // the search ran off the far end: offset 160 over 0, 40, 100, 150 moves low to 2, then 3, and
    // gives -1.
    return low <= 0 ? 0 : -1;
}

unsigned int CCTableView::_indexFromOffset(CCPoint offset)
{
    const int maxIdx = static_cast<int>(cellCount()) - 1;
    if (m_eVordering == kCCTableViewFillTopDown) {
        // Mirrors y back into a distance from the top, the measure the positions use in this
        // order.
        offset.y = getContainer()->getContentSize().height - offset.y;
    }
    int index = __indexFromOffset(offset);
    if (index == -1) {
        return CC_INVALID_INDEX;
    }
    index = std::max(0, index);
    // Also catches the empty table, where the search answers 0 but maxIdx is -1.
    if (index > maxIdx) {
        return CC_INVALID_INDEX;
    }
    return static_cast<unsigned int>(index);
}

// --- Cells --------------------------------------------------------------------------------------------------

void CCTableView::_setIndexForCell(unsigned int index, CCTableViewCell *cell)
{
    // _offsetFromIndex gives the lower left corner of the cell, so the anchor has to be there too.
    cell->setAnchorPoint(CCPoint(0.0f, 0.0f));
    cell->setPosition(_offsetFromIndex(index));
    cell->setIdx(index);
}

void CCTableView::_addCellIfNecessary(CCTableViewCell *cell)
{
    // acceptsCell lets through a cell that is already a child of the container; it must not be
    // added a second time.
    if (cell->getParent() != getContainer()) {
        getContainer()->addChild(cell);
    }
    m_pCellsUsed->insertSortedObject(cell);
    m_indices.insert(cell->getIdx());
}

void CCTableView::_moveCellOutOfSight(CCTableViewCell *cell)
{
    // The delegate is told first, while the cell still has its index and its place in the
    // container.
    if (m_pTableViewDelegate) {
        m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    }
    if (cell == m_pTouchedCell) {
        // A recycled cell no longer shows what was touched (and may not outlive the free list).
        m_pTouchedCell = nullptr;
    }
    // Joins the free list before leaving the used one, so that a list holds the cell throughout.
    // Both the removal and the erase below look it up by index, so they have to come before
    // reset().
    m_pCellsFreed->addObject(cell);
    m_pCellsUsed->removeSortedObject(cell);
    m_indices.erase(cell->getIdx());
    cell->reset();
    if (cell->getParent() == getContainer()) {
        getContainer()->removeChild(cell, true);
    }
}

bool CCTableView::acceptsCell(CCTableViewCell *cell, unsigned int idx)
{
    if (!cell) {
        CCLog("CCTableView: the data source gave no cell for index %u; skipped", idx);
        return false;
    }
    // The same cell under two indexes would stand in the used list twice, though it can show only
    // one entry.
    if (m_pCellsUsed->containsObject(cell)) {
        CCLog("CCTableView: the data source gave a cell already in use for index %u; skipped", idx);
        return false;
    }
    if (cell->getParent() && cell->getParent() != getContainer()) {
        CCLog("CCTableView: the data source gave a cell that belongs to another node for index %u; skipped", idx);
        return false;
    }
    return true;
}

void CCTableView::rebuildIndices()
{
    // Needed after indexes were shifted in place, because the set still holds the old numbers.
    m_indices.clear();
    const unsigned int n = m_pCellsUsed->count();
    for (unsigned int i = 0; i < n; ++i) {
        m_indices.insert(m_pCellsUsed->sortableAt(i)->getObjectID());
    }
}

void CCTableView::replaceUsedCells()
{
    const unsigned int n = m_pCellsUsed->count();
    for (unsigned int i = 0; i < n; ++i) {
        CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsUsed->objectAtIndex(i));
        // Cells in front of a change can move as well: filled top-down, growing the content from
        // 150 to 190 lifts cell 0, of height 40, from y 110 to 150.
        _setIndexForCell(cell->getIdx(), cell);
    }
}

CCTableViewCell *CCTableView::cellAtIndex(unsigned int idx)
{
    if (m_indices.find(idx) == m_indices.end()) {
        return nullptr;
    }
    return dynamic_cast<CCTableViewCell *>(m_pCellsUsed->objectWithObjectID(idx));
}

CCTableViewCell *CCTableView::dequeueCell()
{
    if (m_pCellsFreed->count() == 0) {
        return nullptr;
    }
    CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsFreed->objectAtIndex(0));
    // The free list may hold the last reference, so the cell is retained across the removal; the
    // autorelease then balances that and leaves the caller to keep it.
    cell->retain();
    m_pCellsFreed->removeObjectAtIndex(0);
    cell->autorelease();
    return cell;
}

void CCTableView::updateCellAtIndex(unsigned int idx)
{
    if (idx == CC_INVALID_INDEX) {
        return;
    }
    const unsigned int n = cellCount();
    // The zero test comes first because n - 1 would wrap to the largest unsigned value.
    if (n == 0 || idx > n - 1) {
        return;
    }
    // The old cell is recycled before the data source is asked, so dequeueCell can hand the same
    // cell back for this index and acceptsCell no longer finds it in use.
    if (CCTableViewCell *old = cellAtIndex(idx)) {
        _moveCellOutOfSight(old);
    }
    CCTableViewCell *cell = m_pDataSource->tableCellAtIndex(this, idx);
    // After a refusal idx stays out of m_indices, so the next fill asks for it again while it is
    // in sight.
    if (!acceptsCell(cell, idx)) {
        return;
    }
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

void CCTableView::insertCellAtIndex(unsigned int idx)
{
    if (idx == CC_INVALID_INDEX) {
        return;
    }
    // The count already includes the new entry, so appending to three cells means idx 3 with n =
    // 4.
    const unsigned int n = cellCount();
    if (n == 0 || idx > n - 1) {
        return;
    }
    // Every cell from idx on now shows the entry one further on; the set of used indexes moves with them
    // (all ids grow by one, so the id order holds).
    for (unsigned int i = m_pCellsUsed->count(); i-- > 0;) {
        CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsUsed->objectAtIndex(i));
        if (cell->getIdx() < idx) {
            break;
        }
        cell->setIdx(cell->getIdx() + 1);
    }
    // With cells 3, 4, 5 in use, an insertion at 4 leaves 3, 5, 6. A stale set would still claim 4
    // and miss 6, and the fill would request a second cell for 6.
    rebuildIndices();
    _updateCellPositions();
    _updateContentSize();
    // Makes the new cell even if idx is out of sight; fillVisibleCells then recycles it along with
    // any cell the insertion pushed out of the window.
    updateCellAtIndex(idx);
    replaceUsedCells();
    fillVisibleCells();
}

void CCTableView::removeCellAtIndex(unsigned int idx)
{
    if (idx == CC_INVALID_INDEX) {
        return;
    }
    // The data source has already dropped the entry, so the index is checked against the cells laid out
    // before: the last cell (and the only one) can be removed too.
    const unsigned int n = laidOutCount();
    if (n == 0 || idx > n - 1) {
        return;
    }
    if (CCTableViewCell *cell = cellAtIndex(idx)) {
        _moveCellOutOfSight(cell);
    }
    const unsigned int used = m_pCellsUsed->count();
    for (unsigned int i = 0; i < used; ++i) {
        CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsUsed->objectAtIndex(i));
        // The cell at idx is already gone, so the ids stay distinct and ascending: 3, 5, 6 after
        // removing 4 becomes 3, 4, 5.
        if (cell->getIdx() > idx) {
            cell->setIdx(cell->getIdx() - 1);
        }
    }
    rebuildIndices();
    _updateCellPositions();
    _updateContentSize();
    replaceUsedCells();
    fillVisibleCells();
}

void CCTableView::reloadData()
{
    // Makes _updateContentSize see a change of direction and set the offset back to the start.
    m_eOldDirection = kCCScrollViewDirectionNone;
    m_pTouchedCell = nullptr;
    const unsigned int used = m_pCellsUsed->count();
    for (unsigned int i = 0; i < used; ++i) {
        CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsUsed->objectAtIndex(i));
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellWillRecycle(this, cell);
        }
        m_pCellsFreed->addObject(cell);
        cell->reset();
        if (cell->getParent() == getContainer()) {
            getContainer()->removeChild(cell, true);
        }
    }
    // Emptied before the new layout, because setting the offset there can already fill the window
    // and must not meet cells of the old one. The recycled cells live on in the free list.
    m_indices.clear();
    m_pCellsUsed->release();
    m_pCellsUsed = new CCArrayForObjectSorting();

    _updateCellPositions();
    _updateContentSize();
    if (cellCount() > 0) {
        scrollViewDidScroll(this);
    }
}

// --- Scrolling ----------------------------------------------------------------------------------------------

void CCTableView::scrollViewDidScroll(CCScrollView *)
{
    if (cellCount() == 0) {
        return;
    }
    if (m_pTableViewDelegate) {
        m_pTableViewDelegate->scrollViewDidScroll(this);
    }
    fillVisibleCells();
}

void CCTableView::fillVisibleCells()
{
    const unsigned int n = cellCount();
    if (n == 0) {
        return;
    }
    const unsigned int maxIdx = n - 1;
    const float scaleX = getContainer()->getScaleX();
    const float scaleY = getContainer()->getScaleY();

    // The negated offset is the window's lower left corner in the container. At scale 1, take
    // heights 40, 60, 50, a view 60 high and offset y -90. Bottom-up searches 90 and then 150,
    // giving cells 1 to 2. Top-down searches 150 and then 90, mirrored to 0 and 60, giving cells 0
    // to 1.
    CCPoint offset = -getContentOffset();
    if (m_eVordering == kCCTableViewFillTopDown) {
        offset.y += m_tViewSize.height / scaleY;
    }
    unsigned int startIdx = _indexFromOffset(offset);
    // The window begins past the last cell, as when scrolled beyond the end, so the last cell is
    // kept. Before the first cell the search already answers 0.
    if (startIdx == CC_INVALID_INDEX) {
        startIdx = maxIdx;
    }
    if (m_eVordering == kCCTableViewFillTopDown) {
        offset.y -= m_tViewSize.height / scaleY;
    } else {
        offset.y += m_tViewSize.height / scaleY;
    }
    offset.x += m_tViewSize.width / scaleX;
    unsigned int endIdx = _indexFromOffset(offset);
    if (endIdx == CC_INVALID_INDEX) {
        endIdx = maxIdx;
    }

    // The used list is in index order, so cells before the window are all at its front and those
    // after it at its back; each loop can stop at the first cell that stays.
    while (m_pCellsUsed->count() > 0) {
        CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsUsed->objectAtIndex(0));
        if (cell->getIdx() >= startIdx) {
            break;
        }
        _moveCellOutOfSight(cell);
    }
    // Cells beyond the count (an entry dropped without a reload) go too.
    while (m_pCellsUsed->count() > 0) {
        CCTableViewCell *cell = static_cast<CCTableViewCell *>(m_pCellsUsed->lastObject());
        if (cell->getIdx() <= endIdx) {
            break;
        }
        _moveCellOutOfSight(cell);
    }
    // Cells still in sight are left as they are. endIdx is below INT_MAX because cellCount refuses
    // larger counts, so i cannot wrap.
    for (unsigned int i = startIdx; i <= endIdx; ++i) {
        if (m_indices.find(i) == m_indices.end()) {
            updateCellAtIndex(i);
        }
    }
}

// --- Touches ------------------------------------------------------------------------------------------------

bool CCTableView::ccTouchBegan(CCTouch *touch, CCEvent *event)
{
    if (!isVisible()) {
        return false;
    }
    // A touch the scroll view declines (outside the view, a fourth finger) says nothing about the cells.
    if (!CCScrollView::ccTouchBegan(touch, event)) {
        return false;
    }
    // Only a single finger can press a cell; a further one ends the press and takes the highlight
    // back.
    if (m_pTouches->count() == 1) {
        const CCPoint point = getContainer()->convertTouchToNodeSpace(touch);
        const unsigned int index = _indexFromOffset(point);
        m_pTouchedCell = index == CC_INVALID_INDEX ? nullptr : cellAtIndex(index);
        if (m_pTouchedCell && m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellHighlight(this, m_pTouchedCell);
        }
    } else if (m_pTouchedCell) {
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
    return true;
}

void CCTableView::ccTouchMoved(CCTouch *touch, CCEvent *event)
{
    CCScrollView::ccTouchMoved(touch, event);
    // Checked after the scroll view has handled the move. Once the touch counts as a drag, the
    // press is dropped and its release will not be a tap.
    if (m_pTouchedCell && isTouchMoved()) {
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
}

void CCTableView::ccTouchEnded(CCTouch *touch, CCEvent *event)
{
    if (!isVisible()) {
        return;
    }
    if (m_pTouchedCell) {
        CCRect bb = boundingBox();
        // boundingBox is in the parent's space, while the touch location compared below is in
        // world space, so the origin is converted first.
        if (m_pParent) {
            bb.origin = m_pParent->convertToWorldSpace(bb.origin);
        }
        CCTableViewCell *cell = m_pTouchedCell;
        // Cleared before the delegate is called, so the press is already over for the table
        // whatever the callbacks do, such as reloading.
        m_pTouchedCell = nullptr;
        if (m_pTableViewDelegate) {
            // A press released outside the table is no tap, but the cell must not stay highlighted.
            m_pTableViewDelegate->tableCellUnhighlight(this, cell);
            if (bb.containsPoint(touch->getLocation())) {
                m_pTableViewDelegate->tableCellTouched(this, cell);
            }
        }
    }
    CCScrollView::ccTouchEnded(touch, event);
}

void CCTableView::ccTouchCancelled(CCTouch *touch, CCEvent *event)
{
    CCScrollView::ccTouchCancelled(touch, event);
    // A cancelled press only loses its highlight; tableCellTouched is not called.
    if (m_pTouchedCell) {
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
}

void CCTableView::unregisterAllScriptHandler()
{
    // Relies on the kinds being consecutive, with kNumberOfCellsInTableView the last; a kind added
    // after it would be left registered.
    for (int kind = kTableViewScroll; kind <= kNumberOfCellsInTableView; ++kind) {
        unregisterScriptHandler(kind);
    }
}

} // namespace extension
} // namespace tern2d
