#include "GameManager.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "EncodeDecode.h"
#include "LuaVM.h"
#include "SourceLog.h"
#include "TcpGameServer.h"

namespace {

const int kConnectTimeoutSeconds = 2;
// The largest text one frame carries: the send buffer less the frame's two length bytes.
const size_t kLargestSendText = CTcpPipeNew::kSendBufferSize - 2;

// One text argument of a queued Lua call. Long brackets keep the text as it is unless it holds a
// carriage return or starts with a newline, which a long string would change; those go as an escaped
// quoted string instead.
std::string LuaTextArg(const char *text)
{
    const std::string s = text != nullptr ? text : "";
    if (s.find('\r') == std::string::npos && (s.empty() || s[0] != '\n')) {
        return QuoteLongString(s);
    }
    std::string quoted = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 32 || c == 127) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\%03u", c);
            quoted += escape;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    quoted += '"';
    return quoted;
}

ScriptVM &VM()
{
    return Singleton<ScriptVM>::GetSingleton();
}

} // namespace

GameManager::GameManager() = default;

GameManager::~GameManager()
{
    delete m_server;
}

bool GameManager::linkAlive()
{
    return m_server != nullptr && m_server->GetPipe()->IsConnected();
}

void GameManager::setServerData(const char *host, int port)
{
    if (host != nullptr && host[0] != '\0') {
        m_host = host;
    }
    m_port = port;
}

bool GameManager::connectServer()
{
    if (m_server != nullptr) {
        if (linkAlive()) {
            disConnect();
        } else {
            delete m_server; // closes its socket if it is still open
            m_server = nullptr;
        }
    }
    m_server = new CTcpGameServer;
    const bool connected = m_server->GetPipe()->Connect(m_host.c_str(), m_port, kConnectTimeoutSeconds, true);
    m_linkUp = connected;
    m_prevMsgTime = kNoMessageYet;
    return connected;
}

void GameManager::disConnect()
{
    if (m_server != nullptr) {
        m_server->GetPipe()->Disconnect();
        m_linkUp = false;
        delete m_server;
        m_server = nullptr;
    } else {
        m_linkUp = false;
    }
}

bool GameManager::isConnected()
{
    return linkAlive();
}

void GameManager::sendMsg(const char *text)
{
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    if (linkAlive()) {
        if (m_server->SendMsg(text)) {
            return;
        }
        if (std::strlen(text) > kLargestSendText) {
            // No frame can carry it, so it would only close the next link as well.
            SOURCE_LOG("sendMsg: text longer than one frame dropped");
            return;
        }
        // The link dropped under this send: keep the text for ReSendDisconnectMsg.
    }
    m_pendingSends.emplace_back(text);
}

void GameManager::ReSendDisconnectMsg()
{
    if (!linkAlive()) {
        return;
    }
    size_t done = 0;
    while (done < m_pendingSends.size()) {
        if (m_server->SendMsg(m_pendingSends[done])) {
            ++done;
            continue;
        }
        // The link dropped: what did not go out stays, except a text no frame can carry.
        if (m_pendingSends[done].size() > kLargestSendText) {
            SOURCE_LOG("ReSendDisconnectMsg: text longer than one frame dropped");
            ++done;
        }
        break;
    }
    m_pendingSends.erase(m_pendingSends.begin(), m_pendingSends.begin() + static_cast<long>(done));
}

std::string GameManager::getLocalIP()
{
    return linkAlive() ? m_server->GetLocalIP() : std::string();
}

void GameManager::update(float)
{
    if (linkAlive()) {
        m_server->GetPipe()->Update();
    }
    // Messages cut before the peer closed are still the server's last word: they run before the
    // scripts hear that the link is gone.
    dispatchMsg();
    if (m_linkUp && !linkAlive()) {
        m_linkUp = false; // once per lost link, even if DisConnectServer reconnects
        VM().callString("DisConnectServer()");
    }

    std::vector<std::string> calls;
    {
        MutexLock lock(m_callMutex);
        calls.swap(m_pendingCalls);
    }
    for (const std::string &text : calls) {
        VM().callString(text.c_str());
    }
}

void GameManager::dispatchMsg()
{
    // The check keeps what the script files said for one frame's messages: a patch put in place or a
    // reset of the resources is seen from the next frame on.
    VM().forgetScriptFiles();
    std::string text;
    // m_server is read again after every call: the Lua function may have closed the link (the loop
    // ends) or replaced it (a new link has no messages yet).
    while (m_server != nullptr && m_server->GetMsgAsLuaFunction(text)) {
        if (!callableFromServer(text.substr(0, text.find('(')))) {
            continue;
        }
        VM().callString(text.c_str());
        m_prevMsgTime = static_cast<uint32_t>(std::time(nullptr));
    }
}

bool GameManager::callableFromServer(const std::string &name)
{
    // DECISIONS D33: the link has no authentication, so a message may call only a function whose code is
    // one of the game's script files; a name that reaches the runtime's libraries (os.execute, _G.io.open,
    // loadstring), its Lua code (a class table's __index) or its hooks would run whatever the arguments
    // say. The name is resolved without running anything.
    const char *why = nullptr;
    switch (VM().checkScriptFunction(name)) {
    case ScriptVM::NameCheck::ScriptFunction:
        return true;
    case ScriptVM::NameCheck::NoSnapshot:
        why = "no game script has run yet";
        break;
    case ScriptVM::NameCheck::RuntimeName:
        why = "it names the script runtime";
        break;
    case ScriptVM::NameCheck::ReservedName:
        why = "a segment of it begins with two underscores";
        break;
    case ScriptVM::NameCheck::NotAFunction:
        why = "it is no function of the game's scripts";
        break;
    case ScriptVM::NameCheck::NotScriptCode:
        why = "its code is not from a game script file";
        break;
    }
    // The name only: the arguments may carry a player's data. A long name is cut.
    const size_t kShownName = 80;
    const std::string shown = name.size() > kShownName ? name.substr(0, kShownName) + "..." : name;
    const std::string line = "refused a server call of " + shown + ": " + why;
    SOURCE_LOG(line.c_str());
    return false;
}

void GameManager::queueLuaCall(std::string text)
{
    MutexLock lock(m_callMutex);
    m_pendingCalls.push_back(std::move(text));
}

void GameManager::requestLogin(const char *roleId, const char *roleName, const char *loginSign)
{
    queueLuaCall("RequestLogin(" + LuaTextArg(roleId) + "," + LuaTextArg(roleName) + "," + LuaTextArg(loginSign) +
                 ")");
}

void GameManager::roleNameCheckResult(const char *name, int result)
{
    queueLuaCall("RoleNameCheckResult( " + LuaTextArg(name) + "," + std::to_string(result) + " )");
}
