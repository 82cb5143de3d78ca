// The touch group: registration, the hit search (top-most and deepest first, unclaimed misses), moves and
// ends to every selected widget, handlers that take widgets or the whole tree away mid-touch, and the
// widget searches.
#include "Studio/GUI/System/TouchGroup.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include "Studio/GUI/System/UIHelper.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;
using namespace tern2d::ui;
using uitest::RecordingWidget;

namespace {

using Events = std::vector<TouchEventType>;

// A targeted delegate below the group that counts the touches it is offered.
class LowerDelegate : public CCLayer
{
public:
    virtual bool ccTouchBegan(CCTouch *, CCEvent *) override
    {
        ++offered;
        return false;
    }
    int offered = 0;
};

class TouchGroupTest : public uitest::UiSceneTest
{
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        lower = new LowerDelegate();
        director->getTouchDispatcher()->addTargetedDelegate(lower, 5, true);
    }
    void TearDown() override
    {
        director->getTouchDispatcher()->removeDelegate(lower);
        lower->release();
        UiSceneTest::TearDown();
    }

    LowerDelegate *lower = nullptr;
};

TEST_F(TouchGroupTest, RegistersOneByOneSwallowingAtPriorityZeroWhileRunning)
{
    auto *handler = dynamic_cast<CCTargetedTouchHandler *>(director->getTouchDispatcher()->findHandler(group));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), 0);
    EXPECT_TRUE(handler->isSwallowsTouches());
    ASSERT_NE(group->getRootWidget(), nullptr);
    EXPECT_EQ(group->getRootWidget()->getParent(), group);

    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 20));
    tap(CCPoint(60, 40));
    EXPECT_EQ(lower->offered, 0);

    group->retain();
    group->removeFromParent();
    EXPECT_EQ(director->getTouchDispatcher()->findHandler(group), nullptr);
    tap(CCPoint(60, 40));
    EXPECT_EQ(lower->offered, 1);
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    scene->addChild(group);
    group->release();
    tap(CCPoint(60, 40));
    EXPECT_EQ(lower->offered, 1);
}

TEST_F(TouchGroupTest, TheTopMostDeepestWidgetTakesTheTouch)
{
    RecordingWidget *panel = box(CCPoint(60, 40), CCSize(80, 60));
    RecordingWidget *button = box(CCPoint(-20, 0), CCSize(20, 20), panel); // covers 30..50 x 30..50
    RecordingWidget *below = box(CCPoint(90, 40), CCSize(20, 20));
    RecordingWidget *above = box(CCPoint(95, 40), CCSize(20, 20));

    tap(CCPoint(40, 40));
    EXPECT_EQ(log.of(button), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    EXPECT_TRUE(log.of(panel).empty());

    log.events.clear();
    tap(CCPoint(70, 40));
    EXPECT_EQ(log.of(panel), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    EXPECT_TRUE(log.of(button).empty());

    // Overlapping siblings: the later one, drawn on top.
    log.events.clear();
    tap(CCPoint(95, 40));
    EXPECT_EQ(log.of(above), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    EXPECT_TRUE(log.of(below).empty());
    // A higher z order lifts the earlier one on top.
    below->setZOrder(1);
    frame();
    log.events.clear();
    tap(CCPoint(95, 40));
    EXPECT_EQ(log.of(below), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    EXPECT_TRUE(log.of(above).empty());

    // Nothing there: not claimed, so the lower delegate is offered it.
    EXPECT_EQ(lower->offered, 0);
    tap(CCPoint(5, 5));
    EXPECT_EQ(lower->offered, 1);
}

TEST_F(TouchGroupTest, TheSearchAsksNeitherVisibilityNorTheParentsSwitches)
{
    RecordingWidget *panel = box(CCPoint(60, 40), CCSize(80, 60));
    RecordingWidget *child = box(CCPoint(0, 0), CCSize(20, 20), panel);
    // Touch off on the parent: the group still finds its child.
    panel->setTouchEnabled(false);
    tap(CCPoint(60, 40));
    EXPECT_EQ(log.of(child), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    // Touch off on the child too: it never hits, focuses or sends.
    child->setTouchEnabled(false);
    log.events.clear();
    tap(CCPoint(60, 40));
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(child->isFocused());
    EXPECT_EQ(lower->offered, 1);

    // A disabled parent's enabled child and an invisible widget still take touches.
    child->setTouchEnabled(true);
    panel->setEnabled(false);
    child->setEnabled(true);
    child->setVisible(false);
    tap(CCPoint(60, 40));
    EXPECT_EQ(log.of(child), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
}

TEST_F(TouchGroupTest, EverySelectedWidgetMovesAndEndsWithAnyTouch)
{
    RecordingWidget *left = box(CCPoint(30, 40), CCSize(20, 20));
    RecordingWidget *right = box(CCPoint(90, 40), CCSize(20, 20));
    touch(CCTOUCHBEGAN, CCPoint(30, 40), 0);
    touch(CCTOUCHBEGAN, CCPoint(90, 40), 1);
    touch(CCTOUCHMOVED, CCPoint(31, 40), 0);
    touch(CCTOUCHENDED, CCPoint(31, 40), 0);
    EXPECT_EQ(log.of(left), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED, TOUCH_EVENT_ENDED}));
    // The right widget followed finger 0 and was let go with it.
    EXPECT_EQ(log.of(right), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_MOVED, TOUCH_EVENT_CANCELED}));
    touch(CCTOUCHENDED, CCPoint(90, 40), 1);
    EXPECT_EQ(log.of(right).size(), 3u);
}

TEST_F(TouchGroupTest, AWidgetRemovedByItsOwnBeganHandlerStillEnds)
{
    bool destroyed = false;
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 20));
    widget->destroyed = &destroyed;
    frame(); // the pool lets go of the new widget
    log.then = [](CCObject *sender, TouchEventType type) {
        if (type == TOUCH_EVENT_BEGAN) {
            static_cast<Widget *>(sender)->removeFromParent();
        }
    };
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);
    touch(CCTOUCHENDED, CCPoint(60, 40));
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1].second, TOUCH_EVENT_ENDED);
    EXPECT_TRUE(destroyed);
}

TEST_F(TouchGroupTest, HandlersThatClearTheGroupOrRemoveTheRootLeaveNothingDangling)
{
    bool panelGone = false;
    bool leafGone = false;
    RecordingWidget *panel = box(CCPoint(60, 40), CCSize(80, 60));
    RecordingWidget *middle = box(CCPoint(0, 0), CCSize(40, 40), panel);
    RecordingWidget *leaf = box(CCPoint(0, 0), CCSize(20, 20), middle);
    panel->destroyed = &panelGone;
    leaf->destroyed = &leafGone;
    frame();

    // The began handler of the deepest widget takes the whole tree away while the search is inside it.
    log.then = [this](CCObject *, TouchEventType type) {
        if (type == TOUCH_EVENT_BEGAN) {
            group->clear();
        }
    };
    touch(CCTOUCHBEGAN, CCPoint(60, 40));
    EXPECT_TRUE(panelGone);
    EXPECT_FALSE(leafGone);
    EXPECT_EQ(leaf->getParent(), nullptr);
    touch(CCTOUCHMOVED, CCPoint(61, 40));
    touch(CCTOUCHENDED, CCPoint(61, 40));
    EXPECT_TRUE(leafGone);
    EXPECT_EQ(log.events.size(), 3u);

    // An ended handler that takes the root out of the layer and empties it.
    log.events.clear();
    RecordingWidget *widget = box(CCPoint(60, 40), CCSize(20, 20));
    log.then = [this](CCObject *, TouchEventType type) {
        if (type == TOUCH_EVENT_ENDED) {
            group->getRootWidget()->removeFromParent();
            group->clear();
        }
    };
    tap(CCPoint(60, 40));
    EXPECT_EQ(log.of(widget), Events({TOUCH_EVENT_BEGAN, TOUCH_EVENT_ENDED}));
    EXPECT_EQ(group->getRootWidget()->getParent(), nullptr);
    tap(CCPoint(60, 40));
    EXPECT_EQ(lower->offered, 1);
    frame();
}

TEST_F(TouchGroupTest, SearchesWalkInPreOrder)
{
    Widget *root = group->getRootWidget();
    RecordingWidget *first = box(CCPoint(0, 0), CCSize(1, 1));
    RecordingWidget *deep = box(CCPoint(0, 0), CCSize(1, 1), first);
    RecordingWidget *second = box(CCPoint(0, 0), CCSize(1, 1));
    deep->setName("twin");
    second->setName("twin");
    deep->setTag(8);
    second->setTag(8);
    deep->setActionTag(30);
    second->setActionTag(30);
    EXPECT_EQ(group->getWidgetByName("twin"), deep);
    EXPECT_EQ(group->getWidgetByTag(8), deep);
    EXPECT_EQ(UIHelper::seekActionWidgetByActionTag(root, 30), deep);
    EXPECT_EQ(UIHelper::seekWidgetByName(second, "twin"), second); // the root itself comes first
    EXPECT_EQ(group->getWidgetByName("none"), nullptr);
    EXPECT_EQ(group->getWidgetByTag(99), nullptr);

    RelativeLayoutParameter *deepName = RelativeLayoutParameter::create();
    deepName->setRelativeName("rel");
    deep->setLayoutParameter(deepName);
    EXPECT_EQ(UIHelper::seekWidgetByRelativeName(root, "rel"), nullptr);
    RelativeLayoutParameter *secondName = RelativeLayoutParameter::create();
    secondName->setRelativeName("rel");
    second->setLayoutParameter(secondName);
    EXPECT_EQ(UIHelper::seekWidgetByRelativeName(root, "rel"), second);

    // Null roots and names find nothing.
    EXPECT_EQ(UIHelper::seekWidgetByTag(nullptr, 8), nullptr);
    EXPECT_EQ(UIHelper::seekWidgetByName(nullptr, "twin"), nullptr);
    EXPECT_EQ(UIHelper::seekWidgetByName(root, nullptr), nullptr);
    EXPECT_EQ(UIHelper::seekActionWidgetByActionTag(nullptr, 30), nullptr);
    EXPECT_EQ(UIHelper::seekWidgetByRelativeName(nullptr, "rel"), nullptr);
    EXPECT_EQ(UIHelper::seekWidgetByRelativeName(root, nullptr), nullptr);
    EXPECT_EQ(group->getWidgetByName(nullptr), nullptr);
}

TEST_F(TouchGroupTest, AddAndRemoveWidgetsThroughTheRoot)
{
    Widget *widget = Widget::create();
    group->addWidget(widget);
    EXPECT_EQ(widget->getParent(), group->getRootWidget());
    group->addWidget(nullptr);
    group->removeWidget(nullptr);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 1u);
    group->removeWidget(widget);
    EXPECT_EQ(group->getRootWidget()->getChildrenCount(), 0u);

    // A group that was never initialised hosts nothing and claims nothing.
    TouchGroup *bare = new TouchGroup();
    bare->addWidget(Widget::create());
    bare->clear();
    EXPECT_EQ(bare->getRootWidget(), nullptr);
    EXPECT_EQ(bare->getWidgetByTag(-1), nullptr);
    EXPECT_FALSE(bare->ccTouchBegan(nullptr, nullptr));
    bare->ccTouchEnded(nullptr, nullptr);
    bare->release();
}

} // namespace
