// Hostile bytes from the game server, through everything the client does with them: the pipe's ring
// cuts them into frames (over a socket pair, in chunks), each payload is unscrambled and decoded, and
// its call text built. Every frame must come out as a plain reading of the stream says, and every
// call text must be refused or load as exactly one call of the named function with exactly the
// decoded arguments: nothing in a server string may become code.
//
// Input: byte 0 bit 0 set moves the ring's head to 65536 - 1 - (byte 0 >> 1) first, so frames wrap
// the ring's end; byte 1 sets the chunk size of the writes; the rest is the stream from the server.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <lua.hpp>

#include "EncodeDecode.h"
#include "MsgEncodeKey.h"
#include "TcpGameServer.h"

namespace {

// Each global read in the call's environment yields a recorder for that name path; calling one
// records the path and the arguments.
const char *const kRecorder = R"(
local calls = ...
local function proxy(path)
    return setmetatable({}, {
        __index = function(_, key) return proxy(path .. "." .. tostring(key)) end,
        __call = function(_, ...) calls[#calls + 1] = {name = path, n = select('#', ...), ...} end,
    })
end
return setmetatable({}, {__index = function(_, key) return proxy(tostring(key)) end,
                         __newindex = function() error("assignment") end})
)";

struct LuaChecker
{
    lua_State *L = nullptr;
    int callsRef = LUA_NOREF;
    int envRef = LUA_NOREF;

    LuaChecker()
    {
        L = luaL_newstate();
        lua_pushcfunction(L, luaopen_base);
        lua_call(L, 0, 0);
        lua_pushcfunction(L, luaopen_string);
        lua_call(L, 0, 0);
        luaL_loadstring(L, kRecorder);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        callsRef = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_call(L, 1, 1);
        envRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
};

void tooLong(lua_State *L, lua_Debug *)
{
    luaL_error(L, "instruction limit");
}

// The text inside a long-bracket token, or false when the token is not one.
bool longStringContent(const std::string &token, std::string &content)
{
    if (token.size() < 4 || token[0] != '[') {
        return false;
    }
    size_t level = 0;
    while (1 + level < token.size() && token[1 + level] == '=') {
        ++level;
    }
    size_t open = level + 2;
    if (token.size() < 2 * open) {
        return false;
    }
    content = token.substr(open, token.size() - 2 * open);
    return true;
}

void checkCall(const std::string &call, std::vector<std::string> tokens)
{
    // A lone empty argument leaves "name()": a call without arguments.
    if (tokens.size() == 2 && tokens[1].empty()) {
        tokens.pop_back();
    }
    static LuaChecker checker;
    lua_State *L = checker.L;
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, call.data(), call.size(), "=call") != 0) {
        // Only an empty token (a value-less tag) may leave a call that does not load.
        bool emptyArgument = false;
        for (size_t i = 1; i < tokens.size(); ++i) {
            emptyArgument = emptyArgument || tokens[i].empty();
        }
        if (!emptyArgument) {
            std::abort();
        }
        lua_settop(L, top);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, checker.envRef);
    lua_setfenv(L, -2);
    lua_rawgeti(L, LUA_REGISTRYINDEX, checker.callsRef);
    const int calls = lua_gettop(L);
    for (int i = static_cast<int>(lua_objlen(L, calls)); i > 0; --i) {
        lua_pushnil(L);
        lua_rawseti(L, calls, i);
    }
    lua_pushvalue(L, calls - 1);
    lua_sethook(L, tooLong, LUA_MASKCOUNT, 100000);
    const int status = lua_pcall(L, 0, 0, 0);
    lua_sethook(L, nullptr, 0, 0);
    if (status != 0 || lua_objlen(L, calls) != 1) {
        std::abort();
    }
    lua_rawgeti(L, calls, 1);
    lua_getfield(L, -1, "name");
    if (tokens[0] != lua_tostring(L, -1)) {
        std::abort();
    }
    lua_getfield(L, -2, "n");
    if (lua_tointeger(L, -1) != static_cast<lua_Integer>(tokens.size() - 1)) {
        std::abort();
    }
    lua_pop(L, 2);
    for (size_t i = 1; i < tokens.size(); ++i) {
        lua_rawgeti(L, -1, static_cast<int>(i));
        std::string content;
        if (longStringContent(tokens[i], content)) {
            size_t length = 0;
            const char *s = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
            if (s == nullptr || std::string(s, length) != content) {
                std::abort();
            }
        } else if (lua_type(L, -1) != LUA_TNUMBER || lua_tonumber(L, -1) != std::strtod(tokens[i].c_str(), nullptr)) {
            std::abort();
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

// The frames a plain reading of the stream gives: frames above 16384 bytes skipped whole.
std::vector<std::string> referenceFrames(const uint8_t *data, size_t size)
{
    std::vector<std::string> frames;
    size_t position = 0;
    while (position + 2 <= size) {
        size_t frame = (data[position] | (data[position + 1] << 8)) + 2u;
        if (frame <= static_cast<size_t>(CTcpPipeNew::kMaxFrameSize) && position + frame > size) {
            break;
        }
        if (frame <= static_cast<size_t>(CTcpPipeNew::kMaxFrameSize)) {
            frames.emplace_back(reinterpret_cast<const char *>(data) + position + 2, frame - 2);
        }
        position += frame;
    }
    return frames;
}

void pump(CTcpPipeNew &pipe, int reader)
{
    for (int round = 0; round < 64; ++round) {
        pipe.Update();
        int waiting = 0;
        if (pipe.GetSocket() < 0 || ioctl(reader, FIONREAD, &waiting) != 0 || waiting == 0) {
            return;
        }
    }
}

void writeAll(CTcpPipeNew &pipe, int reader, int writer, const uint8_t *data, size_t size, size_t chunk)
{
    while (size > 0) {
        ssize_t written = write(writer, data, std::min(size, chunk));
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
        }
        pump(pipe, reader);
        if (pipe.GetSocket() < 0) {
            std::abort(); // nothing in the stream may close the link
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const uint8_t flags = data[0];
    const size_t chunk = 1 + static_cast<size_t>(data[1]) * 97;
    data += 2;
    size -= 2;

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        return 0;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    CTcpGameServer link;
    CTcpPipeNew &pipe = *link.GetPipe();
    if (!pipe.Attach(fds[0])) {
        std::abort();
    }

    if (flags & 1) {
        // Whole frames that bring the head to 65535 - (flags >> 1), then drop them.
        const size_t target = 65535 - (flags >> 1);
        std::string lead;
        for (int i = 0; i < 3; ++i) {
            lead += std::string("\xFE\x3F", 2) + std::string(16382, '\0');
        }
        const size_t last = target - lead.size() - 2;
        lead += std::string(1, static_cast<char>(last & 0xFF)) + std::string(1, static_cast<char>(last >> 8));
        lead += std::string(last, '\0');
        writeAll(pipe, fds[0], fds[1], reinterpret_cast<const uint8_t *>(lead.data()), lead.size(), lead.size());
        std::string drop;
        while (pipe.TryGetData(drop)) {
        }
    }

    writeAll(pipe, fds[0], fds[1], data, size, chunk);
    pump(pipe, fds[0]);

    const std::vector<std::string> expected = referenceFrames(data, size);
    std::string payload;
    size_t index = 0;
    while (pipe.TryGetData(payload)) {
        if (index >= expected.size() || payload != expected[index]) {
            std::abort();
        }
        ++index;

        std::string plain = payload;
        ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&plain[0]), plain.size());
        std::vector<std::string> tokens;
        BuildTokens(plain, tokens);

        std::string call;
        std::string scrambled = payload;
        // The refusal log would drown the fuzzer's own output.
        const bool accepted = !tokens.empty() && CTcpGameServer::IsNamePath(tokens[0]);
        if (accepted != (accepted && CTcpGameServer::PayloadToLuaCall(scrambled, call))) {
            std::abort();
        }
        if (!accepted) {
            continue;
        }
        // The text way agrees with the token list whenever the name is a name path.
        std::string text;
        scrambled = payload;
        CTcpGameServer::Decode(scrambled, text);
        CTcpGameServer::BuildLuaFuncString(text);
        if (text != call) {
            std::abort();
        }
        checkCall(call, tokens);
    }
    if (index != expected.size()) {
        std::abort();
    }
    close(fds[1]);
    return 0;
}
