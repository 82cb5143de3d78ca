// The page view: pages placed a width apart, drags that never pass the first or last page, the
// half-page release rule, 0.2 s turns that always report, insertions and removals that keep the current
// index valid, a child's touch taken only by sideways travel, and refused pages.
#include "Studio/GUI/UIWidgets/ScrollWidget/PageView.h"

#include "ScrollTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Studio/GUI/UIWidgets/Button.h"
#include "cocoa/CCArray.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

// A panel that does not report itself as one.
class NotAPanel : public Layout
{
public:
    // Returns an autoreleased object: a caller that wants to keep it must retain it or hand it to
    // an owner.
    static NotAPanel *create()
    {
        NotAPanel *made = new NotAPanel();
        made->init();
        made->autorelease();
        return made;
    }

    // Runs after the Layout constructor, so it overwrites the type set there. The object still
    // converts to Layout *, which means the page view can only refuse it by looking at the
    // reported type.
    NotAPanel() { m_WidgetType = WidgetTypeWidget; }
};

class UiPageViewTest : public uitest::ScrollSceneTest
{
protected:
    // A view 320 x 200 at (20, 20) with `count` pages, on page 0.
    PageView *pages(int count)
    {
        // The view is added to the group last, already sized, filled and listening. Every turn it
        // reports is collected in `events`, which tests clear before counting anew.
        PageView *made = PageView::create();
        made->setSize(CCSize(320, 200));
        made->setPosition(CCPoint(20, 20));
        for (int i = 0; i < count; ++i) {
            made->addPage(Layout::create());
        }
        made->addEventListenerPageView(&events, pagevieweventselector(uitest::ViewEventLog::onPage));
        group->addWidget(made);
        return made;
    }

    // Positions are relative to the view, so the page being shown has x 0, the next one 320 and
    // the previous one -320. The page must exist, as the result of getPage is not checked.
    static float x(PageView *v, int page) { return v->getPage(page)->getPosition().x; }

    // A horizontal drag by `dx` in the middle of the view.
    void dragBy(float dx, bool lift = true)
    {
        // The view covers x 20 to 340. Starting near the edge opposite to the travel keeps drags
        // of up to 200 points inside it.
        const float start = dx < 0 ? 300 : 40;
        // The travel is split into two equal moves. With lift false the touch stays down, and the
        // test must end it itself.
        drag(CCPoint(start, 100), {CCPoint(start + dx / 2, 100), CCPoint(start + dx, 100)}, lift);
    }
};

TEST_F(UiPageViewTest, HalfAPageTurnsInTwoTenthsOfASecondAndLessSnapsBack)
{
    PageView *v = pages(3);
    EXPECT_EQ(v->getDescription(), "PageView");
    EXPECT_FLOAT_EQ(x(v, 1), 320);
    EXPECT_FLOAT_EQ(x(v, 2), 640);
    EXPECT_EQ(v->getPage(1)->getSize().width, 320);

    // Exactly half of 320 is enough to turn. The index changes at release, while page 1 is still
    // 160 points away from its place.
    dragBy(-160);
    EXPECT_EQ(v->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(x(v, 1), 160);
    // The remaining 160 points take 0.2 s, which is 800 points a second, so 0.1 s leaves 80.
    // Nothing is reported until the turn ends.
    frame(0.1);
    EXPECT_NEAR(x(v, 1), 80, 0.01);
    EXPECT_TRUE(events.events.empty());
    // Three steps bring the total to 0.25 s, past the 0.2 s, so rounding in the frame times cannot
    // leave the turn unfinished.
    frame(0.05);
    frame(0.05);
    frame(0.05);
    EXPECT_FLOAT_EQ(x(v, 1), 0);
    EXPECT_FLOAT_EQ(x(v, 0), -320);
    EXPECT_EQ(events.events, (std::vector<int>{PAGEVIEW_EVENT_TURNING}));

    // 159 points is less than half: back to page 1, still reported.
    events.events.clear();
    dragBy(-159);
    frames(0.3);
    EXPECT_EQ(v->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(x(v, 1), 0);
    EXPECT_EQ(events.events, (std::vector<int>{PAGEVIEW_EVENT_TURNING}));
    // From page 1, 170 points to the right is more than half a page, so the view turns back to
    // page 0.
    dragBy(170);
    frames(0.3);
    EXPECT_EQ(v->getCurPageIndex(), 0);
    EXPECT_FLOAT_EQ(x(v, 0), 0);
}

TEST_F(UiPageViewTest, TheFirstAndLastPagesNeverLeaveTheEdges)
{
    PageView *v = pages(3);
    // There is no page to the left, so the whole 100 points are held back and page 0 stays at x 0
    // even while the touch is down.
    dragBy(100, false);
    EXPECT_FLOAT_EQ(x(v, 0), 0);
    // Ends the touch where the drag left it: 40 + 100 = 140.
    touch(CCTOUCHENDED, CCPoint(140, 100));
    frames(0.3);
    EXPECT_EQ(v->getCurPageIndex(), 0);

    // Valid indices here are 0 to 2. A target outside them is ignored, not clamped to the last
    // page.
    v->scrollToPage(5);
    frames(0.3);
    EXPECT_EQ(v->getCurPageIndex(), 0);
    EXPECT_FLOAT_EQ(x(v, 0), 0);

    // The release above also reported a turn, so the log is emptied before one event is expected.
    events.events.clear();
    v->scrollToPage(2);
    frame(0.1);
    EXPECT_NEAR(x(v, 2), 320, 0.01) << "640 points in 0.2 s: 3200 points/s";
    frames(0.2);
    EXPECT_FLOAT_EQ(x(v, 2), 0);
    EXPECT_EQ(events.events.size(), 1u);
    dragBy(-100, false);
    EXPECT_FLOAT_EQ(x(v, 2), 0);
    touch(CCTOUCHENDED, CCPoint(200, 100));
    frames(0.3);
    EXPECT_EQ(v->getCurPageIndex(), 2);
}

TEST_F(UiPageViewTest, InsertionsAndRemovalsKeepPagesInPlaceAndTheIndexValid)
{
    PageView *v = pages(2);
    Layout *added = Layout::create();
    // The index stays 0, so the inserted page becomes the one shown and the old pages move one
    // width to the right.
    v->insertPage(added, 0);
    EXPECT_EQ(v->getCurPageIndex(), 0);
    EXPECT_EQ(v->getPage(0), added);
    EXPECT_FLOAT_EQ(x(v, 0), 0);
    EXPECT_FLOAT_EQ(x(v, 1), 320);
    EXPECT_FLOAT_EQ(x(v, 2), 640);
    EXPECT_EQ(added->getSize().height, 200);
    Layout *last = Layout::create();
    // Three pages exist, so index 8 means the end: the page becomes number 3, at 3 * 320 = 960.
    v->insertPage(last, 8);
    EXPECT_EQ(v->getPages()->count(), 4u);
    EXPECT_FLOAT_EQ(x(v, 3), 960);
    v->removePage(last);

    uitest::RecordingWidget *widget = uitest::RecordingWidget::create();
    // Page 7 does not exist and the flag forbids making one, so the widget stays without a parent
    // and can be used again below.
    v->addWidgetToPage(widget, 7, false);
    EXPECT_EQ(v->getPages()->count(), 3u);
    // With the flag set, one page is added at the end. The gap up to index 7 is not filled, so the
    // widget lands on page 3.
    v->addWidgetToPage(widget, 7, true);
    ASSERT_EQ(v->getPages()->count(), 4u);
    EXPECT_EQ(widget->getParent(), v->getPage(3));
    EXPECT_EQ(v->getPage(3)->getSize().width, 320);
    uitest::RecordingWidget *other = uitest::RecordingWidget::create();
    v->addWidgetToPage(other, 1, false);
    EXPECT_EQ(other->getParent(), v->getPage(1));
    // A null widget or a negative index adds no page, even with the flag set.
    v->addWidgetToPage(nullptr, 1, true);
    v->addWidgetToPage(uitest::RecordingWidget::create(), -1, true);
    EXPECT_EQ(v->getPages()->count(), 4u);

    // Removing the current last page makes the one before current, at x 0.
    v->removePageAtIndex(3);
    v->scrollToPage(2);
    frames(0.3);
    v->removePageAtIndex(2);
    EXPECT_EQ(v->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(x(v, 1), 0);
    v->removePageAtIndex(5);
    v->removePage(nullptr);
    EXPECT_EQ(v->getPages()->count(), 2u);

    // A page leaving by itself still leaves a valid index and boundary pages behind.
    v->getPage(1)->removeFromParent();
    // The page left through its own removeFromParent, not through a call on the view. The current
    // index was 1 and must follow to the one page that is left.
    EXPECT_EQ(v->getCurPageIndex(), 0);
    EXPECT_FLOAT_EQ(x(v, 0), 0);
    // 200 points would turn a page, but a single page is both the first and the last and cannot
    // move.
    dragBy(-200);
    frames(0.3);
    EXPECT_FLOAT_EQ(x(v, 0), 0);
    v->removeAllPages();
    EXPECT_EQ(v->getCurPageIndex(), 0);
    EXPECT_EQ(v->getPage(0), nullptr);
    // With no pages left, a drag and its release only have to run through; nothing is checked
    // afterwards.
    dragBy(-200);
    frames(0.3);
}

TEST_F(UiPageViewTest, NullForeignAndRepeatedPagesAreIgnored)
{
    PageView *v = pages(1);
    Layout *page = v->getPage(0);
    v->addPage(nullptr);
    v->insertPage(nullptr, 0);
    v->addPage(page);
    v->insertPage(page, 0);
    v->addPage(NotAPanel::create());
    v->insertPage(NotAPanel::create(), 0);
    Layout *elsewhere = Layout::create();
    group->addWidget(elsewhere);
    // This page already hangs in the group's root widget. It is refused and not moved over, so its
    // parent stays the same.
    v->addPage(elsewhere);
    v->insertPage(Layout::create(), -1);
    EXPECT_EQ(v->getPages()->count(), 1u);
    // Checked beside the page list, so that a refused page cannot remain as a plain child of the
    // view.
    EXPECT_EQ(v->getChildrenCount(), 1u);
    EXPECT_EQ(elsewhere->getWidgetParent(), group->getRootWidget());
    EXPECT_EQ(v->getLayoutType(), LAYOUT_ABSOLUTE);
    // The view positions its pages by itself, so it keeps the absolute layout whatever is asked
    // for.
    v->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    EXPECT_EQ(v->getLayoutType(), LAYOUT_ABSOLUTE);

    v->addPage(Layout::create());
    PageView *copy = dynamic_cast<PageView *>(v->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPages()->count(), 2u);
    // The clone holds pages of its own; sharing them would give one widget two parents.
    EXPECT_NE(copy->getPage(0), page);
}

TEST_F(UiPageViewTest, AChildKeepsATouchUntilItTravelsSideways)
{
    PageView *v = pages(3);
    Button *button = Button::create();
    // The button has no texture, so its size has to be its own for the 100 x 100 below to count.
    button->ignoreContentAdaptWithSize(false);
    button->setSize(CCSize(100, 100));
    // With the view at (20, 20), the button's centre is at (180, 120) on screen, which is where
    // the touch begins.
    button->setPosition(CCPoint(160, 100));
    v->addWidgetToPage(button, 0, false);
    touch(CCTOUCHBEGAN, CCPoint(180, 120));
    // 4 points sideways and 20 up: the vertical part does not count, so the button keeps the
    // touch.
    touch(CCTOUCHMOVED, CCPoint(184, 140));
    EXPECT_TRUE(button->isFocused());
    EXPECT_FLOAT_EQ(x(v, 0), 0);
    // Now 6 points to the left of the start. The button loses its focus, and the page moves by the
    // distance from the start, -6, not by the 10 points since the last move.
    touch(CCTOUCHMOVED, CCPoint(174, 140));
    EXPECT_FALSE(button->isFocused());
    EXPECT_FLOAT_EQ(x(v, 0), -6);
    touch(CCTOUCHENDED, CCPoint(174, 140));
    frames(0.3);
    EXPECT_FLOAT_EQ(x(v, 0), 0);
    EXPECT_EQ(events.events.size(), 1u);

    // A cancelled state passed by a caller releases as an ended one does.
    v->checkChildInfo(0, button, CCPoint(300, 120));
    // Called directly, 0 begins a touch and 1 moves it. From 300 to 100 is -200, which puts page 1
    // at 320 - 200 = 120.
    v->checkChildInfo(1, button, CCPoint(100, 120));
    EXPECT_NEAR(x(v, 1), 120, 0.01);
    // State 3 releases the drag. 200 points is more than half a page, so page 1 becomes current.
    v->checkChildInfo(3, button, CCPoint(100, 120));
    frames(0.3);
    EXPECT_EQ(v->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(x(v, 1), 0);
}

TEST_F(UiPageViewTest, ZeroWidthsAndZeroTurnsEndAndAListenerMayRemoveTheView)
{
    PageView *v = pages(2);
    // Page 0 is already shown, so there is no distance to cover, yet the turn still has to end and
    // report.
    v->scrollToPage(0);
    frame();
    EXPECT_EQ(events.events.size(), 1u) << "a turn of 0 points ends on the next frame";

    // A page width of 0 makes half a page and the distance of every turn 0 as well. The drag and
    // release below must still end in one report, with page positions that are real numbers.
    v->setSize(CCSize(0, 0));
    events.events.clear();
    Button *child = Button::create();
    v->addWidgetToPage(child, 1, false);
    v->checkChildInfo(0, child, CCPoint(100, 100));
    v->checkChildInfo(1, child, CCPoint(50, 100));
    v->checkChildInfo(2, child, CCPoint(50, 100));
    frames(0.1);
    EXPECT_EQ(v->getCurPageIndex(), 0);
    EXPECT_FALSE(std::isnan(x(v, 0)) || std::isnan(x(v, 1)));
    EXPECT_EQ(events.events.size(), 1u);

    v->setSize(CCSize(320, 200));
    frame(); // drains the pool: from here the group holds the only reference to the view
    // The listener drops the group's reference while the view is still reporting its turn, so the
    // view has to stay alive until that call has returned.
    events.then = [&](CCObject *sender, int) { group->removeWidget(static_cast<Widget *>(sender)); };
    v->scrollToPage(1);
    frames(0.3);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
}

} // namespace
