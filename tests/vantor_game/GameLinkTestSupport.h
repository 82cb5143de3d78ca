// Helpers for the game-server link tests: pumping a pipe against the loopback stand-in, and running
// a received call text in a bare Lua state to see exactly what a script would be handed.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CTcpPipeNew;

// Calls pipe.Update() until done() holds or five seconds pass; false on time-out.
bool PumpUntil(CTcpPipeNew &pipe, const std::function<bool()> &done);
// Waits until at least bytes bytes are readable on fd (five seconds at most).
bool WaitReadable(int fd, int bytes);

// What one call text does in Lua: whether it loaded and ran, which global functions it called and
// with which arguments (strings as they are, numbers as %.17g).
struct LuaCallResult
{
    bool loaded = false;
    bool ran = false;
    std::vector<std::string> called;          // the name of each function called, in order
    std::vector<std::vector<std::string>> args; // the arguments of each call ("s:" text or "n:" number)
};
// Runs text with every global name resolving to a recording function (only the base library is open).
LuaCallResult RunLuaCall(const std::string &text);
