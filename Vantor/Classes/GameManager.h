// The scripts' single native counterpart. This file holds its connection side: the one game-server
// link, the texts the scripts sent while the link was down, and the per-frame step that pumps the
// socket, runs every server message as a Lua call, tells the scripts once of a lost link and runs the
// Lua calls that native handlers queued. Main thread only, except requestLogin and
// roleNameCheckResult, which any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Mutex.h"
#include "Singleton.h"
#include "cocoa/CCObject.h"

class CTcpGameServer;

class GameManager : public Singleton<GameManager>, public tern2d::CCObject
{
public:
    static const uint32_t kNoMessageYet = 0xFFFFFFFFu;

    virtual ~GameManager();

    // Stores the host unless it is null or empty (the old one stays); always stores the port.
    void setServerData(const char *host, int port);
    // Replaces any current link by a new one to host and port: 2 s connect wait, keep-alive on.
    bool connectServer();
    // Closes and deletes the link; the scripts are not told (they asked for it).
    void disConnect();
    bool isConnected();
    // Sends on a live link; otherwise, or when the send fails because the link dropped, the text waits in
    // the pending sends. A null or empty text sends and queues nothing.
    void sendMsg(const char *text);
    // On a live link, sends the pending sends oldest first and removes those that went out.
    void ReSendDisconnectMsg();
    uint32_t getPrevMsgTime() const { return m_prevMsgTime; }
    std::string getLocalIP();

    void update(float dt) override;
    void dispatchMsg();

    // Queue a Lua call that runs in the next update; callable from any thread.
    void requestLogin(const char *roleId, const char *roleName, const char *loginSign);
    void roleNameCheckResult(const char *name, int result);

    const std::string &getHost() const { return m_host; }
    int getPort() const { return m_port; }
    const std::vector<std::string> &getPendingSends() const { return m_pendingSends; }

protected:
    GameManager();
    friend class Singleton<GameManager>;

private:
    // A link exists and its liveness test passes.
    bool linkAlive();
    void queueLuaCall(std::string text);

    CTcpGameServer *m_server = nullptr;
    std::string m_host = "127.0.0.1";
    int m_port = 0;
    bool m_linkUp = false;
    std::vector<std::string> m_pendingSends;
    Mutex m_callMutex;
    std::vector<std::string> m_pendingCalls; // guarded by m_callMutex
    uint32_t m_prevMsgTime = kNoMessageYet;
};
