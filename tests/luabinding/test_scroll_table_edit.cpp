// Edit boxes, scroll views, table views, cells and components driven from Lua: the edit box's handler hears
// typing into its native field, handler ids dropped by the views are given back and their functions
// collected, the table view's index operations refuse what has no entry, and a component's serialize and
// owner keep to what a script can safely ask.
#include "SceneLuaTest.h"
#include "CoverageGroups.h"

#include "GUI/CCEditBox/CCEditBox.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "platform/linux/CCEGLView.h"
#include "support/component/CCComponent.h"
#include "touch_dispatcher/CCTouch.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace tern2d;
using namespace tern2d::extension;
using host::ui::Keyboard;
using host::ui::Window;

namespace {

// Fixture for the view tests. SetUp puts the director's GL view into the main host window and
// watches the keyboard. The tests then build views from Lua, compare the recorded lines, and drive
// the host keyboard or C++ objects where a script cannot. TearDown undoes this in reverse:
// observer, scene children, window subviews, then the base fixture, whose Lua state the second
// step still needs. A test that pushes a touch must drop the Lua global before it releases the
// touch.
class ScrollTableEditTest : public luatest::SceneLuaTest
{
protected:
    // The scale is set before the base set-up, so whatever that derives from it already sees 1.
    // The director and the Lua state used further down exist only once the base set-up has run.
    void SetUp() override
    {
        host::ui::Screen::setMainScale(1.0f);
        SceneLuaTest::SetUp();
        ASSERT_EQ(run(kScriptHelpers), "");
        // The GL view is the app's content, so the edit box's native field has a window to take text in.
        const auto eagl = director->getOpenGLView()->getEAGLView();
        // The window takes the size of the GL view, so the view fills it, and index 0 places the
        // view below other subviews such as a native text field.
        Window::main().setFrame(eagl->frame());
        Window::main().insertSubview(eagl, 0);
        // The lambda captures the fixture itself, so the token must be handed back in TearDown
        // before the fixture is destroyed.
        keyboardToken = Keyboard::shared().addObserver([this](const host::ui::KeyboardNotification &note) {
            keyboardNotes.push_back(note.name);
        });
    }
    void TearDown() override
    {
        // Removed first: taking the views down may still hide the keyboard, and this observer
        // writes into a member of the fixture.
        Keyboard::shared().removeObserver(keyboardToken);
        run("scene:removeAllChildrenWithCleanup(true)");
        // removeFromSuperview changes the very list being read, so the loop asks again for the
        // last entry until none is left instead of iterating over the list.
        while (!Window::main().subviews().empty()) {
            Window::main().subviews().back()->removeFromSuperview();
        }
        SceneLuaTest::TearDown();
    }
    // A touch inside the surface, the Lua global `finger`; the caller releases it.
    CCTouch *pushFinger()
    {
        // The reference from new belongs to the calling test. Lua gets a wrapper for the same
        // object under the global name, so the test clears that global and collects before its
        // final release.
        CCTouch *finger = new CCTouch();
        finger->setTouchInfo(1, 32, 32);
        stack->pushCCObject(finger, "CCTouch");
        lua_setglobal(L, "finger");
        return finger;
    }

    int keyboardToken = 0;
    // Names in order of arrival. records().clear() does not touch this list, so an expectation
    // late in a test has to name the earlier notifications too.
    std::vector<host::ui::KeyboardNotification::Name> keyboardNotes;
};

// Registers a handler, replaces it, tries two bad replacements, then types through the host
// keyboard. The box must stay a Lua global, because the handler compares its sender with it after
// the script has ended.
TEST_F(ScrollTableEditTest, EditBoxHandlerHearsTypingAndIsReplacedOwnedAndRefusedNil)
{
    using Note = host::ui::KeyboardNotification;
    // The table watch holds its values weakly, so once the local is nil only the registration
    // could keep the first function alive; an empty slot after a full collection proves that
    // replacing the handler let it go. The nil and the string are refused before anything changes,
    // hence the same nonzero id afterwards. The last line ends in a space because the text is
    // still empty when editing begins.
    EXPECT_EQ(lines(R"(
        box = CCEditBox:create(CCSize(40, 16), CCScale9Sprite:create())
        box:setPosition(CCPoint(32, 40))
        scene:addChild(box)
        local first = function(event) record("first", event) end
        box:registerScriptEditBoxHandler(first)
        watch = setmetatable({first}, {__mode = "v"})
        first = nil
        box:registerScriptEditBoxHandler(function(event, sender)
            record(event, tolua.type(sender), rawequal(sender, box), sender:getText())
        end)
        local id = box:getScriptEditBoxHandler()
        record(err(box.registerScriptEditBoxHandler, box, nil))
        record(err(box.registerScriptEditBoxHandler, box, "began"):match("^[^\n]*"))
        record(id ~= 0 and box:getScriptEditBoxHandler() == id)
        collectgarbage("collect")
        record(watch[1] == nil)
        box:touchDownAction(nil, CCControlEventTouchUpInside)
    )"),
              (std::vector<std::string>{
                  "error in function 'registerScriptEditBoxHandler'.\n     argument #2 is 'nil'; 'value' expected.\n",
                  "error in function 'registerScriptEditBoxHandler'.", "true", "true", "began CCEditBox true "}));
    EXPECT_TRUE(Keyboard::shared().isVisible());
    EXPECT_EQ(keyboardNotes, (std::vector<Note::Name>{Note::WillShow, Note::DidShow}));
    // Drops the lines of the opening phase, so the later comparison sees typing alone.
    records().clear();
    // Each character reports the whole text so far, not the character: h, then hi. Return closes
    // the keyboard and gives two events, ended before return.
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'h'));
    EXPECT_TRUE(Keyboard::shared().typeCharacter(U'i'));
    EXPECT_TRUE(Keyboard::shared().pressReturn());
    EXPECT_FALSE(Keyboard::shared().isVisible());
    EXPECT_EQ(keyboardNotes, (std::vector<Note::Name>{Note::WillShow, Note::DidShow, Note::WillHide, Note::DidHide}));
    EXPECT_EQ(records(), (std::vector<std::string>{"changed CCEditBox true h", "changed CCEditBox true hi",
                                                   "ended CCEditBox true hi", "return CCEditBox true hi"}));

    // Unregistered: no handler, and the function is collected; the four-argument form and a nil background.
    EXPECT_EQ(lines(R"(
        watch = setmetatable({}, {__mode = "v"})
        local handler = function() record("late") end
        watch[1] = handler
        box:registerScriptEditBoxHandler(handler)
        handler = nil
        box:unregisterScriptEditBoxHandler()
        box:unregisterScriptEditBoxHandler()
        collectgarbage("collect")
        record(box:getScriptEditBoxHandler(), watch[1] == nil)
        local full = CCEditBox:create(CCSize(40, 16), CCScale9Sprite:create(), CCScale9Sprite:create(),
                                      CCScale9Sprite:create())
        record(tolua.type(full), full:getContentSize().width, CCEditBox:create(CCSize(40, 16), nil))
        record(err(CCEditBox.create, CCEditBox, CCSize(40, 16)):match("^[^\n]*"))
    )"),
              (std::vector<std::string>{"0 true", "CCEditBox 40 nil", "error in function 'create'."}));
}

// Covers the scroll view's factories, offset, zoom, children and handlers in one script. It leaves
// an animated zoom pending for the frame that follows, and keeps the view in a global for the
// second script.
TEST_F(ScrollTableEditTest, ScrollViewMovesZoomsTakesChildrenAndGivesBackDroppedHandlers)
{
    // The size read at height 300 shows 400 after the next setContentSize, so it is a view into
    // the node and no copy. Asking for zoom 2 and then 0.5 calls the handler twice, yet the scale
    // reads 1 afterwards. Children added to the view land in its container, which is why the
    // parent of a is inner. The second unregister finds nothing to drop and is harmless; the id
    // then reads 0.
    EXPECT_EQ(lines(R"(
        local plain, sized = CCScrollView:create(), CCScrollView:create(CCSize(100, 100))
        inner = CCLayer:create()
        view = CCScrollView:create(CCSize(100, 100), inner)
        scene:addChild(view)
        record(plain:getViewSize().width, sized:getViewSize().width, rawequal(view:getContainer(), inner))
        view:setContentSize(CCSize(100, 300))
        local size = view:getContentSize()
        view:setContentOffset(ccp(0, -50))
        record(view:getContentOffset().y, inner:getPositionY(), tolua.type(size), size.height)
        view:setContentSize(CCSize(100, 400))
        record(size.height, view:getContentSize().width)

        local zooms = 0
        view:registerScriptHandler(function() zooms = zooms + 1 end, CCScrollView.kScrollViewZoom)
        view:setZoomScale(2)
        view:setZoomScale(0.5, false)
        record(zooms, view:getZoomScale(), err(view.setZoomScale, view, "big"):match("^[^\n]*"))
        view:setZoomScale(2, true)

        local a, b, c = CCNode:create(), CCNode:create(), CCNode:create()
        view:addChild(a); view:addChild(b, 3); view:addChild(c, 4, 77)
        record(rawequal(a:getParent(), inner), b:getZOrder(), rawequal(inner:getChildByTag(77), c))

        watch = setmetatable({}, {__mode = "v"})
        local scrolled = function() record("scrolled") end
        watch[1] = scrolled
        view:registerScriptHandler(scrolled, CCScrollView.kScrollViewScroll)
        scrolled = nil
        local id = view:getScriptHandler(CCScrollView.kScrollViewScroll)
        view:unregisterScriptHandler(CCScrollView.kScrollViewScroll)
        view:unregisterScriptHandler(CCScrollView.kScrollViewScroll)
        collectgarbage("collect")
        record(id ~= 0, view:getScriptHandler(CCScrollView.kScrollViewScroll), watch[1] == nil)
    )"),
              (std::vector<std::string>{"200 100 true", "-50 -50 const CCSize 300", "400 100",
                                        "2 1 error in function 'setZoomScale'.", "true 3 true", "true 0 true"}));
    // The animated zoom runs as an action; the size view dies with its view.
    frame(0.5);
    // After delete, both the size view taken earlier and a method call on the view itself raise an
    // error instead of reading freed memory. The nil touches go to the earlier view, which is
    // still in the scene: it declines the touch and does not start dragging.
    EXPECT_EQ(lines(R"(
        local made = CCScrollView:new()
        made:init()
        local size = made:getContentSize()
        made:delete()
        record(fails(function() return size.width end), fails(made.getViewSize, made))
        record(view:ccTouchBegan(nil, nil), view:isDragging())
        view:ccTouchMoved(nil, nil); view:ccTouchEnded(nil, nil); view:ccTouchCancelled(nil, nil)
    )"),
              (std::vector<std::string>{"invalid 'self' in accessing variable 'width' invalid 'self' in function "
                                        "'getViewSize'",
                                        "false false"}));
}

// The data source is three Lua functions, and the script shrinks its count from 3 to 2 between
// calls to see which indexes the table still accepts.
TEST_F(ScrollTableEditTest, TableViewAsksItsLuaDataSourceAndRefusesIndexesWithoutEntries)
{
    // The function under kTableCellSizeForIndex gives the size and the one under
    // kTableCellSizeAtIndex gives the cell. reloadData asks for the count, then sizes 0, 1 and 2,
    // and makes three cells. The size is returned height first: two remaining rows of 40 give the
    // content height of 80. Index 4294967295 is the largest 32-bit value, where adding one would
    // wrap to 0, so it must be refused like 3 and 5.
    EXPECT_EQ(lines(R"(
        asked, count, made = {}, 3, 0
        tv = CCTableView:create(CCSize(100, 200))
        scene:addChild(tv)
        record(tv:dequeueCell(), tv:cellAtIndex(0))
        tv:registerScriptHandler(function() asked[#asked + 1] = "count" return count end,
                                 CCTableView.kNumberOfCellsInTableView)
        tv:registerScriptHandler(function(t, i) asked[#asked + 1] = "size " .. i return 40, 100 end,
                                 CCTableView.kTableCellSizeForIndex)
        tv:registerScriptHandler(function(t, i)
            made = made + 1
            return t:dequeueCell() or CCTableViewCell:new()
        end, CCTableView.kTableCellSizeAtIndex)
        tv:reloadData()
        record(asked[1], asked[2], asked[3], asked[4], made, tv:cellAtIndex(2):getIdx(), tv:cellAtIndex(3))
        -- Beyond the count: nothing asked, nothing placed.
        made = 0
        tv:updateCellAtIndex(3); tv:insertCellAtIndex(5); tv:removeCellAtIndex(3)
        tv:updateCellAtIndex(4294967295); tv:removeCellAtIndex(4294967295)
        record(made, tv:getContainer():getChildrenCount(), tv:cellAtIndex(4294967295))
        -- The data source dropped its last entry: the last laid-out cell can still go, once.
        count = 2
        tv:removeCellAtIndex(2)
        tv:removeCellAtIndex(2)
        record(tv:cellAtIndex(2), tv:cellAtIndex(1):getIdx(), tv:getContainer():getContentSize().height)
        tv:_updateContentSize()
        record(tv:getVerticalFillOrder() == kCCTableViewFillBottomUp)
    )"),
              (std::vector<std::string>{"nil nil", "count size 0 size 1 size 2 3 2 nil", "0 3 nil", "nil 1 80",
                                        "true"}));
    // Fills the nine handler slots, 0 to 8, and drops them together: each id reads 0 and no
    // function survives the collection. Numbers outside the unsigned range are held at its ends
    // and do not wrap: index -1 reads back as 0, and object id 4294967296, one past the 32-bit
    // maximum, reads back as 4294967295 and not 0.
    EXPECT_EQ(lines(R"(
        watch = setmetatable({}, {__mode = "v"})
        for kind = 0, 8 do
            local handler = function() end
            watch[#watch + 1] = handler
            tv:registerScriptHandler(handler, kind)
        end
        tv:unregisterAllScriptHandler()
        collectgarbage("collect")
        local ids = {}
        for kind = 0, 8 do ids[#ids + 1] = tv:getScriptHandler(kind) end
        record(table.concat(ids, " "), #watch == 0 or next(watch) == nil)
        record(tv:ccTouchBegan(nil, nil))
        tv:ccTouchMoved(nil, nil); tv:ccTouchEnded(nil, nil); tv:ccTouchCancelled(nil, nil)
        local cell = CCTableViewCell:new()
        cell:setIdx(-1)
        record(cell:getIdx())
        cell:setObjectID(4294967296)
        record(string.format("%d", cell:getObjectID()))
    )"),
              (std::vector<std::string>{"0 0 0 0 0 0 0 0 0 true", "false", "0", "4294967295"}));
}

// `new` only constructs: a view never initialised has no container, shows nothing, claims no touch and
// lays out no cell, whatever a script asks of it.
TEST_F(ScrollTableEditTest, ViewsNeverInitialisedStayEmptyAndClaimNoTouch)
{
    CCTouch *finger = pushFinger();
    // The setters are called with real values, yet the offset stays 0 and the zoom reads 1 because
    // there is no container to carry them. The table has a count of 3 and a cell function, and
    // still ends with no cell and no child. Both views join the scene so that the next frame
    // visits them as well.
    EXPECT_EQ(lines(R"(
        local v = CCScrollView:new_local()
        v:setContentOffset(ccp(1, 1)); v:setContentOffset(ccp(0, 5), true); v:setContentOffsetInDuration(ccp(2, 2), 1)
        v:setZoomScale(2); v:setZoomScale(2, true); v:setZoomScaleInDuration(3, 1)
        v:pause(nil); v:resume(nil); v:updateInset(); v:setViewSize(CCSize(10, 10))
        record(v:getContentOffset().x, v:getZoomScale(), v:minContainerOffset().x, v:getContainer(),
               v:ccTouchBegan(finger, nil), v:isDragging())
        v:ccTouchMoved(finger, nil); v:ccTouchEnded(finger, nil); v:ccTouchCancelled(finger, nil)
        scene:addChild(v)
        local t = CCTableView:new_local()
        t:registerScriptHandler(function() return 3 end, CCTableView.kNumberOfCellsInTableView)
        t:registerScriptHandler(function() return CCTableViewCell:new() end, CCTableView.kTableCellSizeAtIndex)
        t:setDataSource()
        t:reloadData(); t:setVerticalFillOrder(kCCTableViewFillTopDown); t:updateCellAtIndex(0)
        t:insertCellAtIndex(0); t:removeCellAtIndex(0); t:scrollViewDidScroll(t); t:_updateContentSize()
        record(t:cellAtIndex(0), t:dequeueCell(), t:ccTouchBegan(finger, nil), t:getChildrenCount())
        t:ccTouchEnded(finger, nil)
        scene:addChild(t)
    )"),
              (std::vector<std::string>{"0 1 0 nil false false", "nil nil false 0"}));
    frame();
    // Lua lets go of the touch before the C++ reference does, so no script value is left pointing
    // at a destroyed object.
    ASSERT_EQ(run("finger = nil; collectgarbage('collect')"), "");
    finger->release();
}

// Follows one component from having no owner, through being added to a node from C++, to being
// removed again, and checks what a script may change at each stage.
TEST_F(ScrollTableEditTest, ComponentNamesItsOwnerAndSerializesOnlyAsPlainComponent)
{
    // The name is set before the component is added, since the node finds and removes its
    // components by name.
    ASSERT_EQ(run("node = CCNode:create(); scene:addChild(node); comp = CCComponent:create(); comp:setName('c')"), "");
    EXPECT_EQ(lines("record(comp:getName(), comp:getOwner(), comp:isEnabled(), comp:serialize(nil), comp:init())"),
              std::vector<std::string>{"c nil true true true"});
    CCNode *node = globalObject<CCNode>("node");
    CCComponent *comp = globalObject<CCComponent>("comp");
    ASSERT_TRUE(node->addComponent(comp));
    // setOwner with a node that does not hold the component leaves the owner as it was. delete is
    // refused because the node still holds a reference. serialize tells the two types apart: the
    // plain component answers true for nil and for a CCSize, the CCComAttribute false for both,
    // and a number is rejected as an argument.
    EXPECT_EQ(lines(R"(
        record(rawequal(comp:getOwner(), node), rawequal(node:getComponent("c"), comp))
        local stranger = CCNode:create()
        comp:setOwner(stranger)
        record(rawequal(comp:getOwner(), node))
        comp:setOwner(node)
        comp:setEnabled(false); comp:update(0.1)
        record(comp:isEnabled(), err(comp.delete, comp))
        -- A scene component reached through the same entry reads no script's value.
        local attribute = CCComAttribute:create()
        record(attribute:serialize(nil), attribute:serialize(CCSize(1, 1)), comp:serialize(CCSize(1, 1)))
        record(err(comp.serialize, comp, 3):match("^[^\n]*"), CCComponent.new)
    )"),
              (std::vector<std::string>{"true true", "true",
                                        "false object still held elsewhere, not destroyed in function 'delete'",
                                        "false false true", "error in function 'serialize'. nil"}));
    // Removal clears the owner, so the script reads nil instead of the former node, and setting
    // nil again changes nothing.
    node->removeComponent("c");
    EXPECT_EQ(lines("record(comp:getOwner()); comp:setOwner(nil); record(comp:getOwner())"),
              (std::vector<std::string>{"nil", "nil"}));
}

} // namespace

namespace {

TEST_F(ScrollTableEditTest, CoverageCallsEveryName)
{
    // The touch is made before the run, so the global finger is there for the calls the run makes.
    CCTouch *finger = pushFinger();
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("scroll_table_edit"), "scroll_table_edit");
    // Compared with an empty list, not just counted, so a failure prints the problems themselves.
    EXPECT_EQ(problems, std::vector<std::string>{});
    // Edit boxes opened during the run must not leave the keyboard up for whatever runs next.
    EXPECT_FALSE(Keyboard::shared().isVisible());
    ASSERT_EQ(run("finger = nil; collectgarbage('collect')"), "");
    finger->release();
}

} // namespace
