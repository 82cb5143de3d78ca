// The scrolling menu through the director's touch dispatcher: touches outside the owning scroll view's
// visible area pass it by, a drag of the view releases the pressed item, a tap activates it, and without a
// scroll view it is a plain menu.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CCScrollMenu.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessDirector.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

using Lines = std::vector<std::string>;

// A 40 x 40 item that logs what its menu does to it.
class LoggingItem : public CCMenuItem
{
public:
    static LoggingItem *create(const std::string &name, Lines *log)
    {
        LoggingItem *item = new LoggingItem();
        item->initWithTarget(nullptr, nullptr);
        item->name = name;
        item->log = log;
        item->setContentSize(CCSize(40, 40));
        item->autorelease();
        return item;
    }
    void selected() override
    {
        log->push_back(name + " selected");
        CCMenuItem::selected();
    }
    void unselected() override
    {
        log->push_back(name + " unselected");
        CCMenuItem::unselected();
    }
    void activate() override
    {
        log->push_back(name + " activate");
        CCMenuItem::activate();
    }
    std::string name;
    Lines *log = nullptr;
};

// Behind everything (priority 0): takes whatever the menus and views leave.
class Background : public CCObject, public CCTouchDelegate
{
public:
    explicit Background(Lines *log) : log(log) {}
    bool ccTouchBegan(CCTouch *, CCEvent *) override
    {
        log->push_back("background began");
        return true;
    }
    Lines *log;
};

class ScrollMenuTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr float kSize = 200;
    std::pair<int, int> surfaceSize() const override { return {200, 200}; }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        director->getOpenGLView()->setDesignResolutionSize(kSize, kSize, kResolutionExactFit);
        dispatcher = director->getTouchDispatcher();
        scene = CCScene::create();
        runScene(scene);
        background = new Background(&log);
        dispatcher->addTargetedDelegate(background, 0, true);
    }
    void TearDown() override
    {
        if (finger) {
            finger->release();
        }
        dispatcher->removeDelegate(background);
        background->release();
        HeadlessDirectorTest::TearDown();
    }

    // One phase of the finger at the GL point.
    void touch(unsigned int phase, CCPoint gl)
    {
        if (!finger) {
            finger = new CCTouch();
        }
        finger->setTouchInfo(0, gl.x, kSize - gl.y);
        CCSet *set = new CCSet();
        set->addObject(finger);
        dispatcher->touches(set, nullptr, phase);
        set->release();
    }
    void tap(CCPoint gl)
    {
        touch(CCTOUCHBEGAN, gl);
        touch(CCTOUCHENDED, gl);
    }

    // A 100 x 100 view at (50, 50) onto a 100 x 300 container holding a scroll menu with item "in" at
    // container (50, 50) (visible, world (100, 100)) and item "out" at (50, 150) (hidden, world (100, 200),
// reaching down to 180).
    // The view is offered touches before the menu, as the game's screens set it up.
    CCScrollMenu *scrollingMenu()
    {
        CCLayer *container = CCLayer::create();
        container->setContentSize(CCSize(100, 300));
        view = CCScrollView::create(CCSize(100, 100), container);
        view->setDirection(kCCScrollViewDirectionVertical);
        view->setPosition(CCPoint(50, 50));
        view->setTouchPriority(kCCMenuHandlerPriority - 1);
        CCScrollMenu *menu = CCScrollMenu::create();
        menu->setPosition(CCPoint(0, 0));
        LoggingItem *in = LoggingItem::create("in", &log);
        in->setPosition(CCPoint(50, 50));
        LoggingItem *out = LoggingItem::create("out", &log);
        out->setPosition(CCPoint(50, 150));
        menu->addChild(in);
        menu->addChild(out);
        container->addChild(menu);
        scene->addChild(view);
        return menu;
    }

    CCTouchDispatcher *dispatcher = nullptr;
    CCScene *scene = nullptr;
    CCScrollView *view = nullptr;
    Background *background = nullptr;
    CCTouch *finger = nullptr;
    Lines log;
};

TEST_F(ScrollMenuTest, TheParentScrollViewIsTheNearestScrollViewAncestor)
{
    CCScrollMenu *menu = scrollingMenu();
    EXPECT_EQ(getParentScrollView(menu), view);
    EXPECT_EQ(getParentScrollView(menu->getChildren() ? static_cast<CCNode *>(menu->getChildren()->objectAtIndex(0))
                                                      : nullptr),
              view);
    CCScrollView *outer = CCScrollView::create(CCSize(10, 10));
    CCNode *between = CCNode::create();
    between->addChild(outer);
    EXPECT_EQ(getParentScrollView(outer), nullptr) << "the node itself is not its own ancestor";
    EXPECT_EQ(getParentScrollView(scene), nullptr);
    EXPECT_EQ(getParentScrollView(nullptr), nullptr);
}

TEST_F(ScrollMenuTest, ATapInsideTheViewActivatesTheItem)
{
    scrollingMenu();
    frame();
    tap(CCPoint(100, 100));
    EXPECT_EQ(log, (Lines{"in selected", "in unselected", "in activate"}));
}

TEST_F(ScrollMenuTest, ATouchOutsideTheVisibleAreaIsNotClaimedEvenOverAnItem)
{
    scrollingMenu();
    frame();
    // "out" lies under the finger but outside the view: the touch falls through to what lies behind.
    tap(CCPoint(100, 190));
    EXPECT_EQ(log, (Lines{"background began"}));
}

TEST_F(ScrollMenuTest, DraggingTheViewReleasesThePressedItemWithoutActivation)
{
    scrollingMenu();
    frame();
    touch(CCTOUCHBEGAN, CCPoint(100, 100));
    touch(CCTOUCHMOVED, CCPoint(100, 95));
    touch(CCTOUCHMOVED, CCPoint(100, 75));
    ASSERT_TRUE(view->isTouchMoved()) << "the view took the finger as a drag";
    touch(CCTOUCHMOVED, CCPoint(100, 60));
    touch(CCTOUCHENDED, CCPoint(100, 60));
    EXPECT_EQ(log, (Lines{"in selected", "in unselected"}));
    EXPECT_LT(view->getContentOffset().y, 0) << "the container followed the finger";

    // The next touch starts afresh: a tap activates again.
    log.clear();
    view->unscheduleAllSelectors(); // no coasting after the drag
    view->setContentOffset(CCPoint(0, 0));
    tap(CCPoint(100, 100));
    EXPECT_EQ(log, (Lines{"in selected", "in unselected", "in activate"}));
}

TEST_F(ScrollMenuTest, WithoutAScrollViewItIsAPlainMenu)
{
    CCScrollMenu *menu = CCScrollMenu::create();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 0u);
    menu->setPosition(CCPoint(0, 0));
    LoggingItem *item = LoggingItem::create("plain", &log);
    item->setPosition(CCPoint(100, 100));
    menu->addChild(item);
    scene->addChild(menu);
    frame();

    tap(CCPoint(100, 100));
    // A finger that wanders and comes back still activates: there is no view to report a drag.
    touch(CCTOUCHBEGAN, CCPoint(100, 100));
    touch(CCTOUCHMOVED, CCPoint(110, 110));
    touch(CCTOUCHENDED, CCPoint(110, 110));
    EXPECT_EQ(log, (Lines{"plain selected", "plain unselected", "plain activate", "plain selected",
                          "plain unselected", "plain activate"}));
    // Away from the item the menu does not claim.
    log.clear();
    tap(CCPoint(10, 10));
    EXPECT_EQ(log, (Lines{"background began"}));
}

} // namespace
