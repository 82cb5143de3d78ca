// The platform command dispatcher against a recording developer layer: which entry each command id calls
// with which members of its JSON text, and which native events answer it before GameCall returns.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "platform/CorvelPlatform.h"
#include "platform/JniHelperForLua.h"
#include "support/PlatformCallBackFake.h"

namespace {

using testsupport::PlatformCallBackFake;

// Drives GameCall with a command id and a JSON text, then compares what the recording fake logged
// and which events wait in the platform's queue with exact expected lists. Table rows go through
// one loop that gives each a fresh fake; tests that build their input, or that run with no fake,
// call GameCall directly. The event queue outlives a single test, and reading it empties it, so a
// test has to drain what it raised before it ends. Event holds a copy of one queue entry, so that
// whole lists can be compared and printed.
struct Event
{
    int type;
    std::string payload;
    bool operator==(const Event &other) const { return type == other.type && payload == other.payload; }
};

// GoogleTest finds this operator when a comparison fails and prints the type and text instead of
// raw bytes. The payload goes out unescaped, so its trailing newline breaks the line in the
// failure message.
std::ostream &operator<<(std::ostream &out, const Event &event)
{
    return out << "{" << event.type << ", \"" << event.payload << "\"}";
}

// Takes events until the queue returns null, oldest first. Each payload is copied into a string
// before the next GetCurrentEvent call, so the result does not depend on how long the queue keeps
// an entry's text.
std::vector<Event> drainEvents()
{
    std::vector<Event> events;
    while (const PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent()) {
        events.push_back({event->eventType, event->paramCode});
    }
    return events;
}

// A parse failure is recorded with the offending text but does not stop the test; the caller still
// gets a value back.
Json::Value parse(const std::string &text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

class GameCallTest : public testing::Test
{
protected:
    // Drops whatever an earlier test left in the shared queue, so that it cannot be counted as an
    // answer here.
    void SetUp() override { drainEvents(); }
    // An event that a test did not drain itself fails that test instead of leaking into the next.
    void TearDown() override { EXPECT_EQ(drainEvents(), std::vector<Event>{}); }
};

struct Case
{
    // Members are in the order the brace-initialised rows use, so moving one means changing the
    // tables too.
    int id;
    // Not owned: the text has to live until runCases returns. Literals do, and so does a temporary
    // string's c_str() inside the argument list, because the temporary lasts until the end of the
    // full call expression.
    const char *json;
    // Sets what the fake's entries return before the command runs; nullptr leaves the fake at its
    // defaults, such as 0 for checkRoleName.
    std::function<void(PlatformCallBackFake &)> answers;
    std::vector<std::string> calls;
    // The complete list in order, so an empty one asserts that the command raises no event.
    std::vector<Event> events;
};

void runCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        // Names the row in a failure, since the rows of a table share the same two assertions.
        SCOPED_TRACE(std::to_string(c.id) + " " + c.json);
        // A new fake for each row starts with an empty log and no answers from the row before.
        PlatformCallBackFake fake;
        // Calling an empty std::function would throw, so rows without answers skip this step.
        if (c.answers) {
            c.answers(fake);
        }
        GameCall(c.id, c.json);
        EXPECT_EQ(fake.log(), c.calls);
        // Draining also clears the queue for the next row, even when the comparison fails.
        EXPECT_EQ(drainEvents(), c.events);
    }
}

// The rows also fix how answers are converted. A wifi state of 9 is reported as isConnected 1,
// while a name result of 3 passes through as 3. Command 1 raises no price event for a null or
// empty price text, but command 20 answers a null one with an empty event of type 3. Whole-text
// commands receive the JSON written anew with sorted keys, so "scene" comes before "title".
TEST_F(GameCallTest, EachCommandCallsItsEntryAndRaisesItsAnswer)
{
    // Builds the answers for command 1: nullptr makes the entry return null and "" makes it return
    // an empty text, two cases the rows test apart.
    const auto area = [](const char *facts, const char *prices) {
        // Captures the two pointers by value, because the returned function runs after area itself
        // has returned.
        return [=](PlatformCallBackFake &fake) {
            facts ? fake.setText("onAreaSelected", facts) : fake.setNullText("onAreaSelected");
            prices ? fake.setText("getProductConfigs", prices) : fake.setNullText("getProductConfigs");
        };
    };
    // Both entries are asked in this order even when the first one yields nothing to report.
    const std::vector<std::string> areaCalls = {"onAreaSelected(7)", "getProductConfigs()"};
    runCases({
        {1, R"({"areaId":7})", area("F", "P"), areaCalls, {{2, "F"}, {3, "P"}}},
        {1, R"({"areaId":7})", area("", "P"), areaCalls, {{3, "P"}}},
        {1, R"({"areaId":7})", area(nullptr, ""), areaCalls, {}},
        {1, R"({"areaId":7})", area("F", nullptr), areaCalls, {{2, "F"}}},
        {2, "{}", [](PlatformCallBackFake &f) { f.setInt("checkRoleName", 3); }, {"checkRoleName()"},
         {{1, "{\"result\":3,\"roleName\":\"\"}\n"}}},
        {2, R"({"roleName":"Ann"})", nullptr, {"checkRoleName(Ann)"}, {{1, "{\"result\":0,\"roleName\":\"Ann\"}\n"}}},
        {3, R"({"title":"t","scene":[1,2]})", nullptr, {R"(weixinShare({"scene":[1,2],"title":"t"}))"}, {}},
        {6, R"({"productId":"p9"})", nullptr, {"onPay(p9)"}, {}},
        {8, "{}", nullptr, {"onExit()"}, {}},
        {9, "", nullptr, {"ShowWebView(,0,0,0,0,false,false,0,0)"}, {}},
        {9,
         R"({"url":"http://x/a","startX":1,"startY":2,"width":30,"height":40,"showVerticalScroll":true,
             "showHorizonalScroll":false})",
         nullptr, {"ShowWebView(http://x/a,1,2,30,40,true,false,0,0)"}, {}},
        {10, "{}", nullptr, {"closeWebView()"}, {}},
        {11, "{}", [](PlatformCallBackFake &f) { f.setInt("IsWifiConnect", 1); }, {"IsWifiConnect()"},
         {{4, "{\"isConnected\":1}\n"}}},
        {11, "{}", [](PlatformCallBackFake &f) { f.setInt("IsWifiConnect", 9); }, {"IsWifiConnect()"},
         {{4, "{\"isConnected\":1}\n"}}},
        {11, "", nullptr, {"IsWifiConnect()"}, {{4, "{\"isConnected\":0}\n"}}},
        {12,
         R"({"startX":1,"startY":2,"width":3,"height":4,"showVBar":true,"showHBar":true,"areaId":5,"type":6})",
         nullptr, {"showAnnounce(1,2,3,4,true,true,5,6)"}, {}},
        {15, R"({"action":"ping"})", [](PlatformCallBackFake &f) { f.setText("pipline", "pong"); }, {"pipline(ping)"},
         {{5, "pong"}}},
        {15, "{}", [](PlatformCallBackFake &f) { f.setNullText("pipline"); }, {"pipline()"}, {{5, ""}}},
        {17, R"({"level":30})", nullptr, {"SetRoleLevel(30)"}, {}},
        {18, R"({"item":1})", nullptr, {R"(UseItem({"item":1}))"}, {}},
        {19, R"([1,"b"])", nullptr, {R"(BuyItem([1,"b"]))"}, {}},
        {20, "{}", [](PlatformCallBackFake &f) { f.setText("getProductConfigs", "[]"); },
         {"ResetPrice()", "getProductConfigs()"}, {{3, "[]"}}},
        {20, "{}", [](PlatformCallBackFake &f) { f.setNullText("getProductConfigs"); },
         {"ResetPrice()", "getProductConfigs()"}, {{3, ""}}},
        {21, R"({"role":"r"})", nullptr, {R"(onEnterGame({"role":"r"}))"}, {}},
        {22, R"({"event":"e"})", nullptr, {R"(logEvent({"event":"e"}))"}, {}},
        {100, R"({"level":31})", nullptr, {"RoleLevelUp(31)"}, {}},
        {101, "{}", nullptr, {"LoginOut()"}, {}},
    });
}

TEST_F(GameCallTest, UnlistedIdsDoNothing)
{
    std::vector<Case> cases;
    // Covers the gaps between the handled ids as well as values below and above them; a new
    // command has to be taken off this list.
    for (int id : {-1, 0, 4, 5, 7, 13, 14, 16, 23, 50, 99, 102, 1000}) {
        // The text carries members that handled commands read, so an id sent to the wrong entry
        // would show up in the log.
        cases.push_back({id, R"({"areaId":1,"level":2,"roleName":"n"})", nullptr, {}, {}});
    }
    runCases(cases);
}

// Fractions are cut towards zero, 7.9 to 7 and -3.5 to -3, while 1e20 and 4294967295 do not fit an
// int and read as 0. A flag given as 1 counts as true, but the text "yes" as false. Text that does
// not parse, including 100000 open brackets, reaches the whole-text entries as null, whereas JSON
// with comments around it is accepted.
TEST_F(GameCallTest, MistypedMembersAndTextsThatAreNotJsonReadAsDefaults)
{
    runCases({
        {1, R"({"areaId":"7"})", nullptr, {"onAreaSelected(0)", "getProductConfigs()"}, {}},
        {1, R"({"areaId":7.9})", nullptr, {"onAreaSelected(7)", "getProductConfigs()"}, {}},
        {1, R"({"areaId":-3.5})", nullptr, {"onAreaSelected(-3)", "getProductConfigs()"}, {}},
        {1, R"({"areaId":1e20})", nullptr, {"onAreaSelected(0)", "getProductConfigs()"}, {}},
        {1, R"({"areaId":4294967295})", nullptr, {"onAreaSelected(0)", "getProductConfigs()"}, {}},
        {1, R"({"areaId":true})", nullptr, {"onAreaSelected(0)", "getProductConfigs()"}, {}},
        {1, R"({"AREAID":7})", nullptr, {"onAreaSelected(0)", "getProductConfigs()"}, {}},
        {2, R"({"roleName":5})", nullptr, {"checkRoleName()"}, {{1, "{\"result\":0,\"roleName\":\"\"}\n"}}},
        {2, R"(["roleName"])", nullptr, {"checkRoleName()"}, {{1, "{\"result\":0,\"roleName\":\"\"}\n"}}},
        {2, "not json", nullptr, {"checkRoleName()"}, {{1, "{\"result\":0,\"roleName\":\"\"}\n"}}},
        {6, R"({"productId":{"id":1}})", nullptr, {"onPay()"}, {}},
        {9, R"({"url":["x"],"startX":"1","width":null,"showVerticalScroll":1,"showHorizonalScroll":"yes"})", nullptr,
         {"ShowWebView(,0,0,0,0,true,false,0,0)"}, {}},
        {15, R"({"action":false})", nullptr, {"pipline()"}, {{5, ""}}},
        {17, R"({"level":[30]})", nullptr, {"SetRoleLevel(0)"}, {}},
        {18, "not json", nullptr, {"UseItem(null)"}, {}},
        {19, R"({"item":1)", nullptr, {"BuyItem(null)"}, {}},
        {21, "", nullptr, {"onEnterGame(null)"}, {}},
        {3, R"(/* a comment */ {"a":1} // and another)", nullptr, {R"(weixinShare({"a":1}))"}, {}},
        {22, std::string(100000, '[').c_str(), nullptr, {"logEvent(null)"}, {}},
    });
}

TEST_F(GameCallTest, RoleNamesAreEscapedByTheJsonWriter)
{
    PlatformCallBackFake fake;
    fake.setInt("checkRoleName", 1);
    GameCall(2, R"({"roleName":"a\"b\\c/d"})");
    // ASCII: the exact bytes.
    EXPECT_EQ(drainEvents(), (std::vector<Event>{{1, "{\"result\":1,\"roleName\":\"a\\\"b\\\\c/d\"}\n"}}));

    // Covers multi-byte characters, control characters and a character outside the basic plane.
    // These are compared after parsing, so either raw UTF-8 or escapes in the reply would pass.
    for (const std::string name : {"名字", "tab\tnew\nline\x01", "emoji \xF0\x9F\x98\x80"}) {
        Json::Value args;
        args["roleName"] = name;
        Json::StreamWriterBuilder writer;
        GameCall(2, Json::writeString(writer, args));
        const std::vector<Event> events = drainEvents();
        // Stops here on a wrong count, because the lines below index the first event.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].type, 1);
        ASSERT_FALSE(events[0].payload.empty());
        EXPECT_EQ(events[0].payload.back(), '\n');
        // The first newline must be the last character, so the one inside the second name has to
        // arrive escaped.
        EXPECT_EQ(events[0].payload.find('\n'), events[0].payload.size() - 1) << "one line";
        const Json::Value reply = parse(events[0].payload);
        EXPECT_EQ(reply["roleName"].asString(), name);
        EXPECT_EQ(reply["result"].asInt(), 1);
    }
    // Index 0 is the ASCII call made before the loop, so index 1 is the loop's first name.
    EXPECT_EQ(fake.callsNamed("checkRoleName").at(1).args, std::vector<std::string>{"名字"});
}

// Each byte that belongs to no valid sequence becomes one replacement character: the cut-short
// pair E5 90 gives two, the surrogate ED A0 80 gives three.
TEST_F(GameCallTest, AMalformedUtf8NameKeepsItsOtherCharacters)
{
    PlatformCallBackFake fake;
    // U+FFFD, the Unicode replacement character, in UTF-8.
    const std::string bad = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"A\xD4\xD4nn", "A" + bad + bad + "nn"},        // lead bytes without continuation
        {"ab\xE5\x90", "ab" + bad + bad},                // cut short at the end
        {"\xC0\xAFx", bad + bad + "x"},                  // overlong
        {"\xED\xA0\x80y", bad + bad + bad + "y"},         // a surrogate
        {"\xF0\x9F\x98\x80\xE5\x90\x8D", "\xF0\x9F\x98\x80\xE5\x90\x8D"}, // well-formed: unchanged
    };
    for (const auto &c : cases) {
        Json::Value args;
        args["roleName"] = c.first;
        Json::StreamWriterBuilder writer;
        writer["emitUTF8"] = true; // the script's bytes as they are
        GameCall(2, Json::writeString(writer, args));
        const std::vector<Event> events = drainEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(parse(events[0].payload)["roleName"].asString(), c.second);
        // Only the reply is repaired; the entry itself receives the original bytes.
        EXPECT_EQ(fake.callsNamed("checkRoleName").back().args, std::vector<std::string>{c.first}) << "asked as sent";
    }
}

TEST_F(GameCallTest, CommandsWithoutTheirEntryStillAnswerWithDefaults)
{
    // No developer layer: every entry is null.
    for (int id : {1, 3, 6, 8, 9, 10, 12, 17, 18, 19, 21, 22, 100, 101}) {
        GameCall(id, R"({"areaId":1})");
    }
    // Checked before the next calls, so that an event from the loop cannot mix with the four
    // expected answers.
    EXPECT_EQ(drainEvents(), std::vector<Event>{});
    GameCall(2, R"({"roleName":"n"})");
    GameCall(11, "{}");
    GameCall(15, R"({"action":"a"})");
    GameCall(20, "{}");
    // One drain after four commands also shows that events queue up in the order the commands ran.
    EXPECT_EQ(drainEvents(), (std::vector<Event>{{1, "{\"result\":0,\"roleName\":\"n\"}\n"},
                                                 {4, "{\"isConnected\":0}\n"},
                                                 {5, ""},
                                                 {3, ""}}));
}

} // namespace
