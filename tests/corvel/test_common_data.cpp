// Common data from Info.plist and the device, the kept session, and the small helpers around them.
#include "CorvelTestBase.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/JSONUtils.h"
#include "common/utils/NetUtils.h"
#include "common/utils/Path_Help.h"
#include "common/utils/PlatformException.h"
#include "defaults/UserDefaultsStore.h"
#include "device/DeviceIdentifier.h"
#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "net/NetworkState.h"
#include "platform/linux/CCInfoPlist.h"

#include <fstream>

#include <filesystem>
#include <sys/utsname.h>

namespace {

// Adds nothing of its own: the plist and document writers, the loopback server and the bundle
// directory used below all come through the base.
class CommonDataTest : public CorvelTestBase
{
};

TEST_F(CommonDataTest, InitDataFillsEveryValueFromInfoPlistAndTheDevice)
{
    // No initData call follows, so configure has to leave the shared data filled. The next test
    // writes the plist itself and must therefore call initData.
    configure("<key>Button Login</key><false/>\n");
    CVCommonData *data = CVCommonData::sharedInstance();
    EXPECT_EQ(data->host(), "http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(data->gameCode(), "vt");
    EXPECT_EQ(data->site(), "cn01");
    EXPECT_EQ(data->channel(), "appstore");
    EXPECT_EQ(data->appVersion(), "1.2.0");
    // Present but empty. A null text would not compare equal to "", so this also shows that the
    // value is set before any version file is read.
    EXPECT_EQ(data->gameVersion(), "");
    EXPECT_EQ(data->platform(), "ios");
    EXPECT_EQ(data->systemVersion(), "7.0");
    EXPECT_EQ(data->networkType(), "WIFI");
    EXPECT_EQ(data->appKey(), "app-key-1");
    EXPECT_EQ(data->sdkVersion(), "2.1");
    // Present, even as false: the login waits for the button.
    EXPECT_TRUE(data->btnLoginAfterInit());
    // The model comes from the machine the tests run on, so the expected name is worked out from
    // uname in the same way: "x86_64" gives "iPhone Simulator", "aarch64" gives "New Device".
    struct utsname info;
    ASSERT_EQ(uname(&info), 0);
    EXPECT_EQ(data->model(), CVCommonUtils::deviceNameForIdentifier(info.machine));
    EXPECT_TRUE(logged("hostKey : Platform_Host, portKey : Platform_Port, modevalue : release"));
}

TEST_F(CommonDataTest, MissingAndEmptySettingsTakeTheirDefaults)
{
    // The key is there with an empty text, which counts as missing and takes the default "1.0".
    // The second plist below has no key at all and must end the same way.
    writeInfoPlist("<key>SDK Version</key><string></string>\n");
    // The first flag is the connection, the second Wi-Fi: connected without Wi-Fi is reported as
    // "WWAN".
    host::NetworkState::setOverride(host::NetworkStatus{true, false});
    CVCommonData *data = CVCommonData::sharedInstance();
    data->initData();
    EXPECT_EQ(data->sdkVersion(), "1.0");
    EXPECT_EQ(data->appKey(), "");
    EXPECT_FALSE(data->btnLoginAfterInit());
    EXPECT_EQ(data->networkType(), "WWAN");
    // The address is made of what is there; the missing game settings stay null.
    EXPECT_EQ(data->host(), "http://(null):(null)");
    EXPECT_FALSE(data->gameCode().has_value());
    EXPECT_FALSE(data->appVersion().has_value());

    writeInfoPlist("");
    data->initData();
    EXPECT_EQ(data->sdkVersion(), "1.0");
}

TEST_F(CommonDataTest, InfoPlistIsReadOnceAndKeepsPresenceAndTypes)
{
    // One entry of each kind: a false that must still count as present, an integer, a list with a
    // non-text item in the middle, and a dictionary for the nested lookup.
    writeInfoPlist("<key>Flag</key><false/><key>Port</key><integer>8080</integer>"
                   "<key>Texts</key><array><string>a</string><dict/><string>b</string></array>"
                   "<key>GameSet</key><dict><key>site</key><string>s1</string></dict>");
    EXPECT_TRUE(tern2d::CCInfoPlist::hasKey("Flag"));
    // Scalars are turned into text, false into "0" and the integer into its digits. A list has no
    // text form and gives null.
    EXPECT_EQ(tern2d::CCInfoPlist::stringForKey("Flag"), "0");
    EXPECT_EQ(tern2d::CCInfoPlist::stringForKey("Port"), "8080");
    EXPECT_FALSE(tern2d::CCInfoPlist::stringForKey("Texts").has_value());
    // The dictionary between the two texts is skipped and the order of the rest is kept. Asking
    // for a list where a number is stored gives an empty list, not an error.
    EXPECT_EQ(tern2d::CCInfoPlist::stringArrayForKey("Texts"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(tern2d::CCInfoPlist::stringArrayForKey("Port").empty());
    EXPECT_EQ(tern2d::CCInfoPlist::stringForKeyInDictionary("GameSet", "site"), "s1");
    // "Port" exists but is no dictionary, so the nested lookup gives null just as a missing key
    // would.
    EXPECT_FALSE(tern2d::CCInfoPlist::stringForKeyInDictionary("Port", "site").has_value());
    EXPECT_EQ(CVCommonUtils::getInfoPlistVaue("Port"), tern2d::CCInfoPlist::objectForKey("Port"));
    EXPECT_EQ(CVCommonUtils::getInfoPlistVaue("None"), nullptr);

    // Read once: a changed file shows only after a reload.
    std::ofstream(bundleDir + "/Info.plist") << "<plist><dict><key>Port</key><string>1</string></dict></plist>";
    // The file was replaced directly, without the fixture's writer, so the old value must still be
    // answered until reload drops what was read.
    EXPECT_EQ(tern2d::CCInfoPlist::stringForKey("Port"), "8080");
    tern2d::CCInfoPlist::reload();
    EXPECT_EQ(tern2d::CCInfoPlist::stringForKey("Port"), "1");

    // A malformed file gives no settings, not a crash.
    std::ofstream(bundleDir + "/Info.plist") << "<plist><dict><key>Port</key>";
    tern2d::CCInfoPlist::reload();
    // The capture starts after reload, so the message about the file has to come from the lookup
    // itself and not from reload.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tern2d::CCInfoPlist::hasKey("Port"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Info.plist"), std::string::npos);
}

TEST_F(CommonDataTest, DeviceNamesFollowTheTable)
{
    // The names are compared exactly, with their uneven capitals and spacing. An identifier the
    // table does not know, the empty one included, falls through to "New Device".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"x86_64", "iPhone Simulator"}, {"i386", "iPhone Simulator"},  {"iPhone4,1", "iPhone 4S"},
        {"iPhone6,2", "iphone 5s(Global)"}, {"iPod3,1", "iPod Touch 3G"}, {"iPod5,1", "iPod Touch 5G"},
        {"iPad2,4", "iPad 2(WiFi + New Chip)"}, {"iPad2,7", "ipad mini (GSM+CDMA)"}, {"iPad3,4", "iPad 4(WiFi)"},
        {"iPhone7,2", "New Device"}, {"aarch64", "New Device"}, {"", "New Device"},
    };
    for (const auto &[identifier, name] : cases)
        EXPECT_EQ(CVCommonUtils::deviceNameForIdentifier(identifier), name) << identifier;
}

TEST_F(CommonDataTest, UniqueKeyFollowsTheSystemVersion)
{
    // From 7.0 on: the kept device identifier, the same after a restart (defaults read again).
    configure();
    // Kept for the whole test: the later stages compare with this first key, so a newly made
    // identifier would show as a difference.
    const CVText key = CVCommonData::sharedInstance()->uniqueKey();
    ASSERT_TRUE(key.has_value());
    EXPECT_TRUE(host::DeviceIdentifier::isUuid(*key)) << *key;
    // Reloading the defaults and resetting the shared data drop both copies in memory. An equal
    // key afterwards can only come from what was stored.
    host::UserDefaultsStore::standard().reload();
    CVCommonData::sharedInstance()->reset();
    CVCommonData::sharedInstance()->initData();
    EXPECT_EQ(CVCommonData::sharedInstance()->uniqueKey(), key);
    EXPECT_EQ(host::DeviceIdentifier::value(), *key);

    // 6.x: no "en0" here, so the identifier stands in for the MAC address.
    host::DeviceProfile profile = host::DeviceProfile::phone();
    // The profile is only taken in by the next initData, so each change of the version is followed
    // by one before the key is read.
    profile.systemVersion = "6.1";
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    CVCommonData::sharedInstance()->initData();
    EXPECT_EQ(CVCommonData::sharedInstance()->uniqueKey(), key);

    // Below 6: only the MAC address, which there is none of.
    profile.systemVersion = "5.1";
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    // Only initData runs inside the capture and the whole output is compared, so it may print
    // nothing besides this message.
    testing::internal::CaptureStdout();
    CVCommonData::sharedInstance()->initData();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(CVCommonData::sharedInstance()->uniqueKey().has_value());
    EXPECT_EQ(printed, "Error: if_nametoindex error/n");
}

TEST_F(CommonDataTest, DeviceIdentifierIsMadeOnceAndKept)
{
    const std::string first = host::DeviceIdentifier::value();
    EXPECT_TRUE(host::DeviceIdentifier::isUuid(first));
    // In the 8-4-4-4-12 layout, index 14 is the first digit of the third group (8 + 1 + 4 + 1 =
    // 14), which holds the UUID version. Version 4 is the random kind.
    EXPECT_EQ(first[14], '4');
    host::UserDefaultsStore::standard().reload();
    EXPECT_EQ(host::DeviceIdentifier::value(), first);
    // makeUuid gives a fresh identifier on each call, while value keeps answering the stored one.
    EXPECT_NE(host::DeviceIdentifier::makeUuid(), first);
    // Well formed apart from its lower-case letters: only the upper-case spelling is accepted.
    EXPECT_FALSE(host::DeviceIdentifier::isUuid("8f14e45f-ceea-467f-a8c4-3d3b2a6a1b2c"));
}

TEST_F(CommonDataTest, DocumentsVersionDropsLineEnds)
{
    configure();
    writeDocument("res/version", "105\r\n");
    CVCommonUtils::readDocVersion();
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "105");

    // Carriage returns and line feeds are dropped wherever they stand, not just at the end, so
    // "1\r0\n6" becomes "106".
    writeDocument("res/version", "1\r0\n6");
    CVCommonUtils::readDocVersion();
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "106");

    // Not UTF-8, a directory, or no file: null.
    writeDocument("res/version", std::string("10\xff", 3));
    CVCommonUtils::readDocVersion();
    EXPECT_FALSE(CVCommonData::sharedInstance()->gameVersion().has_value());
    // The file has to go first, since a directory cannot be created at a path that a file holds.
    std::filesystem::remove(Path_Help::GetDocPath("res/version"));
    std::filesystem::create_directories(Path_Help::GetDocPath("res/version"));
    EXPECT_FALSE(CVCommonUtils::readVersionFile(Path_Help::GetDocPath("res/version")).has_value());
    EXPECT_FALSE(CVCommonUtils::readVersionFile(Path_Help::GetDocPath("res/none")).has_value());
}

TEST_F(CommonDataTest, PublisherSdkNeedsBothKeys)
{
    // Both keys must be present and neither may be empty. The second case has the secret's key
    // with an empty text and still counts as no SDK.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<key>TZAppKey</key><string>k</string>", false},
        {"<key>TZAppKey</key><string>k</string><key>TZSecret</key><string></string>", false},
        {"<key>TZSecret</key><string>s</string>", false},
        {"<key>TZAppKey</key><string>k</string><key>TZSecret</key><string>s</string>", true},
    };
    for (const auto &[entries, expected] : cases) {
        // The answer has to change from case to case although the plist is otherwise read once, so
        // the fixture's writer must also make the settings be read again.
        writeInfoPlist(entries);
        EXPECT_EQ(CVCommonUtils::isTZSDK(), expected) << entries;
    }
}

TEST_F(CommonDataTest, SessionSurvivesAReloadOfTheDefaults)
{
    CVUserSession *session = CVUserSession::sharedInstance();
    session->setAccessToken(std::string("tok-1"));
    session->setAuthValue(std::string("player"));
    session->setAuthValueType(std::string("2"));
    session->setUserId(std::string("u1"));
    session->persistSession();

    // After persisting, both the defaults and the session are emptied of what they hold in memory,
    // so the values found below were read back from storage.
    host::UserDefaultsStore::standard().reload();
    session->reset();
    // The rebuilt session is the shared instance itself, filled in place, not a second object.
    EXPECT_EQ(CVUserSession::buildSessionFromCache(), session);
    EXPECT_EQ(session->accessToken(), "tok-1");
    EXPECT_EQ(session->authValue(), "player");
    EXPECT_EQ(session->authValueType(), "2");
    // Only the three kept values come back.
    EXPECT_FALSE(session->userId().has_value());

    // Nothing stored: null.
    host::UserDefaultsStore::standard().removeObjectForKey("AUTHVALUETYPE");
    // The session is not reset this time: it still holds "2" from the first rebuild, so a missing
    // key has to overwrite the old value with null.
    CVUserSession::buildSessionFromCache();
    EXPECT_FALSE(session->authValueType().has_value());
}

TEST_F(CommonDataTest, ClearingTheSessionKeepsRoleAndAreaAndClearsTheCacheOnlyWhenAsked)
{
    CVUserSession *session = CVUserSession::sharedInstance();
    // Used twice, because the first clearing empties the session and the second needs a full one
    // again.
    auto fill = [session] {
        session->setUserId(std::string("u1"));
        session->setAccessToken(std::string("tok"));
        session->setAuthValue(std::string("player"));
        session->setAuthValueType(std::string("1"));
        session->setSdkUserId(std::string("s1"));
        session->setSdkUsername(std::string("sn"));
        session->setSdkNickname(std::string("nick"));
        session->setRoleId(std::string("r9"));
        session->setRoleName(std::string("hero"));
        session->setAreaId(7);
    };
    fill();
    // Without this the store would hold nothing, and the check that clearing with false leaves it
    // alone would prove nothing.
    session->persistSession();
    session->clearSessionAndCache(false);
    for (const CVText &value : {session->userId(), session->accessToken(), session->authValue(), session->authValueType(),
                                session->sdkUserId(), session->sdkUsername(), session->sdkNickname()})
        EXPECT_FALSE(value.has_value());
    EXPECT_EQ(session->roleId(), "r9");
    EXPECT_EQ(session->roleName(), "hero");
    EXPECT_EQ(session->areaId(), 7);
    // Reading the store again shows that the values are still on disk and not merely in memory.
    host::UserDefaultsStore::standard().reload();
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey("ACCESSTOKEN"), "tok");
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey("AUTHVALUE"), "player");

    fill();
    session->clearSessionAndCache(true);
    host::UserDefaultsStore::standard().reload();
    // A cleared default reads as an empty text through this helper, whereas a cleared session
    // value is null.
    for (const char *key : {"ACCESSTOKEN", "AUTHVALUE", "AUTHVALUETYPE"})
        EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(key), "") << key;
    EXPECT_EQ(session->roleId(), "r9");
    EXPECT_EQ(session->areaId(), 7);
}

TEST_F(CommonDataTest, PathsNameTheBundleAndTheDocuments)
{
    const std::string docs = host::AppPaths::documentsDir();
    EXPECT_EQ(Path_Help::GetDocmentPath(), docs);
    EXPECT_EQ(Path_Help::GetDocPath("res/version"), docs + "res/version");
    // The root path has no trailing slash while the bundle and documents directories end with one,
    // which is why file names are appended to those directly.
    EXPECT_EQ(Path_Help::GetAppRootPath() + "/", host::AppPaths::bundleDir());
    EXPECT_EQ(Path_Help::GetAppPath("Info.plist"), host::AppPaths::bundleDir() + "Info.plist");
}

TEST_F(CommonDataTest, JsonTextRoundTripsAndRefusesWhatIsNotJson)
{
    const Json::Value value = JSONUtils::buildWithString(std::string("{\"a\":[1,\"中\"],\"b\":{\"c\":null}}"));
    ASSERT_TRUE(value.isObject());
    EXPECT_EQ(value["a"][1].asString(), "中");
    const CVText text = JSONUtils::fromJSONWithObject(value);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(JSONUtils::buildWithString(text), value);
    EXPECT_NE(text->find('\n'), std::string::npos); // pretty-printed
    // Null passes through both ways without an exception: no text gives a null value, and a null
    // value gives no text.
    EXPECT_TRUE(JSONUtils::buildWithString(std::nullopt).isNull());
    EXPECT_FALSE(JSONUtils::fromJSONWithObject(Json::Value()).has_value());

    // 123 and "text" are refused although they are valid JSON values, because neither is an object
    // or a list. Text after a complete object and single quotes are refused too.
    for (const char *bad : {"", "{", "100%", "123", "\"text\"", "{\"a\":1} x", "{'a':1}"}) {
        try {
            JSONUtils::buildWithString(std::string(bad));
            ADD_FAILURE() << "accepted " << bad;
        } catch (const PlatformException &e) {
            EXPECT_EQ(e.name(), "json error");
            EXPECT_EQ(e.reason(), "json error");
        }
    }
    Json::Value holder;
    holder["list"] = "[1,2]";
    holder["number"] = 3;
    // A member holding JSON as text is parsed on the way out, so "[1,2]" becomes a list of two. A
    // member that is not text, or is missing, gives null.
    EXPECT_EQ(JSONUtils::getObjectForKey("list", holder).size(), 2u);
    EXPECT_TRUE(JSONUtils::getObjectForKey("number", holder).isNull());
    EXPECT_TRUE(JSONUtils::getObjectForKey("none", holder).isNull());
}

TEST_F(CommonDataTest, NetworkAnswersFollowTheHostsState)
{
    host::NetworkState::setOverride(host::NetworkStatus{true, false});
    EXPECT_TRUE(NetUtils::isConnectedToNetwork());
    EXPECT_FALSE(NetUtils::isWifiConnect());
    EXPECT_FALSE(IsWifiConnect());
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    EXPECT_TRUE(IsWifiConnect());
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    EXPECT_FALSE(NetUtils::isConnectedToNetwork());

    server.http().route("GET", "/ip", loopbackhttp::ScriptedReply(200, {}, "10.1.2.3"));
    NetUtils::setAddressEchoUrl(server.http().url("/ip"));
    EXPECT_EQ(NetUtils::getCurrentIP(), "10.1.2.3");
    // Relies on nothing listening at port 1: the request fails, and the answer is null, not the
    // address found before.
    NetUtils::setAddressEchoUrl("http://127.0.0.1:1/ip");
    EXPECT_FALSE(NetUtils::getCurrentIP().has_value());
    // The address is set through NetUtils and not on the fixture, so it is replaced here before
    // the test's server goes away.
    NetUtils::setAddressEchoUrl(std::string());
}

} // namespace
