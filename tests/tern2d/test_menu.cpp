// Menus: touch registration and claiming, the selected / unselected / activate order of touch sequences,
// script events, the layouts and their refusals, and a rendered menu.
#include "menu_nodes/CCMenu.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCSet.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "menu_nodes/CCMenuItem.h"
#include "platform/linux/CCEGLView.h"
#include "sprite_nodes/CCSprite.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "touch_dispatcher/CCTouchHandler.h"

using namespace tern2d;

namespace {

using Lines = std::vector<std::string>;

// An item that logs the calls its menu makes, as "<name> selected" and so on.
class LoggingItem : public CCMenuItem
{
public:
    static LoggingItem *create(const std::string &name, Lines *log, float width = 100, float height = 40)
    {
        LoggingItem *item = new LoggingItem();
        // The item starts without a target, so activating it produces just the log line until a
        // test calls setTarget.
        item->initWithTarget(nullptr, nullptr);
        item->name = name;
        item->log = log;
        item->setContentSize(CCSize(width, height));
        item->autorelease();
        return item;
    }
    void selected() override
    {
        // The line is written before the base call and the hook runs after it, so touches sent
        // from the hook find the item already selected and their lines follow this one.
        log->push_back(name + " selected");
        CCMenuItem::selected();
        if (onSelected) {
            onSelected();
        }
    }
    void unselected() override
    {
        log->push_back(name + " unselected");
        CCMenuItem::unselected();
    }
    void activate() override
    {
        // The base call is what invokes the target, so logging first puts "A activate" ahead of
        // "selector A".
        log->push_back(name + " activate");
        CCMenuItem::activate();
    }

    std::string name;
    Lines *log = nullptr;
    // Lets a test run code while the menu is still handling the touch that selected the item. Left
    // empty, it is skipped.
    std::function<void()> onSelected;
};

// Receives menu selectors.
class TapTarget : public CCObject
{
public:
    explicit TapTarget(Lines *log) : log(log) {}
    void onTap(CCObject *sender)
    {
        // The sender arrives as a plain CCObject. The cast recovers the item's name, and any other
        // sender is logged as "?" instead of being misread.
        auto *item = dynamic_cast<LoggingItem *>(sender);
        log->push_back("selector " + (item ? item->name : std::string("?")));
    }
    Lines *log;
};

// A delegate behind the menus (priority 0) that claims every touch offered to it.
class Background : public CCObject, public CCTouchDelegate
{
public:
    explicit Background(Lines *log) : log(log) {}
    bool ccTouchBegan(CCTouch *, CCEvent *) override
    {
        log->push_back("background began");
        // Claiming the touch is what makes the dispatcher deliver its end here as well, so a touch
        // the menu refuses leaves a pair of lines.
        return true;
    }
    void ccTouchEnded(CCTouch *, CCEvent *) override { log->push_back("background ended"); }
    Lines *log;
};

// Exposes the menu's tracking state.
class ProbeMenu : public CCMenu
{
public:
    static ProbeMenu *create(CCArray *items)
    {
        // Built by hand because CCMenu's own factories return a plain CCMenu, which has no
        // state(). The function returns a value, so EXPECT_TRUE is used; gtest's ASSERT macros
        // need a void function.
        ProbeMenu *menu = new ProbeMenu();
        EXPECT_TRUE(menu->initWithArray(items));
        menu->autorelease();
        return menu;
    }
    int state() const { return m_eState; }
};

CCArray *arrayOf(std::initializer_list<CCObject *> objects)
{
    CCArray *array = CCArray::create();
    for (CCObject *object : objects) {
        array->addObject(object);
    }
    return array;
}

CCArray *counts(std::initializer_list<int> values)
{
    CCArray *array = CCArray::create();
    for (int value : values) {
        // CCArray holds objects, so each count is boxed in a CCInteger for the grid layouts to
        // unpack.
        array->addObject(CCInteger::create(value));
    }
    return array;
}

::testing::AssertionResult at(CCNode *node, float x, float y)
{
    const CCPoint p = node->getPosition();
    // The tolerance lets a position such as -106.6667 stand for a third of the window width
    // without matching every digit.
    if (std::fabs(p.x - x) > 0.01f || std::fabs(p.y - y) > 0.01f) {
        return ::testing::AssertionFailure() << "at (" << p.x << ", " << p.y << "), expected (" << x << ", " << y
                                             << ")";
    }
    return ::testing::AssertionSuccess();
}

// A 640 x 960 design window (the game's) on a small headless surface, a running scene, and touches given
// in GL points.
class MenuTest : public testsupport::HeadlessDirectorTest
{
protected:
    static constexpr float kWinWidth = 640, kWinHeight = 960;

    // The design window is ten times the surface in both directions, so the exact fit scales
    // evenly while few pixels are rendered.
    std::pair<int, int> surfaceSize() const override { return {64, 96}; }
    virtual CCSize designSize() const { return CCSize(kWinWidth, kWinHeight); }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        // The design size is set before any scene or menu exists, because a menu takes its size
        // and position from the window when it is created.
        director->getOpenGLView()->setDesignResolutionSize(designSize().width, designSize().height,
                                                           kResolutionExactFit);
        dispatcher = director->getTouchDispatcher();
        scene = CCScene::create();
        director->runWithScene(scene);
        // One frame makes the scene the running one, so a menu added later enters the stage, and
        // registers for touches, inside addChild.
        frame();
        background = new Background(&log);
        // Lower priorities are asked first, so a menu at -128 sees a touch before this delegate at
        // 0. What gets logged here is what the menu declined.
        dispatcher->addTargetedDelegate(background, 0, true);
    }

    void TearDown() override
    {
        for (auto &entry : fingers) {
            entry.second->release();
        }
        // Unregistering comes before the release, so the dispatcher has stopped offering touches
        // to the delegate by the time the fixture lets go of it.
        dispatcher->removeDelegate(background);
        background->release();
        HeadlessDirectorTest::TearDown();
    }

    // Sends one phase of finger `id` at the GL point (x, y) through the dispatcher.
    void touch(unsigned int phase, CCPoint gl, int id = 0)
    {
        // A new id inserts a null slot, which is filled once and then reused. The same CCTouch has
        // to serve every phase, because the dispatcher recognises a claimed touch by its object
        // when the later phases arrive.
        CCTouch *&finger = fingers[id];
        if (!finger) {
            finger = new CCTouch();
        }
        // Touch input counts y from the top and GL points from the bottom: a point at y 20 in the
        // 960 high window is sent as 940.
        finger->setTouchInfo(id, gl.x, designSize().height - gl.y);
        CCSet *set = new CCSet();
        set->addObject(finger);
        dispatcher->touches(set, nullptr, phase);
        // The dispatcher works through the set before touches returns, so the set can be released
        // straight away. The finger stays alive through the map's reference.
        set->release();
    }
    // Where a touch at the GL point lands after the view's conversion.
    CCPoint fingerAt(CCPoint gl)
    {
        // A separate touch object is used so that asking for a position leaves the fingers being
        // tracked alone.
        CCTouch *probe = new CCTouch();
        probe->setTouchInfo(9, gl.x, designSize().height - gl.y);
        const CCPoint location = probe->getLocation();
        probe->release();
        return location;
    }
    void tap(CCPoint gl)
    {
        touch(CCTOUCHBEGAN, gl);
        touch(CCTOUCHENDED, gl);
    }

    // The centre of a node in GL points.
    static CCPoint centreOf(CCNode *node)
    {
        const CCSize size = node->getContentSize();
        // The conversion goes through the node's own transform and those of its parents, so the
        // result follows the scale and the layout in force at the time of the call.
        return node->convertToWorldSpace(CCPoint(size.width / 2, size.height / 2));
    }

    // A running menu of items A and B, one above the other, each with the tap target.
    ProbeMenu *menuOfTwo()
    {
        a = LoggingItem::create("A", &log);
        b = LoggingItem::create("B", &log);
        a->setTarget(&target, menu_selector(TapTarget::onTap));
        b->setTarget(&target, menu_selector(TapTarget::onTap));
        ProbeMenu *menu = ProbeMenu::create(arrayOf({a, b}));
        // Two items 40 high with the default gap of 5 sit 22.5 above and below the window centre:
        // A at (320, 502.5) and B at (320, 457.5). Without a layout they would lie on top of each
        // other.
        menu->alignItemsVertically();
        scene->addChild(menu);
        return menu;
    }

    CCTouchDispatcher *dispatcher = nullptr;
    CCScene *scene = nullptr;
    Background *background = nullptr;
    std::map<int, CCTouch *> fingers;
    Lines log;
    // Holds the address of the log member, so both live and die with the fixture.
    TapTarget target{&log};
    // Plain pointers, set by menuOfTwo and kept alive by the menu. A test that removes an item and
    // goes on using it has to retain it first.
    LoggingItem *a = nullptr;
    LoggingItem *b = nullptr;
};

// ---- Creation and registration ----------------------------------------------------------------------------------

TEST_F(MenuTest, AMenuCoversTheWindowFromItsCentreAndAddsItemsInOrder)
{
    LoggingItem *x = LoggingItem::create("x", &log), *y = LoggingItem::create("y", &log);
    CCMenu *menu = CCMenu::create(x, y, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(menu->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    EXPECT_TRUE(menu->getContentSize().equals(CCSize(kWinWidth, kWinHeight)));
    // Since the anchor is ignored for positioning, this puts the menu's origin at the window
    // centre, and an item at (0, 0) appears in the middle of the window.
    EXPECT_TRUE(menu->getPosition().equals(CCPoint(kWinWidth / 2, kWinHeight / 2)));
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_TRUE(menu->isTouchEnabled());
    EXPECT_EQ(menu->getTouchMode(), kCCTouchesOneByOne);
    EXPECT_EQ(menu->getTouchPriority(), kCCMenuHandlerPriority);
    EXPECT_TRUE(menu->isCascadeColorEnabled());
    EXPECT_TRUE(menu->isCascadeOpacityEnabled());
    menu->setOpacityModifyRGB(true);
    // The setter has no effect on a menu; the flag still reads false after being set to true.
    EXPECT_FALSE(menu->isOpacityModifyRGB());
    EXPECT_EQ(x->getParent(), menu);
    EXPECT_EQ(x->getZOrder(), 0);
    EXPECT_EQ(y->getZOrder(), 1);

    EXPECT_EQ(CCMenu::createWithItem(LoggingItem::create("z", &log))->getChildrenCount(), 1u);
    CCMenu *mixed = CCMenu::createWithArray(arrayOf({CCInteger::create(3), LoggingItem::create("w", &log)}));
    ASSERT_EQ(mixed->getChildrenCount(), 1u) << "what is not a node is left out";
    // The skipped integer still uses up its place in the numbering, so the item at index 1 gets
    // z-order 1, not 0.
    EXPECT_EQ(static_cast<CCNode *>(mixed->getChildren()->objectAtIndex(0))->getZOrder(), 1);
    // Three ways to ask for no items, including a null array, each give a usable empty menu and
    // not a null pointer.
    for (CCMenu *empty : {CCMenu::create(), CCMenu::create(nullptr), CCMenu::createWithArray(nullptr)}) {
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->getChildrenCount(), 0u);
    }

    // Any node can be a child; it takes no touches.
    CCNode *plain = CCNode::create();
    plain->setContentSize(CCSize(kWinWidth, kWinHeight));
    menu->addChild(plain, 5, 9);
    EXPECT_EQ(menu->getChildByTag(9), plain);
}

TEST_F(MenuTest, ARunningMenuIsATargetedSwallowingDelegateAtMinus128)
{
    CCMenu *menu = CCMenu::create();
    EXPECT_EQ(dispatcher->findHandler(menu), nullptr) << "not registered before it runs";
    scene->addChild(menu);
    // The cast succeeds only for a targeted handler, so it checks the kind of registration as well
    // as its presence.
    auto *handler = dynamic_cast<CCTargetedTouchHandler *>(dispatcher->findHandler(menu));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->getPriority(), kCCMenuHandlerPriority);
    EXPECT_TRUE(handler->isSwallowsTouches());

    // The priority changes for this registration only.
    menu->setHandlerPriority(-5);
    EXPECT_EQ(handler->getPriority(), -5);
    EXPECT_EQ(menu->getTouchPriority(), kCCMenuHandlerPriority);

    // Leaving the stage drops the registration, so the handler pointer taken above must not be
    // used from here on.
    menu->removeFromParentAndCleanup(true);
    EXPECT_EQ(dispatcher->findHandler(menu), nullptr);
    menu->setHandlerPriority(3); // not registered: ignored
    EXPECT_EQ(dispatcher->findHandler(menu), nullptr);
}

// ---- Touch sequences ---------------------------------------------------------------------------------------------

TEST_F(MenuTest, TouchSequencesSelectUnselectAndActivateInOrder)
{
    ProbeMenu *menu = menuOfTwo();
    // The items are 100 wide and centred at x 320, so they span 270..370 and this point misses
    // both.
    const CCPoint outside(20, 20);
    struct Case
    {
        const char *what;
        std::vector<std::pair<unsigned int, int>> steps; // phase, target: 0 = A, 1 = B, 2 = outside
        Lines expected;
    };
    const Case cases[] = {
        {"a tap on A", {{CCTOUCHBEGAN, 0}, {CCTOUCHENDED, 0}}, {"A selected", "A unselected", "A activate", "selector A"}},
        {"dragging from A to B activates B only",
         {{CCTOUCHBEGAN, 0}, {CCTOUCHMOVED, 0}, {CCTOUCHMOVED, 1}, {CCTOUCHENDED, 1}},
         {"A selected", "A unselected", "B selected", "B unselected", "B activate", "selector B"}},
        {"dragging off every item activates nothing",
         {{CCTOUCHBEGAN, 1}, {CCTOUCHMOVED, 2}, {CCTOUCHENDED, 2}},
         {"B selected", "B unselected"}},
        {"dragging off and back on activates",
         {{CCTOUCHBEGAN, 1}, {CCTOUCHMOVED, 2}, {CCTOUCHMOVED, 1}, {CCTOUCHENDED, 1}},
         {"B selected", "B unselected", "B selected", "B unselected", "B activate", "selector B"}},
        {"a cancelled touch unselects without activating", {{CCTOUCHBEGAN, 0}, {CCTOUCHCANCELLED, 0}},
         {"A selected", "A unselected"}},
        {"a touch outside every item passes to the delegate behind",
         {{CCTOUCHBEGAN, 2}, {CCTOUCHMOVED, 0}, {CCTOUCHENDED, 0}},
         {"background began", "background ended"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        for (const auto &step : c.steps) {
            // Turns the step's target code into a point when the step runs, so the table needs no
            // coordinates of its own.
            const CCPoint point = step.second == 0 ? centreOf(a) : step.second == 1 ? centreOf(b) : outside;
            touch(step.first, point);
        }
        EXPECT_EQ(log, c.expected);
        // The cases share one menu, so each has to leave it waiting; a menu still tracking would
        // refuse the next case's first touch.
        EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    }
}

TEST_F(MenuTest, WhileTrackingASecondTouchIsNotClaimed)
{
    ProbeMenu *menu = menuOfTwo();
    touch(CCTOUCHBEGAN, centreOf(a), 0);
    EXPECT_EQ(menu->state(), kCCMenuStateTrackingTouch);
    // A second finger lands on B, a valid item, so what keeps the menu from claiming it is the
    // touch it is already tracking.
    touch(CCTOUCHBEGAN, centreOf(b), 1);
    touch(CCTOUCHENDED, centreOf(b), 1);
    touch(CCTOUCHENDED, centreOf(a), 0);
    // The second finger's whole sequence goes to the background, and the first still ends with A
    // activated as if nothing had come between.
    EXPECT_EQ(log, (Lines{"A selected", "background began", "background ended", "A unselected", "A activate",
                          "selector A"}));
}

TEST_F(MenuTest, APressCancelledWhileTheMenuTakesItLeavesTheMenuWaitingForTheNext)
{
    ProbeMenu *menu = menuOfTwo();
    // As when pressing A shows an alert: the window cancels the press from inside the menu's began.
    a->onSelected = [&] { touch(CCTOUCHCANCELLED, centreOf(a)); };
    touch(CCTOUCHBEGAN, centreOf(a));
    EXPECT_EQ(log, (Lines{"A selected", "A unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    // The release finds nobody: the menu has already let go of the press, and the background was
    // not offered it at the start.
    touch(CCTOUCHENDED, centreOf(a));
    EXPECT_EQ(log, (Lines{"A selected", "A unselected"})) << "the release acted on A or reached the background";

    // Without the hook the next press runs to its end, which shows that the cancelled one left
    // nothing behind.
    a->onSelected = nullptr;
    log.clear();
    tap(centreOf(b));
    EXPECT_EQ(log, (Lines{"B selected", "B unselected", "B activate", "selector B"}));
}

TEST_F(MenuTest, HiddenDisabledOrOutOfReachItemsAndMenusClaimNothing)
{
    ProbeMenu *menu = menuOfTwo();
    // Taken while everything is visible and in place. The parent layer added below does not shift
    // the menu, so the point still lies on A.
    const CCPoint onA = centreOf(a);
    struct Case
    {
        const char *what;
        std::function<void(bool)> set; // true: make it unreachable; false: restore
    };
    CCLayer *parent = CCLayer::create();
    scene->addChild(parent);
    // Removing the menu drops the scene's reference, so it is held across the move and let go once
    // the new parent has it.
    menu->retain();
    menu->removeFromParentAndCleanup(false);
    parent->addChild(menu);
    menu->release();
    CCNode *grandparent = parent;
    // The first two cases block A itself, the next two the menu, and the last two an ancestor, so
    // the menu has to look up the whole parent chain and not just at itself.
    const Case cases[] = {
        {"invisible item", [&](bool on) { a->setVisible(!on); }},
        {"disabled item", [&](bool on) { a->setEnabled(!on); }},
        {"invisible menu", [&](bool on) { menu->setVisible(!on); }},
        {"disabled menu", [&](bool on) { menu->setEnabled(!on); }},
        {"invisible parent layer", [&](bool on) { grandparent->setVisible(!on); }},
        {"invisible scene", [&](bool on) { scene->setVisible(!on); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.set(true);
        log.clear();
        tap(onA);
        EXPECT_EQ(log, (Lines{"background began", "background ended"})) << "passed on to the delegate behind";
        // The same tap after restoring has to reach A, which shows that the condition just lifted
        // was what blocked it.
        c.set(false);
        log.clear();
        tap(onA);
        EXPECT_EQ(log, (Lines{"A selected", "A unselected", "A activate", "selector A"}));
    }
}

// A 512 x 512 design window, whose touch conversion is exact: points on an item's edges stay on them.
class MenuEdgeTest : public MenuTest
{
protected:
    // 512 points on 64 pixels give a factor of 1/8, which binary floats hold exactly. The 1/10 of
    // the larger window would round, and a point on an edge could land just outside it.
    std::pair<int, int> surfaceSize() const override { return {64, 64}; }
    CCSize designSize() const override { return CCSize(512, 512); }
};

TEST_F(MenuEdgeTest, ItemsAreHitOnTheirEdgesAndTheFirstInChildrenOrderWins)
{
    LoggingItem *under = LoggingItem::create("under", &log, 100, 40);
    LoggingItem *over = LoggingItem::create("over", &log, 100, 40);
    CCMenu *menu = CCMenu::create(under, over, nullptr);
    // Items are placed by hand after creation, since the factory does not lay them out. The
    // overlap, x 256..306, decides which item wins.
    under->setPosition(CCPoint(0, 0));
    over->setPosition(CCPoint(50, 0));
    scene->addChild(menu);

    // The menu's origin is (256, 256): under spans x 206..306 and y 236..276; over starts at x 256.
    struct Case
    {
        CCPoint point;
        const char *claimedBy;
    };
    // The first two points are opposite corners of under, and the second also lies inside over, as
    // does (281, 256). Half a point past an edge, at x 356.5 or y 235.5, is already a miss.
    const Case cases[] = {
        {CCPoint(206, 236), "under"}, {CCPoint(306, 276), "under"}, {CCPoint(281, 256), "under"},
        {CCPoint(307, 256), "over"},  {CCPoint(356, 276), "over"},  {CCPoint(356.5f, 256), nullptr},
        {CCPoint(250, 235.5f), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + ", " + std::to_string(c.point.y));
        ASSERT_TRUE(fingerAt(c.point).equals(c.point)) << "the conversion must be exact here";
        log.clear();
        touch(CCTOUCHBEGAN, c.point);
        // Cancelling returns the menu to waiting without activating the item, so the next point
        // starts afresh.
        touch(CCTOUCHCANCELLED, c.point);
        // Stops the test here if nothing was logged, because the next line reads the first entry.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0], c.claimedBy ? std::string(c.claimedBy) + " selected" : "background began");
    }

    // A scaled item is hit where it is drawn: over now spans x 206..406 and y 216..296.
    over->setScale(2);
    log.clear();
    touch(CCTOUCHBEGAN, CCPoint(396, 286));
    EXPECT_EQ(log, (Lines{"over selected"}));
    touch(CCTOUCHCANCELLED, CCPoint(396, 286));
}

TEST_F(MenuTest, RemovingTheSelectedItemWhileTrackingForgetsIt)
{
    ProbeMenu *menu = menuOfTwo();
    touch(CCTOUCHBEGAN, centreOf(a));
    // The item is added back further down, so it has to outlive its removal from the menu.
    a->retain();
    menu->removeChild(a, true);
    // 200 above B's centre is y 657.5, well clear of both items, so the touch ends with nothing
    // under it.
    touch(CCTOUCHENDED, centreOf(b) + CCPoint(0, 200)); // on nothing
    EXPECT_EQ(log, (Lines{"A selected"})) << "the removed item is not told, nothing activates";
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);

    // Meanwhile a move may select another item.
    menu->addChild(a);
    // Adding A back appends it after B, so the layout is run again to give each item a spot of its
    // own before the next press.
    menu->alignItemsVertically();
    log.clear();
    touch(CCTOUCHBEGAN, centreOf(a));
    menu->removeChild(a, true);
    // Gives back the reference taken above; A is not used after this point.
    a->release();
    // The menu is still tracking the finger after losing its selected item, so a move onto B
    // selects it as in an ordinary drag.
    touch(CCTOUCHMOVED, centreOf(b));
    touch(CCTOUCHENDED, centreOf(b));
    EXPECT_EQ(log, (Lines{"A selected", "B selected", "B unselected", "B activate", "selector B"}));

    // Removing every child forgets the selected item too.
    log.clear();
    touch(CCTOUCHBEGAN, centreOf(b));
    // Emptying the menu works like removing the one item: no unselected line, and the touch still
    // ends with the menu waiting.
    menu->removeAllChildrenWithCleanup(true);
    touch(CCTOUCHENDED, CCPoint(0, 0));
    EXPECT_EQ(log, (Lines{"B selected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

TEST_F(MenuTest, LeavingTheStageWhileTrackingUnselectsTheItem)
{
    ProbeMenu *menu = menuOfTwo();
    touch(CCTOUCHBEGAN, centreOf(a));
    // Keeps the menu alive after the scene lets go of it, so that its state can be read.
    menu->retain();
    menu->removeFromParentAndCleanup(true);
    // Unlike an item taken out of the menu, an item that leaves together with its menu is told
    // that it is unselected.
    EXPECT_EQ(log, (Lines{"A selected", "A unselected"}));
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    EXPECT_EQ(dispatcher->findHandler(menu), nullptr);
    // The menu's registration is gone and the background did not claim this touch when it began,
    // so neither logs the end.
    touch(CCTOUCHENDED, centreOf(a));
    EXPECT_EQ(log.size(), 2u) << "the touch ends nowhere";
    menu->release();
}

TEST_F(MenuTest, ASelectorThatRemovesItsItemDuringActivationIsSafe)
{
    ProbeMenu *menu = menuOfTwo();
    struct Remover : CCObject
    {
        // Removes the sender while its own activate call is still running, so the menu loses a
        // child in the middle of handling the touch.
        void onTap(CCObject *sender) { static_cast<CCNode *>(sender)->removeFromParentAndCleanup(true); }
    } remover;
    a->setTarget(&remover, menu_selector(Remover::onTap));
    tap(centreOf(a));
    // Only B is left, which shows that the selector ran, and the menu is back to waiting although
    // its item disappeared during the tap.
    EXPECT_EQ(menu->getChildrenCount(), 1u);
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
}

TEST_F(MenuTest, ScriptEventsReachTheEngineOnlyForItemsMadeWithIt)
{
    // Made before the recording engine is installed, while the scripted item is made after it.
    // Which of the two gets script events depends on this order, so the lines cannot be swapped.
    LoggingItem *native = LoggingItem::create("native", &log);
    testsupport::ScopedRecordingEngine engine;
    LoggingItem *scripted = LoggingItem::create("scripted", &log);
    scripted->registerScriptTapHandler(12);
    CCMenu *menu = CCMenu::create(native, scripted, nullptr);
    // Spreads the items out so that each tap reaches just one of them.
    menu->alignItemsHorizontally();
    scene->addChild(menu);
    // Drops whatever was recorded while the menu was built and entered the stage, leaving the
    // counts below to the taps.
    engine->clear();

    tap(centreOf(native));
    EXPECT_EQ(engine->count("executeMenuItemEvent"), 0u);
    tap(centreOf(scripted));
    ASSERT_EQ(engine->count("executeMenuItemEvent"), 1u);
    EXPECT_EQ(engine->callsNamed("executeMenuItemEvent")[0].pointerArg(0), static_cast<CCMenuItem *>(scripted));
    EXPECT_EQ(engine->count("executeLayerTouchEvent"), 0u) << "a menu handles its touches itself";
    // Takes the menu off the stage while the recording engine is still installed, since the engine
    // goes away with this scope.
    menu->removeFromParentAndCleanup(true);
}

// ---- Layouts -------------------------------------------------------------------------------------------------------

TEST_F(MenuTest, VerticalAndHorizontalLayoutsCentreTheScaledItems)
{
    LoggingItem *i0 = LoggingItem::create("0", &log, 60, 40), *i1 = LoggingItem::create("1", &log, 100, 40),
                *i2 = LoggingItem::create("2", &log, 20, 40);
    CCMenu *menu = CCMenu::create(i0, i1, i2, nullptr);
    // Total height is 3 x 40 + 2 x 5 = 130, so the top is at 65 and the first item's centre at 65
    // - 20 = 45.
    menu->alignItemsVertically();
    EXPECT_TRUE(at(i0, 0, 45));
    EXPECT_TRUE(at(i1, 0, 0));
    EXPECT_TRUE(at(i2, 0, -45));

    i1->setScaleY(2); // 80 tall: total 40 + 80 + 40 + 2 x 10
    // The total is 180, so the top is at 90 and the first centre at 70. The next item starts 40 +
    // 10 lower, at 40, and its scaled half height of 40 puts its centre at 0.
    menu->alignItemsVerticallyWithPadding(10);
    EXPECT_TRUE(at(i0, 0, 70));
    EXPECT_TRUE(at(i1, 0, 0));
    EXPECT_TRUE(at(i2, 0, -70));

    // Starting from -95, the first centre is -95 + 30 = -65 and the second -30 + 50 = 20. The
    // vertical scale of the middle item does not change its width.
    menu->alignItemsHorizontally(); // 60 + 100 + 20 + 10 = 190 wide
    EXPECT_TRUE(at(i0, -65, 0));
    EXPECT_TRUE(at(i1, 20, 0));
    EXPECT_TRUE(at(i2, 85, 0));
    i0->setScaleX(0.5f);
    // The halved first item counts as 30 wide, so the row of 150 starts at -75 and its centre is
    // at -60.
    menu->alignItemsHorizontallyWithPadding(0); // 30 + 100 + 20
    EXPECT_TRUE(at(i0, -60, 0));
    EXPECT_TRUE(at(i1, 5, 0));
    EXPECT_TRUE(at(i2, 65, 0));

    CCMenu::create()->alignItemsVertically(); // nothing to place
}

TEST_F(MenuTest, ColumnLayoutSpreadsEachRowOverTheWindowWidth)
{
    LoggingItem *i0 = LoggingItem::create("0", &log, 50, 40), *i1 = LoggingItem::create("1", &log, 50, 30),
                *i2 = LoggingItem::create("2", &log, 50, 20);
    i1->setScale(3); // sizes are taken without scale
    CCMenu *menu = CCMenu::create(i0, i1, i2, nullptr);
    // Each count is the number of items in one row. A row of n puts its items at window width / (n
    // + 1) steps: 640 / 3 = 213.33 from the left edge, or -106.67 from the centre, while a single
    // item lands at 0.
    menu->alignItemsInColumnsWithArray(counts({2, 1}));
    // Height -5 + (40 + 5) + (20 + 5) = 65, y from 32: row one at 32 - h / 2, row two 45 lower.
    EXPECT_TRUE(at(i0, -106.6667f, 12));
    // Half of 65 is cut to the whole number 32, and each item hangs from the top of its row: 32 -
    // 15 = 17 for the height of 30, against 32 - 20 = 12 for its neighbour.
    EXPECT_TRUE(at(i1, 106.6667f, 17));
    EXPECT_TRUE(at(i2, 0, -23));
}

TEST_F(MenuTest, RowLayoutStacksEachColumn)
{
    LoggingItem *i0 = LoggingItem::create("0", &log, 40, 20), *i1 = LoggingItem::create("1", &log, 60, 30),
                *i2 = LoggingItem::create("2", &log, 30, 10);
    CCMenu *menu = CCMenu::create(i0, i1, i2, nullptr);
    // Here each count is the number of items in one column. The first item's y is its column's
    // full height, not half of it, less half the window height.
    menu->alignItemsInRowsWithArray(counts({2, 1}));
    // Column one: 60 wide, height -5 + 25 + 35 = 55; column two: 30 wide, height 10. Width -10 + 70 + 40 =
    // 100, x from -50; each item at x + its column's width / 2 and y - 480, y stepping by height + 10.
    EXPECT_TRUE(at(i0, -20, 55 - 480));
    EXPECT_TRUE(at(i1, -20, 25 - 480));
    // Column two starts 5 past the first, not 10, although the total width allows 10 for each
    // column: -50 + 60 + 5 = 15, and half its width of 30 makes 30.
    EXPECT_TRUE(at(i2, 30, 10 - 480));
}

TEST_F(MenuTest, GridLayoutsWhoseCountsDoNotFitStopOrSkip)
{
    LoggingItem *i0 = LoggingItem::create("0", &log, 50, 40), *i1 = LoggingItem::create("1", &log, 50, 40),
                *i2 = LoggingItem::create("2", &log, 50, 40);
    CCMenu *menu = CCMenu::create(i0, i1, i2, nullptr);
    // A spot that none of the layouts below would choose, so an item found here was left alone.
    const CCPoint parked(7, 7);
    auto park = [&] {
        for (CCNode *n : {static_cast<CCNode *>(i0), static_cast<CCNode *>(i1), static_cast<CCNode *>(i2)})
            n->setPosition(parked);
    };

    struct Case
    {
        const char *what;
        CCArray *counts;
    };
    CCArray *withText = counts({3});
    // The list becomes a node followed by 3. The 3 alone would fit the three items, so it is the
    // first entry that makes the layout give up.
    withText->insertObject(CCNode::create(), 0);
    // In the first case the leading count of 1 is usable, yet its item is expected to stay parked
    // too: a bad count stops the layout before anything is moved.
    const Case skipped[] = {
        {"a count of 0", counts({1, 0, 2})},
        {"a negative count", counts({-1, 4})},
        {"no counts", CCArray::create()},
        {"no list", nullptr},
        {"a list that starts with something else", withText},
    };
    for (const Case &c : skipped) {
        SCOPED_TRACE(c.what);
        park();
        menu->alignItemsInColumnsWithArray(c.counts);
        menu->alignItemsInRowsWithArray(c.counts);
        for (CCNode *n : {static_cast<CCNode *>(i0), static_cast<CCNode *>(i1), static_cast<CCNode *>(i2)})
            EXPECT_TRUE(at(n, parked.x, parked.y));
    }

    // Counts that run out leave the remaining children where they are.
    park();
    // One row is placed on its own: height -5 + 45 = 40, top at 20, centres at 0. The third item
    // has no row, so it is not moved.
    menu->alignItemsInColumnsWithArray(counts({2}));
    EXPECT_TRUE(at(i0, -106.6667f, 0));
    EXPECT_TRUE(at(i1, 106.6667f, 0));
    EXPECT_TRUE(at(i2, parked.x, parked.y));
    park();
    // The single column is 50 wide, so the total is -10 + 60 = 50. It starts at -25 and the item's
    // centre lands at 0.
    menu->alignItemsInRowsWithArray(counts({1}));
    EXPECT_TRUE(at(i0, 0, 40 - 480));
    EXPECT_TRUE(at(i2, parked.x, parked.y));

    // Counts beyond the children: the last row is only partly filled and still takes its place.
    park();
    menu->alignItemsInColumnsWithArray(counts({1, 3}));
    EXPECT_TRUE(at(i0, 0, 22)); // height -5 + 45 + 45 = 85, y from 42; the second row in quarters
    // Spacing follows the count asked for, not the items present: 640 / 4 = 160 puts the two items
    // at -160 and 0 and leaves the third place, at 160, empty.
    EXPECT_TRUE(at(i1, -160, -23));
    EXPECT_TRUE(at(i2, 0, -23));
    park();
    menu->alignItemsInRowsWithArray(counts({2, 5}));
    EXPECT_TRUE(at(i0, -30, 85 - 480)); // width -10 + 60 + 60 = 110, x from -55; column two from x 0
    // Column two holds a single item, so its height is 40 however large its count is, and its x is
    // 0 + 50 / 2 = 25.
    EXPECT_TRUE(at(i2, 25, 40 - 480));
}

// ---- Rendering -------------------------------------------------------------------------------------------------------

// A 96 x 64 window whose points are surface pixels.
class MenuDrawTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {96, 64}; }
    std::array<uint8_t, 4> glPixel(int x, int y) const { return pixelAt(x, 63 - y); }
};

CCSprite *square(const ccColor3B &colour)
{
    CCSprite *sprite = CCSprite::create();
    // The sprite has no image to take a size from. The rectangle gives it 24 x 24, which the menu
    // item and the layout then use.
    sprite->setTextureRect(CCRect(0, 0, 24, 24));
    sprite->setColor(colour);
    return sprite;
}

TEST_F(MenuDrawTest, AMenuOfImageItemsInTwoRows)
{
    const ccColor3B red = ccc3(255, 0, 0), green = ccc3(0, 255, 0), blue = ccc3(0, 0, 255),
                    yellow = ccc3(255, 255, 0);
    // The arguments are the normal, selected and disabled images. Each state gets its own colour,
    // so one pixel tells which image was drawn.
    CCMenuItemSprite *normal = CCMenuItemSprite::create(square(red), square(green), square(blue));
    CCMenuItemSprite *disabled = CCMenuItemSprite::create(square(red), square(green), square(blue));
    disabled->setEnabled(false);
    CCMenuItemSprite *pressed = CCMenuItemSprite::create(square(red), square(green), square(blue));
    // Selected directly, without a touch, so the item stays in its pressed look while the frame is
    // drawn.
    pressed->selected();
    CCMenuItemToggle *toggle = CCMenuItemToggle::create(CCMenuItemSprite::create(square(red), nullptr, nullptr));
    toggle->addSubItem(CCMenuItemSprite::create(square(yellow), nullptr, nullptr));
    // Activating moves the toggle on from its first sub item, red, to the second, yellow.
    toggle->activate();

    CCMenu *menu = CCMenu::create(normal, disabled, pressed, toggle, nullptr);
    // Two rows 24 high give -5 + 29 + 29 = 53, so the top is at 26 and the centres at 14 and -15;
    // from the window centre at y 32 that is 46 and 17. Columns fall at 96 / 3 = 32 and 64.
    menu->alignItemsInColumnsWithArray(counts({2, 2}));
    CCScene *scene = CCScene::create();
    scene->addChild(menu);
    director->runWithScene(scene);
    frame();

    // The golden image covers the whole picture within a tolerance, while the samples below pin
    // exact colours and name the item that is wrong.
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "menu/menu_two_rows.png", 2));
    // Rows at y 46 and 17, columns at x 32 and 64 (window points).
    using Pixel = std::array<uint8_t, 4>;
    EXPECT_EQ(glPixel(32, 46), (Pixel{255, 0, 0, 255})) << "normal";
    EXPECT_EQ(glPixel(64, 46), (Pixel{0, 0, 255, 255})) << "disabled";
    EXPECT_EQ(glPixel(32, 17), (Pixel{0, 255, 0, 255})) << "pressed";
    EXPECT_EQ(glPixel(64, 17), (Pixel{255, 255, 0, 255})) << "toggled to its second sub item";
    // The squares reach 12 from their centres, so x 44..52 and y 29..34 are free and this point
    // shows the background.
    EXPECT_EQ(glPixel(48, 32), (Pixel{0, 0, 0, 255})) << "between the items";
}

} // namespace
