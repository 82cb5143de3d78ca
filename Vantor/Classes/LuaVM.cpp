#include "LuaVM.h"

#include "SourceLog.h"
#include "tern2d_support/LuaStackGuard.h"

namespace {

// Message handler: the error with a traceback from level 2 when debug.traceback is usable, otherwise
// the error value as it came.
int ErrorHandle(lua_State *L)
{
    lua_getglobal(L, "debug");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 1;
    }
    lua_getfield(L, -1, "traceback");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_pushinteger(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// The handler is made once per state and kept in the registry: a new closure for every server message
// would only feed the collector.
const char kErrorHandleKey = 0;

void pushErrorHandle(lua_State *L)
{
    lua_pushlightuserdata(L, const_cast<char *>(&kErrorHandleKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_iscfunction(L, -1)) {
        return;
    }
    lua_pop(L, 1);
    lua_pushcfunction(L, ErrorHandle);
    lua_pushlightuserdata(L, const_cast<char *>(&kErrorHandleKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The names of the globals the runtime defined (ScriptVM::snapshotRuntimeGlobals), a table of name ->
// true in the registry.
const char kRuntimeGlobalsKey = 0;

// GetGlobal(name): the global named by a string or number argument; nil for anything else.
int GetGlobal(lua_State *L)
{
    if (!lua_isstring(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 1);
    lua_tostring(L, -1); // a number becomes its text, as a name
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

} // namespace

void ScriptVM::setLuaState(lua_State *L)
{
    m_state = L;
    m_scriptChunks.forget();
    if (L == nullptr) {
        return;
    }
    lua_pushcfunction(L, GetGlobal);
    lua_setglobal(L, "GetGlobal");
}

bool ScriptVM::callString(const char *text)
{
    if (m_state == nullptr || text == nullptr) {
        return false;
    }
    lua_State *L = m_state;
    tern2d::LuaStackRestore restore(L); // also when an exception leaves
    pushErrorHandle(L);
    const int handler = lua_gettop(L);
    if (luaL_loadstring(L, text) != 0) {
        lua_tostring(L, -1);
        return false;
    }
    if (lua_pcall(L, 0, LUA_MULTRET, handler) != 0) {
        lua_tostring(L, -1);
        return false;
    }
    return true;
}

void ScriptVM::setUserTypePointer(const char *name, const char *typeName, void *pointer)
{
    if (m_state == nullptr || name == nullptr) {
        return;
    }
    lua_State *L = m_state;
    tern2d::LuaStackRestore restore(L);
    bool registered = false;
    if (pointer != nullptr && typeName != nullptr) {
        // The push needs the type's metatable: for a type no binding registered it would fault.
        luaL_getmetatable(L, typeName);
        registered = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!registered) {
            SOURCE_LOG("setUserTypePointer: unregistered Lua type, global set to nil");
        }
    }
    if (registered) {
        tolua_pushusertype(L, pointer, typeName);
    } else {
        lua_pushnil(L);
    }
    lua_setglobal(L, name);
}

void ScriptVM::snapshotRuntimeGlobals()
{
    if (m_state == nullptr) {
        return;
    }
    lua_State *L = m_state;
    tern2d::LuaStackRestore restore(L);
    lua_pushlightuserdata(L, const_cast<char *>(&kRuntimeGlobalsKey));
    lua_newtable(L);
    const int names = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        lua_pop(L, 1);
        // Only string keys are names. The key is copied before use, so lua_next gets it back unchanged.
        if (lua_type(L, -1) == LUA_TSTRING) {
            lua_pushvalue(L, -1);
            lua_pushboolean(L, 1);
            lua_rawset(L, names);
        }
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

ScriptVM::NameCheck ScriptVM::checkScriptFunction(const std::string &namePath)
{
    if (m_state == nullptr) {
        return NameCheck::NoSnapshot;
    }
    lua_State *L = m_state;
    tern2d::LuaStackRestore restore(L);
    const size_t firstDot = namePath.find('.');
    const std::string first = namePath.substr(0, firstDot);

    lua_pushlightuserdata(L, const_cast<char *>(&kRuntimeGlobalsKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        return NameCheck::NoSnapshot;
    }
    // Two underscores start the runtime's names: metamethods (a class table's __index lookup) and the
    // hooks it calls (__G__TRACKBACK__), wherever a script keeps them.
    for (size_t start = 0; start != std::string::npos;) {
        if (namePath.compare(start, 2, "__") == 0) {
            return NameCheck::ReservedName;
        }
        start = namePath.find('.', start);
        start = start == std::string::npos ? start : start + 1;
    }
    lua_pushlstring(L, first.data(), first.size());
    lua_rawget(L, -2);
    if (first == "_G" || !lua_isnil(L, -1)) {
        return NameCheck::RuntimeName;
    }

    // Each segment is read raw from the table the one before it found.
    lua_pushlstring(L, first.data(), first.size());
    lua_rawget(L, LUA_GLOBALSINDEX);
    size_t start = firstDot;
    while (start != std::string::npos) {
        const size_t dot = namePath.find('.', start + 1);
        const std::string segment =
            namePath.substr(start + 1, dot == std::string::npos ? std::string::npos : dot - start - 1);
        if (!lua_istable(L, -1) || segment.empty()) {
            return NameCheck::NotAFunction;
        }
        lua_pushlstring(L, segment.data(), segment.size());
        lua_rawget(L, -2);
        start = dot;
    }
    // A C function is the runtime's, wherever a script table keeps it.
    if (lua_type(L, -1) != LUA_TFUNCTION || lua_iscfunction(L, -1)) {
        return NameCheck::NotAFunction;
    }
    // A Lua function is the game's only when its code is one of the game's script files: the binding
    // runtime makes Lua functions too, and a script can make one from any string.
    lua_Debug info;
    if (lua_getinfo(L, ">S", &info) == 0 || !m_scriptChunks.isScriptFile(info.source)) {
        return NameCheck::NotScriptCode;
    }
    return NameCheck::ScriptFunction;
}
