/*
 * Connects widget, armature and timeline events to Lua functions. A binding checks its arguments,
 * wraps the script function in a bridge object and registers that bridge with the engine class as
 * target and selector. When the event fires, the bridge's callback pushes the event's values and
 * calls the function on the Lua stack it was created for. Bridges are normally owned by the
 * script-object dictionary of the object they listen to, and destroying one also removes its
 * function from Lua. The margin accessors at LayoutParameter convert between a Lua table and the
 * native struct without a bridge.
 */
#include "tern2d_support/lua_tern2d_studio_manual.h"

#include "Studio/Armature/utils/CCArmatureDataManager.h"
#include "cocoa/CCDictionary.h"
#include "tern2d_support/CCLuaStack.h"
#include "tern2d_support/LuaStackGuard.h"
#include "tern2d_support/LuaStudioWidgets.h"
#include "tern2d_support/lua_tern2d_manual.h"
#include "tolua++.h"
#include "tolua/tolua_fix.h"

using namespace tern2d;
using namespace tern2d::extension;
using studio::timeline::ActionTimeline;
using studio::timeline::Frame;

// ---- Bridges ------------------------------------------------------------------------------------------------

namespace tern2d {

// The stack is looked up again by serial number instead of being kept as a pointer, so a bridge
// may outlive its Lua state: the lookup then gives null and nothing is removed.
LuaStudioBridge::~LuaStudioBridge()
{
    // Nothing else refers to the handler: left in the table, its function (and all it closes over) would
    // live as long as the state.
    if (CCLuaStack *stack = CCLuaStack::openStack(m_stackSerial)) {
        stack->removeScriptHandler(m_handler);
    }
}

// Call it once per bridge, as an earlier handler would be overwritten without being removed. If
// the state belongs to no known stack, the handler is stored as 0 and `deliver` does nothing.
void LuaStudioBridge::setHandler(lua_State *L, int handler)
{
    CCLuaStack *stack = CCLuaStack::stackOfState(L);
    m_handler = stack ? handler : 0;
    m_stackSerial = stack ? stack->getSerial() : 0;
}

// `push` puts the arguments on the given stack and returns how many it pushed; the function is
// called with that count, so the two have to agree. A bridge without a handler, or whose stack is
// gone, drops the event.
template <class Push> void LuaStudioBridge::deliver(Push push)
{
    CCLuaStack *stack = m_handler ? CCLuaStack::openStack(m_stackSerial) : nullptr;
    if (!stack) {
        return;
    }
    // The handler may end the owner, and with it the dictionary holding this bridge.
    retain();
    {
        // The block ends `restore` before release() runs, since that release may destroy this
        // bridge and its destructor works on the same Lua stack.
        LuaStackRestore restore(stack->getLuaState());
        const int count = push(stack);
        stack->executeFunctionByHandler(m_handler, count);
    }
    release();
}

// The caller has to set a handler on the result and retain it if it is to outlive the autorelease.
LuaStudioEventListener *LuaStudioEventListener::create()
{
    LuaStudioEventListener *listener = new LuaStudioEventListener();
    listener->autorelease();
    return listener;
}

// The script function receives (sender, event type), the type as a plain integer.
void LuaStudioEventListener::eventCallbackFunc(CCObject *sender, int eventType)
{
    deliver([&](CCLuaStack *stack) {
        stack->pushCCObject(sender, "CCObject");
        stack->pushInt(eventType);
        return 2;
    });
}

// The script function receives (armature, type, movement name). A null name becomes an empty
// string, so the third argument is a string in either case.
void LuaArmatureWrapper::movementEventCallback(CCArmature *armature, MovementEventType type, const char *movementID)
{
    deliver([&](CCLuaStack *stack) {
        stack->pushCCObject(armature, "CCArmature");
        stack->pushInt(static_cast<int>(type));
        stack->pushString(movementID ? movementID : "");
        return 3;
    });
}

// The script function receives (bone, event name, origin frame, current frame), in the order of
// the native callback and with a null name passed as an empty string.
void LuaArmatureWrapper::frameEventCallback(CCBone *bone, const char *frameEventName, int originFrameIndex,
                                            int currentFrameIndex)
{
    deliver([&](CCLuaStack *stack) {
        stack->pushCCObject(bone, "CCBone");
        stack->pushString(frameEventName ? frameEventName : "");
        stack->pushInt(originFrameIndex);
        stack->pushInt(currentFrameIndex);
        return 4;
    });
}

// Has the shape of a scheduler callback, whose float carries the loading progress here.
void LuaArmatureWrapper::addArmatureFileInfoAsyncCallback(float progress)
{
    deliver([&](CCLuaStack *stack) {
        stack->pushFloat(progress);
        return 1;
    });
}

void LuaActionTimelineWrapper::frameEventCallback(Frame *frame)
{
    deliver([&](CCLuaStack *stack) {
        stack->pushCCObject(frame, "Frame");
        return 1;
    });
}

} // namespace tern2d

// ---- Bindings -----------------------------------------------------------------------------------------------

namespace {

// What a hand-written function takes after self.
enum class Argument
{
    None,
    Function,
    Table,
};

// Self, raising the function's self error when it is null.
template <class Owner> Owner *selfOf(lua_State *L, const char *function)
{
    // A nil self passes the type check as a null object, so it is caught here.
    Owner *self = static_cast<Owner *>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        const std::string message = std::string("invalid 'self' in function '") + function + "'";
        tolua_error(L, message.c_str(), nullptr);
    }
    return self;
}

// Checks (self of `type`, the `second` argument unless none, nothing more) and answers self, raising the
// function's errors.
template <class Owner> Owner *checkCall(lua_State *L, const char *type, const char *function, Argument second)
{
    // `valid` stops the later checks after a failure, so `err` keeps the first one. The list must
    // end right after the last expected argument: getMargin() tests position 2 for emptiness,
    // setMargin(t) position 3.
    tolua_Error err;
    bool valid = tolua_isusertype(L, 1, type, 0, &err);
    if (valid && second == Argument::Function) {
        valid = toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err);
    } else if (valid && second == Argument::Table) {
        valid = tolua_istable(L, 2, 0, &err);
    }
    if (!valid || !tolua_isnoobj(L, second == Argument::None ? 2 : 3, &err)) {
        const std::string message = std::string("#ferror in function '") + function + "'.";
        tolua_error(L, message.c_str(), &err);
        return nullptr;
    }
    return selfOf<Owner>(L, function);
}

// A new bridge holding the function at argument 2, stored in the owner's script-object dictionary under
// `key`: a bridge stored there before dies at once (nothing else holds it, so its function is released with
// it), and must be replaced in the engine right after.
template <class Bridge, class Owner> Bridge *storeBridge(lua_State *L, Owner *owner, const char *key)
{
    // The script function is taken from argument 2, so this suits bindings of the form (self,
    // function). The dictionary holds the one lasting reference: the returned pointer is good
    // until the key is replaced or removed, or the owner lets go of its dictionary.
    Bridge *bridge = new Bridge();
    bridge->setHandler(L, toluafix_ref_function(L, 2, 0));
    CCDictionary *dictionary = owner->getScriptObjectDict();
    // Made on first use, then shared by all the listeners of this owner under their separate keys.
    if (!dictionary) {
        dictionary = CCDictionary::create();
        owner->setScriptObjectDict(dictionary);
    }
    dictionary->setObject(bridge, key);
    bridge->release();
    return bridge;
}

// A widget listener binding's class, function name and dictionary key.
struct ListenerNames
{
    const char *type;
    const char *function;
    const char *key;
};

// These are objects at namespace scope because a reference template parameter needs one with
// static storage. Their keys differ, so a touch listener and a widget's more specific listener can
// be set together without displacing each other.
constexpr ListenerNames kTouchNames{"Widget", "addTouchEventListener", "widgetTouchEvent"};
constexpr ListenerNames kCheckBoxNames{"CheckBox", "addEventListenerCheckBox", "checkBoxEventListener"};
constexpr ListenerNames kSliderNames{"Slider", "addEventListenerSlider", "sliderEventListener"};
constexpr ListenerNames kTextFieldNames{"TextField", "addEventListenerTextField", "textfieldEventListener"};
constexpr ListenerNames kPageViewNames{"PageView", "addEventListenerPageView", "pageViewEventListener"};
constexpr ListenerNames kScrollViewNames{"ScrollView", "addEventListenerScrollView", "scrollViewEventListener"};
constexpr ListenerNames kListViewNames{"ListView", "addEventListenerListView", "listViewEventListener"};

// One widget listener binding: the widget's registration of a target and selector for its `Event`.
template <class Widget, class Event, void (Widget::*Add)(CCObject *, void (CCObject::*)(CCObject *, Event)),
          const ListenerNames &Names>
int addWidgetListener(lua_State *L)
{
    // With the method and the names as template arguments, each instance is a plain lua_CFunction
    // that needs no upvalues. For example, the CheckBox instance stores its bridge under
    // "checkBoxEventListener" and passes it to addEventListenerCheckBox. Casting the selector to a
    // CCObject member pointer is valid because the target given with it really is a
    // LuaStudioEventListener.
    Widget *self = checkCall<Widget>(L, Names.type, Names.function, Argument::Function);
    LuaStudioEventListener *bridge = storeBridge<LuaStudioEventListener>(L, self, Names.key);
    (self->*Add)(bridge, static_cast<void (CCObject::*)(CCObject *, Event)>(
                             &LuaStudioEventListener::widgetEvent<Event>));
    return 0;
}

using namespace tern2d::lua_studio;

// Sides missing from the table count as 0, and so do values that are not numbers: {left = 10,
// bottom = 5} gives Margin(10, 0, 0, 5). The names are listed in the order in which the
// constructor receives the sides.
int LayoutParameter_setMargin(lua_State *L)
{
    LayoutParameter *self = checkCall<LayoutParameter>(L, "LayoutParameter", "setMargin", Argument::Table);
    float sides[4] = {0, 0, 0, 0};
    const char *const names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i) {
        lua_getfield(L, 2, names[i]);
        if (!lua_isnil(L, -1)) {
            sides[i] = static_cast<float>(lua_tonumber(L, -1));
        }
        lua_pop(L, 1);
    }
    self->setMargin(ui::Margin(sides[0], sides[1], sides[2], sides[3]));
    return 0;
}

// Returns a new table, so changing it in the script does not move the widget until it is passed to
// setMargin.
int LayoutParameter_getMargin(lua_State *L)
{
    LayoutParameter *self = checkCall<LayoutParameter>(L, "LayoutParameter", "getMargin", Argument::None);
    const ui::Margin &margin = self->getMargin();
    const float sides[4] = {margin.left, margin.top, margin.right, margin.bottom};
    const char *const names[4] = {"left", "top", "right", "bottom"};
    lua_createtable(L, 0, 4);
    for (int i = 0; i < 4; ++i) {
        lua_pushstring(L, names[i]);
        lua_pushnumber(L, sides[i]);
        // Key and value lie above the table, which puts the table at -3; the call pops both and
        // leaves the table on top as the result.
        lua_rawset(L, -3);
    }
    return 1;
}

int CCArmatureAnimation_setMovementEventCallFunc(lua_State *L)
{
    CCArmatureAnimation *self = checkCall<CCArmatureAnimation>(L, "CCArmatureAnimation", "setMovementEventCallFunc",
                                                               Argument::Function);
    // The key differs from the one used for frame events, so one animation can hold a movement
    // listener and a frame listener at once.
    LuaArmatureWrapper *bridge = storeBridge<LuaArmatureWrapper>(L, self, "moveEvent");
    self->setMovementEventCallFunc(
        bridge, static_cast<SEL_MovementEventCallFunc>(&LuaArmatureWrapper::movementEventCallback));
    return 0;
}

int CCArmatureAnimation_setFrameEventCallFunc(lua_State *L)
{
    CCArmatureAnimation *self = checkCall<CCArmatureAnimation>(L, "CCArmatureAnimation", "setFrameEventCallFunc",
                                                               Argument::Function);
    LuaArmatureWrapper *bridge = storeBridge<LuaArmatureWrapper>(L, self, "frameEvent");
    // The qualified name is needed because the timeline namespace has a selector type of the same
    // name with a different signature.
    self->setFrameEventCallFunc(
        bridge, static_cast<extension::SEL_FrameEventCallFunc>(&LuaArmatureWrapper::frameEventCallback));
    return 0;
}

// The loader keeps the bridge (retained with the request) until it called back once.
void addArmatureFileInfoAsync(lua_State *L, CCArmatureDataManager *self, int functionAt, const char *imagePath,
                              const char *plistPath, const char *filePath)
{
    // There is no dictionary to own this bridge, so it is autoreleased instead of released at
    // once: it has to survive until the loader below retains it.
    LuaArmatureWrapper *bridge = new LuaArmatureWrapper();
    bridge->autorelease();
    bridge->setHandler(L, toluafix_ref_function(L, functionAt, 0));
    const SEL_SCHEDULE callback = static_cast<SEL_SCHEDULE>(&LuaArmatureWrapper::addArmatureFileInfoAsyncCallback);
    // A null image path marks the short form, which loads from the file path alone.
    if (imagePath) {
        self->addArmatureFileInfoAsync(imagePath, plistPath, filePath, bridge, callback);
    } else {
        self->addArmatureFileInfoAsync(filePath, bridge, callback);
    }
}

// (self, file path, function)
int CCArmatureDataManager_addArmatureFileInfoAsync00(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'addArmatureFileInfoAsyncCallFunc'.", &err);
        return 0;
    }
    CCArmatureDataManager *self = selfOf<CCArmatureDataManager>(L, "addArmatureFileInfoAsyncCallFunc");
    addArmatureFileInfoAsync(L, self, 3, nullptr, nullptr, tolua_tostring(L, 2, ""));
    return 0;
}

// (self, image path, property-list path, file path, function); anything else goes to the form above.
int CCArmatureDataManager_addArmatureFileInfoAsync01(lua_State *L)
{
    // The failure recorded here is discarded, because the fallback checks the arguments again and
    // raises its own error. With (self, path, function), the function at position 3 is no string,
    // so the call ends up in the short form; a faulty long call is likewise reported against the
    // short form.
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCArmatureDataManager", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isstring(L, 3, 0, &err) || !tolua_isstring(L, 4, 0, &err) ||
        !toluafix_isfunction(L, 5, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 6, &err)) {
        return CCArmatureDataManager_addArmatureFileInfoAsync00(L);
    }
    CCArmatureDataManager *self = selfOf<CCArmatureDataManager>(L, "addArmatureFileInfoAsyncCallFunc");
    addArmatureFileInfoAsync(L, self, 5, tolua_tostring(L, 2, ""), tolua_tostring(L, 3, ""),
                             tolua_tostring(L, 4, ""));
    return 0;
}

int ActionTimeline_setFrameEventCallFunc(lua_State *L)
{
    ActionTimeline *self =
        checkCall<ActionTimeline>(L, "ActionTimeline", "setFrameEventCallFunc", Argument::Function);
    // The key has to match the one in clearFrameEventCallFunc, which removes the bridge by it.
    LuaActionTimelineWrapper *bridge = storeBridge<LuaActionTimelineWrapper>(L, self, "frameEvent");
    self->setFrameEventCallFunc(bridge, static_cast<studio::timeline::SEL_FrameEventCallFunc>(
                                            &LuaActionTimelineWrapper::frameEventCallback));
    return 0;
}

int ActionTimeline_clearFrameEventCallFunc(lua_State *L)
{
    ActionTimeline *self = checkCall<ActionTimeline>(L, "ActionTimeline", "clearFrameEventCallFunc", Argument::None);
    // Cleared first, so that the action never holds the bridge the dictionary is about to release.
    self->clearFrameEventCallFunc();
    // The dictionary is missing if no listener was ever stored. Removing the entry frees the
    // bridge and, through its destructor, the Lua function; a handler that clears itself while
    // running is covered by the retain in `deliver`.
    if (CCDictionary *dictionary = self->getScriptObjectDict()) {
        dictionary->removeObjectForKey("frameEvent");
    }
    return 0;
}

// In the widget rows, the type of the method pointer depends on the event type before it, so a row
// pairing a method with the wrong event type does not compile. Class names here must match those
// the bindings check, or self is refused.
const tern2d_lua::ManualFunction kStudioFunctions[] = {
    {"Widget", "addTouchEventListener",
     addWidgetListener<Widget, ui::TouchEventType, &Widget::addTouchEventListener, kTouchNames>},
    {"CheckBox", "addEventListenerCheckBox",
     addWidgetListener<CheckBox, ui::CheckBoxEventType, &CheckBox::addEventListenerCheckBox, kCheckBoxNames>},
    {"Slider", "addEventListenerSlider",
     addWidgetListener<Slider, ui::SliderEventType, &Slider::addEventListenerSlider, kSliderNames>},
    {"TextField", "addEventListenerTextField",
     addWidgetListener<TextField, ui::TextFiledEventType, &TextField::addEventListenerTextField, kTextFieldNames>},
    {"PageView", "addEventListenerPageView",
     addWidgetListener<PageView, ui::PageViewEventType, &PageView::addEventListenerPageView, kPageViewNames>},
    {"ScrollView", "addEventListenerScrollView",
     addWidgetListener<ScrollView, ui::ScrollviewEventType, &ScrollView::addEventListenerScrollView,
                       kScrollViewNames>},
    {"ListView", "addEventListenerListView",
     addWidgetListener<ListView, ui::ListViewEventType, &ListView::addEventListenerListView, kListViewNames>},
    {"LayoutParameter", "setMargin", LayoutParameter_setMargin},
    {"LayoutParameter", "getMargin", LayoutParameter_getMargin},
    {"CCArmatureAnimation", "setMovementEventCallFunc", CCArmatureAnimation_setMovementEventCallFunc},
    {"CCArmatureAnimation", "setFrameEventCallFunc", CCArmatureAnimation_setFrameEventCallFunc},
    // Two functions under one name: the second, set last, hands what it does not take to the first.
    {"CCArmatureDataManager", "addArmatureFileInfoAsync", CCArmatureDataManager_addArmatureFileInfoAsync00},
    {"CCArmatureDataManager", "addArmatureFileInfoAsync", CCArmatureDataManager_addArmatureFileInfoAsync01},
    {"ActionTimeline", "setFrameEventCallFunc", ActionTimeline_setFrameEventCallFunc},
    {"ActionTimeline", "clearFrameEventCallFunc", ActionTimeline_clearFrameEventCallFunc},
};

} // namespace

// Has to run after the class tables exist, since rows for a class without a table are skipped
// silently.
int register_all_tern2d_studio_manual(lua_State *L)
{
    tern2d_lua::registerManualFunctions(L, kStudioFunctions);
    return 0;
}
