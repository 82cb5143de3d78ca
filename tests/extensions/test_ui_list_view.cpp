// The list view: items stacked with margins at the next draw, the inner size they need, gravity by
// direction, default items cloned from the model, selection by touch, and refused or out-of-range items.
#include "Studio/GUI/UIWidgets/ScrollWidget/ListView.h"

#include "ScrollTestSupport.h"

#include <gtest/gtest.h>

#include "Studio/GUI/UIWidgets/Button.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

// Drives a list view through its public calls and simulated touches, then checks item positions,
// parameters, indices and recorded events. Adding items or changing the margin, gravity or
// direction only takes effect on positions at the next frame(), so tests change the list, draw,
// and then measure. Each list made here reports to the same event log and is attached to the
// widget group, through which touches reach it. Expected offsets are sums of item sizes and
// margins, with the inner container never smaller than the view in the cases measured.
class UiListViewTest : public uitest::ScrollSceneTest
{
protected:
    // A vertical list 100 wide and `height` high at (20, 20).
    ListView *list(float height)
    {
        ListView *made = ListView::create();
        made->setSize(CCSize(100, height));
        made->setPosition(CCPoint(20, 20));
        made->addEventListenerListView(&events, listvieweventselector(uitest::ViewEventLog::onList));
        group->addWidget(made);
        return made;
    }

    static Layout *item(float height, float width = 80)
    {
        // The default width of 80 leaves 20 free in a list 100 wide, which makes centring and
        // right alignment visible.
        Layout *made = Layout::create();
        made->setSize(CCSize(width, height));
        return made;
    }

    // Distance from the inner container's top to the item's top.
    static float topOffset(ListView *l, Widget *w)
    {
        // Positions count upwards from the container's bottom, so the top edge is subtracted from
        // the height: in a container 200 high, an item whose top is at 150 has offset 50.
        return l->getInnerContainer()->getSize().height - w->getTopInParent();
    }

    static LinearLayoutParameter *parameter(Widget *w)
    {
        // Callers use the result unchecked, so pass only items that a list has already taken in.
        return dynamic_cast<LinearLayoutParameter *>(w->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    }
};

TEST_F(UiListViewTest, ItemsStackWithTheMarginAtTheNextDraw)
{
    ListView *l = list(200);
    EXPECT_EQ(l->getDescription(), "ListView");
    EXPECT_EQ(l->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    l->setItemsMargin(10);
    Layout *a = item(40);
    Layout *b = item(60);
    Layout *c = item(50);
    l->pushBackCustomItem(a);
    l->pushBackCustomItem(b);
    l->pushBackCustomItem(c);
    frame();
    // The items need 40 + 10 + 60 + 10 + 50 = 170, less than the view's 200, so the container
    // takes the view's height.
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().height, 200) << "170 raised to the view";
    EXPECT_FLOAT_EQ(topOffset(l, a), 0);
    EXPECT_FLOAT_EQ(topOffset(l, b), 50);
    // The third item starts after 40 + 10 + 60 + 10; no margin goes before the first item.
    EXPECT_FLOAT_EQ(topOffset(l, c), 120);
    EXPECT_FLOAT_EQ(a->getLeftInParent(), 10) << "centred across";
    EXPECT_EQ(parameter(a)->getGravity(), LINEAR_GRAVITY_CENTER_HORIZONTAL);

    // In a view 100 high the container holds all 170 points and shows its top.
    ListView *small = list(100);
    small->setItemsMargin(10);
    Layout *first = item(40);
    small->pushBackCustomItem(first);
    small->pushBackCustomItem(item(60));
    small->pushBackCustomItem(item(50));
    frame();
    EXPECT_FLOAT_EQ(small->getInnerContainerSize().height, 170);
    // The container's top meets the view's top at 100, so its lower 70 points hang below the view.
    EXPECT_FLOAT_EQ(small->getInnerContainer()->getTopInParent(), 100);
    EXPECT_FLOAT_EQ(topOffset(small, first), 0);

    // A new margin with unchanged sizes still moves the items.
    l->setItemsMargin(20);
    frame();
    EXPECT_FLOAT_EQ(topOffset(l, b), 60);
    l->setGravity(LISTVIEW_GRAVITY_RIGHT);
    frame();
    EXPECT_FLOAT_EQ(a->getRightInParent(), 100);
}

TEST_F(UiListViewTest, AnInsertedFirstItemTakesItsPlaceAndMarginsAtTheRefresh)
{
    ListView *l = list(200);
    l->setItemsMargin(10);
    Layout *a = item(40);
    Layout *b = item(60);
    l->pushBackCustomItem(a);
    l->pushBackCustomItem(b);
    frame();
    Layout *first = item(30);
    // The old first item had no top margin. It gains one only at the refresh, when margins and z
    // orders are worked out again from the indices.
    l->insertCustomItem(first, 0);
    EXPECT_EQ(parameter(first)->getMargin().top, 0);
    EXPECT_EQ(parameter(a)->getMargin().top, 0) << "not yet refreshed";
    frame();
    EXPECT_EQ(parameter(a)->getMargin().top, 10);
    EXPECT_EQ(l->getIndex(first), 0u);
    EXPECT_EQ(first->getZOrder(), 0);
    EXPECT_EQ(a->getZOrder(), 1);
    EXPECT_FLOAT_EQ(topOffset(l, first), 0);
    EXPECT_FLOAT_EQ(topOffset(l, a), 40);
    // 30 + 10 + 40 + 10: the new item and its margin push the others down by 40.
    EXPECT_FLOAT_EQ(topOffset(l, b), 90);
}

TEST_F(UiListViewTest, DirectionIsVerticalOrHorizontalAndGravityFollowsIt)
{
    ListView *l = list(100);
    // A list runs along one axis, so both-ways and none are turned into vertical.
    l->setDirection(SCROLLVIEW_DIR_BOTH);
    EXPECT_EQ(l->getDirection(), SCROLLVIEW_DIR_VERTICAL);
    EXPECT_EQ(l->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    l->setDirection(SCROLLVIEW_DIR_NONE);
    EXPECT_EQ(l->getDirection(), SCROLLVIEW_DIR_VERTICAL);

    l->setDirection(SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_EQ(l->getLayoutType(), LAYOUT_LINEAR_HORIZONTAL);
    l->setItemsMargin(5);
    Layout *a = item(30, 70);
    Layout *b = item(30, 70);
    l->pushBackCustomItem(a);
    l->pushBackCustomItem(b);
    frame();
    EXPECT_EQ(parameter(a)->getGravity(), LINEAR_GRAVITY_NONE) << "the default gravity is across a column";
    EXPECT_EQ(parameter(b)->getMargin().left, 5);
    // 70 + 5 + 70, wider than the view's 100, so here the container grows to fit its items.
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().width, 145);
    EXPECT_FLOAT_EQ(b->getLeftInParent(), 75);
    l->setGravity(LISTVIEW_GRAVITY_BOTTOM);
    frame();
    EXPECT_EQ(parameter(a)->getGravity(), LINEAR_GRAVITY_BOTTOM);
    EXPECT_FLOAT_EQ(a->getBottomInParent(), 0);
}

TEST_F(UiListViewTest, DefaultItemsAreClonesOfTheModel)
{
    ListView *l = list(100);
    // Without a model there is nothing to clone, and the call adds no item.
    l->pushBackDefaultItem();
    EXPECT_EQ(l->getItems()->count(), 0u) << "no model";
    Layout *model = item(25);
    model->setName("row");
    l->setItemModel(model);
    // A null model is ignored, so the one already set stays in use.
    l->setItemModel(nullptr);
    EXPECT_EQ(l->getItemModel(), model);
    l->pushBackDefaultItem();
    l->pushBackDefaultItem();
    l->insertDefaultItem(1);
    // Index 9 lies past the three items present and is refused, not clamped to the end.
    l->insertDefaultItem(9);
    ASSERT_EQ(l->getItems()->count(), 3u);
    for (unsigned int i = 0; i < 3; ++i) {
        Widget *row = l->getItem(i);
        EXPECT_NE(row, model);
        EXPECT_STREQ(row->getName(), "row");
        EXPECT_EQ(row->getParent(), l->getInnerContainer());
    }

    ListView *copy = dynamic_cast<ListView *>(l->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems()->count(), 3u);
    // The copy shares the model itself, while its rows are its own. Three children for three items
    // shows that no row was added twice, once as a child and once as an item.
    EXPECT_EQ(copy->getItemModel(), model);
    EXPECT_EQ(copy->getChildrenCount(), 3u);
}

TEST_F(UiListViewTest, ATouchInAnItemSelectsItOnPressAndEndsOnLift)
{
    ListView *l = list(200);
    l->setItemsMargin(10);
    l->pushBackCustomItem(item(40));
    l->pushBackCustomItem(item(60));
    Layout *third = item(50);
    l->pushBackCustomItem(third);
    Button *button = Button::create();
    // Lets the size set next hold instead of one taken from the button's content.
    button->ignoreContentAdaptWithSize(false);
    button->setSize(CCSize(40, 30));
    button->setPosition(CCPoint(40, 25));
    // The button is a child of the item, so selecting index 2 means going up from the touched
    // widget to the item that contains it.
    third->addChild(button);
    frame();
    // The third item spans 30..80 of the view: the button's centre is at (20 + 10 + 40, 20 + 55).
    const CCPoint press(70, 75);
    touch(CCTOUCHBEGAN, press);
    EXPECT_TRUE(button->isFocused());
    EXPECT_EQ(l->getCurSelectedIndex(), 2);
    EXPECT_EQ(events.events, (std::vector<int>{LISTVIEW_ONSELECTEDITEM_START}));
    touch(CCTOUCHMOVED, CCPoint(71, 77));
    // At y 95 the touch has left the button, which spans 60..90, but is still in the item,
    // 50..100. Moving reports no further selection event.
    touch(CCTOUCHMOVED, CCPoint(71, 95));
    EXPECT_EQ(events.events, (std::vector<int>{LISTVIEW_ONSELECTEDITEM_START}));
    touch(CCTOUCHENDED, CCPoint(71, 95));
    EXPECT_EQ(events.events, (std::vector<int>{LISTVIEW_ONSELECTEDITEM_START, LISTVIEW_ONSELECTEDITEM_END}));

    // A widget in the container that is not an item gives the invalid index.
    uitest::RecordingWidget *stray = box(CCPoint(50, 190), CCSize(20, 10), l->getInnerContainer());
    // Called directly, without a touch. No item lies between this widget and the container, so the
    // earlier index 2 must give way to -1.
    l->checkChildInfo(0, stray, CCPoint(70, 210));
    EXPECT_EQ(l->getCurSelectedIndex(), -1);

    // A listener may take the list away when an item is pressed: the group holds the button, nothing
    // else the list once the pool is drained.
    frame();
    events.events.clear();
    // Removes the list from inside its own callback, while the press is still being handled.
    events.then = [&](CCObject *sender, int) { group->removeWidget(static_cast<Widget *>(sender)); };
    touch(CCTOUCHBEGAN, press);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
    // The rest of the touch arrives after the list has gone, and must add no end event.
    touch(CCTOUCHMOVED, CCPoint(71, 95));
    touch(CCTOUCHENDED, CCPoint(71, 95));
    EXPECT_EQ(events.events, (std::vector<int>{LISTVIEW_ONSELECTEDITEM_START})) << "gone before the lift";
}

TEST_F(UiListViewTest, RefusedAndOutOfRangeItemsChangeNothing)
{
    ListView *l = list(100);
    Layout *a = item(40);
    l->pushBackCustomItem(a);
    l->pushBackCustomItem(nullptr);
    l->insertCustomItem(nullptr, 0);
    // With one item present, 2 is past the end; the next call tries a negative index.
    l->insertCustomItem(item(10), 2);
    l->insertCustomItem(item(10), -1);
    // An item already in the list is not taken a second time.
    l->pushBackCustomItem(a);
    Layout *elsewhere = item(10);
    scene->addChild(elsewhere);
    // An item that has another parent is refused by both calls and stays where it is.
    l->pushBackCustomItem(elsewhere);
    l->insertCustomItem(elsewhere, 0);
    EXPECT_EQ(l->getItems()->count(), 1u);
    EXPECT_EQ(l->getChildrenCount(), 1u) << "no child that is not an item";
    EXPECT_EQ(elsewhere->getParent(), scene);

    l->removeItem(1);
    l->removeItem(-1);
    EXPECT_EQ(l->getItem(1), nullptr);
    // The index is unsigned, so -1 becomes the largest value, the same one getIndex() returns for
    // "not found".
    EXPECT_EQ(l->getItem(static_cast<unsigned int>(-1)), nullptr);
    EXPECT_EQ(l->getIndex(nullptr), static_cast<unsigned int>(-1));
    EXPECT_EQ(l->getItems()->count(), 1u);
    l->removeLastItem();
    EXPECT_EQ(l->getItems()->count(), 0u);
    // The list has let go of the item, but the pool has not been drained since it was made, so it
    // can still be read.
    EXPECT_EQ(a->getParent(), nullptr);
    l->removeLastItem();
    EXPECT_EQ(l->getChildrenCount(), 0u);

    // Removing every item keeps the container's size until the next refresh.
    for (int i = 0; i < 3; ++i) {
        l->pushBackCustomItem(item(100));
    }
    frame();
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().height, 300);
    // The frame() that follows draws the emptied list without shrinking the container, which stays
    // at 300 and does not fall back to the view's 100.
    l->removeAllItems();
    frame();
    EXPECT_EQ(l->getItems()->count(), 0u);
    EXPECT_EQ(l->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(l->getInnerContainerSize().height, 300);
}

} // namespace
