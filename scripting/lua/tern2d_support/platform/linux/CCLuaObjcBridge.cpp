/*
 * Lets scripts call registered native functions by class and method name and hands the results
 * back as Lua values. A call is checked, turned into a selector and looked up in
 * CCNativeClassRegistry; only then is the argument table converted and the method run. The
 * registered return type chooses how the result is converted, and object results go through
 * pushValue, which recurses into dictionaries. Failures found on the way come back as false and a
 * code, not as a Lua error.
 */
#include "tern2d_support/platform/linux/CCLuaObjcBridge.h"

#include <cstdio>
#include <exception>
#include <string>

#include "tolua/tolua_number.h"

namespace tern2d {

namespace {

// The platform log of the bridge: standard error, one line each.
void platformLog(const char *format, const char *text)
{
    // The text goes in only as an argument of the format, so a percent sign in it prints
    // unchanged.
    fprintf(stderr, format, text);
    fputc('\n', stderr);
    fflush(stderr);
}

int pushFailure(lua_State *L, int code)
{
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

// The argument table at `index` as a dictionary. Keys are read from a copy, so that converting a number
// key to text never disturbs the traversal.
CCNativeValue::Dictionary readArguments(lua_State *L, int index)
{
    // The index must be absolute: the nil pushed next would shift a relative one.
    CCNativeValue::Dictionary arguments;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // key value
        lua_pushvalue(L, -2); // key value keycopy
        const char *key = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                              ? lua_tostring(L, -1)
                              : nullptr;
        if (key) {
            // The value is at -2, below the key copy. lua_type keeps the string "5" text, while
            // the number 5 becomes a float.
            switch (lua_type(L, -2)) {
            case LUA_TNUMBER:
                // Whole numbers above 2^24 can round: 16777217 arrives as 16777216.
                arguments[key] = CCNativeValue::floating(static_cast<float>(lua_tonumber(L, -2)));
                break;
            case LUA_TBOOLEAN:
                arguments[key] = CCNativeValue::boolean(lua_toboolean(L, -2) != 0);
                break;
            case LUA_TSTRING:
                arguments[key] = CCNativeValue::string(lua_tostring(L, -2));
                break;
            case LUA_TFUNCTION:
                // The id has type code 'i', which tells it from a script's number, always 'f'.
                arguments[key] = CCNativeValue::integer(CCLuaBridge::retainLuaFunction(L, -2, nullptr));
                break;
            default:
                break;
            }
        }
        // Drops key copy and value; lua_next needs the original key on top to continue.
        lua_pop(L, 2); // key
    }
    return arguments;
}

} // namespace

void CCLuaObjcBridge::luaopen_luaoc(lua_State *L)
{
    s_luaState = L;
    lua_newtable(L);
    lua_pushstring(L, "callStaticMethod");
    lua_pushcfunction(L, callObjcStaticMethod);
    lua_rawset(L, -3);
    lua_setglobal(L, "CCLuaObjcBridge");
}

int CCLuaObjcBridge::callObjcStaticMethod(lua_State *L)
{
    // A nil written out as third argument counts here, an omitted one does not. lua_isstring
    // accepts numbers too.
    if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2)) {
        return pushFailure(L, kCCLuaBridgeErrorInvalidParameters);
    }
    const std::string className = lua_tostring(L, 1);
    const std::string methodName = lua_tostring(L, 2);

    CCNativeClassRegistry *registry = CCNativeClassRegistry::sharedRegistry();
    if (!registry->hasClass(className)) {
        return pushFailure(L, kCCLuaBridgeErrorClassNotFound);
    }
    const bool hasArguments = lua_istable(L, 3);
    if (methodName.empty()) {
        return pushFailure(L, kCCLuaBridgeErrorMethodNotFound);
    }
    // With a table "buy" becomes "buy:"; with any other third argument the selector stays "buy"
    // and that value is ignored.
    const std::string selector = hasArguments ? methodName + ":" : methodName;
    const CCNativeClassRegistry::Entry *entry = registry->findMethod(className, selector);
    if (!entry) {
        return pushFailure(L, kCCLuaBridgeErrorMethodSignature);
    }

    // Converted only after the lookup succeeded, so a failed lookup retains no script function.
    CCNativeValue::Dictionary arguments;
    if (hasArguments) {
        arguments = readArguments(L, 3);
    }

    CCNativeValue result;
    std::string exceptionText;
    bool failed = false;
    // The handlers only record the failure; the Lua results are pushed after they have ended.
    try {
        result = entry->method(hasArguments ? &arguments : nullptr);
    } catch (const std::exception &e) {
        failed = true;
        exceptionText = e.what();
    } catch (...) {
        failed = true;
        exceptionText = "unknown exception";
    }
    if (failed) {
        platformLog("EXCEPTION THROW: %s", exceptionText.c_str());
        return pushFailure(L, kCCLuaBridgeErrorExceptionOccurred);
    }

    lua_pushboolean(L, 1);
    const std::string &type = entry->returnType;
    if (type.empty() || type == "v") {
        // The nil keeps the count at two results.
        lua_pushnil(L);
    } else if (type == "@") {
        pushValue(L, result);
    } else if (type == "c") {
        // The registered type decides here, not the result's kind: a null or text result has
        // number 0 and gives false.
        lua_pushboolean(L, result.numberValue() != 0);
    } else if (type == "i") {
        lua_pushinteger(L, tolua_number_cast<int>(result.numberValue()));
    } else if (type == "f") {
        lua_pushnumber(L, static_cast<float>(result.numberValue()));
    } else {
        platformLog("not support return type = %s", type.c_str());
        lua_pushnil(L);
    }
    return 2;
}

// Each kind pushes exactly one value, so in the dictionary branch the table is at -3 when
// lua_rawset runs.
void CCLuaObjcBridge::pushValue(lua_State *L, const CCNativeValue &value)
{
    switch (value.kind()) {
    case CCNativeValue::kNull:
        lua_pushnil(L);
        break;
    case CCNativeValue::kNumber:
        if (value.typeCode() == 'c') {
            lua_pushboolean(L, value.numberValue() != 0);
        } else if (value.typeCode() == 'i') {
            lua_pushinteger(L, tolua_number_cast<int>(value.numberValue()));
        } else {
            lua_pushnumber(L, static_cast<float>(value.numberValue()));
        }
        break;
    case CCNativeValue::kString:
    case CCNativeValue::kOther:
        lua_pushlstring(L, value.text().data(), value.text().size());
        break;
    case CCNativeValue::kDictionary:
        lua_newtable(L);
        for (const auto &entry : value.entries()) {
            lua_pushlstring(L, entry.first.data(), entry.first.size());
            // A null entry pushes nil, which leaves its key absent from the table.
            pushValue(L, entry.second);
            lua_rawset(L, -3);
        }
        break;
    }
}

} // namespace tern2d
