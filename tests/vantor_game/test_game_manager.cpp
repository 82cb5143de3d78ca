// The game manager's link against the loopback stand-in: server messages run as Lua calls once a frame,
// one DisConnectServer() per lost link, texts kept while the link is down, and Lua calls queued from
// any thread.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameManager.h"
#include "GameServerStandIn.h"
#include "LuaVM.h"
#include "TcpGameServer.h"
#include "support/BundleScript.h"
#include "support/ScopedAppHome.h"
#include "tern2d_support/CCLuaEngine.h"

using gameserver::BuildFrame;
using gameserver::BuildPayload;
using gameserver::GameServerStandIn;
using gameserver::Token;

namespace {

// Each recorder appends "Name(arg,arg,...)" (arguments through tostring) to `calls`, and the text of
// the chunk that called it to `sources`.
const char *const kRecorders = R"(
calls, sources, after = {}, {}, {}
local function recorder(name)
    return function(...)
        local parts = {}
        for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
        calls[#calls + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
        sources[#sources + 1] = debug.getinfo(2, 'S').source
        if after[name] then after[name](...) end
    end
end
F = recorder('F')
DisConnectServer = recorder('DisConnectServer')
RequestLogin = recorder('RequestLogin')
RoleNameCheckResult = recorder('RoleNameCheckResult')
-- Server messages call only the scripts' own functions: these wrap the test's bindings.
function TestDisconnect(...) return NativeDisconnect(...) end
function TestConnect(...) return NativeConnect(...) end
)";

int luaDisconnect(lua_State *)
{
    GameManager::GetSingleton().disConnect();
    return 0;
}

int luaConnect(lua_State *L)
{
    lua_pushboolean(L, GameManager::GetSingleton().connectServer());
    return 1;
}

int luaCheckRoleName(lua_State *L)
{
    GameManager::GetSingleton().roleNameCheckResult(luaL_checkstring(L, 1), static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}

bool failingLookup(const char *, in_addr *)
{
    return false;
}

// While it lives, standard output goes through a pipe to a thread that runs `then` once `marker` shows in
// it: a test acts at the moment the code under test logs something, even while that code blocks.
class StdoutWatch
{
public:
    StdoutWatch(const std::string &marker, std::function<void()> then)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe for standard output";
            return;
        }
        std::fflush(stdout);
        saved = dup(STDOUT_FILENO);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        reader = std::thread([in = fds[0], marker, then = std::move(then)] {
            std::string text;
            bool seen = false;
            char buffer[4096];
            ssize_t got;
            while ((got = read(in, buffer, sizeof buffer)) > 0) {
                text.append(buffer, static_cast<size_t>(got));
                if (!seen && text.find(marker) != std::string::npos) {
                    seen = true;
                    then();
                }
            }
            close(in);
        });
    }
    ~StdoutWatch()
    {
        if (saved < 0)
            return;
        // The pipe's last writer goes with the old output's return: the thread reads to the end.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        reader.join();
    }
    StdoutWatch(const StdoutWatch &) = delete;
    StdoutWatch &operator=(const StdoutWatch &) = delete;

private:
    int saved = -1;
    std::thread reader;
};

class GameManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        L = tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        Singleton<ScriptVM>::GetSingleton().setLuaState(L);
        lua_register(L, "NativeDisconnect", luaDisconnect);
        lua_register(L, "NativeConnect", luaConnect);
        lua_register(L, "TestCheckRoleName", luaCheckRoleName);
        // The state outlives the test: what the scripts defined before is not the runtime's.
        ASSERT_EQ(luaL_dostring(L, "calls, sources, after, F, DisConnectServer, RequestLogin, RoleNameCheckResult, "
                                   "TestDisconnect, TestConnect = nil"),
                  0);
        Singleton<ScriptVM>::GetSingleton().snapshotRuntimeGlobals();
        // From a file of the bundle, as the game's scripts: a server message may call only their functions.
        ASSERT_EQ(testsupport::runBundleScript(L, "res/scripts/recorders.lua", kRecorders), "");
        ASSERT_TRUE(server.Start());
        gm.setServerData("127.0.0.1", server.Port());
    }

    void TearDown() override
    {
        // The manager outlives the test: leave it with no link, no pending sends and no queued calls.
        gm.disConnect();
        if (!gm.getPendingSends().empty()) {
            GameServerStandIn sink;
            ASSERT_TRUE(sink.Start());
            gm.setServerData("127.0.0.1", sink.Port());
            ASSERT_TRUE(gm.connectServer());
            gm.ReSendDisconnectMsg();
            gm.disConnect();
        }
        gm.update(0);
        EXPECT_TRUE(gm.getPendingSends().empty());
        EXPECT_EQ(lua_gettop(L), 0);
    }

    std::vector<std::string> strings(const char *global)
    {
        std::vector<std::string> out;
        lua_getglobal(L, global);
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
            lua_rawgeti(L, -1, i);
            size_t length = 0;
            const char *s = lua_tolstring(L, -1, &length);
            out.emplace_back(s, length);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return out;
    }
    std::vector<std::string> calls() { return strings("calls"); }

    // Runs frames until done() holds (five seconds at most).
    bool framesUntil(const std::function<bool()> &done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            gm.update(1.0f / 30);
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    bool framesUntilCalls(size_t count)
    {
        return framesUntil([&] { return calls().size() >= count; });
    }
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            gm.update(1.0f / 30);
        }
    }

    testsupport::ScopedAppHome home;
    GameManager &gm = GameManager::GetSingleton();
    GameServerStandIn server;
    lua_State *L = nullptr;
};

} // namespace

TEST_F(GameManagerTest, AServerMessageRunsItsFunctionInTheNextUpdate)
{
    EXPECT_FALSE(gm.isConnected());
    EXPECT_EQ(gm.getLocalIP(), "");
    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(server.WaitForClient());
    EXPECT_TRUE(gm.isConnected());
    EXPECT_EQ(gm.getLocalIP(), "127.0.0.1");
    EXPECT_EQ(gm.getPrevMsgTime(), 4294967295u);

    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_TRUE(server.SendCall({Token::String("F"), Token::Number(2, 5), Token::String("ok"), Token::Number(4, 300)}));
    EXPECT_EQ(gm.getPrevMsgTime(), 4294967295u);
    ASSERT_TRUE(framesUntilCalls(1));
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));
    EXPECT_EQ(calls(), std::vector<std::string>{"F(5,ok,300)"});
    EXPECT_GE(gm.getPrevMsgTime(), before);
    EXPECT_LE(gm.getPrevMsgTime(), after);

    // A new connect starts over.
    ASSERT_TRUE(gm.connectServer());
    EXPECT_EQ(gm.getPrevMsgTime(), 4294967295u);
}

// The server's last messages arrive with its close: they run first, then DisConnectServer(), once.
TEST_F(GameManagerTest, APeerCloseRunsTheLastMessagesThenDisConnectServerOnce)
{
    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(server.WaitForClient());
    ASSERT_TRUE(server.SendRaw(BuildFrame(BuildPayload({Token::String("F"), Token::String("last")})) +
                               BuildFrame(BuildPayload({Token::String("F"), Token::String("words")}))));
    server.CloseClient(); // returns once the frames and the close wait in the socket

    testing::internal::CaptureStdout();
    frames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"F(last)", "F(words)", "DisConnectServer()"}));
    frames(5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls().size(), 3u);
    EXPECT_FALSE(gm.isConnected());
}

TEST_F(GameManagerTest, AClosedPeerIsToldOnceAndAScriptDisconnectNotAtAll)
{
    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(server.WaitForClient());
    server.CloseClient();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(framesUntilCalls(1));
    frames(5);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls(), std::vector<std::string>{"DisConnectServer()"});

    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(server.WaitForClient(2));
    frames(2);
    gm.disConnect();
    frames(5);
    EXPECT_EQ(calls(), std::vector<std::string>{"DisConnectServer()"});
    EXPECT_FALSE(gm.isConnected());
}

TEST_F(GameManagerTest, TextsSentWhileDownGoOutInOrderWhenTheScriptsResend)
{
    gm.sendMsg("first");
    gm.sendMsg(nullptr);
    gm.sendMsg("");
    gm.sendMsg("second");
    EXPECT_EQ(gm.getPendingSends(), (std::vector<std::string>{"first", "second"}));
    gm.ReSendDisconnectMsg(); // no link: kept
    EXPECT_EQ(gm.getPendingSends(), (std::vector<std::string>{"first", "second"}));

    ASSERT_TRUE(gm.connectServer());
    EXPECT_EQ(gm.getPendingSends().size(), 2u); // a connect alone resends nothing
    gm.sendMsg(nullptr);
    gm.sendMsg("");
    gm.ReSendDisconnectMsg();
    EXPECT_TRUE(gm.getPendingSends().empty());
    gm.sendMsg("third");
    frames(1);
    // A text sent after all that arrives after anything they sent twice.
    gm.sendMsg("end");
    frames(1);
    ASSERT_TRUE(server.WaitForReceived(4));
    EXPECT_EQ(server.Received(), (std::vector<std::string>{"first", "second", "third", "end"}));
}

TEST_F(GameManagerTest, ServerDataKeepsTheHostForNullOrEmptyAndAFailedLookupIsNoLostLink)
{
    gm.setServerData("", 8000);
    EXPECT_EQ(gm.getHost(), "127.0.0.1");
    EXPECT_EQ(gm.getPort(), 8000);
    gm.setServerData(nullptr, 8001);
    EXPECT_EQ(gm.getHost(), "127.0.0.1");
    EXPECT_EQ(gm.getPort(), 8001);
    gm.setServerData("game.invalid", 9);
    EXPECT_EQ(gm.getHost(), "game.invalid");
    EXPECT_EQ(gm.getPort(), 9);

    CTcpPipeNew::HostLookup previous = CTcpPipeNew::SetHostLookup(failingLookup);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gm.connectServer());
    EXPECT_FALSE(gm.isConnected());
    frames(3);
    std::string log = testing::internal::GetCapturedStdout();
    CTcpPipeNew::SetHostLookup(previous);
    EXPECT_NE(log.find("DNS lookup fail."), std::string::npos) << log;
    EXPECT_TRUE(calls().empty());
}

// A message whose function closes the link ends that frame's dispatch; one that reconnects goes on.
TEST_F(GameManagerTest, AMessageThatClosesOrReplacesTheLinkIsHandledCleanly)
{
    auto frame = [](const char *name, const char *arg) {
        return BuildFrame(BuildPayload({Token::String(name), Token::String(arg)}));
    };
    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(server.WaitForClient());
    ASSERT_TRUE(server.SendRaw(frame("F", "one") + frame("TestDisconnect", "x") + frame("F", "two")));
    ASSERT_TRUE(server.WaitForDelivery()); // one frame reads all three
    testing::internal::CaptureStdout();
    frames(1);
    frames(3);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls(), std::vector<std::string>{"F(one)"});
    EXPECT_FALSE(gm.isConnected());

    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(server.WaitForClient(2));
    ASSERT_TRUE(server.SendRaw(frame("F", "three") + frame("TestConnect", "x") + frame("F", "lost with the old link")));
    ASSERT_TRUE(server.WaitForDelivery());
    frames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"F(one)", "F(three)"}));
    ASSERT_TRUE(server.WaitForClient(3));
    EXPECT_TRUE(gm.isConnected());
    ASSERT_TRUE(server.SendCall({Token::String("F"), Token::String("four")}));
    ASSERT_TRUE(framesUntilCalls(3));
    EXPECT_EQ(calls().back(), "F(four)");
    EXPECT_EQ(calls().size(), 3u); // no DisConnectServer(): the scripts replaced the link themselves
}

TEST_F(GameManagerTest, QueuedCallsFromFourThreadsRunInTheNextUpdateInEachThreadsOrder)
{
    const int kThreads = 4;
    const int kCalls = 100;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i) {
                gm.requestLogin(std::to_string(t).c_str(), std::to_string(i).c_str(), "sign");
            }
            ++finished;
        });
    }
    // Frames run while the threads queue: the lock is held only to move the list.
    while (finished < kThreads) {
        frames(1);
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    frames(1);
    const std::vector<std::string> seen = calls();
    ASSERT_EQ(seen.size(), static_cast<size_t>(kThreads * kCalls));
    std::vector<int> next(kThreads, 0);
    for (const std::string &call : seen) {
        int thread = -1;
        int index = -1;
        ASSERT_EQ(std::sscanf(call.c_str(), "RequestLogin(%d,%d,sign)", &thread, &index), 2) << call;
        ASSERT_TRUE(thread >= 0 && thread < kThreads) << call;
        EXPECT_EQ(index, next[thread]) << call;
        next[thread] = index + 1;
    }
}

TEST_F(GameManagerTest, ACallQueuedByAQueuedCallRunsOneFrameLater)
{
    ASSERT_EQ(luaL_dostring(L, "after.RequestLogin = function() TestCheckRoleName('hero', 1) end"), 0);
    gm.requestLogin("7", "hero", "sign");
    frames(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"RequestLogin(7,hero,sign)"});
    frames(1);
    EXPECT_EQ(calls(), (std::vector<std::string>{"RequestLogin(7,hero,sign)", "RoleNameCheckResult(hero,1)"}));
    EXPECT_EQ(strings("sources"), (std::vector<std::string>{"RequestLogin([[7]],[[hero]],[[sign]])",
                                                            "RoleNameCheckResult( [[hero]],1 )"}));
}

// Texts of any length, and names that hold the long-bracket end or line breaks, reach Lua intact; the
// login sign appears in no log line, even when the script fails.
TEST_F(GameManagerTest, QueuedTextsHaveNoLengthLimitAndKeepEveryByte)
{
    std::string sign;
    for (int i = 0; i < 1024; ++i) {
        sign += static_cast<char>('a' + i % 26);
    }
    ASSERT_EQ(luaL_dostring(L, "got = {} RequestLogin = function(...) got[#got + 1] = {...} error('script fault') end "
                               "RoleNameCheckResult = function(...) got[#got + 1] = {...} end"),
              0);
    gm.requestLogin("1234567", "a]]b]=]c", sign.c_str());
    gm.roleNameCheckResult("x]]", -3);
    gm.roleNameCheckResult("\nstarts with a newline\r\nand \"quotes\"\\", 0);
    testing::internal::CaptureStdout();
    frames(1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find(sign.substr(0, 40)), std::string::npos);

    auto arg = [&](int call, int index) {
        luaL_dostring(L, ("return got[" + std::to_string(call) + "][" + std::to_string(index) + "]").c_str());
        size_t length = 0;
        const char *s = lua_tolstring(L, -1, &length);
        std::string text = s ? std::string(s, length) : "<nil>";
        lua_pop(L, 1);
        return text;
    };
    EXPECT_EQ(arg(1, 1), "1234567");
    EXPECT_EQ(arg(1, 2), "a]]b]=]c");
    EXPECT_EQ(arg(1, 3), sign);
    EXPECT_EQ(arg(2, 1), "x]]");
    EXPECT_EQ(arg(2, 2), "-3");
    EXPECT_EQ(arg(3, 1), "\nstarts with a newline\r\nand \"quotes\"\\");
    EXPECT_EQ(arg(3, 2), "0");
}

// A peer that stops reading fills the socket until a send cannot make room and the pipe closes the
// link: that text and the ones after it wait in the pending sends and go out after a reconnect.
TEST_F(GameManagerTest, ATextWhoseSendFailsBecauseTheLinkDroppedIsKept)
{
    GameServerStandIn::Options options;
    options.receiveBufferSize = 4096;
    GameServerStandIn slow(options);
    ASSERT_TRUE(slow.Start());
    slow.SetReading(false);
    gm.setServerData("127.0.0.1", slow.Port());
    ASSERT_TRUE(gm.connectServer());
    ASSERT_TRUE(slow.WaitForClient());

    auto text = [](int i) { return std::to_string(i) + ":" + std::string(8000, 'p'); };
    int failed = -1;
    {
        // The pipe logs that it closes the link, then its close lingers while unsent bytes wait: the
        // peer reads again from then on, so the close ends soon.
        StdoutWatch watch("Disconnect()", [&] { slow.SetReading(true); });
        for (int i = 0; i < 20000 && failed < 0; ++i) {
            gm.sendMsg(text(i).c_str());
            if (!gm.getPendingSends().empty()) {
                failed = i;
            }
        }
    }
    ASSERT_GE(failed, 0);
    EXPECT_EQ(gm.getPendingSends(), std::vector<std::string>{text(failed)});
    gm.sendMsg("after");
    EXPECT_EQ(gm.getPendingSends(), (std::vector<std::string>{text(failed), "after"}));
    testing::internal::CaptureStdout();
    frames(2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls(), std::vector<std::string>{"DisConnectServer()"});

    gm.setServerData("127.0.0.1", server.Port());
    ASSERT_TRUE(gm.connectServer());
    gm.ReSendDisconnectMsg();
    EXPECT_TRUE(gm.getPendingSends().empty());
    frames(1);
    ASSERT_TRUE(server.WaitForReceived(2));
    EXPECT_EQ(server.Received(), (std::vector<std::string>{text(failed), "after"}));
}

// The flush that makes room for a frame meets a reset link: the send fails instead of landing in the
// dead buffer.
TEST(TcpGameServerSend, AFlushThatClosesTheLinkFailsTheSend)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    CTcpGameServer link;
    ASSERT_TRUE(link.GetPipe()->Attach(pair[0]));
    EXPECT_TRUE(link.SendMsg(std::string(7000, 'a')));
    EXPECT_TRUE(link.SendMsg(""));
    close(pair[1]);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link.SendMsg(std::string(2000, 'b')));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(link.GetPipe()->GetSocket(), -1);
    EXPECT_EQ(link.GetPipe()->GetSendLength(), 0);
    EXPECT_FALSE(link.SendMsg("x"));
}

// No frame carries more than 8190 bytes: such a text closes the link as any oversize frame does and is
// dropped with a log line; the texts behind it in a resend stay for the next link.
TEST_F(GameManagerTest, ATextNoFrameCanCarryIsDroppedAndTheRestOfAResendKept)
{
    const std::string huge(8191, 'h');
    gm.sendMsg("before");
    gm.sendMsg(huge.c_str());
    gm.sendMsg("behind");
    ASSERT_TRUE(gm.connectServer());
    testing::internal::CaptureStdout();
    gm.ReSendDisconnectMsg();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ReSendDisconnectMsg: text longer than one frame dropped"), std::string::npos) << log;
    EXPECT_EQ(gm.getPendingSends(), std::vector<std::string>{"behind"});
    EXPECT_FALSE(gm.isConnected());

    ASSERT_TRUE(gm.connectServer());
    testing::internal::CaptureStdout();
    gm.sendMsg(huge.c_str());
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("sendMsg: text longer than one frame dropped"), std::string::npos) << log;
    EXPECT_EQ(gm.getPendingSends(), std::vector<std::string>{"behind"});
    gm.sendMsg(std::string(8190, 'f').c_str()); // the largest text waits for the next link
    EXPECT_EQ(gm.getPendingSends().size(), 2u);
}
