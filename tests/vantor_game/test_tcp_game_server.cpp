// The game-server link end to end: texts out as scrambled frames, server messages in as Lua calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLinkTestSupport.h"
#include "GameServerStandIn.h"
#include "MsgEncodeKey.h"
#include "TcpGameServer.h"

using gameserver::GameServerStandIn;
using gameserver::Token;

namespace {

class TcpGameServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        ASSERT_TRUE(link.GetPipe()->Connect("127.0.0.1", server.Port(), 2, true));
        ASSERT_TRUE(server.WaitForClient());
    }

    // Pumps until count calls are ready and returns them.
    std::vector<std::string> calls(size_t count)
    {
        std::vector<std::string> texts;
        // Pumping stops when count texts are there or when PumpUntil gives up; its result is
        // ignored, so a caller finds a timeout as a list that is too short. The inner loop takes
        // everything that is ready, so the list can also be longer than count.
        PumpUntil(*link.GetPipe(), [&] {
            std::string text;
            while (link.GetMsgAsLuaFunction(text)) {
                texts.push_back(text);
            }
            return texts.size() >= count;
        });
        return texts;
    }

    // Declared before the link, so the link is destroyed first, while the server still exists.
    GameServerStandIn server;
    CTcpGameServer link;
};

} // namespace

TEST_F(TcpGameServerTest, SendMsgPutsTheScrambledTextInOneFrame)
{
    link.SendMsg("hello");
    link.SendMsg(""); // no frame
    link.GetPipe()->Flush();
    ASSERT_TRUE(server.WaitForReceived(1));
    // The explicit length 2 keeps the zero byte: the frame starts with the payload length 5, low
    // byte first.
    std::string expected("\x05\x00", 2);
    for (int j = 0; j < 5; ++j) {
        // The key is applied by XOR and repeats after 7 bytes, so these five characters use its
        // first five. The length in front stays unscrambled.
        expected += static_cast<char>("hello"[j] ^ msgEncodeKey[j % 7]);
    }
    // An exact match, so a frame for the empty text would show up as extra bytes.
    EXPECT_EQ(server.ReceivedBytes(), expected);
    EXPECT_EQ(server.Received(), std::vector<std::string>{"hello"});
}

TEST_F(TcpGameServerTest, ServerMessagesBecomeLuaCalls)
{
    ASSERT_TRUE(server.SendCall({Token::String("F"), Token::Number(2, 5), Token::String("ok"), Token::Number(8, 1),
                                 Token::Number(12, 1)}));
    ASSERT_TRUE(server.SendCall({Token::String("Name")}));
    std::vector<std::string> texts = calls(2);
    // The numbers built with 2 and 8 become bare Lua numbers, while the one built with 12 and
    // value 1 arrives as the text -1. A message with a name alone becomes a call without
    // arguments.
    EXPECT_EQ(texts, (std::vector<std::string>{"F(5,[[ok]],1,[[-1]])", "Name()"}));
    LuaCallResult run = RunLuaCall(texts[0]);
    ASSERT_TRUE(run.ran);
    // The prefixes keep Lua types apart: n: for a number, s: for a string.
    EXPECT_EQ(run.args[0], (std::vector<std::string>{"n:5", "s:ok", "n:1", "s:-1"}));
    EXPECT_EQ(link.GetLocalIP(), "127.0.0.1");
}

// Through the socket and the pipe: text in Chinese and an emoji, between numbers, arrive byte for byte.
TEST_F(TcpGameServerTest, ServerTextsInChineseArriveWhole)
{
    const std::string name = "小明";
    const std::string chat = "你好，世界 \xF0\x9F\x8E\x89";
    ASSERT_TRUE(server.SendCall({Token::String("Chat"), Token::Number(6, 42), Token::String(name), Token::String(chat),
                                 Token::Number(2, 3)}));
    std::vector<std::string> texts = calls(1);
    // An ASSERT, because texts[0] is read next.
    ASSERT_EQ(texts.size(), 1u);
    LuaCallResult run = RunLuaCall(texts[0]);
    ASSERT_TRUE(run.ran) << texts[0];
    EXPECT_EQ(run.called, std::vector<std::string>{"Chat"});
    EXPECT_EQ(run.args[0], (std::vector<std::string>{"n:42", "s:" + name, "s:" + chat, "n:3"}));
}

TEST_F(TcpGameServerTest, ScriptedTextsGetTheirReplies)
{
    // The reply has to be registered before the text that triggers it is sent. No Flush is needed,
    // since the pumping in calls() also sends what is buffered.
    server.AddReply("login 1", {Token::String("OnLogin"), Token::String("welcome back"), Token::Number(4, 300)});
    link.SendMsg("login 1");
    std::vector<std::string> texts = calls(1);
    EXPECT_EQ(texts, std::vector<std::string>{"OnLogin([[welcome back]],300)"});
}

// A message whose name is not a name path is dropped unseen; the next one still arrives.
TEST_F(TcpGameServerTest, MessagesNamingCodeAreDroppedAndTheLinkGoesOn)
{
    testing::internal::CaptureStdout();
    // Two ways to lack a usable name: text that is more than a name path, and a message that
    // starts with a number. The valid call behind them shows that both were passed over whole.
    ASSERT_TRUE(server.SendCall({Token::String("os.exit(0)--"), Token::String("token=abc123")}));
    ASSERT_TRUE(server.SendCall({Token::Number(2, 1), Token::String("x")}));
    ASSERT_TRUE(server.SendCall({Token::String("Ping")}));
    std::vector<std::string> texts = calls(1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(texts, std::vector<std::string>{"Ping()"});
    // The log gives the reason for the drop but must repeat neither the arguments nor the name
    // that was sent.
    EXPECT_EQ(log.find("abc123"), std::string::npos) << log;
    EXPECT_EQ(log.find("exit"), std::string::npos) << log;
    EXPECT_NE(log.find("not a name path"), std::string::npos) << log;
    EXPECT_TRUE(link.GetPipe()->IsConnected());
}

TEST(TcpGameServer, NoLinkMeansNoLocalAddress)
{
    CTcpGameServer link;
    testing::internal::CaptureStdout();
    EXPECT_EQ(link.GetLocalIP(), "");
    std::string message;
    // Without a connection there is no message to fetch, and sending below must return quietly.
    EXPECT_FALSE(link.GetMsgAsLuaFunction(message));
    link.SendMsg("nobody listens");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("connect error: INVALID_SOCKET"), std::string::npos);
}
