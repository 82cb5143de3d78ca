// Message coding: scrambling, the typed tokens of server messages and the call texts built from them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EncodeDecode.h"
#include "GameLinkTestSupport.h"
#include "GameServerStandIn.h"
#include "MsgEncodeKey.h"
#include "TcpGameServer.h"

using gameserver::BuildPayload;
using gameserver::Token;

namespace {

// Scrambles its own copy in place. The same operation undoes itself, so a plain payload passed
// through here is what the decoding functions expect to receive.
std::string scrambled(std::string plain)
{
    ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&plain[0]), plain.size());
    return plain;
}

// The call text a scrambled payload gives, or "<refused>".
std::string callOf(const std::string &plain)
{
    // Takes the direct way from payload to call text, which includes the check on the function
    // name; a false result becomes a marker that no call text can equal.
    std::string payload = scrambled(plain);
    std::string call;
    return CTcpGameServer::PayloadToLuaCall(payload, call) ? call : "<refused>";
}

// The call text of the joined tokens, built the text way.
std::string textCallOf(const std::string &plain)
{
    // Takes the two-step way: Decode writes the tokens separated by spaces, then
    // BuildLuaFuncString turns that text into a call in place. There is no name check here, so it
    // gives "()" where callOf refuses.
    std::string payload = scrambled(plain);
    std::string text;
    CTcpGameServer::Decode(payload, text);
    CTcpGameServer::BuildLuaFuncString(text);
    return text;
}

} // namespace

TEST(MessageCoding, ScramblingXorsEachPayloadFromKeyByteZeroAndUndoesItself)
{
    const std::string text = "a text longer than seven bytes";
    std::string once;
    std::string twice;
    CTcpGameServer::Encode(text, once);
    CTcpGameServer::Encode(once, twice);
    ASSERT_EQ(once.size(), text.size());
    for (size_t j = 0; j < text.size(); ++j) {
        // The key repeats every 7 bytes, so the 30 characters wrap around it several times: byte 7
        // uses key byte 0 again.
        EXPECT_EQ(static_cast<unsigned char>(once[j]), static_cast<unsigned char>(text[j]) ^ msgEncodeKey[j % 7]) << j;
    }
    EXPECT_EQ(twice, text);
}

TEST(MessageCoding, ThePartsExamplePayload)
{
    // The first byte is not a token. Then 0x0F opens a string, "F", which ends at the 0x02 tag;
    // its one-byte value is 5. After "ok", 0x08 reads four bytes, lowest first, as 1, and 0x0C
    // reads eight bytes as 1 and negates it.
    const unsigned char bytes[] = {0x00, 0x0F, 0x46, 0x02, 0x05, 0x0F, 0x6F, 0x6B, 0x08, 0x01, 0x00,
                                   0x00, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const std::string plain(reinterpret_cast<const char *>(bytes), sizeof(bytes));
    std::string payload = scrambled(plain);
    std::string raw;
    CTcpGameServer::Decode(payload, raw);
    EXPECT_EQ(raw, "F 5 [[ok]] 1 [[-1]]");
    EXPECT_EQ(callOf(plain), "F(5,[[ok]],1,[[-1]])");
    EXPECT_EQ(textCallOf(plain), "F(5,[[ok]],1,[[-1]])");
}

TEST(MessageCoding, TokenTable)
{
    struct Case
    {
        const char *what;
        std::vector<Token> tokens;
        const char *call;
    };
    const Token F = Token::String("F");
    // Each row gives tokens and the call both ways must produce. For 24 bits, 0x010203 is 1 *
    // 65536 + 2 * 256 + 3 = 66051, which tag 5 negates. The 64-bit tags 12 and 14 arrive as
    // bracketed strings, since a double holds whole numbers exactly only up to 2^53.
    const std::vector<Case> cases = {
        {"tag 1 value 0 is not -0", {F, Token::Number(1, 0)}, "F(0)"},
        {"tag 1 and 2 at 255", {F, Token::Number(1, 255), Token::Number(2, 255)}, "F(-255,255)"},
        {"16-bit", {F, Token::Number(3, 0xFFFF), Token::Number(4, 0xFFFF)}, "F(-65535,65535)"},
        {"24-bit, first byte lowest", {F, Token::Number(5, 0x010203), Token::Number(6, 0xFFFFFF)}, "F(-66051,16777215)"},
        {"tag 7 value 1", {F, Token::Number(7, 1)}, "F(-1)"},
        {"tag 7 0x80000000", {F, Token::Number(7, 0x80000000u)}, "F(-2147483648)"},
        {"tag 8 all ones", {F, Token::Number(8, 0xFFFFFFFFu)}, "F(4294967295)"},
        {"tag 14 all ones", {F, Token::Number(14, ~0ull)}, "F([[18446744073709551615]])"},
        {"tag 12 value 1", {F, Token::Number(12, 1)}, "F([[-1]])"},
        {"a string followed at once by a tag is empty", {F, Token::String(""), Token::Number(2, 5)}, "F([[]],5)"},
        {"a string ending the payload ends there", {F, Token::Number(2, 1), Token::String("end")}, "F(1,[[end]])"},
        {"one token", {Token::String("Name")}, "Name()"},
        {"spaces in a string stay", {Token::String("Name"), Token::String("a b c")}, "Name([[a b c]])"},
        {"0x41 where a tag is expected is skipped", {F, Token::Number(2, 5), Token::Skip(0x41), Token::Number(2, 6)}, "F(5,6)"},
        {"value-less tags are empty tokens", {F, Token::Number(0, 0), Token::Number(200, 0)}, "F(,)"},
        {"a dotted name", {Token::String("Net.OnLogin"), Token::Number(2, 1)}, "Net.OnLogin(1)"},
        {"a number cut short at the end reads nothing past it", {F, Token::Number(2, 7), Token::Raw("\x08\x01\x02")}, "F(7,)"},
        {"a 64-bit number cut short", {F, Token::Raw(std::string("\x0E\xFF\xFF\xFF", 4))}, "F()"},
    };
    for (const Case &c : cases) {
        const std::string plain = BuildPayload(c.tokens);
        EXPECT_EQ(callOf(plain), c.call) << c.what;
        // The text way gives the same call whenever the name is a name path.
        EXPECT_EQ(textCallOf(plain), c.call) << c.what;
    }
}

TEST(MessageCoding, ShortPayloadsGiveTheEmptyCallAndAreNotRun)
{
    // The first byte of a payload is not a token, so a lone 0x0F opens no string and both payloads
    // yield an empty name. The text way still forms "()", while the direct way refuses it and logs
    // why.
    for (const std::string &plain : {std::string(), std::string(1, '\x0F')}) {
        EXPECT_EQ(textCallOf(plain), "()");
        testing::internal::CaptureStdout();
        EXPECT_EQ(callOf(plain), "<refused>");
        EXPECT_NE(testing::internal::GetCapturedStdout().find("not a name path"), std::string::npos);
    }
}

TEST(MessageCoding, AppendFormatsEachWidth)
{
    std::string text;
    Append(text, int32_t{-7});
    Append(text, uint32_t{4000000000u});
    Append(text, int64_t{-9000000000000000000ll});
    Append(text, uint64_t{18000000000000000000ull});
    // Nothing is put between the values, so -7 and 4000000000 run together; the 64-bit widths come
    // wrapped in long brackets.
    EXPECT_EQ(text, "-74000000000[[-9000000000000000000]][[18000000000000000000]]");
}

TEST(MessageCoding, LongBracketsTakeTheLowestSafeLevel)
{
    EXPECT_EQ(QuoteLongString("ok"), "[[ok]]");
    EXPECT_EQ(QuoteLongString(""), "[[]]");
    // A bracket at the end counts too: at level 0 the text would read [[a]]] and close one
    // character early. "a]=" can stay at level 0 because no closing bracket forms, while "a]=]"
    // rules out level 0 by its last character and level 1 by its "]=]", leaving level 2.
    EXPECT_EQ(QuoteLongString("a]"), "[=[a]]=]");
    EXPECT_EQ(QuoteLongString("]]..os.exit()..[["), "[=[]]..os.exit()..[[]=]");
    EXPECT_EQ(QuoteLongString("x]]y]=]"), "[==[x]]y]=]]==]");
    EXPECT_EQ(QuoteLongString("a]="), "[[a]=]]");
    EXPECT_EQ(QuoteLongString("a]=]"), "[==[a]=]]==]");
}

// Server strings reach the script as exactly the texts sent, whatever brackets they hold.
TEST(MessageCoding, StringsWithClosingBracketsReachLuaAsTheyAre)
{
    const std::vector<std::string> strings = {"]]..os.exit()..[[", "a]", "a] b] c", "]=]", "a]=", "[[nested]]",
                                              "x]]y]=]z]==]", "]", "=]", "ok"};
    for (const std::string &s : strings) {
        std::string call = callOf(BuildPayload({Token::String("F"), Token::String(s), Token::Number(2, 3)}));
        // The call is really loaded and run by Lua. Arguments come back marked "s:" for a string
        // and "n:" for a number, so a wrong type would show as well as a wrong value.
        LuaCallResult run = RunLuaCall(call);
        ASSERT_TRUE(run.loaded && run.ran) << call;
        ASSERT_EQ(run.called, std::vector<std::string>{"F"}) << call;
        EXPECT_EQ(run.args[0], (std::vector<std::string>{"s:" + s, "n:3"})) << call;
        EXPECT_EQ(textCallOf(BuildPayload({Token::String("F"), Token::String(s), Token::Number(2, 3)})), call);
    }
}

TEST(MessageCoding, SpacesAfterABracketInAStringAreNotTurnedIntoCommas)
{
    const std::string plain = BuildPayload({Token::String("F"), Token::String("a] b c"), Token::Number(2, 1)});
    // Outside strings a space separates tokens and becomes a comma. The space after "a]" belongs
    // to the string, so a rule that looked only for a bracket before the space would split it.
    EXPECT_EQ(callOf(plain), "F([[a] b c]],1)");
    EXPECT_EQ(textCallOf(plain), "F([[a] b c]],1)");
    LuaCallResult run = RunLuaCall(callOf(plain));
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.args[0], (std::vector<std::string>{"s:a] b c", "n:1"}));
}

TEST(MessageCoding, NamePaths)
{
    for (const char *good : {"F", "_x", "OnLogin2", "net.OnLogin", "a.b.c_d"}) {
        EXPECT_TRUE(CTcpGameServer::IsNamePath(good)) << good;
    }
    // Reserved words are refused in any position of the path, as in "a.return", and so are empty
    // parts, calls, indexing, method colons and letters outside ASCII.
    for (const char *bad : {"", "1a", "a..b", ".a", "a.", "end", "a.return", "os.exit()", "a b", "F;x=1",
                            "x=1 F", "a[1]", "\xC3\xA9t\xC3\xA9", "a:b", "-- F", "goto"}) {
        EXPECT_FALSE(CTcpGameServer::IsNamePath(bad)) << bad;
    }
}

TEST(MessageCoding, AMessageWhoseNameIsCodeIsDroppedWithoutQuotingIt)
{
    const std::string plain =
        BuildPayload({Token::String("os.exit(1) F"), Token::String("sign=SECRET-TOKEN-42"), Token::Number(2, 1)});
    testing::internal::CaptureStdout();
    EXPECT_EQ(callOf(plain), "<refused>");
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("TcpGameServer"), std::string::npos) << log;
    EXPECT_NE(log.find("not a name path"), std::string::npos) << log;
    // The log tells that a message was dropped but repeats neither its name nor its arguments,
    // which may hold private data.
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
    EXPECT_EQ(log.find("exit"), std::string::npos) << log;
}

// Bytes 128 to 255 inside a string belong to it: names, items and chat lines in Chinese, emoji and any
// other byte of 16 or more reach the script whole, whatever follows them.
TEST(MessageCoding, StringsKeepEveryByteFrom128To255)
{
    const std::vector<std::string> strings = {
        "你好",                      // 3-byte UTF-8
        "\xF0\x9F\x98\x80 ok",       // an emoji (4-byte UTF-8) and ASCII after it
        "\x80",                      // a lone continuation byte
        "\xFF",                      // a byte no UTF-8 text holds
        "a\x80" "b\xFF" "c",         // high bytes between ASCII ones
        "玩家·小明]]",               // a closing bracket after Chinese text
    };
    for (const std::string &s : strings) {
        for (const bool last : {false, true}) {
            // The string followed by a number, or ending the payload.
            std::vector<Token> tokens = {Token::String("F"), Token::Number(2, 3), Token::String(s)};
            // The tag byte 4 comes straight after the string and is what ends it, being below 16.
            // Without it the string runs to the end of the payload.
            if (!last) {
                tokens.push_back(Token::Number(4, 300));
            }
            const std::string plain = BuildPayload(tokens);
            const std::string call = callOf(plain);
            LuaCallResult run = RunLuaCall(call);
            ASSERT_TRUE(run.loaded && run.ran) << call;
            ASSERT_EQ(run.called, std::vector<std::string>{"F"}) << call;
            std::vector<std::string> expected = {"n:3", "s:" + s};
            if (!last) {
                expected.push_back("n:300");
            }
            EXPECT_EQ(run.args[0], expected) << call;
            EXPECT_EQ(textCallOf(plain), call);
        }
    }
}

// Where a tag is expected a byte of 128 or more is still an empty token: a payload of such bytes alone
// names no function and is not run.
TEST(MessageCoding, HighBytesWhereATagIsExpectedAreEmptyTokens)
{
    // Three high bytes give three empty tokens: the first is the name and the other two are
    // arguments, hence "(,)". The leading zero is built separately because a literal beginning
    // with it would end there.
    const std::string plain = std::string(1, '\0') + "\x80\xFF\xC4";
    EXPECT_EQ(textCallOf(plain), "(,)");
    testing::internal::CaptureStdout();
    EXPECT_EQ(callOf(plain), "<refused>");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not a name path"), std::string::npos);
    // After a number, as before.
    EXPECT_EQ(callOf(BuildPayload({Token::String("F"), Token::Number(2, 5), Token::Skip(0xE4), Token::String("好")})),
              "F(5,,[[好]])");
}
