/*
 * Opens a Lua state in a fixed sequence of steps and runs scripts in it through protected calls.
 * Native code pushes arguments and then names a function by handler id; the function is slipped
 * beneath the arguments, called, and its result turned into an int or collected into an array.
 * Bindings already running share the same Lua stack, so the calling operations restore its height
 * when they finish. m_callDepth tells handleAssert whether a protected call is there to catch an
 * error. A list of open stacks lets holders of a serial or a lua_State find a stack that still
 * lives.
 */
#include "tern2d_support/CCLuaStack.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "tern2d_support/LuaStackGuard.h"
#include "tern2d_support/LuaStudio.h"
#include "tern2d_support/LuaTern2d.h"
#include "tern2d_support/LuaTern2dOutside.h"
#include "tern2d_support/Tern2dLuaLoader.h"
#include "tern2d_support/lua_tern2d_extensions_manual.h"
#include "tern2d_support/lua_tern2d_manual.h"
#include "tern2d_support/lua_tern2d_studio_manual.h"
#include "tern2d_support/platform/linux/CCLuaObjcBridge.h"
#include "tolua/tolua_fast.h"
#include "tolua/tolua_fix.h"
#include "tolua/tolua_number.h"
#include "tolua/tolua_owned.h"
#include "tolua/tolua_root.h"

extern "C" {
#include "lualib.h"
#include "luajit.h"
}

namespace tern2d {

namespace {

// The global `print`: scripts' output is not the engine's log, so it takes any arguments and writes
// nothing.
int lua_print(lua_State *)
{
    return 0;
}

// Registered after luaL_openlibs, so this entry replaces the standard print. The null pair ends
// the list for luaL_register.
const luaL_Reg kGlobalFunctions[] = {
    {"print", lua_print},
    {nullptr, nullptr},
};

// Whether the environment asks for the interpreter only (the JIT compiler is on otherwise).
bool jitDisabledByEnvironment()
{
    // Unset, empty or "0" leaves the compiler on; other text, such as "1" or "no", turns it off.
    const char *value = getenv("VANTOR_LUA_NOJIT");
    return value && *value && strcmp(value, "0") != 0;
}

// One step of opening the state. Later steps rely on the tables of earlier ones; packages added later
// (widgets, hand-written engine bindings) join this list in their place.
struct OpenStep
{
    const char *name;
    void (*open)(lua_State *L);
};

const OpenStep kOpenSteps[] = {
    {"standard libraries",
     [](lua_State *L) {
         luaL_openlibs(L);
         if (jitDisabledByEnvironment()) {
             // Has to follow luaL_openlibs, because opening LuaJIT's jit library switches the
             // compiler on. Index 0 with the engine mode addresses the whole state, not a single
             // function.
             luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
         }
     }},
    // The root table must exist before the first rooted push.
    {"binding runtime", tolua_root_open},
    {"engine bindings", [](lua_State *L) { tolua_Tern2d_open(L); }},
    {"object and function tables", toluafix_open},
    // The hand-written functions replace generated ones of the same name, so they come after them.
    {"hand-written engine bindings", [](lua_State *L) { register_all_tern2d_manual(L); }},
    {"hand-written extension bindings", [](lua_State *L) { register_all_tern2d_extension_manual(L); }},
    {"global functions",
     [](lua_State *L) {
         // "_G" is already a loaded module, so luaL_register adds to the existing global table and
         // leaves that table on the stack, which the pop removes.
         luaL_register(L, "_G", kGlobalFunctions);
         lua_pop(L, 1);
     }},
    {"widget and animation bindings", [](lua_State *L) { tolua_Studio_open(L); }},
    {"native class bridge", [](lua_State *L) { CCLuaObjcBridge::luaopen_luaoc(L); }},
    // Adds functions to the widget and animation classes registered above.
    {"hand-written widget and animation bindings", [](lua_State *L) { register_all_tern2d_studio_manual(L); }},
    // Last: it covers the classes registered above.
    {"fast method lookup", tolua_fast_index_open},
};

// An engine object found at `index` (a live usertype derived from CCObject), else null.
CCObject *toCCObject(lua_State *L, int index)
{
    // The binding runtime's checks take absolute indices only.
    if (index < 0) {
        // With 7 values on the stack, index -1 becomes 7 - 1 + 1 = 7.
        index = lua_gettop(L) + index + 1;
    }
    tolua_Error err;
    if (!lua_isuserdata(L, index) || !tolua_isusertype(L, index, "CCObject", 0, &err)) {
        return nullptr;
    }
    return static_cast<CCObject *>(tolua_tousertype(L, index, nullptr));
}

// Inserts __G__TRACKBACK__ below the value at `functionIndex` (negative) when the scripts define it and
// answers its absolute index; 0 when there is none.
int insertMessageHandler(lua_State *L, int functionIndex)
{
    // Taken before anything is pushed. With 5 values and two arguments, functionIndex is -3 and
    // the function sits at 5 - 3 + 1 = 3; after the insert the handler is at 3, the function at 4
    // and the arguments at 5 and 6.
    const int absoluteFunction = lua_gettop(L) + functionIndex + 1;
    lua_getglobal(L, "__G__TRACKBACK__");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        // lua_pcall reads 0 as "no message handler", so callers pass the answer on unchanged.
        return 0;
    }
    lua_insert(L, absoluteFunction);
    return absoluteFunction;
}

} // namespace

namespace {

// The stacks whose state is open, for native objects that outlive a state (CCLuaStack::openStack).
std::vector<CCLuaStack *> &openStacks()
{
    // Plain pointers that hold no reference: init adds a stack once its state exists and the
    // destructor takes it out, so no entry outlives its stack.
    static std::vector<CCLuaStack *> stacks;
    return stacks;
}

// Incremented before use, so the first stack gets 1 and 0 keeps meaning "never opened".
unsigned long s_lastSerial = 0;

} // namespace

CCLuaStack::CCLuaStack()
    : m_state(nullptr)
    , m_callDepth(0)
    , m_closing(false)
    , m_serial(0)
{
}

CCLuaStack *CCLuaStack::openStack(unsigned long serial)
{
    for (CCLuaStack *stack : openStacks()) {
        if (stack->m_serial == serial) {
            return stack;
        }
    }
    return nullptr;
}

// Compares with the main state's pointer only. A coroutine has a lua_State of its own, so passing
// one yields null.
CCLuaStack *CCLuaStack::stackOfState(lua_State *L)
{
    for (CCLuaStack *stack : openStacks()) {
        if (stack->m_state == L) {
            return stack;
        }
    }
    return nullptr;
}

CCLuaStack::~CCLuaStack()
{
    // The game keeps its one state for the whole run; closing it here lets tests open states in turn.
    // Objects still alive keep their Lua id, which a later state records again on their next push.
    std::vector<CCLuaStack *> &open = openStacks();
    // Leaves the list before lua_close, so finalizers that run during the close can no longer find
    // this stack by serial or state.
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
    if (m_state) {
        // Set before lua_close so that a remove call arriving while the state is being torn down
        // returns at once and leaves its tables alone.
        m_closing = true;
        lua_close(m_state);
        m_state = nullptr;
    }
}

CCLuaStack *CCLuaStack::create()
{
    CCLuaStack *stack = new CCLuaStack();
    stack->init();
    stack->autorelease();
    return stack;
}

bool CCLuaStack::init()
{
    tolua_fast_new_generation();
    m_state = luaL_newstate();
    if (!m_state) {
        CCLog("CCLuaStack::init: the Lua state could not be created");
        return false;
    }
    m_serial = ++s_lastSerial;
    // Listed before the steps run, so openStack and stackOfState already answer for this state
    // while the bindings are being opened.
    openStacks().push_back(this);
    for (const OpenStep &step : kOpenSteps) {
        step.open(m_state);
    }
    // Needs the package table that the standard libraries step created. The settop after it drops
    // whatever the steps left behind, so the stack starts out empty.
    addLuaLoader(tern2d_lua_loader);
    lua_settop(m_state, 0);
    return true;
}

void CCLuaStack::addSearchPath(const char *path)
{
    if (!m_state || !path) {
        return;
    }
    LuaStackRestore restore(m_state);
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "path");
    const char *current = lua_tostring(m_state, -1);
    // A path of "/scripts" turns "./?.lua" into "./?.lua;/scripts/?.lua"; being last, it is
    // searched after the existing entries. The stack now holds package, the old path and the new
    // one, which puts package at -3.
    lua_pushfstring(m_state, "%s;%s/?.lua", current ? current : "", path);
    lua_setfield(m_state, -3, "path");
}

void CCLuaStack::addLuaLoader(lua_CFunction func)
{
    if (!m_state || !func) {
        return;
    }
    LuaStackRestore restore(m_state);
    lua_getglobal(m_state, "package");
    lua_getfield(m_state, -1, "loaders");
    if (!lua_istable(m_state, -1)) {
        return;
    }
    const int loaders = lua_gettop(m_state);
    // Shifts entries from the end downwards, so none is overwritten before it has been copied.
    // With 4 loaders, 4 moves to 5, 3 to 4 and 2 to 3, which frees slot 2. Entry 1, Lua's
    // package.preload lookup, stays first.
    for (int i = static_cast<int>(lua_objlen(m_state, loaders)) + 1; i > 2; --i) {
        lua_rawgeti(m_state, loaders, i - 1);
        lua_rawseti(m_state, loaders, i);
    }
    lua_pushcfunction(m_state, func);
    lua_rawseti(m_state, loaders, 2);
}

void CCLuaStack::removeScriptObjectByCCObject(CCObject *object)
{
    if (!m_state || m_closing || !object) {
        return;
    }
    // Both steps work from the object itself, its address and its scriptObjectId, so this must be
    // called while the object can still be read.
    tern2d_lua::forgetTextureAtlas(m_state, object);
    toluafix_remove_ccobject_by_refid(m_state, object->scriptObjectId);
}

void CCLuaStack::removeScriptObjectByPointer(void *object)
{
    if (!m_state || m_closing || !object) {
        return;
    }
    toluafix_remove_plain_object(m_state, object);
}

void CCLuaStack::removeScriptHandler(int handler)
{
    if (!m_state || m_closing || handler == 0) {
        return;
    }
    toluafix_remove_function_by_refid(m_state, handler);
}

int CCLuaStack::reallocateScriptHandler(int handler)
{
    if (!m_state) {
        return -1;
    }
    LuaStackRestore restore(m_state);
    if (!pushFunctionByHandler(handler)) {
        return -1;
    }
    // Stores the same function a second time under a new id. The old id is not removed here, so
    // each of the two needs its own removeScriptHandler.
    return toluafix_ref_function(m_state, lua_gettop(m_state), 0);
}

int CCLuaStack::executeString(const char *code)
{
    if (!m_state || !code) {
        return 0;
    }
    LuaStackRestore restore(m_state);
    // A compile error leaves a message string instead of a function; executeFunction finds no
    // function there, pops it and answers 0, so the load result needs no check of its own.
    luaL_loadstring(m_state, code);
    return executeFunction(0);
}

int CCLuaStack::executeScriptFile(const char *filename)
{
    if (!m_state || !filename) {
        return 1;
    }
    LuaStackRestore restore(m_state);
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(filename);
    // Raised around the run so that an assert failing inside the script becomes a Lua error, which
    // the lua_pcall below catches. Whatever the script returns is discarded by the restore, since
    // LUA_MULTRET may leave several values.
    ++m_callDepth;
    int error = luaL_loadfile(m_state, path.c_str());
    if (error == 0) {
        error = lua_pcall(m_state, 0, LUA_MULTRET, 0);
    }
    --m_callDepth;
    return error ? 1 : 0;
}

int CCLuaStack::executeGlobalFunction(const char *functionName)
{
    if (!m_state || !functionName) {
        return 0;
    }
    LuaStackRestore restore(m_state);
    lua_getglobal(m_state, functionName);
    if (!lua_isfunction(m_state, -1)) {
        CCLog("executeGlobalFunction: no global function '%s'", functionName);
        return 0;
    }
    return executeFunction(0);
}

void CCLuaStack::clean()
{
    if (m_state) {
        lua_settop(m_state, 0);
    }
}

void CCLuaStack::pushInt(int intValue)
{
    lua_pushinteger(m_state, intValue);
}

void CCLuaStack::pushFloat(float floatValue)
{
    lua_pushnumber(m_state, floatValue);
}

void CCLuaStack::pushBoolean(bool boolValue)
{
    lua_pushboolean(m_state, boolValue);
}

void CCLuaStack::pushString(const char *stringValue)
{
    // lua_pushstring pushes nil for a null pointer, so one value is pushed either way.
    lua_pushstring(m_state, stringValue);
}

void CCLuaStack::pushString(const char *stringValue, int length)
{
    // A negative length would turn into a huge size_t, so it is raised to 0 and pushes an empty
    // string.
    lua_pushlstring(m_state, stringValue, std::max(length, 0));
}

void CCLuaStack::pushNil()
{
    lua_pushnil(m_state);
}

void CCLuaStack::pushCCObject(CCObject *object, const char *typeName)
{
    if (!object) {
        lua_pushnil(m_state);
        return;
    }
    LuaStackCheck check(m_state, 1, "CCLuaStack::pushCCObject");
    // The height is the only sign of whether the push worked: unchanged means nothing was pushed.
    // The given type is tried first, then CCObject, and finally nil, so the caller's argument
    // count stays right.
    const int top = lua_gettop(m_state);
    toluafix_pushusertype_ccobject(m_state, static_cast<int>(object->objectId), &object->scriptObjectId, object,
                                   typeName ? typeName : "CCObject");
    // A class name the bindings never registered pushes nothing; the callers count on one value.
    if (lua_gettop(m_state) == top) {
        toluafix_pushusertype_ccobject(m_state, static_cast<int>(object->objectId), &object->scriptObjectId,
                                       object, "CCObject");
    }
    if (lua_gettop(m_state) == top) {
        lua_pushnil(m_state);
    }
}

void CCLuaStack::pushCCLuaValue(const CCLuaValue &value)
{
    LuaStackCheck check(m_state, 1, "CCLuaStack::pushCCLuaValue");
    switch (value.getType()) {
    case CCLuaValueTypeInt:
        pushInt(value.intValue());
        break;
    case CCLuaValueTypeFloat:
        pushFloat(value.floatValue());
        break;
    case CCLuaValueTypeBoolean:
        pushBoolean(value.booleanValue());
        break;
    case CCLuaValueTypeString:
        // Passes the size along, so text with embedded zero bytes arrives whole.
        pushString(value.stringValue().c_str(), static_cast<int>(value.stringValue().size()));
        break;
    case CCLuaValueTypeDict:
        pushCCLuaValueDict(value.dictValue());
        break;
    case CCLuaValueTypeArray:
        pushCCLuaValueArray(value.arrayValue());
        break;
    case CCLuaValueTypeCCObject:
        pushCCObject(value.ccobjectValue(), value.getObjectTypename().c_str());
        break;
    }
}

void CCLuaStack::pushCCLuaValueDict(const CCLuaValueDict &dict)
{
    // Nested dictionaries and arrays recurse through pushCCLuaValue. It adds exactly one value, so
    // with key and value pushed the table is at -3, and lua_rawset takes both off again.
    lua_newtable(m_state);
    for (const auto &entry : dict) {
        lua_pushlstring(m_state, entry.first.data(), entry.first.size());
        pushCCLuaValue(entry.second);
        lua_rawset(m_state, -3);
    }
}

void CCLuaStack::pushCCLuaValueArray(const CCLuaValueArray &array)
{
    lua_newtable(m_state);
    // Lua lists count from 1, so the first element lands at [1].
    int index = 1;
    for (const CCLuaValue &value : array) {
        pushCCLuaValue(value);
        lua_rawseti(m_state, -2, index++);
    }
}

bool CCLuaStack::pushFunctionByHandler(int handler)
{
    toluafix_get_function_by_refid(m_state, handler);
    if (!lua_isfunction(m_state, -1)) {
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

int CCLuaStack::executeFunction(int numArgs)
{
    // Never pops more than the stack holds: with numArgs 2 but only 2 values present, count is 2,
    // less than the 3 needed, so both are dropped and the answer is 0.
    const int count = std::min(std::max(numArgs, 0) + 1, lua_gettop(m_state));
    if (count < numArgs + 1 || !lua_isfunction(m_state, -(numArgs + 1))) {
        lua_pop(m_state, count);
        return 0;
    }
    // Starts after the early exit, because only from here on is the net change exactly the
    // function and its arguments.
    LuaStackCheck check(m_state, -(numArgs + 1), "CCLuaStack::executeFunction");
    const int messageHandler = insertMessageHandler(m_state, -(numArgs + 1));

    ++m_callDepth;
    const int error = lua_pcall(m_state, numArgs, 1, messageHandler);
    --m_callDepth;

    int result = 0;
    if (!error) {
        // lua_isnumber also accepts numeric strings, so both 3.7 and "3.7" give 3. It is tested
        // before the boolean case; nil, tables and other text keep the 0.
        if (lua_isnumber(m_state, -1)) {
            result = tolua_number_cast<int>(lua_tonumber(m_state, -1));
        } else if (lua_isboolean(m_state, -1)) {
            result = lua_toboolean(m_state, -1) ? 1 : 0;
        }
    }
    // The result, or the error object; then the message handler.
    lua_pop(m_state, messageHandler ? 2 : 1);
    return result;
}

int CCLuaStack::executeFunctionByHandler(int handler, int numArgs)
{
    // The height below the arguments. With 5 values and numArgs 2 it is 3, and the final settop
    // returns there whether or not the handler had a function.
    const int base = std::max(lua_gettop(m_state) - std::max(numArgs, 0), 0);
    int result = 0;
    if (pushFunctionByHandler(handler)) {
        if (numArgs > 0) {
            // Turns a, b, f into f, a, b, the order lua_pcall expects.
            lua_insert(m_state, -(numArgs + 1));
        }
        result = executeFunction(numArgs);
    }
    lua_settop(m_state, base);
    return result;
}

int CCLuaStack::executeFunctionReturnArray(int handler, int numArgs, int numResults, CCArray *results)
{
    if (!results) {
        return 0;
    }
    const int base = std::max(lua_gettop(m_state) - std::max(numArgs, 0), 0);
    if (!pushFunctionByHandler(handler)) {
        lua_settop(m_state, base);
        return 1;
    }
    if (numArgs > 0) {
        lua_insert(m_state, -(numArgs + 1));
    }
    const int messageHandler = insertMessageHandler(m_state, -(numArgs + 1));

    ++m_callDepth;
    // lua_pcall pads missing results with nil and cuts off extra ones, so exactly numResults
    // values are there to read. numResults must be a real count; the loop would collect nothing
    // for LUA_MULTRET.
    const int error = lua_pcall(m_state, numArgs, numResults, messageHandler);
    --m_callDepth;
    if (error) {
        lua_settop(m_state, base);
        return 0;
    }
    // Reads from the top down: a handler returning 10, 20 fills the array with 20, 10. Skipped
    // values leave no gap, so positions shift when a result is nil.
    for (int i = 0; i < numResults; ++i) {
        if (lua_isboolean(m_state, -1)) {
            results->addObject(CCBool::create(lua_toboolean(m_state, -1) != 0));
        } else if (lua_type(m_state, -1) == LUA_TNUMBER) {
            // Checks the exact type, unlike executeFunction, so the string "12" stays a string
            // instead of becoming a number.
            results->addObject(CCDouble::create(lua_tonumber(m_state, -1)));
        } else if (lua_type(m_state, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char *text = lua_tolstring(m_state, -1, &length);
            results->addObject(CCString::create(std::string(text, length)));
        } else if (CCObject *object = toCCObject(m_state, -1)) {
            results->addObject(object);
        }
        lua_pop(m_state, 1);
    }
    // Also removes the message handler, which still lies beneath the results.
    lua_settop(m_state, base);
    return 1;
}

bool CCLuaStack::handleAssert(const char *msg)
{
    if (m_callDepth == 0) {
        // Without a protected call to catch it, lua_error would end in Lua's panic function, so
        // the caller has to deal with the assert itself.
        return false;
    }
    lua_pushfstring(m_state, "ASSERT FAILED ON LUA EXECUTE: %s", msg ? msg : "unknown");
    // Does not return: control jumps to the innermost protected call, and the return below is
    // never reached.
    lua_error(m_state);
    return true;
}

} // namespace tern2d
