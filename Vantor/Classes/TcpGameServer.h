// The client's side of the game-server protocol: owns the pipe, scrambles the scripts' texts into
// frames and turns each received payload of typed tokens into the text of one Lua function call.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "TcpPipeNew.h"

class CTcpGameServer
{
public:
    CTcpGameServer();
    virtual ~CTcpGameServer();
    CTcpGameServer(const CTcpGameServer &) = delete;
    CTcpGameServer &operator=(const CTcpGameServer &) = delete;

    // One frame holding the scrambled text; an empty text sends nothing and is no failure. False when
    // the pipe refused the frame (no link, or the link dropped while making room for it).
    bool SendMsg(const std::string &text);
    static void Encode(const std::string &in, std::string &out);
    // Unscrambles the payload in place, then the token texts joined with spaces.
    static void Decode(std::string &payload, std::string &out);
    // The next received message as a Lua call text; false when none is left. Messages whose function
    // name is not a name path are dropped on the way (logged without their content).
    bool GetMsgAsLuaFunction(std::string &out);
    // Joined token texts to call form: "T0 T1 T2" becomes "T0(T1,T2)", "T0" becomes "T0()". Spaces
    // inside long-bracket strings are kept.
    static void BuildLuaFuncString(std::string &text);
    std::string GetLocalIP();

    CTcpPipeNew *GetPipe() { return m_pipe; }

    // Unscrambles a payload in place and builds its call: name "(" arguments joined by "," ")". False,
    // with a log line, when the name is not a name path.
    static bool PayloadToLuaCall(std::string &payload, std::string &out);
    // An identifier (ASCII letters, digits, '_', not a Lua keyword), optionally dotted: "a", "a.b_2".
    static bool IsNamePath(const std::string &name);

private:
    CTcpPipeNew *m_pipe;
};
