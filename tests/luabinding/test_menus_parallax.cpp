// Menus, menu items of every kind and parallax nodes driven from Lua on the headless surface: taps injected
// through the director's touch dispatcher, handlers replaced and released, the menu's own addChild, the item
// kinds' factories and number conversions, and a parallax child followed through a drawn frame.
#include "StreakLabelFixture.h"

#include <memory>

#include "cocoa/CCSet.h"
#include "label_nodes/CCLabelAtlas.h"
#include "menu_nodes/CCMenu.h"
#include "menu_nodes/CCMenuItem.h"
#include "touch_dispatcher/CCTouch.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using luatest::StreakLabelTest;

namespace {

// The tests run Lua scripts that leave their observations through record(), then compare the
// collected strings with an exact list, so the order of the record calls is part of the check.
// Native steps such as taps and a drawn frame run between scripts, and handlers they trigger add
// to the same list. Objects that C++ must reach stay Lua globals, because they are looked up by
// name with globalObject. The fixture adds shared call helpers after the base set-up and restores
// the menu font defaults before the base tear-down.
class MenuParallaxTest : public StreakLabelTest
{
protected:
    void SetUp() override
    {
        StreakLabelTest::SetUp();
        // A fatal failure here makes gtest skip the test body, so a broken helper script shows up
        // as its own error text and not as missing functions later.
        ASSERT_EQ(run(luatest::kCallHelpers), "");
    }
    void TearDown() override
    {
        // Process-wide defaults the scripts change.
        CCMenuItemFont::setFontSize(32);
        // ItemKindsFactoriesAndNumberConversions ends with the name still "Sans". Items take the
        // name and size when they are created, so a leftover would reach tests run later in the
        // same process.
        CCMenuItemFont::setFontName("Marker Felt");
        StreakLabelTest::TearDown();
    }

    // A tap (began, then ended) at the world point of the centre of the global item `name`.
    void tap(const char *name)
    {
        CCMenuItem *item = globalObject<CCMenuItem>(name);
        ASSERT_NE(item, nullptr);
        // The item's position is in its parent's space, so the parent converts it; the item must
        // already be in a menu.
        const CCPoint world = item->getParent()->convertToWorldSpace(item->getPosition());
        // World y grows upwards and view y downwards: in a view 64 points high, world y 50 becomes
        // view y 14.
        const CCPoint view = director->convertToUI(world);
        CCTouch *touch = new CCTouch();
        touch->setTouchInfo(0, view.x, view.y);
        std::unique_ptr<CCSet, void (*)(CCSet *)> set(new CCSet(), [](CCSet *s) { s->release(); });
        set->addObject(touch);
        // Gives up the reference from new, so the set's own reference has to keep the touch alive
        // through both phases below.
        touch->release();
        CCTouchDispatcher *dispatcher = director->getTouchDispatcher();
        dispatcher->setDispatchEvents(true);
        // Both phases carry the same touch at the same point: the menu picks the item under it on
        // began and activates that item on ended.
        dispatcher->touchesBegan(set.get(), nullptr);
        dispatcher->touchesEnded(set.get(), nullptr);
    }
};

TEST_F(MenuParallaxTest, ATapReachesTheImageItemsLatestHandlerWithTagAndItem)
{
    // The weak table `held` does not keep the first handler alive, so its entry turns nil only if
    // the engine has dropped its reference too. A gap is the distance between the two centres less
    // half of both sizes, which leaves the bare padding: 5 by default, 2 as passed. The second
    // vertical alignment undoes the row, so the taps meet a column. The image's tag is changed to
    // 4 after it was added with -1, and its handler reports 4.
    ASSERT_EQ(run(R"(
        image = CCMenuItemImage:create("streak.png", "streak.png")
        label = CCMenuItemLabel:create(CCLabelAtlas:create("12", "digits.plist"))
        menu = CCMenu:create()
        menu:addChild(image)
        menu:addChild(label, 3, 11)
        record(image:getZOrder(), image:getTag(), label:getZOrder(), label:getTag())
        image:setTag(4)
        record(failure(menu.addChild, menu, CCSprite:create("streak.png")))

        -- The second handler replaces the first, which the script engine lets go.
        local held = setmetatable({}, {__mode = "v"})
        held[1] = function(tag, item) record("first", tag) end
        image:registerScriptTapHandler(held[1])
        image:registerScriptTapHandler(function(tag, item) record("image", tag, tolua.type(item), item == image) end)
        collectgarbage("collect")
        record(held[1])
        -- Nothing to let go, and nothing happens.
        label:unregisterScriptTapHandler()
        label:registerScriptTapHandler(function(tag) record("label", tag) end)

        menu:alignItemsVertically()
        local gap = image:getPositionY() - label:getPositionY()
            - (image:getContentSize().height + label:getContentSize().height) / 2
        record("gap", n(gap), n(image:getPositionX()), n(label:getPositionX()))
        menu:alignItemsHorizontallyWithPadding(2)
        record("row gap", n(label:getPositionX() - image:getPositionX()
            - (image:getContentSize().width + label:getContentSize().width) / 2))
        menu:alignItemsVertically()
        menu:setPosition(32, 32)
        scene:addChild(menu)
    )"),
              "");
    tap("image");
    tap("label");
    // Without a handler, activating the label records nothing. The next tap is then stopped by the
    // disabled menu while the image itself is still enabled.
    ASSERT_EQ(run("label:unregisterScriptTapHandler(); label:activate(); menu:setEnabled(false)"), "");
    tap("image");
    // The reverse case: the menu takes touches again and only the item is disabled. Neither of
    // these two taps may add a line to the list.
    ASSERT_EQ(run("menu:setEnabled(true); image:setEnabled(false)"), "");
    tap("image");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "0 -1 3 11",
                             "error in function 'addChild'.\n     argument #2 is 'CCSprite'; 'CCMenuItem' expected.\n",
                             "nil",
                             "gap 5 0 0",
                             "row gap 2",
                             "image 4 CCMenuItemImage true",
                             "label 11",
                         }));
}

TEST_F(MenuParallaxTest, MenuFactoriesColoursAndGrids)
{
    // Item `a` already has a parent, so the menu made with it stays empty. Writing 99 into the
    // returned colour changes a copy, and the menu still answers 10. The array holding the single
    // number 2 means one row of two items for the column layout (same y, different x) and one
    // column of two for the row layout (same x, different y).
    ASSERT_EQ(run(R"(
        local a, b = CCMenuItemFont:create("a"), CCMenuItemFont:create("b")
        local items = CCArray:create(); items:addObject(a); items:addObject(b)
        local menu = CCMenu:createWithArray(items)
        -- An item another menu holds is not taken.
        record(menu:getChildrenCount(), CCMenu:createWithItem(a):getChildrenCount(), CCMenu:createWithItem(nil):getChildrenCount(),
               CCMenu:createWithArray(nil):getChildrenCount())
        menu:setColor(c3(10, 20, 30)); menu:setOpacity(300)
        local colour = menu:getColor(); colour.r = 99
        menu:setOpacityModifyRGB(true)
        record(menu:getColor().r, menu:getOpacity(), menu:isOpacityModifyRGB(), menu:isEnabled())
        local rows = CCArray:create(); rows:addObject(CCInteger:create(2))
        menu:alignItemsInColumnsWithArray(rows)
        record(n(a:getPositionY()) == n(b:getPositionY()), n(a:getPositionX()) ~= n(b:getPositionX()))
        menu:alignItemsInRowsWithArray(rows)
        record(n(a:getPositionX()) == n(b:getPositionX()), n(a:getPositionY()) ~= n(b:getPositionY()))
        menu:setHandlerPriority(-5)
        local r = b:rect()
        record(tolua.type(r), n(r.size.width) == n(b:getContentSize().width), a:isSelected())
        -- A label item zooms while selected: in the scene, so that the zoom goes with the scene.
        scene:addChild(menu)
        a:selected(); record(a:isSelected()); a:unselected()
    )"),
              "");
    // The opacity keeps its low 8 bits: 300 - 256 = 44. The false after it shows that
    // setOpacityModifyRGB(true) leaves a menu's flag unchanged.
    EXPECT_EQ(records(), (std::vector<std::string>{"2 0 0 0", "10 44 false true", "true true", "true true",
                                                   "CCRect true false", "true"}));
}

TEST_F(MenuParallaxTest, ItemKindsFactoriesAndNumberConversions)
{
    // Class-wide font settings reach only items made afterwards, so `before` keeps 32 and `after`
    // has 40. A size of -1 becomes 0 on one item but 4294967295 class-wide, which is why 32 is set
    // again before the toggle's items are made. The toggle goes to 0 when asked for -2, and
    // activate() moves it on to 1. The label's disabled colour is a live view: writing 5 changes
    // the item itself, and its label turns that colour once disabled. Three digits 24 wide give
    // the width 72.
    ASSERT_EQ(run(R"(
        local before = CCMenuItemFont:create("a")
        CCMenuItemFont:setFontSize(40); CCMenuItemFont:setFontName("Sans")
        local after = CCMenuItemFont:create("a")
        record(before:fontSizeObj(), before:fontNameObj(), after:fontSizeObj(), after:fontNameObj(),
               CCMenuItemFont:fontSize(), CCMenuItemFont:fontName())
        local height = after:getContentSize().height
        after:setFontSizeObj(-1); after:setFontNameObj("Serif")
        record(after:fontSizeObj(), after:fontNameObj(), after:getContentSize().height < height)
        -- The class-wide size passes the signed number's bits.
        CCMenuItemFont:setFontSize(-1); record(CCMenuItemFont:fontSize())
        -- An item made at that size has a label too large to draw, and nothing else happens.
        local huge = CCMenuItemFont:create("h"); record("huge", huge:getContentSize().height)
        CCMenuItemFont:setFontSize(32)

        local toggle = CCMenuItemToggle:create(CCMenuItemFont:create("x"))
        toggle:addSubItem(CCMenuItemFont:create("y"))
        toggle:setSelectedIndex(1); local one = toggle:getSelectedIndex()
        toggle:setSelectedIndex(-2)
        record(one, toggle:getSelectedIndex(), toggle:getSubItems():count(),
               tolua.cast(toggle:selectedItem(), "CCMenuItemFont"):fontNameObj())
        toggle:activate(); record(toggle:getSelectedIndex())
        toggle:setSubItems(CCArray:create()); record(toggle:selectedItem(), toggle:getSubItems():count())
        toggle:setColor(c3(1, 2, 3)); toggle:setOpacity(-1)
        record(toggle:getColor().b, toggle:getOpacity())

        local empty = CCMenuItemImage:create()
        record(tolua.type(empty), empty:getNormalImage(), empty:getContentSize().width)
        local frame = CCSpriteFrame:create("streak.png", CCRect(0, 0, 2, 3))
        empty:setNormalSpriteFrame(frame); empty:setSelectedSpriteFrame(frame); empty:setDisabledSpriteFrame(nil)
        record(tolua.type(empty:getNormalImage()), empty:getContentSize().height, empty:getDisabledImage())
        record(CCMenuItemImage:create("streak.png", "streak.png", "streak.png"):getDisabledImage() ~= nil)

        local n1, s1, d1 = CCSprite:create("streak.png"), CCSprite:create("streak.png"), CCSprite:create("streak.png")
        local two = CCMenuItemSprite:create(n1, s1)
        local three = CCMenuItemSprite:create(CCSprite:create("streak.png"), nil, d1)
        record(two:getNormalImage() == n1, two:getSelectedImage() == s1, two:getDisabledImage(),
               three:getDisabledImage() == d1, three:getSelectedImage())
        two:selected(); record(s1:isVisible(), n1:isVisible()); two:unselected()
        three:setEnabled(false); record(d1:isVisible())
        two:setDisabledImage(d1) -- another item's image
        record(two:getDisabledImage())

        atlas = CCMenuItemAtlasFont:create("12", "digits.png", 24.9, 32, 48 + 256)
        record(tolua.type(atlas), n(atlas:getContentSize().width), n(atlas:getContentSize().height))
        local label = CCMenuItemLabel:create(nil)
        record(label:getLabel(), label:getDisabledColor().r)
        local disabled = label:getDisabledColor(); disabled.r = 5
        label:setLabel(CCLabelAtlas:create("1", "digits.plist"))
        label:setString("111"); label:setEnabled(false)
        record(label:getDisabledColor().r, n(label:getContentSize().width), label:getLabel():getColor().r)
    )"),
              "");
    // In the atlas line, the width 24.9 is cut to 24, so two characters measure 48. The "nil"
    // above it shows that `two` refused an image that `three` already holds.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "32 Marker Felt 40 Sans 40 Sans",
                             "0 Serif true",
                             "4294967295",
                             "huge 0",
                             "1 0 2 Sans",
                             "1",
                             "nil 0",
                             "3 255",
                             "CCMenuItemImage nil 0",
                             "CCNode 3 nil",
                             "true",
                             "true true nil true nil",
                             "true false",
                             "true",
                             "nil",
                             "CCMenuItemAtlasFont 48 32",
                             "nil 126",
                             "5 72 5",
                         }));
    // The start character keeps its low 8 bits.
    CCMenuItemAtlasFont *atlas = globalObject<CCMenuItemAtlasFont>("atlas");
    ASSERT_NE(atlas, nullptr);
    CCLabelAtlas *text = dynamic_cast<CCLabelAtlas *>(atlas->getLabel());
    ASSERT_NE(text, nullptr);
    // 48 + 256 is 304, and 304 - 256 is 48; a conversion that clamped would give 255.
    EXPECT_EQ(text->getMapStartChar(), 48u);
}

TEST_F(MenuParallaxTest, ParallaxChildFollowsTheNodeAtItsRatio)
{
    // The addChild form with a plain tag does not add `d`, so its parent is nil and the count of 2
    // is `c` and `e`. The z order -3 given for `e` ends up as 0. Adding `c` a second time is
    // refused as well, which keeps its first ratio and offset.
    ASSERT_EQ(run(R"(
        p = CCParallaxNode:create()
        scene:addChild(p)
        c = CCSprite:create("streak.png")
        p:addChild(c, 1, ccp(0.5, 0.5), ccp(10, 20))
        record(pos(c), c:getZOrder(), c:getParent() == p)
        local d = CCNode:create()
        p:addChild(d, 1, 5)
        local e = CCNode:create()
        p:addChild(e, -3, ccp(0, 0), ccp(1, 1))
        record(d:getParent(), p:getChildrenCount(), e:getZOrder())
        -- A node another parent holds is refused; it may die without the parallax node noticing.
        other = CCNode:create(); scene:addChild(other)
        p:addChild(other, 2, ccp(1, 1), ccp(0, 0))
        p:addChild(c, 2, ccp(2, 2), ccp(0, 0))
        record(other:getParent() == scene, p:getChildrenCount())
        other:removeFromParentAndCleanup(true); other = nil
        p:setPosition(100, 100)
    )"),
              "");
    // A parallax node places its children while it is visited, so the new position shows in `c`
    // only after a drawn frame.
    frame(0.1);
    // The retain keeps `c` alive after its removal, so that its position can still be read. The
    // extra visit shows that a removed child is no longer moved.
    ASSERT_EQ(run(R"(
        local world = p:convertToWorldSpace(ccp(c:getPositionX(), c:getPositionY()))
        record(n(world.x), n(world.y), pos(c))
        c:retain()
        p:removeChild(c, true)
        p:setPosition(0, 0); p:visit()
        record(p:getChildrenCount(), pos(c))
        c:release()
        p:removeAllChildrenWithCleanup(true)
        record(p:getChildrenCount())
    )"),
              "");
    // With the node at 100,100, ratio 0.5 and offset 10,20, the child sits at -100 + 50 + 10 = -40
    // and -100 + 50 + 20 = -30, which is 60,70 in the world.
    EXPECT_EQ(records(), (std::vector<std::string>{"10,20 1 true", "nil 2 0", "true 2", "60 70 -40,-30",
                                                   "1 -40,-30", "0"}));
}

} // namespace
