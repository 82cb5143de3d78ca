// A scroll view that stacks its items in one column or one row, a margin apart, and reports which item
// a touch began on.
#pragma once

#include <string>

#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"

namespace tern2d {
namespace ui {

// The values are published to scripts.
enum ListViewGravity {
    LISTVIEW_GRAVITY_LEFT = 0,
    LISTVIEW_GRAVITY_RIGHT = 1,
    LISTVIEW_GRAVITY_CENTER_HORIZONTAL = 2,
    LISTVIEW_GRAVITY_TOP = 3,
    LISTVIEW_GRAVITY_BOTTOM = 4,
    LISTVIEW_GRAVITY_CENTER_VERTICAL = 5,
};

enum ListViewEventType {
    LISTVIEW_ONSELECTEDITEM_START = 0,
    LISTVIEW_ONSELECTEDITEM_END = 1,
};

typedef void (CCObject::*SEL_ListViewEvent)(CCObject *sender, ListViewEventType type);

// Items are widgets in display order (first at the top, or at the left), each also a child of the inner
// container. Changes only mark the list: it lays its items out when it is next drawn. Main thread only.
class ListView : public ScrollView
{
public:
    ListView();
    virtual ~ListView();

    static ListView *create();
    // The factory's entry.
    static CCObject *createInstance();
    static extension::ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual std::string getDescription() const override;

    // --- Items ---------------------------------------------------------------------------------------------
    // Retained; null is ignored.
    void setItemModel(Widget *model);
    Widget *getItemModel() const { return m_pModel; }
    // A clone of the model; nothing without one.
    void pushBackDefaultItem();
    void insertDefaultItem(int index);
    // An index outside 0..count, a null item or one already in a tree adds nothing.
    void pushBackCustomItem(Widget *item);
    void insertCustomItem(Widget *item, int index);
    // Out of range: nothing.
    void removeItem(int index);
    void removeLastItem();
    // Keeps the inner container's size until the next change that lays the list out.
    void removeAllItems();
    // Null out of range.
    Widget *getItem(unsigned int index);
    CCArray *getItems() { return m_pItems; }
    // The invalid index (all bits set) when absent; -1 for null.
    unsigned int getIndex(Widget *item) const;

    void setGravity(ListViewGravity gravity);
    ListViewGravity getGravity() const { return m_eGravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_fItemsMargin; }
    // Only vertical and horizontal; anything else leaves the list as it is.
    virtual void setDirection(SCROLLVIEW_DIR dir) override;

    void requestRefreshView() { m_bRefreshViewDirty = true; }
    // Orders the items, gives each its gravity and margin, and sizes the inner container to hold them.
    void refreshView();
    // The panel's sort, then a pending refresh.
    virtual void sortAllChildren() override;

    // Replaces the listener; the target is not retained. Events are sent only when both are set.
    void addEventListenerListView(CCObject *target, SEL_ListViewEvent selector);
    int getCurSelectedIndex() const { return m_nCurSelectedIndex; }

protected:
    virtual void interceptTouchEvent(int handleState, Widget *sender, const CCPoint &touchPoint) override;
    virtual void onSizeChanged() override;
    virtual Widget *createCloneInstance() override;
    virtual void copySpecialProperties(Widget *model) override;
    virtual void copyClonedWidgetChildren(Widget *model) override;

    // Adds the item at the index (appends for -1), with its parameter and a refresh request.
    void addItem(Widget *item, int index);
    void remedyLayoutParameter(Widget *item);
    void updateInnerContainerSize();
    void selectedItemEvent(int state);

    Widget *m_pModel; // retained
    ListViewGravity m_eGravity;
    float m_fItemsMargin;
    CCObject *m_pListViewEventListener; // not retained
    SEL_ListViewEvent m_pfnListViewEventSelector;
    int m_nCurSelectedIndex;
    bool m_bRefreshViewDirty;
    CCArray *m_pItems; // retained, made in init
};

} // namespace ui
} // namespace tern2d

// Turns `&Class::method` of any CCObject subclass into a list-view listener selector.
#define listvieweventselector(_SELECTOR) static_cast<tern2d::ui::SEL_ListViewEvent>(&_SELECTOR)
