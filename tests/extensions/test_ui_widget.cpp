// The widget base: its first state, bright style hooks, the touch state machine through a touch group,
// sizes and positions in points and percents, children beside plain nodes, enabling, colour, exit and
// the clone of a widget tree.
#include "Studio/GUI/BaseClasses/Widget.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::ui;
using uitest::RecordingWidget;

namespace {

using Hooks = std::vector<std::string>;
using Events = std::vector<TouchEventType>;

// Compares each axis with an absolute tolerance of 1e-4, since percents and anchors go through
// float division and products. The bound suits the coordinates used here, at most a few hundred
// points, where neighbouring floats lie closer together than that. A NaN on either axis makes the
// comparison false, so it fails the expectation.
bool near(const CCPoint &a, const CCPoint &b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f;
}

// Same tolerance for sizes. Percents are CCPoint values even when they describe a size, so those
// checks use the overload above.
bool near(const CCSize &a, const CCSize &b)
{
    return std::fabs(a.width - b.width) < 1e-4f && std::fabs(a.height - b.height) < 1e-4f;
}

// Adds only the suite name. The scene, the touch group and the event log the tests share come from
// the support base.
class WidgetTest : public uitest::UiSceneTest
{
};

// Pins the defaults the other tests start from. The widget here is never added to the scene, so
// nothing in it comes from entering or from a parent.
TEST_F(WidgetTest, ANewWidgetIsEnabledBrightAndFollowsItsContent)
{
    RecordingWidget *widget = RecordingWidget::create();
    EXPECT_TRUE(widget->isEnabled());
    EXPECT_TRUE(widget->isBright());
    EXPECT_FALSE(widget->isTouchEnabled());
    EXPECT_FALSE(widget->isFocused());
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL);
    EXPECT_STREQ(widget->getName(), "default");
    EXPECT_EQ(widget->getWidgetType(), WidgetTypeWidget);
    EXPECT_EQ(widget->getActionTag(), 0);
    EXPECT_TRUE(near(widget->getAnchorPoint(), CCPoint(0.5f, 0.5f)));
    EXPECT_TRUE(near(widget->getSize(), CCSizeZero));
    EXPECT_TRUE(near(widget->getCustomSize(), CCSizeZero));
    EXPECT_EQ(widget->getSizeType(), SIZE_ABSOLUTE);
    EXPECT_EQ(widget->getPositionType(), POSITION_ABSOLUTE);
    // Content adaption is on from the start, which is why tests that give a bare widget a size
    // turn it off first; otherwise setSize would reach only the custom size.
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(widget->getChildrenCount(), 0u);
    EXPECT_EQ(widget->getNodes()->count(), 0u);
    EXPECT_EQ(widget->getScriptObjectDict(), nullptr);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
    EXPECT_EQ(widget->getDescription(), "Widget");
    // The base widget has no separate render node, so it acts as its own renderer and its content
    // size is its own size.
    EXPECT_EQ(widget->getVirtualRenderer(), widget);
    EXPECT_TRUE(controltest::sameColor(widget->getColor(), ccWHITE));
    EXPECT_EQ(widget->getOpacity(), 255);
    // init's setBright(true) already shows the normal look.
    EXPECT_EQ(widget->hooks, Hooks({"normal"}));

    // The enumerators convert to int in the pairs, so inserting or reordering one shows up as a
    // mismatch. BRIGHT_NONE is -1, which leaves 0 for the normal look.
    const std::pair<int, int> published[] = {
        {BRIGHT_NONE, -1},        {BRIGHT_NORMAL, 0},       {BRIGHT_HIGHLIGHT, 1},     {WidgetTypeWidget, 0},
        {WidgetTypeContainer, 1}, {UI_TEX_TYPE_LOCAL, 0},   {UI_TEX_TYPE_PLIST, 1},    {TOUCH_EVENT_BEGAN, 0},
        {TOUCH_EVENT_MOVED, 1},   {TOUCH_EVENT_ENDED, 2},   {TOUCH_EVENT_CANCELED, 3}, {SIZE_ABSOLUTE, 0},
        {SIZE_PERCENT, 1},        {POSITION_ABSOLUTE, 0},   {POSITION_PERCENT, 1},
    };
    for (const auto &value : published) {
        EXPECT_EQ(value.first, value.second);
    }
}

// Separates calls that run a hook from calls that only store state. The order matters, because the
// result of a call depends on the focus, style and bright flag left by the one before.
TEST_F(WidgetTest, BrightStyleCallsTheHookOfEachLook)
{
    RecordingWidget *widget = RecordingWidget::create();
    // Drops the "normal" entry that creation already recorded.
    widget->hooks.clear();

    widget->setBright(true); // already bright: still the normal hook
    widget->setFocused(true);
    widget->setFocused(true); // unchanged: nothing
    // Focusing has already set the highlight style, so asking for it again adds no second
    // "pressed".
    widget->setBrightStyle(BRIGHT_HIGHLIGHT);
    widget->setFocused(false);
    widget->setBright(false);
    widget->setFocused(true); // not bright: the disabled look
    // BRIGHT_NONE is stored but has no look of its own, so no hook follows and the list ends with
    // the second "disabled".
    widget->setBrightStyle(BRIGHT_NONE);
    // Traced: setBright(true) gives "normal", the first focus "pressed", losing focus "normal",
    // setBright(false) "disabled", and focusing while not bright "disabled" again. The other three
    // calls add nothing.
    EXPECT_EQ(widget->hooks, Hooks({"normal", "pressed", "normal", "disabled", "disabled"}));
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NONE);
}

TEST_F(WidgetTest, PressAndReleaseInsideSendsBeganThenEnded)
{
    // Centred on (60, 40) with size 20 by 10, the widget covers 50..70 in x and 35..45 in y.
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 10));
    widget->hooks.clear();

    // Press and release use different points, so a start position overwritten by the release would
    // be noticed.
    touch(CCTOUCHBEGAN, CCPoint(55, 38));
    EXPECT_TRUE(widget->isFocused());
    touch(CCTOUCHENDED, CCPoint(56, 39));
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    EXPECT_FALSE(widget->isFocused());
    EXPECT_EQ(widget->hooks, Hooks({"pressed", "normal"}));
    EXPECT_TRUE(near(widget->getTouchStartPos(), CCPoint(55, 38)));
    EXPECT_TRUE(near(widget->getTouchEndPos(), CCPoint(56, 39)));
}

// Focus follows whether the finger is over the widget, while the move events go on regardless. The
// release then picks ENDED or CANCELED by where it happens.
TEST_F(WidgetTest, MovingOutAndReleasingCancels)
{
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 10));
    widget->hooks.clear();

    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // The right edge is at 70, so x = 75 is already outside and takes the focus away, although the
    // touch still belongs to this widget.
    touch(CCTOUCHMOVED, CCPoint(75, 40));
    EXPECT_FALSE(widget->isFocused());
    EXPECT_EQ(widget->hooks, Hooks({"pressed", "normal"}));
    // A second move outside still sends MOVED, but the focus is already gone, so the hooks stay at
    // two entries.
    touch(CCTOUCHMOVED, CCPoint(90, 40));
    EXPECT_TRUE(near(widget->getTouchMovePos(), CCPoint(90, 40)));
    // Released at x = 90, outside the widget, so the last event is CANCELED and not ENDED. No
    // further "normal" is recorded, as the focus was lost earlier.
    touch(CCTOUCHENDED, CCPoint(90, 40));
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED, TOUCH_EVENT_MOVED, TOUCH_EVENT_CANCELED}));
    EXPECT_EQ(widget->hooks, Hooks({"pressed", "normal"}));

    // Back in before the release: the highlight follows, and the release is inside.
    log.events.clear();
    // Events and hooks are separate recordings; both start afresh for the second gesture.
    widget->hooks.clear();
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    touch(CCTOUCHMOVED, CCPoint(90, 40));
    touch(CCTOUCHMOVED, CCPoint(61, 41));
    EXPECT_TRUE(widget->isFocused());
    touch(CCTOUCHENDED, CCPoint(61, 41));
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED, TOUCH_EVENT_MOVED, TOUCH_EVENT_ENDED}));
    // The pairs are press, move out, move back in, release: each change of focus runs one hook.
    EXPECT_EQ(widget->hooks, Hooks({"pressed", "normal", "pressed", "normal"}));

    // A cancelled touch cancels.
    log.events.clear();
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    touch(CCTOUCHCANCELLED, CCPoint(60, 40));
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_CANCELED}));
    EXPECT_FALSE(widget->isFocused());
}

// A child at (0, 0) sits on its parent's anchor point, here the centre, so all three boxes share
// the centre (60, 40) and the innermost one takes the touch.
TEST_F(WidgetTest, TouchStatesTravelUpTheWidgetParents)
{
    RecordingWidget *top = box(CCPoint(60, 40), CCSize(60, 40));
    RecordingWidget *middle = box(CCPoint(0, 0), CCSize(30, 20), top);
    RecordingWidget *leaf = box(CCPoint(0, 0), CCSize(10, 10), middle);
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    // x = 100 lies outside the leaf (55..65) and also outside top (30..90). The parents are still
    // told, because the touch stays with the leaf that took it.
    touch(CCTOUCHMOVED, CCPoint(100, 40));
    touch(CCTOUCHENDED, CCPoint(100, 40));
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    touch(CCTOUCHCANCELLED, CCPoint(60, 40)); // no state for a cancel
    using Info = std::vector<std::pair<Widget *, int>>;
    // The numbers are 0 for began, 1 for moved and 2 for ended. The release outside the leaf still
    // reports 2 to the parents, and the final 0 is the press of the second, cancelled touch.
    const Info expected = {{leaf, 0}, {leaf, 1}, {leaf, 2}, {leaf, 0}};
    // Both ancestors see the leaf itself as the sender; middle does not put itself in its place
    // when passing the state on to top.
    EXPECT_EQ(middle->childInfo, expected);
    EXPECT_EQ(top->childInfo, expected);
    EXPECT_TRUE(leaf->childInfo.empty());
}

TEST_F(WidgetTest, EventsNeedBothListenerAndSelector)
{
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 10));
    // Replaces the listener that box registered. First the selector is missing, then the target;
    // either gap alone must keep the event from being sent.
    widget->addTouchEventListener(&log, nullptr);
    tap(CCPoint(60, 40));
    widget->addTouchEventListener(nullptr, toucheventselector(uitest::TouchLog::onTouch));
    tap(CCPoint(60, 40));
    EXPECT_TRUE(log.events.empty());
    // The widget still took the touches: focus and the highlight ran.
    EXPECT_EQ(widget->hooks, Hooks({"normal", "pressed", "normal", "pressed", "normal"}));
}

TEST_F(WidgetTest, HitTestCoversTheSizeAroundTheAnchorEdgesIncluded)
{
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 10));
    // The lower left and upper right corners, 60 - 10, 40 - 5 and 60 + 10, 40 + 5, both count as
    // hits. The next points miss by 0.1 on one axis.
    EXPECT_TRUE(widget->hitTest(CCPoint(50, 35)));
    EXPECT_TRUE(widget->hitTest(CCPoint(70, 45)));
    EXPECT_FALSE(widget->hitTest(CCPoint(49.9f, 40)));
    EXPECT_FALSE(widget->hitTest(CCPoint(60, 45.1f)));

    // With the anchor at the lower left corner the same position covers 60..80 by 40..50, so (80,
    // 50) becomes a corner and (55, 40) falls outside.
    widget->setAnchorPoint(CCPointZero);
    EXPECT_TRUE(widget->hitTest(CCPoint(80, 50)));
    EXPECT_FALSE(widget->hitTest(CCPoint(55, 40)));
    EXPECT_FLOAT_EQ(widget->getLeftInParent(), 60);
    // Top is 40 plus the full height of 10 for this anchor. With the centred anchor set next, left
    // is 60 - 10, right 60 + 10 and bottom 40 - 5.
    EXPECT_FLOAT_EQ(widget->getTopInParent(), 50);
    widget->setAnchorPoint(CCPoint(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(widget->getLeftInParent(), 50);
    EXPECT_FLOAT_EQ(widget->getRightInParent(), 70);
    EXPECT_FLOAT_EQ(widget->getBottomInParent(), 35);
    EXPECT_TRUE(near(widget->getWorldPosition(), CCPoint(60, 40)));
}

TEST_F(WidgetTest, ATouchOutsideAnEnclosingClippingWidgetDoesNotHit)
{
    uitest::ClippingWidget *clip = uitest::ClippingWidget::create();
    // Without this, setSize would store only the custom size and the clipping area would not
    // become 40 by 40.
    clip->ignoreContentAdaptWithSize(false);
    clip->setSize(CCSize(40, 40));
    clip->setPosition(CCPoint(40, 40)); // covers 20..60
    group->addWidget(clip);
    // Half inside the clipping widget, under a plain widget that does not clip.
    Widget *middle = Widget::create();
    // The plain widget in between makes the hit test look further up than the direct parent to
    // find the one that clips.
    clip->addChild(middle);
    RecordingWidget *widget = box(CCPoint(20, 0), CCSize(20, 10), middle); // covers 50..70 in x

    // x = 65 is inside the widget but past the clipping edge at 60, so nothing is sent. The second
    // tap at 55 lies in both areas.
    tap(CCPoint(65, 40));
    EXPECT_TRUE(log.events.empty());
    tap(CCPoint(55, 40));
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
}

TEST_F(WidgetTest, PercentsFollowTheParentOnEnterAndOnResize)
{
    // The width of 0 is deliberate: it would be the divisor when the child's percents are worked
    // out.
    RecordingWidget *parent = box(CCPoint(60, 40), CCSize(0, 40));

    // A parent side of 0 gives 0 percents on that axis.
    RecordingWidget *child = box(CCPoint(5, 10), CCSize(10, 10), parent);
    // In y the size percent is 10 / 40 = 0.25, while x stays 0 instead of dividing by zero.
    EXPECT_TRUE(near(child->getSizePercent(), CCPoint(0, 0.25f)));
    // The position percent is handled differently from the size percent: one parent side of 0
    // makes both axes 0, although 10 / 40 in y would give 0.25.
    EXPECT_TRUE(near(child->getPositionPercent(), CCPointZero));
    EXPECT_TRUE(near(child->getPosition(), CCPoint(5, 10)));

    // Resizing the parent measures the child again: size 10 / 100 and 10 / 50, position 5 / 100
    // and 10 / 50.
    parent->setSize(CCSize(100, 50));
    EXPECT_TRUE(near(child->getSizePercent(), CCPoint(0.1f, 0.2f)));
    EXPECT_TRUE(near(child->getPositionPercent(), CCPoint(0.05f, 0.2f)));

    // Before running, setSizePercent records only the percent.
    RecordingWidget *percent = RecordingWidget::create();
    percent->ignoreContentAdaptWithSize(false);
    percent->setSize(CCSize(10, 10));
    percent->setSizeType(SIZE_PERCENT);
    percent->setSizePercent(CCPoint(0.5f, 0.2f));
    EXPECT_TRUE(near(percent->getSize(), CCSize(10, 10)));
    EXPECT_TRUE(near(percent->getCustomSize(), CCSize(10, 10)));
    // The position behaves like the size: without a running parent the percent is kept for later
    // and the point stays at zero.
    percent->setPositionType(POSITION_PERCENT);
    percent->setPositionPercent(CCPoint(0.5f, 0.5f));
    EXPECT_TRUE(near(percent->getPosition(), CCPointZero));

    RecordingWidget *absolute = RecordingWidget::create();
    absolute->ignoreContentAdaptWithSize(false);
    absolute->setSize(CCSize(20, 10));
    // 0.9 is a value that must not survive: entering the parent replaces it with the ratio
    // measured from the absolute size.
    absolute->setSizePercent(CCPoint(0.9f, 0.9f));
    EXPECT_TRUE(near(absolute->getSize(), CCSize(20, 10)));

    // On enter the percent type sets the size and position; the absolute type recomputes the percent.
    parent->addChild(percent);
    parent->addChild(absolute);
    // 100 * 0.5 = 50 and 50 * 0.2 = 10; the custom size is updated along with the size. The
    // position becomes 100 * 0.5 and 50 * 0.5.
    EXPECT_TRUE(near(percent->getSize(), CCSize(50, 10)));
    EXPECT_TRUE(near(percent->getCustomSize(), CCSize(50, 10)));
    EXPECT_TRUE(near(percent->getPosition(), CCPoint(50, 25)));
    EXPECT_TRUE(near(absolute->getSize(), CCSize(20, 10)));
    // 20 / 100 and 10 / 50 both give 0.2, which overwrites the 0.9 recorded earlier.
    EXPECT_TRUE(near(absolute->getSizePercent(), CCPoint(0.2f, 0.2f)));

    // A size change of the parent carries the percent child along.
    parent->setSize(CCSize(200, 100));
    EXPECT_TRUE(near(percent->getSize(), CCSize(100, 20)));
    EXPECT_TRUE(near(percent->getPosition(), CCPoint(100, 50)));
    EXPECT_TRUE(near(absolute->getSize(), CCSize(20, 10)));
    EXPECT_TRUE(near(absolute->getSizePercent(), CCPoint(0.1f, 0.1f)));

    // Running, setSizePercent sets the size from the parent at once.
    absolute->setSizePercent(CCPoint(0.25f, 0.5f));
    // 200 * 0.25 and 100 * 0.5 both give 50. The size changes even though this widget's type is
    // still SIZE_ABSOLUTE.
    EXPECT_TRUE(near(absolute->getSize(), CCSize(50, 50)));
}

TEST_F(WidgetTest, PositionPercentFollowsOnlyUnderARunningWidget)
{
    RecordingWidget *parent = box(CCPoint(60, 40), CCSize(100, 50));
    RecordingWidget *child = box(CCPoint(0, 0), CCSize(4, 4), parent);
    // Setting either form updates the other under a running widget parent: 25 / 100 and 10 / 50
    // here, then 0.5 of 100 by 50 back to (50, 25).
    child->setPosition(CCPoint(25, 10));
    EXPECT_TRUE(near(child->getPositionPercent(), CCPoint(0.25f, 0.2f)));
    child->setPositionPercent(CCPoint(0.5f, 0.5f));
    EXPECT_TRUE(near(child->getPosition(), CCPoint(50, 25)));

    // Under a plain node the percent stays as it was.
    CCNode *plain = CCNode::create();
    plain->setContentSize(CCSize(100, 100));
    scene->addChild(plain);
    RecordingWidget *orphan = RecordingWidget::create();
    orphan->setPosition(CCPoint(10, 20));
    plain->addChild(orphan);
    // Enter measured it against the node's content size.
    EXPECT_TRUE(near(orphan->getPositionPercent(), CCPoint(0.1f, 0.2f)));
    // Measured against the node, (50, 50) would be 0.5 on both axes. The percent keeps its value
    // from entering, as later moves consult only a widget parent.
    orphan->setPosition(CCPoint(50, 50));
    EXPECT_TRUE(near(orphan->getPositionPercent(), CCPoint(0.1f, 0.2f)));
}

TEST_F(WidgetTest, ContentAdaptKeepsTheCustomSizeAndTurningItOffRestoresIt)
{
    RecordingWidget *widget = RecordingWidget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setSize(CCSize(30, 20));
    EXPECT_TRUE(near(widget->getSize(), CCSize(30, 20)));

    widget->ignoreContentAdaptWithSize(true);
    // While the size follows the content, setSize only remembers 40 by 40 as the custom size.
    // Turning the adaption off below applies that remembered value to the size and the content
    // size.
    widget->setSize(CCSize(40, 40));
    // Following its content (the base widget's content is its size), the size stays.
    EXPECT_TRUE(near(widget->getSize(), CCSize(30, 20)));
    EXPECT_TRUE(near(widget->getCustomSize(), CCSize(40, 40)));

    widget->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(near(widget->getSize(), CCSize(40, 40)));
    EXPECT_TRUE(near(widget->getContentSize(), CCSize(40, 40)));
    EXPECT_TRUE(near(widget->getLayoutSize(), CCSize(40, 40)));
}

TEST_F(WidgetTest, WidgetChildrenSortByZOrderThenArrival)
{
    Widget *parent = group->getRootWidget();
    RecordingWidget *high = RecordingWidget::create();
    // The widget added first gets the highest order, so plain insertion order would give the wrong
    // result.
    high->setZOrder(5);
    RecordingWidget *first = RecordingWidget::create();
    RecordingWidget *second = RecordingWidget::create();
    parent->addChild(high);
    parent->addChild(first);
    parent->addChild(second);
    // The order is read after a frame, so the expectations do not rely on addChild or setZOrder
    // sorting at once.
    frame();
    // The same array is read again after the second sort, so the children must be reordered in
    // place.
    CCArray *children = parent->getChildren();
    ASSERT_EQ(children->count(), 3u);
    EXPECT_EQ(children->objectAtIndex(0), first);
    EXPECT_EQ(children->objectAtIndex(1), second);
    EXPECT_EQ(children->objectAtIndex(2), high);

    // Raising one later moves it behind its equals.
    first->setZOrder(5);
    frame();
    EXPECT_EQ(children->objectAtIndex(0), second);
    EXPECT_EQ(children->objectAtIndex(1), high);
    EXPECT_EQ(children->objectAtIndex(2), first);
}

TEST_F(WidgetTest, DisablingAParentDisablesAndHidesItsSubtree)
{
    RecordingWidget *parent = box(CCPoint(60, 40), CCSize(60, 40));
    RecordingWidget *child = box(CCPoint(0, 0), CCSize(20, 20), parent);
    RecordingWidget *grandChild = box(CCPoint(0, 0), CCSize(10, 10), child);
    RecordingWidget *disabledBefore = box(CCPoint(20, 10), CCSize(10, 10), parent);
    // Disabled on its own before the parent is, to show below what happens to a child's earlier
    // state.
    disabledBefore->setEnabled(false);
    // The red sprite covers the shared centre (60, 40), so the red channel of that pixel tells
    // whether the subtree is drawn.
    grandChild->addNode(controltest::plainSprite(4, 4, {255, 0, 0, 255}));
    frame();
    EXPECT_EQ(pixelAt(60, 40)[0], 255);

    parent->setEnabled(false);
    frame();
    EXPECT_FALSE(child->isEnabled());
    EXPECT_FALSE(grandChild->isEnabled());
    EXPECT_EQ(pixelAt(60, 40)[0], 0);
    tap(CCPoint(60, 40));
    EXPECT_TRUE(log.events.empty());

    // Enabling walks the whole subtree as disabling did. Earlier states are not remembered, so
    // disabledBefore comes back enabled too; callers that want it off must disable it again.
    parent->setEnabled(true);
    frame();
    EXPECT_TRUE(child->isEnabled());
    EXPECT_TRUE(grandChild->isEnabled());
    EXPECT_TRUE(disabledBefore->isEnabled());
    EXPECT_EQ(pixelAt(60, 40)[0], 255);
    tap(CCPoint(60, 40));
    EXPECT_EQ(log.of(grandChild), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
}

TEST_F(WidgetTest, RefusedChildrenStayOutOfTheWidgetChildren)
{
    Widget *root = group->getRootWidget();
    RecordingWidget *parent = box(CCPoint(60, 40), CCSize(20, 20));
    RecordingWidget *child = box(CCPoint(0, 0), CCSize(5, 5), parent);

    // Goes through each addChild overload, because a null check in one does not prove the others
    // have it.
    parent->addChild(nullptr);
    parent->addChild(nullptr, 1);
    parent->addChild(nullptr, 1, 2);
    parent->addChild(child);           // already its child
    child->addChild(parent);           // has a parent, and is an ancestor
    // top has no parent, so only the ancestor check can refuse it. Accepting it would close a
    // cycle, and recursive walks over the tree would never end.
    Widget *top = Widget::create();
    Widget *middle = Widget::create();
    top->addChild(middle);
    middle->addChild(top);             // only an ancestor
    EXPECT_EQ(middle->getChildrenCount(), 0u);
    EXPECT_EQ(top->getParent(), nullptr);
    Widget *elsewhere = Widget::create();
    root->addChild(elsewhere);
    // A widget that already has a parent is not moved over; it stays under root, and the caller
    // has to detach it first.
    parent->addChild(elsewhere, 0, 9); // has another parent
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(elsewhere->getParent(), root);
    // A refused widget must not end up among the plain nodes either.
    EXPECT_EQ(parent->getNodes()->count(), 0u);
}

TEST_F(WidgetTest, ANodeThatIsNotAWidgetIsAttachedAsAPlainNode)
{
    RecordingWidget *parent = box(CCPoint(60, 40), CCSize(20, 20));
    CCNode *plain = CCNode::create();
    plain->setTag(7);
    // addChild sorts by type: a node that is no widget goes to the node list with its z order
    // kept, so getChildrenCount does not count it and getChildByTag does not find it.
    parent->addChild(plain, 3);
    EXPECT_EQ(plain->getParent(), parent);
    EXPECT_EQ(plain->getZOrder(), 3);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(parent->getNodes()->count(), 1u);
    EXPECT_EQ(parent->getNodeByTag(7), plain);
    EXPECT_EQ(parent->getChildByTag(7), nullptr);

    // Plain nodes stay when the widget children go; searches, enabling and touches pass them by.
    RecordingWidget *child = box(CCPoint(0, 0), CCSize(5, 5), parent);
    // Uses the plain node's tag on purpose, to show that the two lookups search separate lists.
    child->setTag(7);
    EXPECT_EQ(parent->getChildByTag(7), child);
    // Enabling walks down the children, and the plain node among them has no enabled state to set.
    parent->setEnabled(false);
    parent->setEnabled(true);
    tap(CCPoint(60, 40));
    EXPECT_EQ(log.of(child), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(plain->getParent(), parent);

    // removeNode leaves widget children alone; removeChild of a plain node drops it from the nodes.
    RecordingWidget *again = box(CCPoint(0, 0), CCSize(5, 5), parent);
    // Handing a widget to removeNode has no effect, whereas removeChild accepts both kinds and
    // keeps the matching list up to date.
    parent->removeNode(again);
    EXPECT_EQ(again->getParent(), parent);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    parent->removeChild(plain);
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(parent->getNodes()->count(), 0u);

    CCNode *tagged = CCNode::create();
    parent->addNode(tagged, 0, 11);
    parent->removeNodeByTag(11);
    EXPECT_EQ(tagged->getParent(), nullptr);
    parent->addNode(CCNode::create());
    parent->addNode(CCNode::create(), 2);
    parent->removeAllNodes();
    EXPECT_EQ(parent->getNodes()->count(), 0u);
    EXPECT_EQ(again->getParent(), parent);

    parent->removeChildByTag(again->getTag());
    EXPECT_EQ(again->getParent(), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

TEST_F(WidgetTest, ChildrenAreFoundByTagAndName)
{
    RecordingWidget *parent = box(CCPoint(60, 40), CCSize(20, 20));
    RecordingWidget *a = box(CCPoint(0, 0), CCSize(5, 5), parent);
    RecordingWidget *b = box(CCPoint(0, 0), CCSize(5, 5), parent);
    RecordingWidget *grandChild = box(CCPoint(0, 0), CCSize(5, 5), b);
    a->setName("twin");
    b->setName("twin");
    grandChild->setName("deep");
    b->setTag(4);
    // Of two children with the same name, the first in child order is returned. The search covers
    // direct children only and is case sensitive, as the next two lines show.
    EXPECT_EQ(parent->getChildByName("twin"), a);
    EXPECT_EQ(parent->getChildByName("deep"), nullptr);
    EXPECT_EQ(parent->getChildByName("Twin"), nullptr);
    EXPECT_EQ(parent->getChildByTag(4), b);
    EXPECT_EQ(b->getWidgetParent(), parent);
    // The root widget has a parent, but not one that is a widget, so the result is null.
    EXPECT_EQ(group->getRootWidget()->getWidgetParent(), nullptr);
}

TEST_F(WidgetTest, NullsFromScriptsChangeNothing)
{
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 20));
    widget->setName("kept");
    widget->setName(nullptr);
    EXPECT_STREQ(widget->getName(), "kept");

    LinearLayoutParameter *linear = LinearLayoutParameter::create();
    widget->setLayoutParameter(linear);
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), linear);
    EXPECT_EQ(widget->getChildByName(nullptr), nullptr);

    widget->addNode(nullptr);
    widget->addNode(nullptr, 1);
    widget->addNode(nullptr, 1, 1);
    widget->removeNode(nullptr);
    widget->removeChild(nullptr);
    EXPECT_EQ(widget->getNodes()->count(), 0u);
    EXPECT_EQ(widget->getChildrenCount(), 0u);
    // Without a touch the press is refused. The move and the end that follow must not send events
    // either, though box registered the log as listener.
    EXPECT_FALSE(widget->onTouchBegan(nullptr, nullptr));
    widget->onTouchMoved(nullptr, nullptr);
    widget->onTouchEnded(nullptr, nullptr);
    EXPECT_TRUE(log.events.empty());
}

TEST_F(WidgetTest, ASecondParameterOfOneKindReplacesTheFirst)
{
    RecordingWidget *widget = RecordingWidget::create();
    LinearLayoutParameter *first = LinearLayoutParameter::create();
    RelativeLayoutParameter *relative = RelativeLayoutParameter::create();
    LinearLayoutParameter *second = LinearLayoutParameter::create();
    widget->setLayoutParameter(first);
    widget->setLayoutParameter(relative);
    // Parameters are kept by kind, so the second linear one takes the place of the first and the
    // relative one stays.
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), second);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE), relative);
    EXPECT_EQ(widget->getLayoutParameter(LAYOUT_PARAMETER_NONE), nullptr);
}

TEST_F(WidgetTest, ColourAndOpacityLiveInTheWidgetsOwnFields)
{
    RecordingWidget *widget = RecordingWidget::create();
    widget->hooks.clear();
    widget->setColor(ccc3(10, 20, 30));
    widget->setOpacity(99);
    widget->setFlipX(true);
    widget->setFlipY(true);
    EXPECT_TRUE(controltest::sameColor(widget->getColor(), ccc3(10, 20, 30)));
    EXPECT_EQ(widget->getOpacity(), 99);
    EXPECT_TRUE(widget->isFlipX());
    EXPECT_TRUE(widget->isFlipY());
    // The qualified calls bypass the overrides and read the base class's own fields, which keep
    // white and 255. Code reading colour through the base would therefore miss the widget's
    // values.
    EXPECT_TRUE(controltest::sameColor(widget->CCNodeRGBA::getColor(), ccWHITE));
    EXPECT_EQ(widget->CCNodeRGBA::getOpacity(), 255);
    EXPECT_EQ(widget->hooks, Hooks({"color", "opacity", "flipX", "flipY"}));

    CCDictionary *first = CCDictionary::create();
    widget->setScriptObjectDict(first);
    EXPECT_EQ(widget->getScriptObjectDict(), first);
    // create leaves one autoreleased reference and the widget adds its own. No frame runs in
    // between, so the pool has not dropped the first one when the counts are read.
    EXPECT_EQ(first->retainCount(), 2u);
    widget->setScriptObjectDict(nullptr);
    EXPECT_EQ(first->retainCount(), 1u);
}

TEST_F(WidgetTest, ExitStopsTheWidgetsUpdate)
{
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 20));
    widget->scheduleUpdate();
    frame();
    const int updates = widget->updates;
    EXPECT_GT(updates, 0);

    // Keeps the widget alive between removal and re-adding, when no parent holds it.
    widget->retain();
    // Without cleanup a node keeps its scheduled update, paused, and resumes it on the next enter.
    // The count staying the same below shows that exit itself removes the schedule.
    widget->removeFromParentAndCleanup(false);
    group->addWidget(widget);
    widget->release();
    frame();
    frame();
    EXPECT_EQ(widget->updates, updates);
}

// The source gets values that differ from the defaults, so a property the clone leaves out shows
// up as a mismatch.
TEST_F(WidgetTest, ACloneCopiesTheTreeButNotItsListenerOrNodes)
{
    RecordingWidget *holder = box(CCPoint(60, 40), CCSize(100, 80));
    RecordingWidget *source = box(CCPoint(30, 20), CCSize(20, 16), holder);
    source->setName("top");
    source->setTag(3);
    source->setActionTag(41);
    source->setZOrder(2);
    // Under the running holder the percent sets the size at once: 100 * 0.5 = 50 and 80 * 0.25 =
    // 20. Going back to absolute keeps that size, so the clone has to carry the type, the percent
    // and the size separately.
    source->setSizeType(SIZE_PERCENT);
    source->setSizePercent(CCPoint(0.5f, 0.25f));
    source->setSizeType(SIZE_ABSOLUTE);
    source->setPositionType(POSITION_PERCENT);
    source->setAnchorPoint(CCPoint(0.25f, 0.75f));
    source->setScaleX(2);
    source->setScaleY(3);
    // setRotation sets both axes, so the Y value has to come afterwards; the other order would
    // leave 10 on both.
    source->setRotation(10);
    source->setRotationY(20);
    source->setFlipX(true);
    source->setColor(ccc3(1, 2, 3));
    source->setOpacity(4);
    source->setVisible(false);
    source->setBright(false);
    RelativeLayoutParameter *relative = RelativeLayoutParameter::create();
    relative->setRelativeName("rel");
    relative->setAlign(RELATIVE_CENTER_IN_PARENT);
    // Set so that the false expected on the copy shows that this flag is left out of the copy.
    relative->setPlaced(true);
    source->setLayoutParameter(relative);
    LinearLayoutParameter *linear = LinearLayoutParameter::create();
    linear->setGravity(LINEAR_GRAVITY_BOTTOM);
    source->setLayoutParameter(linear);
    source->addNode(CCNode::create());
    source->setScriptObjectDict(CCDictionary::create());
    RecordingWidget *middle = box(CCPoint(1, 2), CCSize(6, 6), source);
    middle->setName("middle");
    RecordingWidget *leaf = box(CCPoint(0, 0), CCSize(3, 3), middle);
    leaf->setName("leaf");
    // Differs from the other widgets, so the touch flag must be copied for each widget and not
    // taken from the top. It also keeps the leaf from taking the tap at the end.
    leaf->setTouchEnabled(false);

    Widget *copy = source->clone();
    // The clone has the source's own class even though clone returns a plain Widget pointer.
    ASSERT_NE(dynamic_cast<RecordingWidget *>(copy), nullptr);
    EXPECT_STREQ(copy->getName(), "top");
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_EQ(copy->getActionTag(), 41);
    EXPECT_EQ(copy->getZOrder(), 2);
    EXPECT_FALSE(copy->isVisible());
    EXPECT_FALSE(copy->isBright());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_FALSE(copy->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(near(source->getSize(), CCSize(50, 20)));
    EXPECT_TRUE(near(copy->getSize(), source->getSize()));
    EXPECT_TRUE(near(copy->getCustomSize(), source->getCustomSize()));
    EXPECT_EQ(copy->getSizeType(), SIZE_ABSOLUTE);
    EXPECT_TRUE(near(copy->getSizePercent(), source->getSizePercent()));
    EXPECT_EQ(copy->getPositionType(), POSITION_PERCENT);
    EXPECT_TRUE(near(copy->getPositionPercent(), source->getPositionPercent()));
    // The copy has no parent yet, so the position must be copied as it is; there is no size to
    // work it out from.
    EXPECT_TRUE(near(copy->getPosition(), CCPoint(30, 20)));
    EXPECT_TRUE(near(copy->getAnchorPoint(), CCPoint(0.25f, 0.75f)));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3);
    EXPECT_FLOAT_EQ(copy->getRotationX(), 10);
    EXPECT_FLOAT_EQ(copy->getRotationY(), 20);
    EXPECT_TRUE(copy->isFlipX());
    EXPECT_FALSE(copy->isFlipY());
    EXPECT_TRUE(controltest::sameColor(copy->getColor(), ccc3(1, 2, 3)));
    EXPECT_EQ(copy->getOpacity(), 4);
    EXPECT_EQ(copy->getNodes()->count(), 0u);
    EXPECT_EQ(copy->getScriptObjectDict(), nullptr);

    auto *copiedRelative =
        dynamic_cast<RelativeLayoutParameter *>(copy->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
    ASSERT_NE(copiedRelative, nullptr);
    // Parameters are copied, not shared, so changing the clone's layout leaves the source alone.
    EXPECT_NE(copiedRelative, relative);
    EXPECT_STREQ(copiedRelative->getRelativeName(), "rel");
    EXPECT_EQ(copiedRelative->getAlign(), RELATIVE_CENTER_IN_PARENT);
    EXPECT_FALSE(copiedRelative->isPlaced());
    auto *copiedLinear = dynamic_cast<LinearLayoutParameter *>(copy->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    ASSERT_NE(copiedLinear, nullptr);
    EXPECT_NE(copiedLinear, linear);
    EXPECT_EQ(copiedLinear->getGravity(), LINEAR_GRAVITY_BOTTOM);

    // The copy goes below the direct children: middle is rebuilt with its own leaf, and the plain
    // node added to source is not counted.
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    Widget *copiedMiddle = static_cast<Widget *>(copy->getChildren()->objectAtIndex(0));
    EXPECT_NE(copiedMiddle, middle);
    EXPECT_STREQ(copiedMiddle->getName(), "middle");
    EXPECT_TRUE(near(copiedMiddle->getPosition(), CCPoint(1, 2)));
    ASSERT_EQ(copiedMiddle->getChildrenCount(), 1u);
    Widget *copiedLeaf = static_cast<Widget *>(copiedMiddle->getChildren()->objectAtIndex(0));
    EXPECT_STREQ(copiedLeaf->getName(), "leaf");
    EXPECT_FALSE(copiedLeaf->isTouchEnabled());
    EXPECT_TRUE(near(copiedLeaf->getSize(), CCSize(3, 3)));

    // No listener: a touch on the clone's middle reaches it and is logged for nobody.
    group->getRootWidget()->removeAllChildren();
    // The clone took over the invisible state and has to be shown before it can be touched.
    copy->setVisible(true);
    // With the percent type, entering the group would work the position out again and override
    // (60, 40).
    copy->setPositionType(POSITION_ABSOLUTE);
    copy->setPosition(CCPoint(60, 40));
    group->addWidget(copy);
    dynamic_cast<RecordingWidget *>(copiedMiddle)->hooks.clear();
    // The clone is scaled and rotated, so the point is taken through its transform instead of
    // being written down. It is middle's anchor point, which the leaf covers too, but the leaf
    // does not take touches.
    tap(copiedMiddle->convertToWorldSpace(CCPointZero));
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(dynamic_cast<RecordingWidget *>(copiedMiddle)->hooks, Hooks({"pressed", "normal"}));
}

} // namespace
