// Scroll, page and list views, layout parameters and touch groups driven from Lua through the real
// bindings: unsigned results and index conversions, live sizes, argument counts, the scroll interface
// face, virtual dispatch through a base class's entries, tracked parameters and touch groups, and the
// life of script-made objects.
#include "SceneLuaTest.h"

#include "touch_dispatcher/CCTouch.h"

using namespace tern2d;
using luatest::SceneLuaTest;

namespace {

// Supplies a touch and an event as script globals. C++ owns both objects, and the scripts merely
// borrow them.
class ContainerBindingTest : public SceneLuaTest
{
protected:
    void SetUp() override
    {
        SceneLuaTest::SetUp();
        // Touches and events have no script constructor.
        stack->pushCCObject(nativeTouch, "CCTouch");
        // lua_setglobal pops the pushed userdata, which leaves the Lua stack as it was before the
        // push.
        lua_setglobal(L, "touch");
        stack->pushCCObject(nativeEvent, "CCEvent");
        lua_setglobal(L, "event");
    }
    void TearDown() override
    {
        // The globals are cleared first, so that no script name refers to the objects once they
        // are released. This needs a working Lua state and therefore comes before the base
        // tear-down.
        run("touch, event = nil");
        nativeTouch->release();
        nativeEvent->release();
        SceneLuaTest::TearDown();
    }

    // These initialisers run when the fixture object is built, before SetUp, and googletest builds
    // a new one for each test. Each object starts with one reference, which TearDown gives back.
    CCTouch *nativeTouch = new CCTouch();
    CCEvent *nativeEvent = new CCEvent();
};

TEST_F(ContainerBindingTest, ListIndicesConvertAsUnsignedNumbers)
{
    // Inserting c at 1 gives the order a, c, b, so b has index 2. An unknown or nil widget gives
    // 4294967295, which is -1 as an unsigned 32-bit number. As an index, -1 reads as 0 and 1.7
    // truncates to 1, but 4294967296 does not wrap round to 0: it finds nothing. Removing item 0
    // leaves c, b. The model is then added at the back and at the front, which makes four items,
    // and each item taken from it keeps the model's type and name.
    EXPECT_EQ(lines(R"(
        local list = ListView:create()
        local a, b, c = Widget:create(), Widget:create(), Widget:create()
        list:pushBackCustomItem(a) list:pushBackCustomItem(b) list:insertCustomItem(c, 1)
        local count = list:getItems():count()
        record(count, list:getIndex(Widget:create()), list:getIndex(nil), list:getIndex(b))
        record(rawequal(list:getItem(-1), a), rawequal(list:getItem(1.7), c), list:getItem(count),
               list:getItem(4294967296), tolua.type(list:getItem(0)))
        list:removeItem(0)
        record(list:getIndex(a), list:getIndex(c), list:getCurSelectedIndex())
        local model = Button:create()
        model:setName("model")
        list:setItemModel(model)
        list:pushBackDefaultItem() list:insertDefaultItem(0)
        record(list:getItems():count(), list:getItem(0):getDescription(), list:getItem(0):getName())
        list:removeLastItem() list:removeAllItems()
        record(list:getItems():count())
    )"),
              (std::vector<std::string>{"3 4294967295 4294967295 2", "true true nil nil Widget", "4294967295 0 0",
                                        "4 Button model", "0"}));
}

TEST_F(ContainerBindingTest, ScrollViewSizesArgumentsAndItsScrollInterface)
{
    // inner is fetched before the container is resized and still reads 60 by 120, so it is a live
    // view and not a copy. With a view 40 wide and a container 60 wide, jumping to 100 percent
    // puts x at 40 - 60 = -20. The interface face can be fetched, but calling through it or
    // assigning to it raises. Children and layout type go to the inner container, and the view's
    // own getters report the same widget and the same value.
    EXPECT_EQ(lines(R"(
        local view = ScrollView:create()
        view:setSize(CCSize(40, 40))
        local inner = view:getInnerContainerSize()
        view:setInnerContainerSize(CCSize(60, 120))
        record(inner.width, inner.height, tolua.type(inner), tolua.type(view:getInnerContainer()))
        record(err(view.scrollToBottom, view, 0.5))
        record(err(view.scrollToBottom, view, 0.5, false, 1))
        record(err(view.setInnerContainerSize, view, nil))
        view:scrollToBottom(0, false)
        record(view:getInnerContainer():getPositionY())
        view:setDirection(SCROLLVIEW_DIR_BOTH)
        view:jumpToPercentBothDirection(CCPoint(100, 0))
        record(view:getInnerContainer():getPositionX(), view:getDirection())
        local face = view.__UIScrollInterface__
        record(tolua.type(face), err(function() return face:scrollToBottom(0, false) end) ~= "no error",
               err(function() view.__UIScrollInterface__ = face end) ~= "no error")
        local w = Widget:create()
        w:setName("w") w:setTag(5)
        view:addChild(w)
        record(view:getChildrenCount(), view:getInnerContainer():getChildrenCount(),
               rawequal(view:getChildren():objectAtIndex(0), w), rawequal(view:getChildByName("w"), w),
               rawequal(view:getChildByTag(5), w))
        view:setLayoutType(LAYOUT_LINEAR_VERTICAL)
        record(view:getLayoutType(), view:getInnerContainer():getLayoutType(), view:getDescription())
    )"),
              (std::vector<std::string>{
                  "60 120 const CCSize Layout",
                  "error in function 'scrollToBottom'.\n     argument #3 is '[no object]'; 'boolean' expected.\n",
                  "error in function 'scrollToBottom'.\n     argument #4 is 'number'; '[no object]' expected.\n",
                  "error in function 'setInnerContainerSize'.\n     argument #2 is 'nil'; 'value' expected.\n",
                  "0", "-20 3", "UIScrollInterface true true", "1 1 true true true", "1 1 ScrollView"}));
}

// The base class's entries reach the list's and page view's own behaviour through virtual dispatch.
TEST_F(ContainerBindingTest, BaseEntriesDispatchToTheDerivedContainers)
{
    // A widget added through ScrollView.addChild becomes a child but not a list item, hence the
    // counts 0 and 1. The list ignores SCROLLVIEW_DIR_BOTH and keeps its horizontal setting, and
    // the page view ignores the new layout type. Page index -1 gives nil, whereas a list reads -1
    // as its first item. Asking for page 3 of two with the create flag adds a single page, making
    // 3, and the two removals leave 1.
    EXPECT_EQ(lines(R"(
        local list = ListView:create()
        record(ScrollView.getDescription(list), list:getDescription(), PageView:create():getDescription())
        ScrollView.addChild(list, Widget:create())
        record(list:getItems():count(), list:getChildrenCount())
        list:setDirection(SCROLLVIEW_DIR_HORIZONTAL)
        record(list:getDirection(), list:getLayoutType())
        list:setDirection(SCROLLVIEW_DIR_BOTH)
        record(list:getDirection(), list:getLayoutType())
        local pages = PageView:create()
        pages:setSize(CCSize(30, 30))
        pages:setLayoutType(LAYOUT_LINEAR_VERTICAL)
        record(pages:getLayoutType())
        local first, second = Layout:create(), Layout:create()
        pages:addPage(first) pages:insertPage(second, 0)
        record(pages:getPages():count(), rawequal(pages:getPage(0), second), pages:getPage(-1), pages:getPage(2),
               tolua.type(pages:getPage(1)), pages:getCurPageIndex())
        pages:addWidgetToPage(Widget:create(), 3, true)
        record(pages:getPages():count())
        pages:removePageAtIndex(0) pages:removePage(first)
        record(pages:getPages():count(), err(pages.insertPage, pages, Layout:create()))
    )"),
              (std::vector<std::string>{
                  "ListView ListView PageView", "0 1", "2 2", "2 2", "0", "2 true nil nil Layout 0", "3",
                  "1 error in function 'insertPage'.\n     argument #3 is '[no object]'; 'number' expected.\n"}));
}

TEST_F(ContainerBindingTest, LayoutParametersAreTrackedUnderTheirScriptNames)
{
    // The parameter read back from the widget is the same userdata, under its script name. held
    // and widget are globals, and w is retained by hand, so that both last into the following
    // chunks. Delete is refused while the widget also holds the parameter, but it succeeds for
    // own, which was never attached to anything; after that, its handle is invalid.
    EXPECT_EQ(lines(R"(
        local relative = UIRelativeLayoutParameter:create()
        relative:setAlign(RELATIVE_CENTER_IN_PARENT)
        relative:setRelativeToWidgetName("a") relative:setRelativeName("b")
        record(relative:getAlign(), relative:getLayoutType(), tolua.type(relative), relative:getRelativeToWidgetName(),
               relative:getRelativeName())
        local w = Widget:create()
        w:setLayoutParameter(relative)
        local back = w:getLayoutParameter(LAYOUT_PARAMETER_RELATIVE)
        record(rawequal(back, relative), tolua.type(back))
        local linear = LinearLayoutParameter:create()
        linear:setGravity(LINEAR_GRAVITY_CENTER_VERTICAL)
        record(linear:getGravity(), linear:getLayoutType(), LayoutParameter:create():getLayoutType())
        held = UIRelativeLayoutParameter:new_local()
        w:setLayoutParameter(held)
        w:retain()
        widget = w
        record(err(held.delete, held))
        local own = LinearLayoutParameter:new_local()
        own:delete()
        record(err(own.getGravity, own))
    )"),
              (std::vector<std::string>{"5 2 UIRelativeLayoutParameter a b", "true UIRelativeLayoutParameter",
                                        "5 1 0", "object still held elsewhere, not destroyed in function 'delete'",
                                        "invalid 'self' in function 'getGravity'"}));
    // The collector gives up only the script's reference: the widget still holds the parameter.
    ASSERT_EQ(run("held = nil collectgarbage() collectgarbage()"), "");
    // The first line works through the widget, as the script's own handle was collected just
    // before. release() pays back the retain() of the first chunk, which leaves stale as a handle
    // to a parameter that is about to die.
    EXPECT_EQ(lines(R"(
        record(widget:getLayoutParameter(LAYOUT_PARAMETER_RELATIVE):getLayoutType())
        local dying = widget:getLayoutParameter(LAYOUT_PARAMETER_RELATIVE)
        widget:setLayoutParameter(LinearLayoutParameter:create())
        widget:release()
        widget = nil
        stale = dying
    )"),
              (std::vector<std::string>{"2"}));
    // References still waiting in the autorelease pool go with the frame. Checking any earlier
    // could find the parameter alive.
    nextFrame();
    EXPECT_EQ(lines("record(err(stale.getLayoutType, stale))"),
              (std::vector<std::string>{"invalid 'self' in function 'getLayoutType'"}));
}

TEST_F(ContainerBindingTest, TouchGroupsHostWidgetsAndDieTracked)
{
    // Widgets added to the group become children of its root widget, so clear() empties the root.
    // The button can be added again after that because its autorelease reference lasts until the
    // frame ends. Delete is refused while the scene holds the group. The group is global so that
    // the next chunk can test the dead handle.
    EXPECT_EQ(lines(R"(
        group = TouchGroup:create()
        scene:addChild(group)
        local w = Button:create()
        w:setName("ok") w:setTag(4)
        group:addWidget(w)
        record(tolua.type(group), rawequal(group:getWidgetByName("ok"), w), rawequal(group:getWidgetByTag(4), w),
               rawequal(w:getParent(), group:getRootWidget()), tolua.type(group:getWidgetByTag(4)))
        group:clear()
        record(group:getWidgetByName("ok"), group:getRootWidget():getChildrenCount())
        group:addWidget(w) group:removeWidget(w)
        record(group:getWidgetByTag(4), err(group.delete, group))
        scene:removeChild(group, true)
    )"),
              (std::vector<std::string>{"TouchGroup true true true Button", "nil 0",
                                        "nil object still held elsewhere, not destroyed in function 'delete'"}));
    nextFrame();
    // With the scene's reference and the pool's both gone, the handle raises the self error. An
    // object from new_local belongs to the collector, while one from new has to be deleted by the
    // script; both ways must end without an error.
    EXPECT_EQ(lines(R"(
        record(err(group.clear, group))
        local made = TouchGroup:new_local()
        made = nil
        collectgarbage() collectgarbage()
        local own = TouchGroup:new()
        own:delete()
    )"),
              (std::vector<std::string>{"invalid 'self' in function 'clear'"}));
}

TEST_F(ContainerBindingTest, CoverageCallsEveryName)
{
    // An empty list of problems is a pass. Base and derived classes are named separately, so a new
    // container class needs its own entry here.
    const std::vector<std::string> problems =
        coverageRun({"ScrollView", "PageView", "ListView", "LayoutParameter", "LinearLayoutParameter",
                     "UIRelativeLayoutParameter", "TouchGroup"},
                    "containers");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
