/*
 * Keeps an ordered array of item widgets next to the scroll view's children and lines them up in a
 * column or a row. Adding or removing an item updates both the array and the children, then asks
 * for a refresh instead of arranging at once. The refresh runs from sortAllChildren():
 * refreshView() gives each item its z order and layout parameter by its place in the array, sizes
 * the inner container to the sum of the items and requests a layout. Touches are traced from the
 * touched widget up to its item, whose index is stored before the listener is called.
 */
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"

#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollInnerContainer.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ViewKeepAlive.h"
#include "cocoa/CCArray.h"
#include "platform/CCPlatformMacros.h"

namespace tern2d {
namespace ui {

using extension::ObjectFactory;

ObjectFactory::TInfo ListView::Type("ListView", &ListView::createInstance);

namespace {

Widget *itemAt(CCArray *items, unsigned int index)
{
    return static_cast<Widget *>(items->objectAtIndex(index));
}

} // namespace

ListView::ListView()
    : m_pModel(nullptr)
    , m_eGravity(LISTVIEW_GRAVITY_CENTER_HORIZONTAL)
    , m_fItemsMargin(0.0f)
    , m_pListViewEventListener(nullptr)
    , m_pfnListViewEventSelector(nullptr)
    , m_nCurSelectedIndex(0)
    , m_bRefreshViewDirty(true)
    , m_pItems(nullptr)
{
}

ListView::~ListView()
{
    m_pListViewEventListener = nullptr;
    m_pfnListViewEventSelector = nullptr;
    // The array does not exist before init(), and create() deletes a list whose init() failed
    // early.
    if (m_pItems) {
        m_pItems->removeAllObjects();
        m_pItems->release();
    }
    CC_SAFE_RELEASE(m_pModel);
}

ListView *ListView::create()
{
    ListView *view = new ListView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

CCObject *ListView::createInstance()
{
    return create();
}

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    replaceRetained(m_pItems, CCArray::create());
    // Matches the vertical case in setDirection(); layout type and scroll direction have to agree,
    // because margins and gravity are chosen by direction.
    setLayoutType(LAYOUT_LINEAR_VERTICAL);
    return true;
}

std::string ListView::getDescription() const
{
    return "ListView";
}

// --- Items -------------------------------------------------------------------------------------------------

void ListView::setItemModel(Widget *model)
{
    // Null is ignored, so a model can be replaced but not taken away.
    if (!model) {
        return;
    }
    replaceRetained(m_pModel, model);
}

void ListView::addItem(Widget *item, int index)
{
    // A negative index means append. The callers check the upper bound, as this method does not.
    if (index < 0) {
        m_pItems->addObject(item);
    } else {
        m_pItems->insertObject(item, static_cast<unsigned int>(index));
    }
    // The item has to be in the array by now: its margin depends on getIndex(), and a first item
    // not yet found there would be given the gap meant for later ones.
    remedyLayoutParameter(item);
    addChild(item);
    requestRefreshView();
}

void ListView::pushBackDefaultItem()
{
    if (!m_pModel) {
        return;
    }
    // A clone is a new widget without a parent, so the parent test of the custom item methods is
    // not needed here.
    if (Widget *newItem = m_pModel->clone()) {
        addItem(newItem, -1);
    }
}

void ListView::insertDefaultItem(int index)
{
    // An index equal to the count is allowed and places the item at the end.
    if (!m_pModel || index < 0 || static_cast<unsigned int>(index) > m_pItems->count()) {
        return;
    }
    if (Widget *newItem = m_pModel->clone()) {
        addItem(newItem, index);
    }
}

// An item must become a child of the inner container; one that already has a parent would be refused
// by the node tree and left in the items without being shown.
void ListView::pushBackCustomItem(Widget *item)
{
    if (!item || item->getParent()) {
        return;
    }
    addItem(item, -1);
}

void ListView::insertCustomItem(Widget *item, int index)
{
    if (!item || item->getParent() || index < 0 || static_cast<unsigned int>(index) > m_pItems->count()) {
        return;
    }
    addItem(item, index);
}

void ListView::removeItem(int index)
{
    // A negative index becomes a huge unsigned value here, which getItem() turns down.
    Widget *item = getItem(static_cast<unsigned int>(index));
    if (!item) {
        return;
    }
    // The array and the parent may hold the only references. Without this one the item could be
    // destroyed by the first removal and then be passed to the second.
    item->retain();
    m_pItems->removeObject(item);
    removeChild(item);
    item->release();
    requestRefreshView();
}

void ListView::removeLastItem()
{
    // On an empty list this passes -1, which removeItem() ignores.
    removeItem(static_cast<int>(m_pItems->count()) - 1);
}

void ListView::removeAllItems()
{
    m_pItems->removeAllObjects();
    removeAllChildren();
}

Widget *ListView::getItem(unsigned int index)
{
    const int signedIndex = static_cast<int>(index);
    if (signedIndex < 0 || index >= m_pItems->count()) {
        return nullptr;
    }
    return itemAt(m_pItems, index);
}

unsigned int ListView::getIndex(Widget *item) const
{
    if (!item) {
        // The largest unsigned value, which reads as -1 once cast to int.
        return static_cast<unsigned int>(-1);
    }
    return m_pItems->indexOfObject(item);
}

// --- Arrangement -------------------------------------------------------------------------------------------

void ListView::setGravity(ListViewGravity gravity)
{
    if (m_eGravity == gravity) {
        return;
    }
    m_eGravity = gravity;
    requestRefreshView();
}

void ListView::setItemsMargin(float margin)
{
    if (m_fItemsMargin == margin) {
        return;
    }
    m_fItemsMargin = margin;
    requestRefreshView();
}

void ListView::setDirection(SCROLLVIEW_DIR dir)
{
    switch (dir) {
    case SCROLLVIEW_DIR_VERTICAL:
        // A linear layout type is set together with the direction, so that items are stacked along
        // the axis the list scrolls on.
        setLayoutType(LAYOUT_LINEAR_VERTICAL);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        setLayoutType(LAYOUT_LINEAR_HORIZONTAL);
        break;
    default:
        // Other directions are refused as a whole: neither the layout type nor the scroll view's
        // direction changes.
        return;
    }
    ScrollView::setDirection(dir);
}

void ListView::remedyLayoutParameter(Widget *item)
{
    if (!item) {
        return;
    }
    const bool vertical = m_eDirection == SCROLLVIEW_DIR_VERTICAL;
    if (!vertical && m_eDirection != SCROLLVIEW_DIR_HORIZONTAL) {
        return;
    }
    // A parameter the item already has is changed in place; only one made here needs attaching at
    // the end.
    LinearLayoutParameter *parameter =
        dynamic_cast<LinearLayoutParameter *>(item->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    const bool made = !parameter;
    if (made) {
        parameter = LinearLayoutParameter::create();
    }
    // The list's gravity applies to the cross axis only; the other three values leave it as it is.
    if (vertical) {
        switch (m_eGravity) {
        case LISTVIEW_GRAVITY_LEFT:
            parameter->setGravity(LINEAR_GRAVITY_LEFT);
            break;
        case LISTVIEW_GRAVITY_RIGHT:
            parameter->setGravity(LINEAR_GRAVITY_RIGHT);
            break;
        case LISTVIEW_GRAVITY_CENTER_HORIZONTAL:
            parameter->setGravity(LINEAR_GRAVITY_CENTER_HORIZONTAL);
            break;
        default:
            break;
        }
    } else {
        switch (m_eGravity) {
        case LISTVIEW_GRAVITY_TOP:
            parameter->setGravity(LINEAR_GRAVITY_TOP);
            break;
        case LISTVIEW_GRAVITY_BOTTOM:
            parameter->setGravity(LINEAR_GRAVITY_BOTTOM);
            break;
        case LISTVIEW_GRAVITY_CENTER_VERTICAL:
            parameter->setGravity(LINEAR_GRAVITY_CENTER_VERTICAL);
            break;
        default:
            break;
        }
    }
    Margin margin;
    // The gap goes in front of each item but the first, so n items have n - 1 gaps, the number
    // updateInnerContainerSize() counts. When an item is inserted at index 0, the former first
    // item gets its gap at the next refresh.
    if (getIndex(item) != 0) {
        if (vertical) {
            margin.top = m_fItemsMargin;
        } else {
            margin.left = m_fItemsMargin;
        }
    }
    // Replaces the whole margin, so one set on the item by hand does not outlast a refresh.
    parameter->setMargin(margin);
    if (made) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::updateInnerContainerSize()
{
    const unsigned int length = m_pItems->count();
    // Three items 40 high with a margin of 10 give 2 * 10 + 120 = 140. The count becomes a float
    // before the subtraction because an unsigned 0 - 1 would wrap around.
    float totalLength = (static_cast<float>(length) - 1.0f) * m_fItemsMargin;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        for (unsigned int i = 0; i < length; ++i) {
            totalLength += itemAt(m_pItems, i)->getSize().height;
        }
        // Only the scrolling axis grows with the items; across it the container is as wide as the
        // list itself.
        setInnerContainerSize(CCSize(m_size.width, totalLength));
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        for (unsigned int i = 0; i < length; ++i) {
            totalLength += itemAt(m_pItems, i)->getSize().width;
        }
        setInnerContainerSize(CCSize(totalLength, m_size.height));
        break;
    default:
        break;
    }
}

void ListView::refreshView()
{
    ViewKeepAlive alive(this);
    for (unsigned int i = 0; i < m_pItems->count(); ++i) {
        Widget *item = itemAt(m_pItems, i);
        // An item inserted in the middle was still added to the node tree last. Its index as z
        // order sorts it to its place in the list.
        item->setZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    // Comes after the loop over the items and before the layout request, so that the items are
    // laid out in a container of the new size.
    updateInnerContainerSize();
    // New margins or gravities with unchanged sizes would not mark the container's layout otherwise.
    m_pInnerContainer->requestDoLayout();
}

void ListView::sortAllChildren()
{
    ScrollView::sortAllChildren();
    // Any number of edits since the last sort is handled by one refresh.
    if (m_bRefreshViewDirty) {
        refreshView();
        // Cleared after the refresh, so a flag set again while it runs does not lead to another
        // one.
        m_bRefreshViewDirty = false;
    }
}

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    // The inner container takes its cross size from m_size, so it has to be computed again when
    // the list is resized.
    requestRefreshView();
}

// --- Selection ---------------------------------------------------------------------------------------------

void ListView::addEventListenerListView(CCObject *target, SEL_ListViewEvent selector)
{
    // The target is kept as a plain pointer without a retain, so it must outlive the list or be
    // replaced by null first. A null target or selector turns the event off.
    m_pListViewEventListener = target;
    m_pfnListViewEventSelector = selector;
}

void ListView::selectedItemEvent(int state)
{
    if (!m_pListViewEventListener || !m_pfnListViewEventSelector) {
        return;
    }
    const ListViewEventType type = state == 0 ? LISTVIEW_ONSELECTEDITEM_START : LISTVIEW_ONSELECTEDITEM_END;
    (m_pListViewEventListener->*m_pfnListViewEventSelector)(this, type);
}

void ListView::interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint)
{
    ViewKeepAlive alive(this);
    ScrollView::interceptTouchEvent(handleState, sender, touchPoint);
    // State 1 goes to the scroll view only; it neither changes the selection nor calls the
    // listener. Of the rest, 0 reports the start of a selection and other values its end.
    if (handleState == 1) {
        return;
    }
    // The item is the widget on the way up whose parent is the inner container.
    Widget *parent = sender;
    // The sender may be a widget nested deep inside an item. If the walk ends without meeting the
    // inner container, the earlier index stays, and the event is sent all the same.
    while (parent) {
        if (parent->getParent() == m_pInnerContainer) {
            m_nCurSelectedIndex = static_cast<int>(getIndex(parent));
            break;
        }
        parent = dynamic_cast<Widget *>(parent->getParent());
    }
    selectedItemEvent(handleState);
}

// --- Clone -------------------------------------------------------------------------------------------------

Widget *ListView::createCloneInstance()
{
    return ListView::create();
}

void ListView::copySpecialProperties(Widget *model)
{
    ListView *listView = dynamic_cast<ListView *>(model);
    if (!listView) {
        return;
    }
    ScrollView::copySpecialProperties(model);
    // The copy is given the same model widget, not a clone of it. The listener and the selected
    // index are not copied here.
    setItemModel(listView->m_pModel);
    setItemsMargin(listView->m_fItemsMargin);
    setGravity(listView->m_eGravity);
}

void ListView::copyClonedWidgetChildren(Widget *model)
{
    ListView *listView = dynamic_cast<ListView *>(model);
    if (!listView) {
        return;
    }
    // Goes through the source's items and addItem(), so that the copies land in the new list's
    // array as well as among its children. An item whose clone fails is left out and the later
    // ones move up.
    CCArray *items = listView->getItems();
    for (unsigned int i = 0; i < items->count(); ++i) {
        if (Widget *copy = itemAt(items, i)->clone()) {
            addItem(copy, -1);
        }
    }
}

} // namespace ui
} // namespace tern2d
