// The scroll view: drags clamped at the edges or let past them and sprung back, inertia after a release,
// scrolls and jumps on demand, the inner size rule, taking a touch from a child, the forwarding of
// children to the inner container, the clone, and hostile cases (zero times and sizes, a listener that
// removes the view).
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollView.h"

#include "ScrollTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Studio/GUI/UIWidgets/Button.h"
#include "Studio/GUI/UIWidgets/ScrollWidget/ScrollInnerContainer.h"
#include "cocoa/CCArray.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;

namespace {

// Lower-left corner of the view in the scene; at() adds kX and kY to the view's own coordinates.
const float kX = 20;
const float kY = 20;

// Builds scroll views and reads where their content stands. Motion over time advances with the
// frames, so a position read right after a touch or a jump is exact.
class UiScrollViewTest : public uitest::ScrollSceneTest
{
protected:
    // A vertical view of `size` at (20, 20) holding content of `inner`, at rest with its top shown.
    ScrollView *view(CCSize inner = CCSize(200, 900), CCSize size = CCSize(200, 300))
    {
        ScrollView *made = ScrollView::create();
        // The view's size goes in before the inner size, because an inner size smaller than the
        // view is raised to it. The defaults leave 900 - 300 = 600 points to scroll.
        made->setSize(size);
        made->setPosition(CCPoint(kX, kY));
        made->setInnerContainerSize(inner);
        made->addEventListenerScrollView(&events, scrollvieweventselector(uitest::ViewEventLog::onScroll));
        group->addWidget(made);
        events.events.clear();
        return made;
    }

    // Equals the view's height, 300 by default, when the content rests at its top. It grows as the
    // view scrolls down and drops below 300 when the content is pulled past the top.
    static float top(ScrollView *v) { return v->getInnerContainer()->getTopInParent(); }
    static float bottom(ScrollView *v) { return v->getInnerContainer()->getBottomInParent(); }
    // Runs from view height minus content height at the top, 300 - 900 = -600 by default, up to 0
    // at the bottom.
    static float innerY(ScrollView *v) { return v->getInnerContainer()->getPosition().y; }

    // A point inside the view at the height `y` of the view's node space.
    static CCPoint at(float y) { return CCPoint(kX + 100, kY + y); }
};

TEST_F(UiScrollViewTest, ADragPastTheTopStopsAtTheEdgeWithoutBounce)
{
    ScrollView *v = view();
    ASSERT_FLOAT_EQ(top(v), 300);
    // The finger goes down 50 points, which would pull the content's top to 250. Without bounce it
    // is held at 300, yet the scroll and the edge are both reported.
    drag(at(150), {at(100)});
    EXPECT_FLOAT_EQ(top(v), 300);
    EXPECT_EQ(events.events, (std::vector<int>{SCROLLVIEW_EVENT_SCROLLING, SCROLLVIEW_EVENT_SCROLL_TO_TOP}));

    // Upwards it moves by the drag, and stops at the bottom edge.
    events.events.clear();
    drag(at(100), {at(140)});
    EXPECT_FLOAT_EQ(top(v), 340);
    EXPECT_EQ(events.events, (std::vector<int>{SCROLLVIEW_EVENT_SCROLLING}));
    // From 340 the first step of 280 leads to 620; the second, 400 more, would lead to 1020. The
    // content stops when its top is at its own height of 900, where its bottom edge is at 0.
    drag(at(10), {at(290), at(290 + 400)});
    EXPECT_FLOAT_EQ(bottom(v), 0);
    EXPECT_EQ(events.count(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM), 1);
}

TEST_F(UiScrollViewTest, TheWheelMovesTheContentANotchAtATimeWithinTheEdgesEvenWithBounce)
{
    const auto wheel = [](CCPoint at, float down) {
        return CCScrollWheelDispatcher::dispatchToRunningScene(at, 0, down, 40);
    };
    ScrollView *v = view();
    v->setBounceEnabled(true);
    ASSERT_FLOAT_EQ(top(v), 300);
    EXPECT_TRUE(wheel(at(150), 1));
    EXPECT_FLOAT_EQ(top(v), 340) << "toward the person: what lies below comes up";
    EXPECT_EQ(events.events, (std::vector<int>{SCROLLVIEW_EVENT_SCROLLING}));
    // 200 notches of 40 ask for 8000 points where 600 exist. Bounce is on, but the wheel must not
    // use the room past the edge that a drag may.
    for (int i = 0; i < 200; ++i) {
        wheel(at(150), 1);
    }
    EXPECT_FLOAT_EQ(bottom(v), 0);
    for (int i = 0; i < 200; ++i) {
        wheel(at(150), -1);
    }
    EXPECT_FLOAT_EQ(top(v), 300);
    frame(0.5);
    EXPECT_FLOAT_EQ(top(v), 300) << "nothing to spring back from";

    EXPECT_FALSE(wheel(CCPoint(kX + 300, kY + 150), 1)) << "beside the view";
    v->setTouchEnabled(false);
    EXPECT_FALSE(wheel(at(150), 1));
    v->setTouchEnabled(true);
    v->setInnerContainerSize(CCSize(200, 300));
    EXPECT_FALSE(wheel(at(150), 1)) << "nothing to scroll";
}

TEST_F(UiScrollViewTest, WithBounceTheContentGoesAThirdPastAnEdgeAndSpringsBackIn02Seconds)
{
    ScrollView *v = view();
    v->setBounceEnabled(true);
    // The drag asks for 200 points, but the content may pass the edge by a third of the view's
    // height, 300 / 3 = 100, so its top is held at 200. The final false keeps the finger down,
    // because the spring-back starts with the release.
    drag(at(250), {at(200), at(150), at(100), at(50)}, false);
    EXPECT_FLOAT_EQ(top(v), 200);
    touch(CCTOUCHENDED, at(50));
    EXPECT_EQ(events.events.back(), SCROLLVIEW_EVENT_SCROLL_TO_TOP);

    events.events.clear();
    // After half of the 0.2 s the content has covered half of the 100 points, so it returns at a
    // constant 500 points/s. The bounce event comes on arrival, not at the start.
    frame(0.1);
    EXPECT_NEAR(top(v), 250, 0.01);
    EXPECT_EQ(events.count(SCROLLVIEW_EVENT_BOUNCE_TOP), 0);
    frame(0.1);
    frame(0.05);
    EXPECT_FLOAT_EQ(top(v), 300);
    EXPECT_EQ(events.count(SCROLLVIEW_EVENT_BOUNCE_TOP), 1);
    frames(0.2);
    EXPECT_FLOAT_EQ(top(v), 300);

    // The same at the bottom: the bottom edge stops at 100 and comes back to 0.
    v->jumpToBottom();
    events.events.clear();
    drag(at(50), {at(100), at(150), at(200), at(250)}, false);
    EXPECT_FLOAT_EQ(bottom(v), 100);
    touch(CCTOUCHENDED, at(250));
    EXPECT_EQ(events.events.back(), SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    frame(0.1);
    EXPECT_NEAR(bottom(v), 50, 0.01);
    frames(0.25);
    EXPECT_FLOAT_EQ(bottom(v), 0);
    EXPECT_EQ(events.count(SCROLLVIEW_EVENT_BOUNCE_BOTTOM), 1);
}

TEST_F(UiScrollViewTest, InertiaFollowsTheDragFromPressToReleaseAndIsCappedAt1000)
{
    // Held 0.01 s: a tap, not a fling.
    ScrollView *v = view();
    // 100 points in 0.01 s would be 10000 points/s, so even a capped fling would be plain to see
    // if this short press counted as one.
    touch(CCTOUCHBEGAN, at(50));
    frame(0.01);
    touch(CCTOUCHMOVED, at(150));
    touch(CCTOUCHENDED, at(150));
    const float afterTap = innerY(v);
    frames(0.5);
    EXPECT_FLOAT_EQ(innerY(v), afterTap);

    // 300 points in 0.5 s: 600 points/s falling by 1000 per second, so 0.6 s and about 180 points.
    v->jumpToTop();
    // The speed is the whole travel over the whole time, so both frames of 0.25 s count. From the
    // top, y goes from -600 to -300 by the drag and to about -120 by the fling, short of the edge
    // at 0 that would cut it off.
    touch(CCTOUCHBEGAN, at(10));
    frame(0.25);
    touch(CCTOUCHMOVED, at(160));
    frame(0.25);
    touch(CCTOUCHMOVED, at(310));
    touch(CCTOUCHENDED, at(310));
    const float released = innerY(v);
    frame(0.01);
    // Distance under constant slowing is v*t - a*t*t/2 with a = 1000, hence the 500: 6 - 0.05 =
    // 5.95 points. Over the whole run it is 600 * 600 / (2 * 1000) = 180.
    EXPECT_NEAR(innerY(v) - released, 600 * 0.01 - 500 * 0.01 * 0.01, 0.01) << "starts at 600 points/s";
    for (int i = 0; i < 32; ++i) {
        frame(1.0 / 60);
    }
    const float at055 = innerY(v);
    frames(0.2);
    EXPECT_GT(innerY(v), at055) << "still moving after 0.55 s";
    EXPECT_NEAR(innerY(v) - released, 180, 1.0);
    const float stopped = innerY(v);
    frames(0.3);
    EXPECT_FLOAT_EQ(innerY(v), stopped);

    // 2000 points in 1 s: 1000 points/s, so 1 s and 500 points.
    ScrollView *tall = view(CCSize(200, 5000));
    // Both views lie at the same place, so the first has to go before touches meant for the tall
    // one. The tall one has 4700 points of range, so no edge is met; the capped fling covers 1000
    // * 1000 / (2 * 1000) = 500.
    group->removeWidget(v);
    touch(CCTOUCHBEGAN, at(0));
    for (int i = 1; i <= 4; ++i) {
        frame(0.25);
        touch(CCTOUCHMOVED, at(500.0f * i));
    }
    touch(CCTOUCHENDED, at(2000));
    const float flung = innerY(tall);
    frames(1.5);
    EXPECT_NEAR(innerY(tall) - flung, 500, 1.0);
}

TEST_F(UiScrollViewTest, ScrollToTopRunsAtConstantOrFallingSpeedAndEndsAtTheDestination)
{
    ScrollView *v = view(CCSize(200, 800));
    v->jumpToBottom();
    ASSERT_FLOAT_EQ(innerY(v), 0);
    v->scrollToTop(1.0f, false);
    frame(0.1);
    EXPECT_NEAR(innerY(v), -50, 0.01) << "500 points/s";
    frames(1.0);
    EXPECT_FLOAT_EQ(innerY(v), -500);
    EXPECT_EQ(events.events.back(), SCROLLVIEW_EVENT_SCROLL_TO_TOP);

    v->jumpToBottom();
    // With falling speed the start is twice the mean, 2 * 500 / 1 s = 1000 points/s, and the speed
    // reaches 0 at the end. The first 0.01 s covers 9.95 points, against 5 at constant speed.
    v->scrollToTop(1.0f, true);
    frame(0.01);
    EXPECT_NEAR(innerY(v), -(1000 * 0.01 - 500 * 0.01 * 0.01), 0.01) << "starts at 1000 points/s";
    frames(1.1);
    EXPECT_NEAR(innerY(v), -500, 0.5);
}

TEST_F(UiScrollViewTest, ScrollsAndJumpsReachEveryDestinationOfTheirDirection)
{
    ScrollView *v = view(CCSize(600, 900));
    v->setDirection(SCROLLVIEW_DIR_BOTH);
    // The view is 200 x 300 and the content 600 x 900: x runs from -400 to 0, y from -600 to 0.
    struct Case
    {
        const char *name;
        std::function<void()> jump;
        std::function<void()> scroll;
        CCPoint expected;
    };
    // The order matters: each case starts where the one before ended, and a move along one axis
    // leaves the other alone. So "right" expects y -300 from the percents before it, and "top"
    // expects x -400 from "right". Percents count from the left and from the top: 25 and 50 give x
    // = -400 * 0.25 = -100 and y = -600 + 600 * 0.5 = -300.
    const std::vector<Case> cases = {
        {"bottom left", [&] { v->jumpToBottomLeft(); }, [&] { v->scrollToBottomLeft(0.5f, false); }, CCPoint(0, 0)},
        {"top right", [&] { v->jumpToTopRight(); }, [&] { v->scrollToTopRight(0.5f, false); }, CCPoint(-400, -600)},
        {"bottom right", [&] { v->jumpToBottomRight(); }, [&] { v->scrollToBottomRight(0.5f, false); },
         CCPoint(-400, 0)},
        {"top left", [&] { v->jumpToTopLeft(); }, [&] { v->scrollToTopLeft(0.5f, false); }, CCPoint(0, -600)},
        {"percent both", [&] { v->jumpToPercentBothDirection(CCPoint(25, 50)); },
         [&] { v->scrollToPercentBothDirection(CCPoint(25, 50), 0.5f, false); }, CCPoint(-100, -300)},
        {"right", [&] { v->jumpToRight(); }, [&] { v->scrollToRight(0.5f, false); }, CCPoint(-400, -300)},
        {"top", [&] { v->jumpToTop(); }, [&] { v->scrollToTop(0.5f, false); }, CCPoint(-400, -600)},
        {"left", [&] { v->jumpToLeft(); }, [&] { v->scrollToLeft(0.5f, false); }, CCPoint(0, -600)},
        {"bottom", [&] { v->jumpToBottom(); }, [&] { v->scrollToBottom(0.5f, false); }, CCPoint(0, 0)},
        {"percent vertical", [&] { v->jumpToPercentVertical(100.0f / 3); },
         [&] { v->scrollToPercentVertical(100.0f / 3, 0.5f, false); }, CCPoint(0, -400)},
        {"percent horizontal", [&] { v->jumpToPercentHorizontal(75); },
         [&] { v->scrollToPercentHorizontal(75, 0.5f, false); }, CCPoint(-300, -400)},
    };
    for (const Case &c : cases) {
        const CCPoint start = v->getInnerContainer()->getPosition();
        c.jump();
        EXPECT_NEAR(v->getInnerContainer()->getPosition().x, c.expected.x, 0.01) << c.name;
        EXPECT_NEAR(v->getInnerContainer()->getPosition().y, c.expected.y, 0.01) << c.name;
        // The jump has already reached the goal; without this step back the scroll would have no
        // distance to cover and would prove nothing.
        v->getInnerContainer()->setPosition(start);
        c.scroll();
        frames(0.7);
        EXPECT_NEAR(v->getInnerContainer()->getPosition().x, c.expected.x, 0.01) << c.name << " scrolled";
        EXPECT_NEAR(v->getInnerContainer()->getPosition().y, c.expected.y, 0.01) << c.name << " scrolled";
    }

    // Corners and both-axis percents need both directions.
    v->setDirection(SCROLLVIEW_DIR_VERTICAL);
    // If accepted, the jumps to the bottom right or to 100 percent would bring y to 0. Still at
    // -600 after the wait, the content shows that they were refused and that no scroll was left
    // running.
    v->jumpToTop();
    v->scrollToTopLeft(0.5f, false);
    v->jumpToBottomRight();
    v->scrollToPercentBothDirection(CCPoint(100, 100), 0.5f, false);
    v->jumpToPercentBothDirection(CCPoint(100, 100));
    frames(0.7);
    EXPECT_NEAR(v->getInnerContainer()->getPosition().y, -600, 0.01);
}

TEST_F(UiScrollViewTest, ATimeOfZeroOrLessMovesAtOnceWithoutNaN)
{
    ScrollView *v = view();
    v->jumpToBottom();
    // No frame runs before the check, so the call itself has to set the position. A motion of no
    // length would need a speed of 600 / 0.
    v->scrollToTop(0.0f, false);
    EXPECT_FLOAT_EQ(innerY(v), -600);
    v->scrollToBottom(-1.0f, true);
    EXPECT_FLOAT_EQ(innerY(v), 0);
    frames(0.2);
    EXPECT_FLOAT_EQ(innerY(v), 0);

    // It replaces a running scroll, as any scroll-to does.
    v->scrollToTop(1.0f, false);
    frame(0.1);
    // The first scroll stands at about -60 on its way to -600. If this call only set the position,
    // the old scroll would carry the content on from -300.
    v->scrollToPercentVertical(50, 0.0f, true);
    frames(0.5);
    EXPECT_FLOAT_EQ(innerY(v), -300);
}

TEST_F(UiScrollViewTest, ATouchOnAChildStaysWithItUntilItTravelsMoreThanFivePoints)
{
    ScrollView *v = view();
    Button *button = Button::create();
    button->ignoreContentAdaptWithSize(false);
    button->setSize(CCSize(100, 60));
    // Content height 850 is 50 below the content's top, thus 250 in the view, so the press at
    // at(250) lands on the button.
    button->setPosition(CCPoint(100, 850));
    button->addTouchEventListener(&log, toucheventselector(uitest::TouchLog::onTouch));
    v->addChild(button);
    ASSERT_EQ(button->getParent(), v->getInnerContainer());

    touch(CCTOUCHBEGAN, at(250));
    touch(CCTOUCHMOVED, at(254));
    EXPECT_TRUE(button->isFocused());
    EXPECT_EQ(button->getBrightStyle(), BRIGHT_HIGHLIGHT);
    EXPECT_FLOAT_EQ(top(v), 300);
    EXPECT_TRUE(events.events.empty());

    // Six points pass the limit, so the view takes the touch. The button still logs this move,
    // then a cancel instead of an end, and the content makes up for the points held back: 300 + 6
    // = 306.
    touch(CCTOUCHMOVED, at(256));
    EXPECT_FALSE(button->isFocused());
    EXPECT_FLOAT_EQ(top(v), 306) << "the whole travel since the press";
    EXPECT_EQ(events.events, (std::vector<int>{SCROLLVIEW_EVENT_SCROLLING}));
    touch(CCTOUCHENDED, at(256));
    EXPECT_EQ(log.of(button), (std::vector<TouchEventType>{TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED,
                                                           TOUCH_EVENT_MOVED, TOUCH_EVENT_CANCELED}));

    // A cancelled state passed by a caller releases the drag as an ended one does.
    v->setBounceEnabled(true);
    // The first argument is the touch state: 0 for a press, 2 for an end, 3 for a cancel. The
    // press comes first so that the cancel has a drag to release.
    v->checkChildInfo(0, button, at(250));
    v->jumpToTop();
    v->getInnerContainer()->setPosition(CCPoint(0, -650));
    v->checkChildInfo(3, button, at(250));
    frames(0.3);
    EXPECT_FLOAT_EQ(top(v), 300) << "sprung back after the cancel";
}

TEST_F(UiScrollViewTest, InnerSizeDirectionNoneAndJumpsDuringInertia)
{
    ScrollView *v = view();
    v->setInnerContainerSize(CCSize(100, 120));
    EXPECT_EQ(v->getInnerContainerSize().width, 200);
    EXPECT_EQ(v->getInnerContainerSize().height, 300);
    EXPECT_FLOAT_EQ(innerY(v), 0);

    // Growing keeps the top in place.
    v->setInnerContainerSize(CCSize(200, 700));
    EXPECT_FLOAT_EQ(top(v), 300);

    // The direction is still vertical, so both corner moves are ignored. An accepted jump would
    // have put the top at 700.
    v->scrollToTopLeft(0.5f, false);
    v->jumpToBottomLeft();
    frames(0.6);
    EXPECT_FLOAT_EQ(top(v), 300);

    // Direction none: a drag never moves the content and reports nothing.
    v->setDirection(SCROLLVIEW_DIR_NONE);
    events.events.clear();
    drag(at(10), {at(100), at(200)});
    frames(0.3);
    EXPECT_FLOAT_EQ(top(v), 300);
    EXPECT_TRUE(events.events.empty());

    // A jump during inertia moves at once and the inertia goes on from there.
    v->setDirection(SCROLLVIEW_DIR_VERTICAL);
    // 100 points in 0.1 s give 1000 points/s, which lasts 1 s, so the inertia is still running at
    // the jump. A jump changes the position only; a scroll-to replaces the running motion.
    touch(CCTOUCHBEGAN, at(10));
    frame(0.1);
    touch(CCTOUCHMOVED, at(110));
    touch(CCTOUCHENDED, at(110));
    frame(0.05);
    v->jumpToTop();
    EXPECT_FLOAT_EQ(top(v), 300);
    frame(0.05);
    EXPECT_GT(top(v), 300);
}

TEST_F(UiScrollViewTest, ChildrenLiveInTheInnerContainerAndCloneWithTheSettings)
{
    ScrollView *v = view();
    EXPECT_EQ(v->getDescription(), "ScrollView");
    Layout *inner = v->getInnerContainer();
    ASSERT_NE(dynamic_cast<ScrollInnerContainer *>(inner), nullptr);
    EXPECT_EQ(inner->getZOrder(), 1);
    EXPECT_EQ(inner->getTag(), 1);
    EXPECT_EQ(v->getChildrenCount(), 0u);

    uitest::RecordingWidget *child = box(CCPoint(10, 10), CCSize(20, 20), v);
    child->setTag(7);
    child->setName("seven");
    child->setSizeType(SIZE_PERCENT);
    child->setSizePercent(CCPoint(0.5f, 0.5f));
    CCNode *plain = CCNode::create();
    // Plain nodes go into the same container but are listed apart from widgets, so
    // getChildrenCount() stays at 1.
    v->addNode(plain, 0, 9);
    EXPECT_EQ(child->getParent(), inner);
    EXPECT_EQ(plain->getParent(), inner);
    EXPECT_EQ(v->getChildren(), inner->getChildren());
    EXPECT_EQ(v->getChildrenCount(), 1u);
    EXPECT_EQ(v->getChildByTag(7), child);
    EXPECT_EQ(v->getChildByName("seven"), child);
    EXPECT_EQ(v->getNodeByTag(9), plain);
    EXPECT_EQ(v->getNodes()->count(), 1u);
    // Percent sizes are of the visible view, not of the larger container.
    inner->setSize(CCSize(200, 900));
    EXPECT_FLOAT_EQ(child->getSize().width, 100);
    EXPECT_FLOAT_EQ(child->getSize().height, 150);
    v->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    EXPECT_EQ(inner->getLayoutType(), LAYOUT_LINEAR_VERTICAL);

    v->setDirection(SCROLLVIEW_DIR_HORIZONTAL);
    v->setBounceEnabled(true);
    v->setInertiaScrollEnabled(false);
    ScrollView *copy = dynamic_cast<ScrollView *>(v->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_FALSE(copy->isInertiaScrollEnabled());
    EXPECT_EQ(copy->getInnerContainerSize().height, 900);
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_EQ(static_cast<Widget *>(copy->getChildren()->objectAtIndex(0))->getParent(),
              copy->getInnerContainer());

    v->removeNodeByTag(9);
    v->removeChild(child);
    EXPECT_EQ(v->getChildrenCount(), 0u);
    EXPECT_EQ(v->getNodes()->count(), 0u);
    EXPECT_EQ(v->getInnerContainer(), inner) << "the container itself stays";
}

TEST_F(UiScrollViewTest, AZeroSizedViewNeverProducesNaNAndItsMotionsEnd)
{
    // With no size and no range, speeds and percents risk becoming 0 / 0, and a NaN would then
    // stay in the container's position.
    ScrollView *v = view(CCSize(0, 0), CCSize(0, 0));
    v->setBounceEnabled(true);
    drag(CCPoint(kX, kY), {CCPoint(kX, kY + 10)});
    v->scrollToTop(1.0f, true);
    frames(0.3);
    v->scrollToBottom(1.0f, false);
    frames(0.3);
    v->scrollToPercentVertical(50, 1.0f, false);
    v->jumpToPercentVertical(50);
    frames(1.2);
    const CCPoint position = v->getInnerContainer()->getPosition();
    EXPECT_FALSE(std::isnan(position.x) || std::isnan(position.y));
    // A bounce of length 0 ends at once.
    v->setSize(CCSize(100, 100));
    events.events.clear();
    v->checkChildInfo(0, nullptr, CCPoint(kX + 1, kY + 1));
    v->checkChildInfo(2, nullptr, CCPoint(kX + 1, kY + 1));
    frames(0.1);
    EXPECT_FLOAT_EQ(top(v), 100);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(UiScrollViewTest, AListenerThatRemovesTheViewDuringAnEventIsSafe)
{
    // Through a child's drag: the touch group holds the child, nothing else holds the view.
    ScrollView *v = view();
    uitest::RecordingWidget *child = box(CCPoint(100, 850), CCSize(100, 60), v);
    bool destroyed = false;
    child->destroyed = &destroyed;
    frame(); // drains the pool: from here the group holds the only reference to the view
    int removals = 0;
    // Runs inside the view's own event call, so the view can lose its last owner while its method
    // is still on the stack. Each event raises the counter but only the first removes, so a final
    // count of 1 means that no event followed the removal.
    events.then = [&](CCObject *sender, int) {
        if (removals++ == 0) {
            group->removeWidget(static_cast<Widget *>(sender));
        }
    };
    touch(CCTOUCHBEGAN, at(250));
    // 20 points exceed the limit of five, so the view takes the touch, reports the scroll and is
    // removed in the middle of it. The later move and end arrive when the view has already left
    // the group.
    touch(CCTOUCHMOVED, at(270));
    touch(CCTOUCHMOVED, at(290));
    touch(CCTOUCHENDED, at(290));
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed);

    // During a frame of an auto scroll.
    ScrollView *w = view();
    frame();
    // While the new view was being built the counter stood at 1, so no event could remove it
    // early. From here the first scroll event does, this time from within a frame.
    removals = 0;
    w->scrollToBottom(1.0f, false);
    frames(0.1);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
}

} // namespace
