// The login verification record: its inner text per login type (read back through the test support's
// own DES), its wrapper and entries, escaping, and the builders that share it.
#include "VeskTestHome.h"

#include "Business/Account/TheThirdLogin/TZMGLoginManager.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/Register/Views/TZMGIphoneRegisterView.h"
#include "Common/Base64Text.h"
#include "Common/TZMGDesUtil.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGGlobalSingleton.h"

#include "Tzlib/Tzlib.h"
#include "device/AdvertisingIdentifier.h"
#include "dispatch/NotificationCenter.h"
#include "GatewayHelpers.h"

#include <json/json.h>

#include <cstdarg>
#include <cstdio>

namespace {

using vesk::Text;

// printf with the record's member texts, as the templates are written.
std::string format(const char *templ, ...)
{
    va_list args;
    va_start(args, templ);
    // vsnprintf cuts at 4095 characters and still ends the text with a zero. The templates here
    // come to a few hundred, so a record is compared whole.
    char text[4096];
    std::vsnprintf(text, sizeof text, templ, args);
    va_end(args);
    return text;
}

// Pins the values that flow into a record, so that a test can write out the expected inner text in
// full.
class LoginRecordTest : public VeskTestHome
{
protected:
    void SetUp() override
    {
        VeskTestHome::SetUp();
        // Tzlib and the notification centre are shared by the whole process, so they are cleared
        // here as well as in TearDown, and a test does not depend on what ran before it.
        Tzlib::resetForTesting();
        host::NotificationCenter::defaultCenter().forget();
        // "promo-7" comes back as "gamechannel" inside the text, while the "2001" below comes back
        // as "channelid" in the wrapper. They differ so that a mix-up of the two shows.
        Tzlib::onStart(std::string("APPKEY"), std::string("promo-7"));
        dataSource->channel = "2001";
        // Read once, under the profile of the set-up. A test that changes the system version
        // afterwards can't compare with deviceId.
        deviceId = host::advertisingIdentifier(); // system 7.1
        ip = Tzlib::userIP();
    }
    void TearDown() override
    {
        Tzlib::resetForTesting();
        host::NotificationCenter::defaultCenter().forget();
        VeskTestHome::TearDown();
    }

    // Each text is different, so a template that takes the wrong setting fails the comparison.
    // Tests that skip this call see these settings as absent.
    void fillOptionalValues()
    {
        dataSource->qqAppId = "qq-app";
        dataSource->weiboKey = "weibo-key";
        dataSource->weiboRedirect = "http://weibo.invalid/cb";
        dataSource->thirdAppId = "third-app";
        dataSource->thirdAppKey = "third-key";
        dataSource->thirdLoginId = "third-login";
    }

    // The inner text a record holds, checking its wrapper and entries on the way.
    std::string innerOf(const Json::Value &record)
    {
        // Three members and no more: "channelid", "opcode" and "data". The channel is compared
        // with the fixture's "2001", so a test that clears it has to unwrap "data" itself.
        EXPECT_EQ(record.size(), 3u);
        EXPECT_EQ(record["channelid"], Json::Value("2001"));
        EXPECT_EQ(record["opcode"], Json::Value("10001"));
        const std::string data = record["data"].asString();
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // text has this prefix and npos that it has not.
        EXPECT_EQ(data.rfind("{\"validateInfo\":\"", 0), 0u) << data;
        const std::optional<std::string> inner = publishergateway::innerOfRecord(data);
        EXPECT_TRUE(inner) << data;
        // A failed unwrapping is reported above and gives an empty text, so the caller's
        // comparison fails too, without reading an empty optional. ASSERT can't be used in a
        // function that returns a value.
        return inner.value_or("");
    }

    std::string deviceId, ip;
};

TEST_F(LoginRecordTest, EachLoginTypeGivesExactlyItsTemplate)
{
    fillOptionalValues();
    const char *v = "1.08.015";
    const char *sys = "iPhone OS";
    const char *ch = "promo-7";
    // Points into the fixture's own string, which must not be reassigned until the templates have
    // been formatted.
    const char *d = deviceId.c_str();
    const char *i = ip.c_str();
    // The index is the login type, so the order of the entries matters. Type 5 holds the token in
    // Base64: the two bytes of "T1" become "VDE=", one group with one pad character.
    const std::string expected[] = {
        format(R"({"uid":"%s","token":"%s","deviceid":"%s","userip":"%s","type":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "U1", "T1", d, i, "c", v, sys, ch),
        format(R"({"uid":"%s","token":"%s","deviceid":"%s","userip":"%s","type":"%s","appid":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "U1", "T1", d, i, "q", "qq-app", v, sys, ch),
        format(R"({"uid":"%s","token":"%s","deviceid":"%s","userip":"%s","type":"%s","appid":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "U1", "T1", d, i, "w", "weibo-key", v, sys, ch),
        format(R"({"uin":"%s","sessionId":"%s","deviceid":"%s","userip":"%s","appId":"%s","appkey_91":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "U1", "T1", d, i, "third-app", "third-key", v, sys, ch),
        format(R"({"token_key":"%s","deviceid":"%s","userip":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "T1", d, i, v, sys, ch),
        format(R"({"sessionId":"%s","deviceid":"%s","userip":"%s","uid":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "VDE=", d, i, "U1", v, sys, ch),
        format(R"({"token":"%s","deviceid":"%s","userip":"%s","key":"%s","sdkversion":"%s","system":"%s","gamechannel":"%s"})",
               "T1", d, i, "third-login", v, sys, ch),
    };
    // 32 digits and 4 hyphens. An empty id on both sides would compare equal below and prove
    // nothing, so the test stops here instead.
    ASSERT_EQ(deviceId.size(), 36u);
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        const Json::Value record =
            TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::string("T1"), std::string("U1"), type);
        // Compares the raw text and not parsed values, so the order of the members and the spacing
        // count as well.
        EXPECT_EQ(innerOf(record), expected[type]);
    }
}

// The phone registration view's own copy: every type without "sdkversion", "system" and "gamechannel";
// type 0 adds the QQ app id, type 2 takes the QQ app id too, type 5 keeps the Base64 text's line breaks
// and type 6 sends the build's channel login key.
TEST_F(LoginRecordTest, ThePhoneViewsRecordLeavesOutThreeMembersAndHasItsThreeExceptions)
{
    fillOptionalValues();
    const char *d = deviceId.c_str();
    const char *i = ip.c_str();
    // 100 bytes of token: 136 Base64 characters in lines of 64.
    std::string longToken;
    // Runs from '!' (33) to 'z' (122) and starts again at k = 90, so the bytes are printable but
    // include a quote and a backslash.
    for (int k = 0; k < 100; ++k)
        longToken += static_cast<char>('!' + k % 90);
    const std::string base64 = vesk::base64Text(longToken);
    // 100 bytes make 34 groups of four characters, which split into lines of 64, 64 and 8.
    ASSERT_EQ(base64.size(), 136u);
    // The breaks are spelled as backslash and letter, because this is compared with JSON text
    // before parsing. The last line of 8 has no break after it.
    const std::string lines = base64.substr(0, 64) + "\\r\\n" + base64.substr(64, 64) + "\\r\\n" + base64.substr(128);
    const std::string key = TZMGIphoneRegisterView::kChannelLoginKey;
    const std::string expected[] = {
        format(R"({"uid":"%s","token":"%s","deviceid":"%s","userip":"%s","type":"%s","appid":"%s"})", "U1", "T1", d, i, "c", "qq-app"),
        format(R"({"uid":"%s","token":"%s","deviceid":"%s","userip":"%s","type":"%s","appid":"%s"})", "U1", "T1", d, i, "q", "qq-app"),
        format(R"({"uid":"%s","token":"%s","deviceid":"%s","userip":"%s","type":"%s","appid":"%s"})", "U1", "T1", d, i, "w", "qq-app"),
        format(R"({"uin":"%s","sessionId":"%s","deviceid":"%s","userip":"%s","appId":"%s","appkey_91":"%s"})", "U1", "T1", d, i,
               "third-app", "third-key"),
        format(R"({"token_key":"%s","deviceid":"%s","userip":"%s"})", "T1", d, i),
        format(R"({"sessionId":"%s","deviceid":"%s","userip":"%s","uid":"%s"})", lines.c_str(), d, i, "U1"),
        format(R"({"token":"%s","deviceid":"%s","userip":"%s","key":"%s"})", "T1", d, i, key.c_str()),
    };
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        // Type 5 encodes the token, so its quote and backslash do no harm there. The other types
        // would need them escaped in the expected text, hence the plain "T1".
        const std::string token = type == 5 ? longToken : "T1";
        EXPECT_EQ(innerOf(TZMGIphoneRegisterView::packageJsonDataWithToken(token, std::string("U1"), type)), expected[type]);
    }
    // Read back, the session id is the Base64 text with its line breaks.
    Json::Value parsed;
    // The loop above has compared this text with the record's own, so parsing it shows what a
    // reader of the record gets: the escapes turn into real line breaks.
    std::istringstream(expected[5]) >> parsed;
    EXPECT_EQ(parsed["sessionId"].asString(), base64.substr(0, 64) + "\r\n" + base64.substr(64, 64) + "\r\n" + base64.substr(128));
    // A key of 32 lower-case hexadecimal digits.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    // A token of 48 bytes is one line of 64: no break at its end.
    EXPECT_NE(innerOf(TZMGIphoneRegisterView::packageJsonDataWithToken(std::string(48, 'x'), std::string("U1"), 5))
                  .find("\"sessionId\":\"" + vesk::base64Text(std::string(48, 'x')) + "\""),
              std::string::npos);
    // 7 and -1 lie just outside the valid range 0 to 6 on either side.
    for (int type : {7, -1, 100})
        EXPECT_TRUE(TZMGIphoneRegisterView::packageJsonDataWithToken(std::string("T1"), std::string("U1"), type).empty())
            << type;
}

TEST_F(LoginRecordTest, NilValuesAreWrittenAsNull)
{
    // No optional values in the data source, and no token or uid.
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        const std::string inner =
            innerOf(TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::nullopt, std::nullopt, type));
        Json::Value parsed;
        std::istringstream(inner) >> parsed;
        ASSERT_TRUE(parsed.isObject()) << inner;
        // The members of all the types together; a type has only some of them, hence the isMember
        // test. For type 5 this also shows that a missing token is written as "(null)" itself and
        // not as its Base64 text.
        for (const char *member : {"uid", "uin", "token", "token_key", "sessionId", "appid", "appId", "appkey_91", "key"}) {
            if (parsed.isMember(member)) {
                EXPECT_EQ(parsed[member], Json::Value("(null)")) << member;
            }
        }
    }
    // The loop above passes when a member is left out, so this one pins that it is present and
    // quoted. The raw string needs its x delimiter because the text itself contains a bracket
    // followed by a quote, which would end a plain one.
    EXPECT_NE(innerOf(TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::nullopt, std::string("U"), 4))
                  .find(R"x("token_key":"(null)")x"),
              std::string::npos);
}

TEST_F(LoginRecordTest, TypeFiveCarriesTheTokenInBase64WithoutLineBreaks)
{
    std::string token;
    for (int k = 0; k < 100; ++k)
        token += static_cast<char>('!' + k % 90);
    // The same 100 bytes as in the phone view's test, where the result is broken into lines; here
    // it must be one run.
    const std::string inner =
        innerOf(TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(token, std::string("U"), 5));
    Json::Value parsed;
    std::istringstream(inner) >> parsed;
    const std::string session = parsed["sessionId"].asString();
    EXPECT_EQ(session.size(), 136u); // 100 bytes: 34 groups of four, no breaks
    EXPECT_EQ(session.find_first_of("\r\n "), std::string::npos);
    EXPECT_EQ(session.substr(0, 8), "ISIjJCUm"); // "!\"#$%&"
}

TEST_F(LoginRecordTest, UnknownTypesGiveAnEmptyRecord)
{
    for (int type : {7, -1, 100}) {
        const Json::Value record =
            TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::string("T"), std::string("U"), type);
        // empty() is true of a null value as well, so this check is what tells an empty object
        // from null.
        EXPECT_TRUE(record.isObject()) << type;
        EXPECT_TRUE(record.empty()) << type;
    }
}

TEST_F(LoginRecordTest, ValuesAreEscapedSoTheInnerTextStaysJson)
{
    const std::string token = "tok\"1\\";
    // The hexadecimal escape takes in every hex digit that follows it. It ends after 01 only
    // because 中 is not one.
    const std::string uid = "line\nbreak\x01中文";
    const std::string inner =
        innerOf(TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(token, uid, 0));
    Json::CharReaderBuilder builder;
    // Strict mode also refuses comments, repeated members and anything after the closing brace,
    // which the plain stream reader used elsewhere would let pass.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value parsed;
    std::string errors;
    ASSERT_TRUE(reader->parse(inner.data(), inner.data() + inner.size(), &parsed, &errors)) << errors << inner;
    EXPECT_EQ(parsed["token"], Json::Value(token));
    EXPECT_EQ(parsed["uid"], Json::Value(uid));
    EXPECT_NE(inner.find(R"("token":"tok\"1\\")"), std::string::npos) << inner;
    EXPECT_NE(inner.find(R"("uid":"line\nbreak\u0001中文")"), std::string::npos) << inner;

    // Plain texts (non-ASCII included) stand byte for byte.
    const std::string plain = "plain 中文 text/~";
    EXPECT_NE(innerOf(TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(plain, std::string("U"), 4))
                  .find("\"token_key\":\"" + plain + "\""),
              std::string::npos);
}

TEST_F(LoginRecordTest, TheDeviceIdBelowSevenIsTheMacAddressAndTheChannelComesFromTheDataSource)
{
    setProfile("6.1");
    // The loopback interface has an all-zero hardware address on Linux, so the expected id is the
    // same on every machine.
    TZMGGlobleChannelFunction::setMacInterfaceForTesting("lo");
    dataSource->channel = std::nullopt;
    const Json::Value record =
        TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::string("T"), std::string("U"), 4);
    // Without a channel the entry is an empty text, so the record keeps its three texts.
    EXPECT_EQ(record["channelid"], Json::Value(""));
    // innerOf would fail here, because it expects the channel "2001".
    const std::optional<std::string> inner = publishergateway::innerOfRecord(record["data"].asString());
    ASSERT_TRUE(inner);
    Json::Value parsed;
    std::istringstream(*inner) >> parsed;
    EXPECT_EQ(parsed["deviceid"], Json::Value("00:00:00:00:00:00"));
    EXPECT_EQ(parsed["userip"], Json::Value(ip));
}

TEST_F(LoginRecordTest, TheLoginManagerBuildsTheSameRecordAndTakesEveryUrl)
{
    TZMGLoginManager *manager = TZMGLoginManager::sharedInstance();
    EXPECT_EQ(manager, TZMGLoginManager::sharedInstance());
    EXPECT_EQ(TZMGGlobalSingleton::sharedInstance(), TZMGGlobalSingleton::sharedInstance());
    fillOptionalValues();
    // Covers the seven types and one unknown number at each end.
    for (int type = -1; type <= 7; ++type) {
        const Json::Value ours = manager->packageJsonDataWithToken(std::string("T"), std::string("U"), type);
        const Json::Value theirs =
            TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::string("T"), std::string("U"), type);
        // Unknown types give no "data", so its presence is compared first; innerOf would report
        // failures on an empty record.
        EXPECT_EQ(ours.isMember("data"), theirs.isMember("data")) << type;
        if (ours.isMember("data")) {
            EXPECT_EQ(innerOf(ours), innerOf(theirs)) << type;
        }
    }

    TZMGGameInfo info;
    ASSERT_TRUE(info.setLoginType(2));
    // The answer is true even for an empty, missing or malformed address, so it says nothing about
    // whether the link was understood.
    for (const Text &url : {Text("vesk://login?code=1"), Text(""), Text(std::nullopt), Text("not a url")})
        EXPECT_TRUE(manager->handleURL(url));
    // A new object reads back the 2 set through info, so the value is kept outside the object, and
    // handling the links has not changed it.
    EXPECT_EQ(TZMGGameInfo().loginType(), 2);
    EXPECT_EQ(manager->goodsName, std::nullopt);
    EXPECT_EQ(manager->goodsID, std::nullopt);
}

TEST_F(LoginRecordTest, BuildingARecordLogsNoSecret)
{
    fillOptionalValues();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // The records are dropped, as only what gets printed meanwhile matters. Token, uid and
    // password all contain "secret", so one search finds any of them.
    for (int type = 0; type <= 6; ++type)
        TZMGGlobalSingleton::sharedInstance()->packageJsonDataWithToken(std::string("secret-tok"), std::string("secret-uid"), type);
    TZMGDesUtil::DESEncrypt("secret-password");
    // Both captures end before the first check, so that a failure message goes to the real output
    // and is not swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.find("secret"), std::string::npos) << out;
    EXPECT_EQ(err.find("secret"), std::string::npos) << err;
    // The wrapper's member name in the log would mean that a record was printed, even if its
    // content was encrypted.
    EXPECT_EQ(err.find("validateInfo"), std::string::npos) << err;
}

} // namespace
