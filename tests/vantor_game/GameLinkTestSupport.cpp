/*
 * Drives a pipe or watches a socket until a condition holds, with a deadline on the steady clock,
 * and records what a piece of Lua text calls. The recorder is a metatable on the globals table, so
 * it answers just for names that are not defined there. C++ and the recorder share one table of
 * calls, which is turned into plain strings before the state closes.
 */
#include "GameLinkTestSupport.h"

#include <poll.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <lua.hpp>

#include "TcpPipeNew.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every global read gives a recorder: calling it appends the global's name and its arguments.
const char *const kRecorder = R"(
local calls = ...
setmetatable(_G, {__index = function(_, name)
    return function(...)
        local call = {name = name, n = select('#', ...), ...}
        calls[#calls + 1] = call
    end
end})
)";

} // namespace

bool PumpUntil(CTcpPipeNew &pipe, const std::function<bool()> &done)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        pipe.Update();
        if (done()) {
            return true;
        }
        if (pipe.GetSocket() >= 0) {
            pollfd wait{pipe.GetSocket(), POLLIN, 0};
            // Incoming data ends this wait early; the 5 ms limit lets conditions that do not
            // depend on input be tested again too.
            poll(&wait, 1, 5);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The condition may have come true during the last wait, so it gets a final test.
    return done();
}

bool WaitReadable(int fd, int bytes)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        int ready = 0;
        // FIONREAD counts the waiting bytes without consuming them, so they are still there for
        // the real reader.
        if (ioctl(fd, FIONREAD, &ready) == 0 && ready >= bytes) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

LuaCallResult RunLuaCall(const std::string &text)
{
    LuaCallResult result;
    lua_State *L = luaL_newstate();
    // The base library has to be open before the recorder runs, as that calls setmetatable and
    // select. Its own functions, such as print, therefore run for real and are not recorded.
    lua_pushcfunction(L, luaopen_base);
    lua_call(L, 0, 0);
    lua_newtable(L);
    // The table stays at this absolute index, so error messages left above it by a failed load or
    // run do no harm.
    int calls = lua_gettop(L);
    luaL_loadstring(L, kRecorder);
    lua_pushvalue(L, calls);
    lua_call(L, 1, 0);

    if (luaL_loadbuffer(L, text.data(), text.size(), "=call") == 0) {
        result.loaded = true;
        result.ran = lua_pcall(L, 0, 0, 0) == 0;
    }
    // Calls made before a runtime error are kept, so the list can be filled even when ran is
    // false.
    int count = static_cast<int>(lua_objlen(L, calls));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, calls, i);
        lua_getfield(L, -1, "name");
        result.called.push_back(lua_tostring(L, -1));
        lua_pop(L, 1);
        // The stored count is used because nil arguments leave holes in the table: f(1, nil) has n
        // = 2 and yields "n:1" and "?:nil".
        lua_getfield(L, -1, "n");
        int n = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        std::vector<std::string> args;
        for (int a = 1; a <= n; ++a) {
            lua_rawgeti(L, -1, a);
            // The exact type is tested, since lua_isstring would accept numbers as well.
            if (lua_type(L, -1) == LUA_TSTRING) {
                size_t length = 0;
                const char *s = lua_tolstring(L, -1, &length);
                args.push_back("s:" + std::string(s, length));
            } else if (lua_type(L, -1) == LUA_TNUMBER) {
                char number[40];
                std::snprintf(number, sizeof(number), "n:%.17g", lua_tonumber(L, -1));
                args.push_back(number);
            } else {
                args.push_back(std::string("?:") + luaL_typename(L, -1));
            }
            lua_pop(L, 1);
        }
        result.args.push_back(args);
        lua_pop(L, 1);
    }
    lua_close(L);
    return result;
}
