// A scroll view over a long list of cells that creates only the cells in sight and reuses the ones that
// leave it. A data source tells the count, sizes and cells; a delegate hears about touches on cells.
#pragma once

#include <set>
#include <vector>

#include "GUI/CCScrollView/CCScrollView.h"
#include "GUI/CCScrollView/CCTableViewCell.h"

namespace tern2d {
namespace extension {

class CCTableView;
class CCArrayForObjectSorting;

enum CCTableViewVerticalFillOrder
{
    kCCTableViewFillTopDown,  // cell 0 at the top
    kCCTableViewFillBottomUp, // cell 0 at the bottom
};

// Kinds of script handlers a table view keeps, beside the scroll view's.
enum
{
    kTableViewScroll = kScrollViewScroll,
    kTableViewZoom = kScrollViewZoom,
    kTableCellTouched,
    kTableCellHighLight,
    kTableCellUnhighLight,
    kTableCellWillRecycle,
    kTableCellSizeForIndex,
    kTableCellSizeAtIndex,
    kNumberOfCellsInTableView,
};

class CCTableViewDataSource
{
public:
    virtual ~CCTableViewDataSource() {}
    // By default every cell has the size cellSizeForTable gives.
    virtual CCSize tableCellSizeForIndex(CCTableView *table, unsigned int idx)
    {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual CCSize cellSizeForTable(CCTableView *table)
    {
        (void)table;
        return CCSize(0.0f, 0.0f);
    }
    // The cell to show at idx: one taken from dequeueCell or a new one.
    virtual CCTableViewCell *tableCellAtIndex(CCTableView *table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(CCTableView *table) = 0;
};

class CCTableViewDelegate : public CCScrollViewDelegate
{
public:
    virtual void tableCellTouched(CCTableView *table, CCTableViewCell *cell) = 0;
    virtual void tableCellHighlight(CCTableView *table, CCTableViewCell *cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellUnhighlight(CCTableView *table, CCTableViewCell *cell)
    {
        (void)table;
        (void)cell;
    }
    virtual void tableCellWillRecycle(CCTableView *table, CCTableViewCell *cell)
    {
        (void)table;
        (void)cell;
    }
};

// The table is its own scroll-view delegate. Every operation asks the data source for the current count,
// but the cell positions are computed only on creation and by reloadData, insertCellAtIndex and
// removeCellAtIndex: the count must not change without one of them. Main thread only.
class CCTableView : public CCScrollView, public CCScrollViewDelegate
{
public:
    CCTableView();
    virtual ~CCTableView();

    // Autoreleased, laid out for the data source's cells (not retained), or null.
    static CCTableView *create(CCTableViewDataSource *dataSource, CCSize size);
    static CCTableView *create(CCTableViewDataSource *dataSource, CCSize size, CCNode *container);
    // Vertical, bottom-up, no cells.
    virtual bool initWithViewSize(CCSize size, CCNode *container = nullptr) override;

    // Neither is retained. A table without a data source has no cells.
    CCTableViewDataSource *getDataSource() { return m_pDataSource; }
    void setDataSource(CCTableViewDataSource *source) { m_pDataSource = source; }
    CCTableViewDelegate *getDelegate() { return m_pTableViewDelegate; }
    void setDelegate(CCTableViewDelegate *delegate) { m_pTableViewDelegate = delegate; }

    // Reloads when the order changes while cells are in use.
    void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
    CCTableViewVerticalFillOrder getVerticalFillOrder() { return m_eVordering; }

    // Asks the data source for the cell at idx again.
    void updateCellAtIndex(unsigned int idx);
    // After the data source gained an entry at idx: later cells move one index on.
    void insertCellAtIndex(unsigned int idx);
    // After the data source dropped the entry at idx: its cell is recycled, later cells move one back.
    void removeCellAtIndex(unsigned int idx);
    // Recycles every cell, lays out the data source's cells afresh and scrolls back to the start.
    void reloadData();
    // A recycled cell (autoreleased), or null when there is none.
    CCTableViewCell *dequeueCell();
    // The cell in use at idx, or null.
    CCTableViewCell *cellAtIndex(unsigned int idx);

    // Fills the visible window after every offset change.
    virtual void scrollViewDidScroll(CCScrollView *view) override;
    virtual void scrollViewDidZoom(CCScrollView *view) override { (void)view; }

    virtual bool ccTouchBegan(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchMoved(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchEnded(CCTouch *touch, CCEvent *event) override;
    virtual void ccTouchCancelled(CCTouch *touch, CCEvent *event) override;

    // Gives back the handler ids of every kind.
    void unregisterAllScriptHandler();

    // Sizes the container for the cells laid out (scripts call it after changing the cell sizes).
    void _updateContentSize();

protected:
    // Start of cell idx along the scroll axis, as a point.
    CCPoint __offsetFromIndex(unsigned int idx);
    // Where cell idx sits in the container.
    CCPoint _offsetFromIndex(unsigned int idx);
    // The cell covering an offset along the scroll axis: 0 before the first, -1 after the last.
    int __indexFromOffset(CCPoint offset);
    // The same in container space and fill order; CC_INVALID_INDEX after the last cell.
    unsigned int _indexFromOffset(CCPoint offset);

    void _moveCellOutOfSight(CCTableViewCell *cell);
    void _setIndexForCell(unsigned int index, CCTableViewCell *cell);
    void _addCellIfNecessary(CCTableViewCell *cell);
    void _updateCellPositions();

    CCTableViewCell *m_pTouchedCell; // not retained
    CCTableViewVerticalFillOrder m_eVordering;
    std::set<unsigned int> m_indices; // the indexes that have a cell in use
    std::vector<float> m_vCellsPositions;
    CCArrayForObjectSorting *m_pCellsUsed;  // owned
    CCArrayForObjectSorting *m_pCellsFreed; // owned
    CCTableViewDataSource *m_pDataSource;   // not retained
    CCTableViewDelegate *m_pTableViewDelegate; // not retained
    CCScrollViewDirection m_eOldDirection;

private:
    // The data source's count; 0 for an answer that is no count (logged when asked to).
    unsigned int cellCount(bool logRefusal = false);
    CCSize cellSizeAt(unsigned int idx);
    // The number of cells the positions were computed for.
    unsigned int laidOutCount() const;
    // Recycles the cells that left the visible window and asks for the ones that entered it.
    void fillVisibleCells();
    // Places every cell in use again at its own index.
    void replaceUsedCells();
    // The used-index set made again from the cells in use.
    void rebuildIndices();
    // Whether a cell the data source gave for idx can be used.
    bool acceptsCell(CCTableViewCell *cell, unsigned int idx);
};

} // namespace extension
} // namespace tern2d
