/*
 * Turns touches into item selection and activation, and computes positions for the menu's
 * children. A touch runs through ccTouchBegan and ccTouchMoved to ccTouchEnded or
 * ccTouchCancelled; m_eState and m_pSelectedItem carry the result from one callback to the next,
 * and itemForTouch does the hit test. The factories lead to initWithArray, which stores the touch
 * settings and moves the origin to the window's centre. Layouts run when they are called, so a
 * child added or resized afterwards needs another call. The two grid layouts check their counts
 * with readCounts, measure in a first pass and place in a second.
 */
#include "menu_nodes/CCMenu.h"

#include <cmath>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/CCCommon.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

namespace tern2d {

namespace {

// Gap between neighbours for the two layouts that take no padding argument; the grid layouts use
// fixed gaps of their own.
const float kDefaultPadding = 5;

// The counts of a rows or columns list, read up to the first element that is not a CCInteger. False
// (logged) when there is no usable count or one of them is 0 or less: such a list cannot lay anything out.
bool readCounts(CCArray *list, std::vector<unsigned int> &counts, const char *operation)
{
    // A null list skips the loop and is refused below like an empty one.
    if (list) {
        for (unsigned int i = 0; i < list->count(); ++i) {
            CCInteger *count = dynamic_cast<CCInteger *>(list->objectAtIndex(i));
            if (!count) {
                // The counts read so far stay valid: 3, 2, a string, 4 is read as 3 and 2.
                break;
            }
            // Checked before the cast, since a negative count would become a huge unsigned one.
            // Zero must not get through either: the second pass of both grid layouts uses 0 to
            // mean that no row or column has been started.
            if (count->getValue() <= 0) {
                CCLog("CCMenu::%s: count %u is %d; nothing is laid out", operation, i, count->getValue());
                return false;
            }
            counts.push_back(static_cast<unsigned int>(count->getValue()));
        }
    }
    if (counts.empty()) {
        CCLog("CCMenu::%s: no counts; nothing is laid out", operation);
        return false;
    }
    return true;
}

// The larger of `current` and `size`, truncated; a NaN size leaves it unchanged.
unsigned int widerOf(unsigned int current, float size)
{
    // A negative size is never above `current`, so it returns here and does not reach the cast,
    // where converting it to unsigned would be undefined. With 40, a size of 52.7 gives 52; with
    // 60 it leaves 60.
    if (std::isnan(size) || static_cast<float>(current) >= size) {
        return current;
    }
    return static_cast<unsigned int>(size);
}

// The cast is unchecked, so this is meant for m_pChildren, whose elements are nodes, and not for
// an array handed in by a caller.
CCNode *childAt(CCArray *children, unsigned int i)
{
    return static_cast<CCNode *>(children->objectAtIndex(i));
}

} // namespace

// Starts disabled, so a menu that was never initialised claims no touch; initWithArray switches it
// on.
CCMenu::CCMenu()
    : m_bEnabled(false)
    , m_eState(kCCMenuStateWaiting)
    , m_pSelectedItem(nullptr)
{
}

// ---- Creation ------------------------------------------------------------------------------------------------

CCMenu *CCMenu::create()
{
    return createWithArray(nullptr);
}

// The closing null is required: the loop in createWithItems has no other end and would read past
// the arguments, which is undefined.
CCMenu *CCMenu::create(CCMenuItem *item, ...)
{
    va_list args;
    va_start(args, item);
    CCMenu *menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

CCMenu *CCMenu::createWithItem(CCMenuItem *item)
{
    // The null closes the argument list. A null `item` ends it at once and gives an empty menu.
    return create(item, nullptr);
}

CCMenu *CCMenu::createWithItems(CCMenuItem *firstItem, va_list args)
{
    // Stays null when there is no first item, and then `args` is not read at all.
    CCArray *items = nullptr;
    if (firstItem) {
        items = CCArray::create();
        items->addObject(firstItem);
        for (CCMenuItem *item = va_arg(args, CCMenuItem *); item; item = va_arg(args, CCMenuItem *)) {
            items->addObject(item);
        }
    }
    return createWithArray(items);
}

CCMenu *CCMenu::createWithArray(CCArray *items)
{
    // The reference from `new` is dropped on failure, which destroys the menu, or given to the
    // autorelease pool on success. A caller keeps the menu by retaining it or adding it to a
    // parent.
    CCMenu *menu = new CCMenu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool CCMenu::init()
{
    return initWithArray(nullptr);
}

bool CCMenu::initWithArray(CCArray *items)
{
    if (!CCLayer::init()) {
        return false;
    }
    // Stored only: the menu registers when it enters the stage.
    setTouchPriority(kCCMenuHandlerPriority);
    // One touch per callback, which is the form the ccTouch methods below handle.
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);

    m_bEnabled = true;

    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    // With the anchor ignored for positioning, the position places the node's own origin. In a 480
    // by 320 window, point (0, 0) of the menu lands at (240, 160), and the layouts that centre
    // their items on the origin depend on that.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(winSize);
    setPosition(CCPoint(winSize.width / 2, winSize.height / 2));

    if (items) {
        for (unsigned int i = 0; i < items->count(); ++i) {
            CCNode *item = dynamic_cast<CCNode *>(items->objectAtIndex(i));
            if (!item) {
                CCLog("CCMenu::initWithArray: element %u is not a node; left out", i);
                continue;
            }
            // The z order is the element's index in the array, so a skipped element leaves a gap:
            // without element 1, elements 0 and 2 get the orders 0 and 2.
            addChild(item, static_cast<int>(i));
        }
    }

    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;

    // Lets a colour or opacity set on the menu reach its items.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// ---- Children ------------------------------------------------------------------------------------------------

void CCMenu::addChild(CCNode *child)
{
    CCLayerRGBA::addChild(child);
}

void CCMenu::addChild(CCNode *child, int zOrder)
{
    CCLayerRGBA::addChild(child, zOrder);
}

void CCMenu::addChild(CCNode *child, int zOrder, int tag)
{
    CCLayerRGBA::addChild(child, zOrder, tag);
}

void CCMenu::removeChild(CCNode *child, bool cleanup)
{
    // The menu holds no reference of its own, so the pointer is forgotten before the base class
    // lets the child go. The state is left alone: a touch in progress keeps being tracked and can
    // still pick up another item in ccTouchMoved.
    if (child && child == m_pSelectedItem) {
        m_pSelectedItem = nullptr;
    }
    CCLayerRGBA::removeChild(child, cleanup);
}

void CCMenu::removeAllChildrenWithCleanup(bool cleanup)
{
    // The selected item may be released with the others.
    m_pSelectedItem = nullptr;
    CCLayerRGBA::removeAllChildrenWithCleanup(cleanup);
}

// ---- Touches -------------------------------------------------------------------------------------------------

void CCMenu::registerWithTouchDispatcher()
{
    // The last argument makes the dispatcher swallow a touch once ccTouchBegan has returned true
    // for it.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

void CCMenu::setHandlerPriority(int newPriority)
{
    // The stored touch priority is not changed, so a later registerWithTouchDispatcher goes back
    // to it.
    CCDirector::sharedDirector()->getTouchDispatcher()->setPriority(newPriority, this);
}

bool CCMenu::ccTouchBegan(CCTouch *touch, CCEvent *)
{
    // The state test keeps the menu to one touch at a time: a second finger is refused while the
    // first is tracked.
    if (m_eState != kCCMenuStateWaiting || !isVisible() || !m_bEnabled) {
        return false;
    }
    // A menu inside a hidden parent is not drawn but still reports itself visible, so the whole
    // chain of ancestors is checked.
    for (CCNode *ancestor = m_pParent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) {
            return false;
        }
    }
    // Overwrites what an earlier touch may have left, since ccTouchEnded and ccTouchCancelled
    // reset the state but not this pointer.
    m_pSelectedItem = itemForTouch(touch);
    if (!m_pSelectedItem) {
        return false;
    }
    m_eState = kCCMenuStateTrackingTouch;
    m_pSelectedItem->selected();
    return true;
}

void CCMenu::ccTouchEnded(CCTouch *, CCEvent *)
{
    // A local copy, because removeChild clears m_pSelectedItem when the selector takes the item
    // out. The pointer is null when the finger was lifted away from the items, and then nothing is
    // activated.
    if (CCMenuItem *item = m_pSelectedItem) {
        // The item's selector may take it out of the menu.
        item->retain();
        // The highlight goes before the selector runs. For a label item the order also matters
        // because activate() stops the zoom that unselected() starts.
        item->unselected();
        item->activate();
        item->release();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchCancelled(CCTouch *, CCEvent *)
{
    // Takes the highlight back without activating anything.
    if (m_pSelectedItem) {
        m_pSelectedItem->unselected();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchMoved(CCTouch *touch, CCEvent *)
{
    CCMenuItem *item = itemForTouch(touch);
    // Holds for null against null too, when the finger moves over empty space. Without this return
    // a label item would restart its zoom at each small movement.
    if (item == m_pSelectedItem) {
        return;
    }
    // The old item is released before the new one is highlighted, so the touch highlights one item
    // at most.
    if (m_pSelectedItem) {
        m_pSelectedItem->unselected();
    }
    m_pSelectedItem = item;
    if (m_pSelectedItem) {
        m_pSelectedItem->selected();
    }
}

CCMenuItem *CCMenu::itemForTouch(CCTouch *touch)
{
    if (!touch || !m_pChildren) {
        return nullptr;
    }
    const CCPoint location = touch->getLocation();
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCMenuItem *item = dynamic_cast<CCMenuItem *>(childAt(m_pChildren, i));
        if (!item || !item->isVisible() || !item->isEnabled()) {
            continue;
        }
        // The touch is converted into the item's own space, so the item's position, scale and
        // rotation are accounted for. rect() is in the menu's space, hence the box is moved to the
        // origin: a centred 100 by 40 item at (0, 0) has its rect start at (-50, -20), but its own
        // space runs from (0, 0) to (100, 40).
        const CCPoint local = item->convertToNodeSpace(location);
        CCRect box = item->rect();
        box.origin = CCPoint(0, 0);
        if (box.containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

void CCMenu::onExit()
{
    // The end of the touch may not arrive once the menu has left. Left in the tracking state,
    // ccTouchBegan would refuse new touches when the menu comes back.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kCCMenuStateWaiting;
    }
    CCLayerRGBA::onExit();
}

// ---- Switches ------------------------------------------------------------------------------------------------

void CCMenu::setOpacityModifyRGB(bool)
{
}

bool CCMenu::isOpacityModifyRGB()
{
    return false;
}

bool CCMenu::isEnabled()
{
    return m_bEnabled;
}

void CCMenu::setEnabled(bool value)
{
    // Read when a touch begins. A touch already being tracked goes on and can still activate its
    // item.
    m_bEnabled = value;
}

// ---- Layout --------------------------------------------------------------------------------------------------

void CCMenu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsVerticallyWithPadding(float padding)
{
    if (!m_pChildren) {
        return;
    }
    // Starting at minus one padding leaves a gap between children but none after the last. Three
    // children 40 high with padding 5 give -5 + 3 * 45 = 130.
    float height = -padding;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.0f;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        const float childHeight = child->getContentSize().height * child->getScaleY();
        // Places the child's centre, which suits the (0.5, 0.5) anchor that menu items are given.
        // In the example above y starts at 65 and the centres fall at 45, 0 and -45, first child
        // on top.
        child->setPosition(CCPoint(0, y - childHeight / 2.0f));
        y -= childHeight + padding;
    }
}

void CCMenu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding)
{
    if (!m_pChildren) {
        return;
    }
    // The same sum along x. Widths 100 and 60 with padding 5 give 165, so x starts at -82.5 and
    // the centres fall at -32.5 and 52.5.
    float width = -padding;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2.0f;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(CCPoint(x + childWidth / 2.0f, 0));
        x += childWidth + padding;
    }
}

void CCMenu::alignItemsInColumnsWithArray(CCArray *rowsArray)
{
    std::vector<unsigned int> rows;
    if (!readCounts(rowsArray, rows, "alignItemsInColumnsWithArray") || !m_pChildren) {
        return;
    }
    const unsigned int childCount = m_pChildren->count();

    // Pass 1: the height of the rows the counts describe. Children beyond the counts are left alone.
    int height = -5;
    unsigned int row = 0;
    unsigned int rowHeight = 0;
    unsigned int columnsOccupied = 0;
    for (unsigned int i = 0; i < childCount && row < rows.size(); ++i) {
        // The grids measure the plain content size; a child's scale is not counted here.
        rowHeight = widerOf(rowHeight, childAt(m_pChildren, i)->getContentSize().height);
        ++columnsOccupied;
        if (columnsOccupied >= rows[row]) {
            // Rows are 5 apart. Counts 2 and 3 with five children 40 high give -5 + 45 + 45 = 85.
            height += static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }
    // A last row the children do not fill still takes its place.
    if (columnsOccupied > 0) {
        height += static_cast<int>(rowHeight) + 5;
    }

    // Pass 2: place the children row by row, each row spread over the window width.
    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    // Integer division: a height of 85 starts the first row's top edge at 42.
    float y = static_cast<float>(height / 2);
    float x = 0;
    float w = 0;
    row = 0;
    rowHeight = 0;
    columnsOccupied = 0;
    unsigned int rowColumns = 0;
    for (unsigned int i = 0; i < childCount && row < rows.size(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        if (rowColumns == 0) {
            rowColumns = rows[row];
            // One more gap than columns, so the window edges get a gap too. In a 480 wide window
            // two columns are 160 apart and land at -80 and 80. A row short of children keeps the
            // spacing of its full count.
            w = winSize.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        rowHeight = widerOf(rowHeight, child->getContentSize().height);
        // Subtracting half the height lines up the top edges of a row, whatever the heights of its
        // children.
        child->setPosition(CCPoint(x - winSize.width / 2, y - child->getContentSize().height / 2));
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void CCMenu::alignItemsInRowsWithArray(CCArray *columnsArray)
{
    std::vector<unsigned int> columns;
    if (!readCounts(columnsArray, columns, "alignItemsInRowsWithArray") || !m_pChildren) {
        return;
    }
    const unsigned int childCount = m_pChildren->count();

    // Pass 1: each column's width and height, and the width of them all.
    std::vector<unsigned int> columnWidths;
    std::vector<unsigned int> columnHeights;
    int width = -10;
    int columnHeight = -5;
    unsigned int column = 0;
    unsigned int columnWidth = 0;
    unsigned int rowsOccupied = 0;
    for (unsigned int i = 0; i < childCount && column < columns.size(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        columnWidth = widerOf(columnWidth, child->getContentSize().width);
        // Starts from -5 for the same reason as the row sum: two children 40 high give 85.
        columnHeight += static_cast<int>(child->getContentSize().height + 5);
        ++rowsOccupied;
        if (rowsOccupied >= columns[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(static_cast<unsigned int>(columnHeight));
            width += static_cast<int>(columnWidth) + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }
    // A last column the children do not fill is still measured.
    if (rowsOccupied > 0) {
        columnWidths.push_back(columnWidth);
        columnHeights.push_back(static_cast<unsigned int>(columnHeight));
        width += static_cast<int>(columnWidth) + 10;
    }

    // Pass 2: place the children column by column.
    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    float x = static_cast<float>(-width / 2);
    float y = 0;
    column = 0;
    columnWidth = 0;
    rowsOccupied = 0;
    unsigned int columnRows = 0;
    for (unsigned int i = 0; i < childCount && column < columns.size(); ++i) {
        CCNode *child = childAt(m_pChildren, i);
        if (columnRows == 0) {
            columnRows = columns[column];
            // The first pass stored a height for each column it started, including an unfilled
            // last one; without that entry this read would run past the end.
            y = static_cast<float>(columnHeights[column]);
        }
        columnWidth = widerOf(columnWidth, child->getContentSize().width);
        child->setPosition(
            CCPoint(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2));
        y -= child->getContentSize().height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace tern2d
