// The script event handler: one Lua function that records its arguments receives control, menu, timeline,
// edit-box, table, scroll and keypad events with the values scripts are written against; answers come back
// as sizes, cells and counts; handler 0 or a removed handler calls nothing; the Lua stack keeps its height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCBReader/CCBAnimationManager.h"
#include "CCDirector.h"
#include "GUI/CCControlExtension/CCControlButton.h"
#include "GUI/CCEditBox/CCEditBox.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "GUI/CCScrollView/CCTableViewCell.h"
#include "LuaProxy/tolua/LuaEventHandler.h"
#include "LuaProxy/tolua/LuaProxyTypes.h"
#include "keypad_dispatcher/CCKeypadDispatcher.h"
#include "menu_nodes/CCMenuItem.h"
#include "support/HeadlessDirector.h"
#include "tern2d_support/CCLuaEngine.h"
#include "tern2d_support/LuaStackGuard.h"
#include "tolua/tolua_fix.h"
#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// `record(...)` keeps one line per call: each argument as its bound class name, "light" for a light
// userdata, "nil", or its text; the last light userdata goes to `lastBox`. `answer(...)` gives the result.
const char *kRecorder = R"(
calls = {}
answer = function() end
function handler(...)
    local parts = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        if type(v) == 'userdata' then
            if getmetatable(v) == nil then
                parts[#parts + 1] = 'light'
                lastBox = v
            else
                parts[#parts + 1] = tolua.type(v)
            end
        else
            parts[#parts + 1] = tostring(v)
        end
    end
    calls[#calls + 1] = table.concat(parts, ' ')
    return answer(...)
end
)";

// Offers a recycled cell the way a scrolled table holds one.
class ProbeTable : public CCTableView
{
public:
    // Autorelease hands the only reference to the pool, so a test must not release the table and
    // must retain it if it is to outlive a frame().
    static ProbeTable *create()
    {
        ProbeTable *table = new ProbeTable();
        table->initWithViewSize(CCSize(100, 100));
        table->autorelease();
        return table;
    }
    // Puts the cell straight into the inherited list that dequeuing draws from, so no scrolling is
    // needed. The table takes its own reference, which lets callers release theirs at once.
    void offerFreedCell(CCTableViewCell *cell) { m_pCellsFreed->insertSortedObject(cell); }
};

// Each test sets the Lua global `answer`, fires events at `handler` and reads back the recorded
// lines with calls(). One string stays in stack slot 1 throughout, so an event that pops too much
// or leaves something behind shows up as a changed height.
class LuaEventHandlerTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        // The base goes first: `director` and frame(), which the tests use, come from it.
        HeadlessDirectorTest::SetUp();
        // Installed as the game installs it, so dying objects and handlers tell it.
        CCScriptEngineManager::sharedManager()->setScriptEngine(CCLuaEngine::defaultEngine());
        stack = CCLuaEngine::defaultEngine()->getLuaStack();
        L = stack->getLuaState();
        // Starting from an empty stack puts the string pushed at the end of SetUp at index 1, the
        // height TearDown expects.
        lua_settop(L, 0);
        // The recorder prints bound class names through tolua.type, so the types have to be
        // registered before any event pushes an object.
        tolua_LuaProxyTypes_open(L);
        ASSERT_EQ(luaL_dostring(L, kRecorder), 0) << lua_tostring(L, -1);
        lua_getglobal(L, "handler");
        // The function is referenced by its stack index and stays alive under the returned id, so
        // the copy on the stack can be popped. Valid ids are above 0, because 0 stands for no
        // handler.
        id = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_pop(L, 1);
        ASSERT_GT(id, 0);
        handler = LuaEventHandler::create();
        // create() gives an autoreleased object. Without this reference the handler would be gone
        // after the first frame() in a test.
        handler->retain();
        handler->handle(id);
        // A caller's value below everything the events push.
        lua_pushstring(L, "caller's");
        // The failure counter is not reset between tests, so TearDown compares it with this
        // starting value rather than with 0.
        stackChecksAtStart = LuaStackCheck::failures();
    }
    void TearDown() override
    {
        // Only the caller's string may be left. This catches leaks in the tests' own steps as well
        // as in events that keepsStack did not wrap.
        EXPECT_EQ(lua_gettop(L), 1);
        EXPECT_EQ(LuaStackCheck::failures(), stackChecksAtStart) << "an event's own stack check failed";
        lua_settop(L, 0);
        // A dying handler unregisters its Lua function, so this reference is given back while the
        // state is still open.
        handler->release();
        // Closes the state (script-owned values with it); the next test opens a fresh one.
        CCScriptEngineManager::sharedManager()->removeScriptEngine();
        HeadlessDirectorTest::TearDown();
    }

    // Runs `code` in the state; fails the test on an error.
    void lua(const std::string &code)
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on. The chunk should
        // not return values at its top level: luaL_dostring would leave them on the stack and the
        // height check would fail.
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
    }
    // The recorded calls, emptied for the next step.
    std::vector<std::string> calls()
    {
        // Reads calls[1], calls[2] and so on up to the first nil, with the table below the current
        // entry. Each text is copied into the vector before its Lua string is popped.
        std::vector<std::string> lines;
        lua_getglobal(L, "calls");
        for (int i = 1;; ++i) {
            lua_rawgeti(L, -1, i);
            if (lua_isnil(L, -1)) {
                lua_pop(L, 1);
                break;
            }
            lines.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        // The recorder looks up the global `calls` each time it runs, so a new table is enough to
        // start over. A test that skips this step finds old lines in its next comparison.
        lua("calls = {}");
        return lines;
    }
    // Sets the global `name` to the object as `type`.
    void global(const char *name, CCObject *object, const char *type)
    {
        // The type name decides which class the script sees. Setting the global pops the pushed
        // value, so the height is unchanged.
        stack->pushCCObject(object, type);
        lua_setglobal(L, name);
    }
    // Runs `event` and checks that it left the stack at its height.
    template <class F>
    void keepsStack(F event, const char *what)
    {
        // The height is compared with the one just before the event, so this works whatever the
        // test already has on the stack.
        const int top = lua_gettop(L);
        event();
        EXPECT_EQ(lua_gettop(L), top) << what;
    }

    // The stack and its state belong to the engine and are borrowed until TearDown removes it.
    CCLuaStack *stack = nullptr;
    lua_State *L = nullptr;
    // Owned by `handler` once handle(id) has run. Another handler needs its own reference to the
    // function, or its death would unregister this one.
    int id = 0;
    LuaEventHandler *handler = nullptr;
    int stackChecksAtStart = 0;
};

TEST_F(LuaEventHandlerTest, ANewHandlerHoldsNothingAndItsSettersChain)
{
    LuaEventHandler *fresh = LuaEventHandler::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getHandler(), 0);
    EXPECT_EQ(fresh->getTypename(), "");
    EXPECT_EQ(fresh->getChildrenCount(), 0u);
    EXPECT_TRUE(fresh->getContentSize().equals(CCSize(0, 0))) << "the layer's own init did not run";
    // handle() stores the number and returns the same object for chaining. No function is
    // registered under 5 in this test, and the number is kept all the same.
    EXPECT_EQ(fresh->handle(5, true, -10, true), fresh);
    EXPECT_EQ(fresh->getHandler(), 5);
    EXPECT_EQ(fresh->setTypename("CCControlButton"), fresh);
    EXPECT_EQ(fresh->getTypename(), "CCControlButton");
    // A null name reads back as an empty string, which means the default type is used.
    fresh->setTypename(nullptr);
    EXPECT_EQ(fresh->getTypename(), "");
}

// The name under which a sender is pushed comes from setTypename, not from the object's real
// class: an untyped button arrives as CCControl, and an untyped menu item as CCObject.
TEST_F(LuaEventHandlerTest, ControlAndMenuSendersArriveAsTheTypeNameOrTheDefault)
{
    // Through a real control: the target-action entry registered for touch up inside.
    CCControlButton *button = CCControlButton::create();
    ASSERT_NE(button, nullptr);
    button->addTargetWithActionForControlEvents(handler, cccontrol_selector(LuaEventHandler::controlAction),
                                                CCControlEventTouchUpInside);
    // The event arrives as its plain number: touch up inside is 32 here, and value changed is 256
    // below.
    keepsStack([&] { button->sendActionsForControlEvents(CCControlEventTouchUpInside); }, "control");
    EXPECT_EQ(calls(), (std::vector<std::string>{"CCControl 32"}));

    CCControlButton *other = CCControlButton::create();
    handler->setTypename("CCControlButton");
    keepsStack([&] { handler->controlAction(other, CCControlEventValueChanged); }, "typed control");
    EXPECT_EQ(calls(), (std::vector<std::string>{"CCControlButton 256"}));
    // Clears the name, since it applies to menu senders too and would hide their own default,
    // CCObject.
    handler->setTypename("");

    // A menu selector: the item activated by its menu calls the handler with itself.
    CCMenuItem *item = CCMenuItem::create(handler, menu_selector(LuaEventHandler::action));
    keepsStack([&] { item->activate(); }, "menu");
    EXPECT_EQ(calls(), (std::vector<std::string>{"CCObject"}));
    handler->setTypename("CCMenuItem");
    keepsStack([&] { handler->action(CCMenuItem::create()); }, "typed menu");
    // A null sender becomes nil even while a type name is set.
    keepsStack([&] { handler->action(nullptr); }, "no sender");
    EXPECT_EQ(calls(), (std::vector<std::string>{"CCMenuItem", "nil"}));
}

TEST_F(LuaEventHandlerTest, KeysAndEditBoxEventsGiveTheirCodesAndTheBoxAddress)
{
    // The keypad through the director's dispatcher, the handler standing as a layer.
    CCKeypadDispatcher *keypad = director->getKeypadDispatcher();
    // From here the dispatcher makes the calls, so this covers the handler's key methods as they
    // are reached in the game. Back is recorded as 0 and menu as 1.
    keypad->addDelegate(handler);
    keepsStack([&] { keypad->dispatchKeypadMSG(kTypeBackClicked); }, "back");
    keepsStack([&] { keypad->dispatchKeypadMSG(kTypeMenuClicked); }, "menu");
    keypad->removeDelegate(handler);
    frame();
    EXPECT_EQ(calls(), (std::vector<std::string>{"0", "1"}));

    // The box is never initialised: the events hand over its address without a class, so the bare
    // object is enough.
    CCEditBox *box = new CCEditBox();
    // Calling through the delegate interface proves that the handler overrides its methods, which
    // a direct call would not.
    CCEditBoxDelegate *delegate = handler;
    keepsStack([&] { delegate->editBoxEditingDidBegin(box); }, "begin");
    // The text is not passed on. "a" and "ab" both give the line "change light", so a script gets
    // only the address.
    keepsStack([&] { delegate->editBoxTextChanged(box, "a"); }, "change");
    keepsStack([&] { delegate->editBoxTextChanged(box, "ab"); }, "change");
    keepsStack([&] { delegate->editBoxEditingDidEnd(box); }, "end");
    keepsStack([&] { delegate->editBoxReturn(box); }, "return");
    EXPECT_EQ(calls(), (std::vector<std::string>{"begin light", "change light", "change light", "end light",
                                                 "return light"}));
    lua_getglobal(L, "lastBox");
    // The address must be that of the CCEditBox itself. A pointer to one of its bases could differ
    // and would not match in a script.
    EXPECT_EQ(lua_touserdata(L, -1), static_cast<void *>(box));
    lua_pop(L, 1);
    box->release();
}

TEST_F(LuaEventHandlerTest, ACompletedTimelineAlwaysHandsThreeTypedValues)
{
    CCBAnimationManager *manager = new CCBAnimationManager();
    manager->init();
    // Makes the handler the manager's delegate. The 0 stands for no new function, so the id from
    // SetUp stays in use.
    EXPECT_EQ(handler->handle(manager, 0), handler);
    EXPECT_EQ(handler->getHandler(), id) << "0 keeps the handler it had";
    ASSERT_EQ(manager->getDelegate(), handler);
    // Keeps the manager and the handler in `seen`, so the handler can be used as an object after
    // the event is over.
    lua("answer = function(m, name, h) seen = {m, h} end");
    keepsStack([&] { manager->getDelegate()->completedAnimationSequenceNamed("intro"); }, "completed");
    EXPECT_EQ(calls(), (std::vector<std::string>{"CCBAnimationManager intro LuaEventHandler"}));
    // The handler pushed is the handler: a layer to scripts, with the layer's functions.
    lua("tagOfHandler = seen[2]:getTag()");
    lua_getglobal(L, "tagOfHandler");
    EXPECT_EQ(lua_tointeger(L, -1), handler->getTag());
    lua_pop(L, 1);

    // Without a manager its place holds nil; the count of values stays three.
    lua_getglobal(L, "handler");
    // A second reference to the same function gets an id of its own. If `loose` used `id`, its
    // death would unregister the function for the fixture's handler as well.
    const int looseId = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    LuaEventHandler *loose = LuaEventHandler::create()->handle(nullptr, looseId);
    EXPECT_EQ(loose->getHandler(), looseId);
    // select('#', ...) counts nil arguments too, which the length of a table would not do
    // reliably. It shows that missing values are passed as nil rather than left out.
    lua("answer = function(...) count = select('#', ...) end");
    keepsStack([&] { loose->completedAnimationSequenceNamed("outro"); }, "no manager");
    keepsStack([&] { loose->completedAnimationSequenceNamed(nullptr); }, "no name");
    EXPECT_EQ(calls(), (std::vector<std::string>{"nil outro LuaEventHandler", "nil nil LuaEventHandler"}));
    lua_getglobal(L, "count");
    EXPECT_EQ(lua_tointeger(L, -1), 3);
    lua_pop(L, 1);
    // Drops the script's references to both objects before the manager is released, so no global
    // is left pointing at it.
    lua("seen = nil");
    manager->release(); // lets the handler go as its delegate
}

TEST_F(LuaEventHandlerTest, AHandlerReleasesItsFunctionWhenReplacedOrGone)
{
    lua_getglobal(L, "handler");
    // Two references to one function give two separate ids. Removing the first must leave the
    // second working, which is what the replacement below relies on.
    const int first = toluafix_ref_function(L, lua_gettop(L), 0);
    const int second = toluafix_ref_function(L, lua_gettop(L), 0);
    lua_pop(L, 1);
    LuaEventHandler *owner = LuaEventHandler::create()->handle(first);
    // The owner now has two references, this one and the pool's. Both have to go before it dies.
    owner->retain();
    // Giving the id already held must not unregister it first, or the handler would be left with a
    // dead id.
    owner->handle(first, true, 1, true);
    // pushLuaFunction returns 1 and leaves the function on the stack, hence the pop. When it
    // returns 0 nothing was pushed and there is nothing to pop.
    EXPECT_EQ(pushLuaFunction(first), 1) << "the same id again is kept";
    lua_pop(L, 1);
    owner->handle(second);
    EXPECT_EQ(pushLuaFunction(first), 0);
    EXPECT_EQ(pushLuaFunction(second), 1);
    lua_pop(L, 1);
    owner->release();
    frame(); // the autorelease pool lets go of it too
    EXPECT_EQ(pushLuaFunction(second), 0);
    EXPECT_EQ(pushLuaFunction(id), 1) << "other handlers keep theirs";
    lua_pop(L, 1);
}

TEST_F(LuaEventHandlerTest, TheRegisteredTypesAreClassesWithTheirBases)
{
    // A registered class is visible to scripts as a global table under its own name.
    lua("r = type(LuaEventHandler) == 'table' and type(CCBAnimationManager) == 'table'");
    lua_getglobal(L, "r");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    // Running the registration again changes nothing.
    tolua_LuaProxyTypes_open(L);
    global("h", handler, "LuaEventHandler");
    // setTag belongs to the layer's functions, so finding it on `h` shows that the base classes
    // are linked. `h` is cleared in the same chunk to leave no global behind.
    lua("r = tolua.type(h) .. ' ' .. tostring(h.setTag ~= nil); h = nil");
    lua_getglobal(L, "r");
    EXPECT_STREQ(lua_tostring(L, -1), "LuaEventHandler true");
    lua_pop(L, 1);
}

TEST_F(LuaEventHandlerTest, CellSizeIsTheAnsweredSizeAndZeroForAnythingElse)
{
    ProbeTable *table = ProbeTable::create();
    struct Case
    {
        const char *answer;
        CCSize size;
    };
    // Only a CCSize counts. CCPoint(3, 4) also carries two numbers but gives 0 x 0, not 3 x 4,
    // because the type is checked. Other values, no value and a failing script give the same zero
    // size.
    const Case cases[] = {
        {"return CCSize(100, 40)", CCSize(100, 40)},
        {"return 100", CCSize(0, 0)},
        {"return nil", CCSize(0, 0)},
        {"return", CCSize(0, 0)},
        {"error('broken')", CCSize(0, 0)},
        {"return CCPoint(3, 4)", CCSize(0, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // The recorder looks up `answer` at each call, so replacing the global is enough and the
        // registered function stays the same.
        lua(std::string("answer = function() ") + c.answer + " end");
        CCSize size;
        keepsStack([&] { size = handler->cellSizeForTable(table); }, c.answer);
        EXPECT_TRUE(size.equals(c.size)) << size.width << " x " << size.height;
        // The line is there even for error('broken'), because the recorder stores it before it
        // runs the answer.
        EXPECT_EQ(calls(), (std::vector<std::string>{"cellSize CCTableView"}));
    }
    // The data source's per-index size is the same answer for every index.
    lua("answer = function() return CCSize(100, 40) end");
    CCTableViewDataSource *source = handler;
    EXPECT_TRUE(source->tableCellSizeForIndex(table, 7).equals(CCSize(100, 40)));
    // Empties the record without checking it.
    calls();
}

TEST_F(LuaEventHandlerTest, CellAtIndexIsTheAnsweredCellNilOrTheDequeuedOne)
{
    ProbeTable *table = ProbeTable::create();
    // The test holds its own reference to this cell, so it outlives the cases whatever the table
    // does with it.
    CCTableViewCell *mine = new CCTableViewCell();
    global("mine", mine, "CCTableViewCell");

    struct Case
    {
        const char *answer;
        bool offered; // a recycled cell waits in the table
        const char *call;
        const char *result; // "mine", "dequeued" or "null"
    };
    // Nil or no value means no cell, even when a recycled one was offered. Any other value that is
    // not a cell, or an error, falls back to the offered one. With "return ..." only the first
    // result is taken, the text "cellAtIndex". select(4, ...) skips text, table and index and
    // gives back the offered cell itself.
    const Case cases[] = {
        {"return mine", false, "cellAtIndex CCTableView 3", "mine"},
        {"return nil", false, "cellAtIndex CCTableView 3", "null"},
        {"return mine", true, "cellAtIndex CCTableView 3 CCTableViewCell", "mine"},
        {"return nil", true, "cellAtIndex CCTableView 3 CCTableViewCell", "null"},
        {"return", true, "cellAtIndex CCTableView 3 CCTableViewCell", "null"},
        {"return ...", true, "cellAtIndex CCTableView 3 CCTableViewCell", "dequeued"}, // one result: the text
        {"return 12", true, "cellAtIndex CCTableView 3 CCTableViewCell", "dequeued"},
        {"return select(4, ...)", true, "cellAtIndex CCTableView 3 CCTableViewCell", "dequeued"},
        {"error('broken')", true, "cellAtIndex CCTableView 3 CCTableViewCell", "dequeued"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.answer) + (c.offered ? " (offered)" : ""));
        CCTableViewCell *recycled = nullptr;
        if (c.offered) {
            // The cell is passed to the script as a fourth argument. Without an offer that
            // argument is left out altogether, so the recorded line ends after the index.
            recycled = new CCTableViewCell();
            table->offerFreedCell(recycled);
            recycled->release();
        }
        lua(std::string("answer = function(...) ") + c.answer + " end");
        CCTableViewCell *cell = nullptr;
        keepsStack([&] { cell = handler->tableCellAtIndex(table, 3); }, c.answer);
        EXPECT_EQ(calls(), (std::vector<std::string>{c.call}));
        const std::string result = c.result;
        // With nothing offered `recycled` is null, so "dequeued" is used only in the cases that
        // offer a cell.
        EXPECT_EQ(cell, result == "mine" ? mine : result == "dequeued" ? recycled : nullptr);
    }
    // No table: nothing to dequeue, and the script sees nil in its place.
    lua("answer = function() return 12 end");
    // 12 is not a cell, so the fallback is a dequeued one, and without a table that is null.
    EXPECT_EQ(handler->tableCellAtIndex(nullptr, 0), nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"cellAtIndex nil 0"}));
    // The global goes before the cell's last reference, so the script does not keep a name for a
    // freed object.
    lua("mine = nil");
    mine->release();
}

TEST_F(LuaEventHandlerTest, TheCellCountFollowsTheAnswer)
{
    ProbeTable *table = ProbeTable::create();
    struct Case
    {
        const char *answer;
        unsigned int count;
    };
    // Numbers and numeric strings are cut to whole numbers, so 7.9 gives 7. Values below 0 become
    // 0, and 1e12 stops at 2147483647, the largest 32-bit int. No value, nil, a table and true
    // count as 1, while false and an error count as 0.
    const Case cases[] = {
        {"return 7", 7},     {"return 7.9", 7},      {"return '12'", 12}, {"return", 1},
        {"return nil", 1},   {"return {}", 1},       {"return true", 1},  {"return false", 0},
        {"return -3", 0},    {"error('broken')", 0}, {"return 0", 0},     {"return 1e12", 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        lua(std::string("answer = function() ") + c.answer + " end");
        // 99 is none of the expected counts, so a result that was never assigned cannot pass.
        unsigned int count = 99;
        keepsStack([&] { count = handler->numberOfCellsInTableView(table); }, c.answer);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(calls(), (std::vector<std::string>{"numberOfCells CCTableView"}));
    }
}

TEST_F(LuaEventHandlerTest, TouchesScrollsAndZoomsReachTheFunction)
{
    ProbeTable *table = ProbeTable::create();
    CCScrollView *view = CCScrollView::create(CCSize(50, 50));
    CCTableViewCell *cell = new CCTableViewCell();
    CCTouch *touch = new CCTouch();
    // These events use no result, so a failing script must neither reach the C++ caller nor leave
    // its error on the stack. The lines are still recorded, since that happens before the answer
    // runs.
    lua("answer = function() error('ignored') end");
    CCTableViewDelegate *delegate = handler;
    // The interface's form has no touch to give, so the script gets nil in that place. The
    // overload below fills it with the CCTouch, and both pass three values after the event name's
    // own slot is counted out.
    keepsStack([&] { delegate->tableCellTouched(table, cell); }, "touched");
    keepsStack([&] { handler->tableCellTouched(table, cell, touch); }, "touched with a touch");
    keepsStack([&] { delegate->scrollViewDidScroll(view); }, "scroll");
    keepsStack([&] { delegate->scrollViewDidZoom(view); }, "zoom");
    EXPECT_EQ(calls(), (std::vector<std::string>{"cellTouched CCTableView CCTableViewCell nil",
                                                 "cellTouched CCTableView CCTableViewCell CCTouch", "scroll CCScrollView",
                                                 "zoom CCScrollView"}));
    touch->release();
    cell->release();
}

TEST_F(LuaEventHandlerTest, NoHandlerOrARemovedOneCallsNothingAndGivesTheDefaults)
{
    ProbeTable *table = ProbeTable::create();
    CCEditBox *box = new CCEditBox();
    CCBAnimationManager *manager = new CCBAnimationManager();
    manager->init();
    // If the function were called after all, the cell count would be 5 rather than 0 and a line
    // would be recorded.
    lua("answer = function() return 5 end");

    LuaEventHandler *none = LuaEventHandler::create();
    // 0 leaves this handler without a function, although it is the manager's delegate.
    none->handle(manager, 0);
    // Moves the function to a new, higher id. That id is then removed, so `removed` holds a number
    // above 0 with no function behind it, a different case from 0.
    const int removedId = stack->reallocateScriptHandler(id);
    ASSERT_GT(removedId, id);
    stack->removeScriptHandler(removedId);
    LuaEventHandler *removed = LuaEventHandler::create()->handle(removedId);

    for (LuaEventHandler *h : {none, removed}) {
        SCOPED_TRACE(h == none ? "handler 0" : "removed handler");
        keepsStack(
            [&] {
                h->controlAction(box, 32);
                h->action(box);
                h->keyBackClicked();
                h->keyMenuClicked();
                h->completedAnimationSequenceNamed("intro");
                h->editBoxEditingDidBegin(box);
                h->editBoxTextChanged(box, "x");
                h->editBoxEditingDidEnd(box);
                h->editBoxReturn(box);
                EXPECT_TRUE(h->cellSizeForTable(table).equals(CCSize(0, 0)));
                // With no function the count is 0, whereas a function that returns nothing counts
                // as 1.
                EXPECT_EQ(h->numberOfCellsInTableView(table), 0u);
                h->tableCellTouched(table, nullptr);
                h->scrollViewDidScroll(table);
                h->scrollViewDidZoom(table);
            },
            "every event");
        // Dequeuing still works without a function: the first call takes the offered cell out of
        // the table, so the second finds none. Each handler therefore needs a new cell.
        CCTableViewCell *recycled = new CCTableViewCell();
        table->offerFreedCell(recycled);
        recycled->release();
        EXPECT_EQ(h->tableCellAtIndex(table, 0), recycled);
        EXPECT_EQ(h->tableCellAtIndex(table, 0), nullptr) << "nothing left to dequeue";
    }
    EXPECT_EQ(calls(), std::vector<std::string>{});
    manager->release();
    box->release();
}

TEST_F(LuaEventHandlerTest, RunLuaFunctionLeavesOnlyTheRawResultForTheCaller)
{
    lua("answer = function(a, b) return a + b end");
    // Counts the errors that pass through the scripts' error handler and returns the message
    // unchanged.
    lua("traces = 0; __G__TRACKBACK__ = function(e) traces = traces + 1; return e end");
    const int base = lua_gettop(L);

    EXPECT_EQ(pushLuaFunction(0), 0);
    EXPECT_EQ(lua_gettop(L), base);
    EXPECT_EQ(pushLuaFunction(id), 1);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 1);

    // A raw result stays on top, alone, until the caller pops it.
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    // With false the return value is the number of results left on the stack, here 1, and the sum
    // 2 + 3 = 5 has to be read from the top.
    ASSERT_EQ(runLuaFunction(id, 2, false), 1);
    ASSERT_EQ(lua_gettop(L), base + 1);
    EXPECT_EQ(lua_tointeger(L, -1), 5);
    lua_pop(L, 1);
    // As an integer nothing stays.
    lua_pushinteger(L, 2);
    lua_pushinteger(L, 3);
    // With true the return value is the result itself, so the same call gives 5.
    EXPECT_EQ(runLuaFunction(id, 2, true), 5);
    EXPECT_EQ(lua_gettop(L), base);

    // A failure goes through the scripts' handler and leaves nothing either way.
    lua_pushnil(L);
    lua_pushinteger(L, 3);
    EXPECT_EQ(runLuaFunction(id, 2, false), 0);
    EXPECT_EQ(lua_gettop(L), base);
    lua_pushnil(L);
    EXPECT_EQ(runLuaFunction(id, 1, true), 0);
    EXPECT_EQ(lua_gettop(L), base);
    lua_getglobal(L, "traces");
    EXPECT_EQ(lua_tointeger(L, -1), 2);
    lua_pop(L, 1);

    // No function: the arguments are still consumed.
    lua_pushinteger(L, 1);
    lua_pushinteger(L, 2);
    EXPECT_EQ(runLuaFunction(0, 2, false), 0);
    EXPECT_EQ(lua_gettop(L), base);
    EXPECT_EQ(runLuaFunction(id + 1000, 0, true), 0);
    EXPECT_EQ(lua_gettop(L), base);
    calls();

    // A count beyond the stack takes what is there and no more.
    lua("answer = function() end");
    const int saved = lua_gettop(L);
    // Also drops the caller's string, so the one argument is all that the count of 3 can find. The
    // settop at the end fills the height up again with nil, and TearDown checks only the height.
    lua_settop(L, 0);
    lua_pushinteger(L, 1);
    // The function returns nothing, which reads as 1 when an integer is asked for.
    EXPECT_EQ(runLuaFunction(id, 3, true), 1);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_settop(L, saved);
}

} // namespace
