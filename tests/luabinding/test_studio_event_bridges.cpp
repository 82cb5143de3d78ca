// The hand-written functions of the widget and animation package: widget events from real touches and
// frames, armature movement and frame events, background loading progress, layout margins as tables, and the
// bridges' life: released handlers, restored stack heights, handlers that end their owner, and a load still
// pending when its state closes.
#include "SceneLuaTest.h"

#include <chrono>
#include <thread>

#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/NodeReader.h"
#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "platform/CCFileUtils.h"
#include "tern2d_support/LuaStackGuard.h"
#include "tern2d_support/lua_tern2d_studio_manual.h"

using namespace tern2d;
using namespace tern2d::extension;
using luatest::SceneLuaTest;

namespace {

const std::string kFixtures = VANTOR_FIXTURES_DIR;

// Lua helpers: `box(widget, size)` puts a touchable widget of that square size at the centre of the surface in
// the touch group `group`; `weak` is a table of weak values for closures that should be collected;
// `collected(name)` answers whether weak[name] is gone after a full collection.
const char *const kBridgeHelpers = R"(
group = TouchGroup:create()
scene:addChild(group)
function box(widget, size)
    widget:ignoreContentAdaptWithSize(false)
    widget:setSize(CCSizeMake(size, size))
    widget:setPosition(ccp(32, 32))
    widget:setTouchEnabled(true)
    group:addWidget(widget)
    return widget
end
weak = setmetatable({}, {__mode = "v"})
function collected(name)
    collectgarbage() collectgarbage()
    return weak[name] == nil
end
)";

class StudioBridgeTest : public SceneLuaTest
{
protected:
    void SetUp() override
    {
        SceneLuaTest::SetUp();
        ASSERT_EQ(run(kBridgeHelpers), "");
        setGlobalString("moverPath", kFixtures + "/armature/anim/mover.ExportJson");
    }
    void TearDown() override
    {
        run("group = nil");
        CCArmatureDataManager::purge();
        studio::timeline::ActionTimelineCache::destroyInstance();
        studio::timeline::NodeReader::destroyInstance();
        SceneLuaTest::TearDown();
    }
    void tap()
    {
        touch("began", 0, 32, 32);
        touch("ended", 0, 32, 32);
    }
    // Frames until `code` records something, at most two seconds of frames.
    std::vector<std::string> framesUntil(const std::string &code, size_t count)
    {
        records().clear();
        for (int i = 0; i < 200 && records().size() < count; ++i) {
            frame(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            EXPECT_EQ(run(code), "");
        }
        return records();
    }
};

TEST_F(StudioBridgeTest, TouchesReachTheLatestListenerAndReplacedOnesAreReleased)
{
    ASSERT_EQ(run(R"(
        button = box(Button:create(), 20)
        local first = function() record("first") end
        weak.first = first
        button:addTouchEventListener(first)
        button:addTouchEventListener(function(sender, event) record(rawequal(sender, button), event) end)
    )"),
              "");
    EXPECT_EQ(lines("record(collected('first'))"), std::vector<std::string>{"true"});
    records().clear();
    tap();
    EXPECT_EQ(records(), (std::vector<std::string>{"true 0", "true 2"}));

    // A listener that removes its widget at the press: the widget dies at the end of the frame, its
    // listener's closure is released with it, and the release reaches nothing.
    EXPECT_EQ(lines(R"(
        local gone = Button:create()
        box(gone, 30)
        group:removeWidget(button)
        local listener = function(sender, event) record("gone", event) group:removeWidget(sender) end
        weak.gone = listener
        gone:addTouchEventListener(listener)
        button = nil
    )"),
              std::vector<std::string>{});
    tap();
    ASSERT_FALSE(records().empty());
    EXPECT_EQ(records().front(), "gone 0");
    nextFrame();
    EXPECT_EQ(lines("record(collected('gone'))"), std::vector<std::string>{"true"});
}

TEST_F(StudioBridgeTest, EachWidgetListenerGetsItsOwnEventNumbers)
{
    ASSERT_EQ(run(R"(
        check = box(CheckBox:create(), 20)
        check:addEventListenerCheckBox(function(s, e) record("check", rawequal(s, check), e) end)
    )"),
              "");
    tap();
    tap();
    EXPECT_EQ(records(), (std::vector<std::string>{"check true 0", "check true 1"}));
    EXPECT_EQ(lines(R"(
        group:removeWidget(check)
        slider = box(Slider:create(), 20)
        slider:addEventListenerSlider(function(s, e) record("slider", rawequal(s, slider), e) end)
    )"),
              std::vector<std::string>{});
    touch("began", 0, 32, 32);
    EXPECT_EQ(records(), (std::vector<std::string>{"slider true 0"}));
    touch("ended", 0, 32, 32);

    EXPECT_EQ(lines(R"(
        group:removeWidget(slider)
        local field = TextField:create()
        field:addEventListenerTextField(function(s, e) record("field", rawequal(s, field), e) end)
        field:setInsertText(true)
        field:update(0)
        pages = PageView:create()
        pages:setSize(CCSizeMake(40, 40))
        pages:addPage(Layout:create()) pages:addPage(Layout:create())
        pages:addEventListenerPageView(function(s, e) record("page", rawequal(s, pages), e) end)
        group:addWidget(pages)
        pages:scrollToPage(1)
        scroll = ScrollView:create()
        scroll:setSize(CCSizeMake(40, 40))
        scroll:setInnerContainerSize(CCSizeMake(40, 120))
        scroll:addEventListenerScrollView(function(s, e)
            if e == 1 then record("scroll", rawequal(s, scroll), e) end
        end)
        group:addWidget(scroll)
        scroll:scrollToBottom(0.1, false)
    )"),
              (std::vector<std::string>{"field true 2"}));
    records().clear();
    for (int i = 0; i < 10; ++i) {
        frame(0.05);
    }
    EXPECT_EQ(records(), (std::vector<std::string>{"scroll true 1", "page true 0"}));
}

TEST_F(StudioBridgeTest, AListViewTakesListAndScrollListeners)
{
    ASSERT_EQ(run(R"(
        group:removeWidget(group:getRootWidget())
        list = ListView:create()
        list:setSize(CCSizeMake(40, 40))
        list:setPosition(ccp(12, 12))
        local item = Layout:create()
        item:setSize(CCSizeMake(40, 40))
        local inner = Button:create()
        inner:ignoreContentAdaptWithSize(false)
        inner:setSize(CCSizeMake(30, 30))
        inner:setPosition(ccp(20, 20))
        inner:setTouchEnabled(true)
        item:addChild(inner)
        list:pushBackCustomItem(item)
        group:addWidget(list)
        list:addEventListenerListView(function(s, e) record("list", rawequal(s, list), e) end)
        list:addEventListenerScrollView(function(s, e) end)
        local plain = ScrollView:create()
        plain:addEventListenerScrollView(function(s, e) end)
        record(err(list.addEventListenerListView, list, "f"), err(list.addEventListenerScrollView, nil, print))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "error in function 'addEventListenerListView'.\n     argument #2 is 'string'; "
                             "'[not function]' expected.\n invalid 'self' in function 'addEventListenerScrollView'"}));
    records().clear();
    frame();
    tap();
    EXPECT_EQ(records(), (std::vector<std::string>{"list true 0", "list true 1"}));
}

TEST_F(StudioBridgeTest, LayoutMarginsCrossAsNewTables)
{
    EXPECT_EQ(lines(R"(
        local p = LinearLayoutParameter:create()
        p:setMargin({left = 5})
        local m = p:getMargin()
        record(m.left, m.top, m.right, m.bottom, rawequal(m, p:getMargin()))
        m.left = 9
        record(p:getMargin().left)
        p:setMargin(setmetatable({}, {__index = function(_, k) return k == "bottom" and "7" or nil end}))
        record(p:getMargin().bottom, p:getMargin().left)
        p:setMargin({left = "x", top = 2})
        record(p:getMargin().left, p:getMargin().top)
        record(err(p.setMargin, p, 5), err(p.getMargin, p, 1))
    )"),
              (std::vector<std::string>{
                  "5 0 0 0 false", "5", "7 0", "0 2",
                  "error in function 'setMargin'.\n     argument #2 is 'number'; 'table' expected.\n "
                  "error in function 'getMargin'.\n     argument #2 is 'number'; '[no object]' expected.\n"}));
}

TEST_F(StudioBridgeTest, ArmaturesReportMovementsAndFrameEvents)
{
    ASSERT_EQ(run(R"(
        CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(moverPath)
        armature = CCArmature:create("mover")
        scene:addChild(armature)
        local animation = armature:getAnimation()
        animation:setMovementEventCallFunc(function(a, kind, id)
            record("move", rawequal(a, armature), kind, id)
            if kind == 1 then armature:removeFromParentAndCleanup(true) armature = nil end
        end)
        animation:setFrameEventCallFunc(function(bone, name, origin, current)
            if origin == 6 then record("frame", tolua.type(bone), bone:getName(), name, origin, current) end
        end)
        animation:play("walk", 4)
    )"),
              "");
    // With a blend-in, the movement starts (0) once the blend ends.
    EXPECT_EQ(framesUntil("", 2), (std::vector<std::string>{"move true 0 walk", "frame CCBone hip step 6 6"}));
    // A handler that removes its armature when the movement completes.
    EXPECT_EQ(lines("armature:getAnimation():play('jump')"), std::vector<std::string>{});
    const std::vector<std::string> jump = framesUntil("", 2);
    EXPECT_EQ(jump, (std::vector<std::string>{"move true 0 jump", "move true 1 jump"}));
    nextFrame();
    frame();
}

TEST_F(StudioBridgeTest, BackgroundLoadsReportProgressInBothForms)
{
    setGlobalString("knight", kFixtures + "/armature/anim/knight.ExportJson");
    setGlobalString("hero", kFixtures + "/armature/anim/hero.ExportJson");
    setGlobalString("heroImage", kFixtures + "/armature/anim/hero0.png");
    setGlobalString("heroSheet", kFixtures + "/armature/anim/hero0.plist");
    ASSERT_EQ(run(R"(
        local store = CCArmatureDataManager:sharedArmatureDataManager()
        local report = function(progress) record(string.format("%.4f", progress)) end
        weak.report = report
        store:addArmatureFileInfoAsync(knight, report)
        store:addArmatureFileInfoAsync(heroImage, heroSheet, hero, report)
        store:addArmatureFileInfoAsync(moverPath, report)
        record(err(store.addArmatureFileInfoAsync, store, moverPath),
               err(store.addArmatureFileInfoAsync, nil, moverPath, print))
    )"),
              "");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0], "error in function 'addArmatureFileInfoAsyncCallFunc'.\n     argument #3 is "
                            "'[no object]'; '[not function]' expected.\n invalid 'self' in function "
                            "'addArmatureFileInfoAsyncCallFunc'");
    EXPECT_EQ(framesUntil("", 3), (std::vector<std::string>{"0.3333", "0.6667", "1.0000"}));
    // Each bridge died after its one call and released the function.
    EXPECT_EQ(lines("record(collected('report'), CCArmature:create('knight') ~= nil)"),
              std::vector<std::string>{"true true"});
}

// The load outlives its state: the callback finds the state closed and a new one in its place, and calls
// neither.
TEST_F(StudioBridgeTest, ALoadPendingWhenItsStateClosesCallsNothing)
{
    ASSERT_EQ(run(R"(
        CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfoAsync(moverPath,
            function() record("old state") end)
        group = nil
    )"),
              "");
    // Handler ids are issued in sequence: the load's is the one before this.
    const int loadHandler = refGlobalFunction("box") - 1;
    CCScriptEngineManager::sharedManager()->removeScriptEngine();
    engine = CCLuaEngine::defaultEngine();
    CCScriptEngineManager::sharedManager()->setScriptEngine(engine);
    stack = engine->getLuaStack();
    L = stack->getLuaState();
    lua_register(L, "record", [](lua_State *) -> int { ADD_FAILURE() << "called into the new state"; return 0; });
    // The new state holds a function under the same id, which the load must not take for its own.
    ASSERT_EQ(run("stray = function() record() end"), "");
    lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_getglobal(L, "stray");
    lua_rawseti(L, -2, loadHandler);
    lua_pop(L, 1);
    // Loads are handed back in order, one a frame: once a load queued after it has been handed back, so
    // has this one.
    struct Probe : CCObject
    {
        bool called = false;
        void loaded(float) { called = true; }
    };
    Probe *probe = new Probe();
    CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfoAsync(
        (kFixtures + "/armature/anim/mover.ExportJson").c_str(), probe, schedule_selector(Probe::loaded));
    for (int i = 0; i < 2500 && !probe->called; ++i) {
        frame(0.02);
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // a polling step: the loads run on a thread
    }
    EXPECT_TRUE(probe->called);
    probe->release();
    EXPECT_NE(CCArmatureDataManager::sharedArmatureDataManager()->getAnimationData("mover"), nullptr);
}

// Delivery puts the stack back where it was, so the caller's values below survive an event.
TEST_F(StudioBridgeTest, DeliveryKeepsTheCallersStack)
{
    ASSERT_EQ(run("function handler(...) record(select('#', ...)) local t = {} for i = 1, 40 do t[i] = i end "
                  "return unpack(t) end"),
              "");
    LuaStudioEventListener *listener = LuaStudioEventListener::create();
    listener->setHandler(L, refGlobalFunction("handler"));
    lua_pushstring(L, "below");
    lua_pushinteger(L, 7);
    {
        LuaStackCheck unchanged(L, 0, "bridge delivery");
        listener->eventCallbackFunc(scene, 3);
    }
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(lua_tointeger(L, 2), 7);
    lua_settop(L, 0);
    EXPECT_EQ(records(), std::vector<std::string>{"2"});

    // An event raised inside a bound call: the timeline's start frame, entered by gotoFrameAndPlay.
    CCFileUtils::sharedFileUtils()->addSearchPath((kFixtures + "/").c_str());
    setGlobalString("eventsFile", "luabinding/timeline/events.json");
    EXPECT_EQ(lines(R"(
        local action = ActionTimelineCache:getInstance():createAction(eventsFile)
        local root = NodeReader:getInstance():createNode(eventsFile)
        action:setFrameEventCallFunc(function(frame) record("start") return 1, 2, 3 end)
        action:startWithTarget(root)
        record(select("#", action:gotoFrameAndPlay(0)), action:getCurrentFrame())
    )"),
              (std::vector<std::string>{"start", "0 0"}));
}

} // namespace
