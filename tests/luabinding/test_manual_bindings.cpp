// The hand-written bindings: point and size setters taking two numbers or a value, and scroll and table
// views driven from Lua handlers through the three bridges, whose answers come from the handlers' results.
#include "LuaTestFixture.h"

#include "actions/CCActionGrid3D.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCString.h"
#include "GUI/CCScrollView/CCScrollView.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "GUI/CCScrollView/CCTableViewCell.h"
#include "tern2d_support/lua_tern2d_extensions_manual.h"

using namespace tern2d;
using namespace tern2d::extension;
using luatest::LuaTest;

namespace {

// Passes objects between native code and scripts in both directions: setGlobal publishes a native
// object under a name, and fromGlobal fetches one that a script made. Either way the object is
// retained and entered in kept, so raw pointers stay valid for the whole test even if the script
// drops its global or the autorelease pool is drained. The tear-down gives back one reference for
// each entry.
class ManualBindingTest : public LuaTest
{
protected:
    void TearDown() override
    {
        // Done before the base tear-down, so that views and delegates let go of their script
        // handlers while the scripting side is still up.
        for (CCObject *object : kept) {
            object->release();
        }
        LuaTest::TearDown();
    }
    // Makes `object` the global `name`, kept alive for the test.
    template <class T>
    T *setGlobal(const char *name, T *object, const char *type)
    {
        // Objects from create are autoreleased, so without this reference they could die before
        // the test ends.
        object->retain();
        kept.push_back(object);
        // The Lua type name comes from the caller and is not derived from T; the two have to
        // agree.
        stack->pushCCObject(object, type);
        lua_setglobal(L, name);
        return object;
    }
    // The global `name` as a native object of class T.
    template <class T>
    T *fromGlobal(const char *name)
    {
        lua_getglobal(L, name);
        // The cast is unchecked, so T must be the class of the object behind the name. A global
        // that is nil gives a null pointer, which is returned without being kept.
        T *object = static_cast<T *>(tolua_tousertype(L, -1, nullptr));
        lua_pop(L, 1);
        if (object) {
            object->retain();
            kept.push_back(object);
        }
        return object;
    }
    std::vector<CCObject *> kept;
};

TEST_F(ManualBindingTest, PointAndSizeSettersTakeTwoNumbersOrAValue)
{
    CCNode *a = setGlobal("a", CCNode::create(), "CCNode");
    CCNode *b = setGlobal("b", CCNode::create(), "CCNode");
    // Node a is set with two numbers and b with a value, so equal results show that both forms
    // mean the same. The two literals join without a separator, which Lua accepts between
    // statements.
    ASSERT_EQ(run("a:setAnchorPoint(0.5, 1); b:setAnchorPoint(CCPoint(0.5, 1))"
                  "a:setContentSize(30, 40); b:setContentSize(CCSize(30, 40))"),
              "");
    EXPECT_TRUE(a->getAnchorPoint().equals(CCPoint(0.5f, 1)));
    EXPECT_TRUE(b->getAnchorPoint().equals(a->getAnchorPoint()));
    EXPECT_TRUE(a->getContentSize().equals(CCSize(30, 40)));
    EXPECT_TRUE(b->getContentSize().equals(a->getContentSize()));

    // Subclasses reach them through their bases; the effects take their centre the same two ways.
    CCLens3D *lens = setGlobal("lens", CCLens3D::create(1, CCSize(4, 4), CCPoint(0, 0), 10), "CCLens3D");
    CCRipple3D *ripple = setGlobal("ripple", CCRipple3D::create(1, CCSize(4, 4), CCPoint(0, 0), 10, 2, 3), "CCRipple3D");
    CCTwirl *twirl = setGlobal("twirl", CCTwirl::create(1, CCSize(4, 4), CCPoint(0, 0), 2, 3), "CCTwirl");
    ASSERT_EQ(run("lens:setPosition(7, 8); ripple:setPosition(CCPoint(9, 10)); twirl:setPosition(11, 12)"), "");
    EXPECT_TRUE(lens->getPosition().equals(CCPoint(7, 8)));
    EXPECT_TRUE(ripple->getPosition().equals(CCPoint(9, 10)));
    EXPECT_TRUE(twirl->getPosition().equals(CCPoint(11, 12)));

    struct Case
    {
        const char *code;
        const char *error;
    };
    // Covers too few and too many arguments, nil, none at all, a self of the wrong type, a point
    // where a size is wanted, and a string that is no number.
    const Case bad[] = {
        {"a:setAnchorPoint(0.5)", "error in function 'setAnchorPoint'."},
        {"a:setAnchorPoint(0.5, 1, 2)", "error in function 'setAnchorPoint'."},
        {"a:setAnchorPoint(nil)", "error in function 'setAnchorPoint'."},
        {"a:setAnchorPoint()", "error in function 'setAnchorPoint'."},
        {"CCNode.setAnchorPoint(CCSize(1, 2), 1, 1)", "error in function 'setAnchorPoint'."},
        {"a:setContentSize(CCPoint(1, 2))", "error in function 'setContentSize'."},
        {"lens:setPosition('x', 1)", "error in function 'setPosition'."},
    };
    for (const Case &c : bad) {
        const std::string error = run(c.code);
        // The message is searched for rather than compared whole, since run may return more text
        // around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
    EXPECT_TRUE(a->getAnchorPoint().equals(CCPoint(0.5f, 1))) << "a refused call changes nothing";

    // A node that died under its userdata.
    CCNode *gone = new CCNode();
    stack->pushCCObject(gone, "CCNode");
    lua_setglobal(L, "gone");
    // This was the node's one reference: the node is destroyed while the script global still names
    // its userdata. The calls below must raise an error about self instead of reaching the dead
    // node.
    gone->release();
    EXPECT_NE(run("gone:setAnchorPoint(1, 1)").find("invalid 'self' in function 'setAnchorPoint'"), std::string::npos);
    EXPECT_NE(run("gone:setContentSize(1, 1)").find("invalid 'self' in function 'setContentSize'"), std::string::npos);
}

TEST_F(ManualBindingTest, TableViewEventGivesResultsLastFirst)
{
    // The global named table hides Lua's table library for the rest of the test, so no script here
    // may use it.
    ASSERT_EQ(run("table = CCTableView:create(CCSize(100, 200))"
                  "table:registerScriptHandler(function(t, i) return 40, 100 end, CCTableView.kTableCellSizeForIndex)"),
              "");
    CCTableView *table = fromGlobal<CCTableView>("table");
    ASSERT_NE(table, nullptr);
    CCArray *results = CCArray::create();
    // The index travels as a pointer, since the same entry point also serves events that have
    // none.
    unsigned int index = 0;
    engine->executeTableViewEvent(kTableCellSizeForIndex, table, &index, results);
    ASSERT_EQ(results->count(), 2u);
    // The handler returned 40, 100 and the values are taken from the top of the stack downwards,
    // so 100 comes first. Numbers arrive as CCDouble objects.
    EXPECT_EQ(static_cast<CCDouble *>(results->objectAtIndex(0))->getValue(), 100);
    EXPECT_EQ(static_cast<CCDouble *>(results->objectAtIndex(1))->getValue(), 40);
    // No view, no handler of the kind, or an unknown kind: nothing runs.
    EXPECT_EQ(engine->executeTableViewEvent(kTableCellSizeForIndex, nullptr, &index, results), 0);
    EXPECT_EQ(engine->executeTableViewEvent(kTableCellTouched, table, nullptr, nullptr), 0);
    EXPECT_EQ(engine->executeTableViewEvent(42, table, nullptr, nullptr), 0);
}

TEST_F(ManualBindingTest, ATableViewShowsTheCellsItsHandlersDescribe)
{
    // The handlers read size and count as globals whenever they are called, so later chunks change
    // the answers without registering again. The kind kTableCellSizeAtIndex is the one whose
    // handler supplies the cell itself, while kTableCellSizeForIndex supplies its size.
    ASSERT_EQ(run(R"(
        table = CCTableView:create(CCSize(100, 200))
        made = 0
        count = 3.7
        size = function() return 40, 100 end
        table:registerScriptHandler(function(t, i) return size() end, CCTableView.kTableCellSizeForIndex)
        table:registerScriptHandler(function(t, i)
            local cell = CCTableViewCell:new()
            made = made + 1
            return cell
        end, CCTableView.kTableCellSizeAtIndex)
    )"),
              "");
    CCTableView *table = fromGlobal<CCTableView>("table");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u) << "nothing before the count handler and a reload";
    table->reloadData();
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 0u) << "no count handler yet";

    ASSERT_EQ(run("table:registerScriptHandler(function(t) return count end, CCTableView.kNumberOfCellsInTableView)"), "");
    // Registering the count handler does not fill the view; the cells are made by this reload.
    table->reloadData();
    // The fraction is cut off. Three cells of 40 take 120 of the 200 available, so all of them are
    // in view and exist as children.
    EXPECT_EQ(table->getContainer()->getChildrenCount(), 3u) << "3.7 cells are 3";
    ASSERT_NE(table->cellAtIndex(1), nullptr);
    EXPECT_EQ(table->cellAtIndex(1)->getPosition().y, 40) << "cells 40 high";
    CCTableViewDataSource *source = table->getDataSource();
    // The handler returns the height first and the width second: 40, 100 becomes a size of 100 by
    // 40.
    EXPECT_TRUE(source->tableCellSizeForIndex(table, 0).equals(CCSize(100, 40)));

    ASSERT_EQ(run("size = function() return 40 end"), "");
    EXPECT_TRUE(source->tableCellSizeForIndex(table, 0).equals(CCSize(0, 0))) << "one number is no size";
    // An error inside the handler does not reach the native caller; it gets the same empty size as
    // for an incomplete answer.
    ASSERT_EQ(run("size = function() error('broken') end"), "");
    EXPECT_TRUE(source->tableCellSizeForIndex(table, 0).equals(CCSize(0, 0)));

    // No value, text that is no number, a negative number and a handler without a result must all
    // count as zero cells. A negative number converted straight to the unsigned count would ask
    // for a huge table.
    const char *noCells[] = {"count = nil", "count = 'many'", "count = -2", "count = function() end"};
    for (const char *code : noCells) {
        ASSERT_EQ(run(code), "");
        EXPECT_EQ(source->numberOfCellsInTableView(table), 0u) << code;
    }
    // A valid number works again, so the bad answers left nothing behind in the data source.
    ASSERT_EQ(run("count = 2"), "");
    EXPECT_EQ(source->numberOfCellsInTableView(table), 2u);
}

TEST_F(ManualBindingTest, ACellHandlerMustAnswerACell)
{
    // The handler forwards to the global answer, so the test can swap the reply from a plain node
    // to a real cell without a new registration.
    ASSERT_EQ(run(R"(
        table = CCTableView:create(CCSize(100, 200))
        answer = function() return CCNode:create() end
        table:registerScriptHandler(function(t, i) return answer(i) end, CCTableView.kTableCellSizeAtIndex)
    )"),
              "");
    CCTableView *table = fromGlobal<CCTableView>("table");
    CCTableViewDataSource *source = table->getDataSource();
    EXPECT_EQ(source->tableCellAtIndex(table, 0), nullptr) << "a node that is no cell";
    ASSERT_EQ(run("theCell = CCTableViewCell:new(); answer = function(i) record(i); return theCell end"), "");
    CCTableViewCell *cell = fromGlobal<CCTableViewCell>("theCell");
    // The largest 32-bit unsigned index must reach the script as 4294967295 and not wrap to -1.
    EXPECT_EQ(source->tableCellAtIndex(table, 4294967295u), cell);
    EXPECT_EQ(records().back(), "4294967295");
    // The constructor takes no arguments, and an extra one is refused rather than ignored.
    EXPECT_NE(run("CCTableViewCell:new(1)").find("error in function 'new'."), std::string::npos);
}

TEST_F(ManualBindingTest, TableDelegateForwardsScrollAndCellEvents)
{
    // The view is called tv here because the handlers need table.concat, which a global named
    // table would hide. Each pass of the loop has its own kind, so a handler records the kind it
    // was registered for, followed by the types of its arguments. The extra parentheses around
    // select keep just the first of the values it returns.
    ASSERT_EQ(run(R"(
        tv = CCTableView:create(CCSize(100, 200))
        for _, kind in ipairs({CCTableView.kTableViewScroll, CCTableView.kTableCellTouched, CCTableView.kTableCellHighLight,
                               CCTableView.kTableCellUnhighLight, CCTableView.kTableCellWillRecycle}) do
            tv:registerScriptHandler(function(...)
                local parts = {kind}
                for i = 1, select('#', ...) do parts[#parts + 1] = tolua.type((select(i, ...))) end
                record(table.concat(parts, ' '))
            end, kind)
        end
    )"),
              "");
    CCTableView *table = fromGlobal<CCTableView>("tv");
    CCTableViewDelegate *delegate = table->getDelegate();
    ASSERT_NE(delegate, nullptr);
    // A table view's user object is a dictionary that owns both bridges, the delegate and the data
    // source, under fixed keys.
    CCDictionary *user = dynamic_cast<CCDictionary *>(table->getUserObject());
    ASSERT_NE(user, nullptr);
    // Stored objects come back as CCObject, so a dynamic_cast is needed to reach the bridge class
    // and compare it with the delegate pointer.
    EXPECT_EQ(dynamic_cast<LUA_TableViewDelegate *>(user->objectForKey("TableViewDelegate")), delegate)
        << "five registrations, one delegate, owned by the view";
    EXPECT_NE(user->objectForKey("TableViewDataSource"), nullptr);

    CCTableViewCell *cell = new CCTableViewCell();
    cell->autorelease();
    // Drops anything recorded while the view was set up, so that just the direct calls below
    // count.
    records().clear();
    delegate->scrollViewDidScroll(table);
    delegate->scrollViewDidZoom(table); // no zoom handler: nothing
    delegate->tableCellTouched(table, cell);
    delegate->tableCellHighlight(table, cell);
    delegate->tableCellUnhighlight(table, cell);
    delegate->tableCellWillRecycle(table, cell);
    // A touch without a cell runs no handler, although one is registered for this kind.
    delegate->tableCellTouched(table, nullptr);
    // The leading number is the kind. Five lines for seven calls: the zoom and the touch without a
    // cell leave none.
    EXPECT_EQ(records(), (std::vector<std::string>{"0 CCTableView", "2 CCTableView CCTableViewCell",
                                                   "3 CCTableView CCTableViewCell", "4 CCTableView CCTableViewCell",
                                                   "5 CCTableView CCTableViewCell"}));

    // A new data source replaces the stored one; the view is not reloaded.
    CCTableViewDataSource *before = table->getDataSource();
    // Kept alive so that the new data source cannot take its address.
    CCObject *kept = user->objectForKey("TableViewDataSource");
    kept->retain();
    // Called without arguments, setDataSource builds a new bridge and stores it under the same
    // key, which releases the old one.
    ASSERT_EQ(run("tv:setDataSource(); tv:setDelegate(nil)"), "");
    EXPECT_NE(table->getDataSource(), before);
    kept->release();
    EXPECT_EQ(dynamic_cast<CCTableViewDataSource *>(user->objectForKey("TableViewDataSource")), table->getDataSource());
    EXPECT_EQ(table->getDelegate(), delegate) << "setDelegate from Lua does nothing";
}

TEST_F(ManualBindingTest, ATableViewWithAnotherUserObjectRaisesInsteadOfMisusingIt)
{
    // Created natively with a null data source, because a view created from Lua already has its
    // bridge dictionary as user object.
    CCTableView *table = setGlobal("table", CCTableView::create(nullptr, CCSize(100, 100)), "CCTableView");
    table->setUserObject(CCString::create("mine"));
    const std::string error = run("table:registerScriptHandler(function() end, CCTableView.kTableCellTouched)");
    EXPECT_NE(error.find("the table view's user object is not a CCDictionary"), std::string::npos) << error;
    // The error has to be raised before anything is attached: the delegate and the data source
    // stay null, and the foreign string stays in place.
    EXPECT_EQ(table->getDelegate(), nullptr);
    EXPECT_NE(run("table:setDataSource()").find("is not a CCDictionary"), std::string::npos);
    EXPECT_EQ(table->getDataSource(), nullptr);
    EXPECT_STREQ(static_cast<CCString *>(table->getUserObject())->getCString(), "mine");
}

TEST_F(ManualBindingTest, AScrollViewGetsOneDelegateAndItsHandlersAnEmptyString)
{
    CCScrollView *view = setGlobal("view", CCScrollView::create(CCSize(100, 100)), "CCScrollView");
    // Passes on the argument count as well as the arguments, which tells an empty string from no
    // argument at all.
    ASSERT_EQ(run("view:registerScriptHandler(function(...) record('scroll', select('#', ...), ...) end, CCScrollView.kScrollViewScroll)"),
              "");
    CCScrollViewDelegate *first = view->getDelegate();
    ASSERT_NE(dynamic_cast<LuaScrollViewDelegate *>(first), nullptr);
    // A scroll view keeps its delegate directly as the user object, without a dictionary. The
    // delegate interface and CCObject are separate bases, so the pointers can be compared only
    // after a dynamic_cast.
    EXPECT_EQ(view->getUserObject(), dynamic_cast<CCObject *>(first));
    ASSERT_EQ(run("view:registerScriptHandler(function(...) record('scroll again', ...) end, CCScrollView.kScrollViewScroll)"), "");
    EXPECT_EQ(view->getDelegate(), first) << "the second registration only registers";

    records().clear();
    first->scrollViewDidScroll(view);
    first->scrollViewDidZoom(view); // no zoom handler: nothing
    // Just the second handler ran, as it replaced the first for the same kind. The trailing space
    // comes from joining the text with the empty string it received.
    EXPECT_EQ(records(), (std::vector<std::string>{"scroll again "}));

    struct Case
    {
        const char *code;
        const char *error;
    };
    // The last case calls the table view's method with a plain scroll view as self, which must be
    // refused although both kinds of view have a registerScriptHandler.
    const Case bad[] = {
        {"view:registerScriptHandler('f', 0)", "error in function 'registerScriptHandler'."},
        {"view:registerScriptHandler(function() end)", "error in function 'registerScriptHandler'."},
        {"CCTableView:create(5)", "error in function 'create'."},
        {"CCTableView:create(nil)", "error in function 'create'."},
        {"CCTableView:create()", "error in function 'create'."},
        {"CCTableView.registerScriptHandler(view, function() end, 0)", "error in function 'registerScriptHandler'."},
    };
    for (const Case &c : bad) {
        const std::string error = run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
}

TEST_F(ManualBindingTest, ACreatedTableViewIsTrackedAndItsContainerUsed)
{
    CCNode *container = setGlobal("container", CCNode::create(), "CCNode");
    // Uses rawequal to ask whether both values are the very same userdata, leaving out any
    // equality metamethod that would compare the native pointers instead.
    ASSERT_EQ(run("t = CCTableView:create(CCSize(10, 20), container); same = rawequal(t, container:getParent())"), "");
    CCTableView *table = fromGlobal<CCTableView>("t");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getContainer(), container);
    EXPECT_EQ(global("same"), "true") << "the tracked push gives an object one userdata";
    // A nonzero id shows that the object is registered with the scripting side, which is how a
    // later push finds the existing userdata.
    EXPECT_NE(table->scriptObjectId, 0);
}

} // namespace
