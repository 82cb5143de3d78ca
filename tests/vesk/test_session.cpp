// The game information, the server roots, the defaults wrapper and the remembered accounts, over a
// temporary home's user defaults.
#include "VeskTestHome.h"

#include "Common/RememberedAccounts.h"
#include "Common/TZMGUserDefaultConfig.h"
#include "Core/TZMGDebugGloble.h"

#include "fs/AppPaths.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using vesk::Text;

// Checks what lasts beyond a single object: values are written through one TZMGGameInfo or wrapper
// call, reloadDefaults() plays the restart, and a fresh instance reads them back. The fresh
// instance matters because an older one may answer from what it already holds. Identity values
// take another route, asked of a weakly held data source, and the account falls back to that
// source when nothing usable is stored. The debug object is a process-wide singleton, so the tests
// that change it put its members back before they end.
class SessionTest : public VeskTestHome
{
};

TEST_F(SessionTest, IdentityValuesAreReadFromTheDataSourceOnEveryCall)
{
    TZMGGameInfo info;
    EXPECT_EQ(info.userID(), std::nullopt); // no data source yet

    // The test makes its own source because the last step has to drop the only strong reference.
    // With another owner around, reset() would leave the object alive and the weak hold would not
    // show.
    auto source = std::make_shared<FakeDataSource>();
    info.setDatasource(source);
    source->user = "u1";
    source->key = "KEY";
    source->secret = "";
    source->channel = "3003";
    source->pushInfo = R"({"a":1})";
    EXPECT_EQ(info.userID(), Text("u1"));
    EXPECT_EQ(info.appKey(), Text("KEY"));
    EXPECT_EQ(info.appSecret(), Text("")); // "" stays "", not nil
    EXPECT_EQ(info.channelID(), Text("3003"));
    EXPECT_EQ(info.orderPushInfo(), Text(R"({"a":1})"));
    EXPECT_EQ(info.appIDForQQ(), std::nullopt); // an optional operation the host did not give
    EXPECT_FALSE(info.isQQOn());

    // The same info object has already answered "u1", so a cached value would show up here as a
    // stale "u1" instead of nil and then "u2".
    source->user = std::nullopt;
    EXPECT_EQ(info.userID(), std::nullopt);
    source->user = "u2";
    EXPECT_EQ(info.userID(), Text("u2"));

    // Held weakly: once the host lets go, the values are nil.
    source.reset();
    EXPECT_EQ(info.userID(), std::nullopt);
    EXPECT_EQ(info.datasource(), nullptr);
}

TEST_F(SessionTest, QQAndWeiboSwitchesNeedNonEmptyValues)
{
    TZMGGameInfo info;
    info.setDatasource(dataSource);
    // The first row is the good one and each other row spoils one half of it, once with nil and
    // once with "". The switch is on only when both the key and the redirect are present and
    // non-empty.
    const struct
    {
        Text key, redirect;
        bool on;
    } weibo[] = {
        {std::string("wk"), std::string("http://r"), true},
        {std::string("wk"), std::nullopt, false},
        {std::nullopt, std::string("http://r"), false},
        {std::string(""), std::string("http://r"), false},
        {std::string("wk"), std::string(""), false},
    };
    // One info object serves all rows, so the switch has to be worked out from the source's
    // present values each time; a remembered answer from the first row would fail the second.
    for (const auto &c : weibo) {
        dataSource->weiboKey = c.key;
        dataSource->weiboRedirect = c.redirect;
        EXPECT_EQ(info.isSinaWeiboOn(), c.on) << c.key.value_or("(nil)") << " " << c.redirect.value_or("(nil)");
    }
    // An empty id counts as no id, just as a missing one does, although the text getters elsewhere
    // keep "" and nil apart.
    dataSource->qqAppId = "";
    EXPECT_FALSE(info.isQQOn());
    dataSource->qqAppId = "10001";
    EXPECT_TRUE(info.isQQOn());
    EXPECT_EQ(info.appIDForQQ(), Text("10001"));
}

TEST_F(SessionTest, SystemIsTheProfilesSystemName)
{
    // Starting from the current profile and changing one field leaves everything else as it was
    // when the profile is handed to set(), which can refuse it.
    host::DeviceProfile profile = host::DeviceProfile::current();
    profile.systemName = "Test OS";
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    EXPECT_EQ(TZMGGameInfo().system(), "Test OS");
}

TEST_F(SessionTest, LoginTypeSurvivesARestartAndAHeldZeroIsReadAgain)
{
    // The temporary object is gone after this line, so the 0 it read cannot colour the reads that
    // follow.
    EXPECT_EQ(TZMGGameInfo().loginType(), 0); // fresh install

    TZMGGameInfo first;
    // The 4 is read back by a new instance after the reload. Had it lived only in first, that
    // instance would report 0.
    ASSERT_TRUE(first.setLoginType(4));
    reloadDefaults();
    EXPECT_EQ(TZMGGameInfo().loginType(), 4);

    // An instance holding 0 sees a type another one saved since.
    TZMGGameInfo reader;
    // The order is the point. The stored 4 is overwritten by 0, reader loads that 0 and holds it,
    // then first stores 5. A held 0 counts as not yet loaded, so reader goes back to the defaults
    // and finds 5. Without the read of 0 in between, 5 would be an ordinary first load and prove
    // nothing.
    ASSERT_TRUE(first.setLoginType(0));
    EXPECT_EQ(reader.loginType(), 0);
    ASSERT_TRUE(first.setLoginType(5));
    EXPECT_EQ(reader.loginType(), 5);
    // Stored as a number.
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("loginType"), Json::Value(5));
}

TEST_F(SessionTest, UidAndTokenAreLoadedOnceAndWrittenAtOnce)
{
    // uid() is asked before anything is stored, so this instance has already met the nil case when
    // the setters run; they must still reach the defaults.
    TZMGGameInfo info;
    EXPECT_EQ(info.uid(), std::nullopt);
    ASSERT_TRUE(info.setUid(std::string("1001")));
    ASSERT_TRUE(info.setToken(std::string("")));
    reloadDefaults();
    TZMGGameInfo restarted;
    EXPECT_EQ(restarted.uid(), Text("1001"));
    EXPECT_EQ(restarted.token(), Text("")); // "" is kept, not taken for nil

    // Passing nil clears a stored uid. This differs from a nil field in a LoginSession, which
    // leaves the stored value alone.
    ASSERT_TRUE(info.setUid(std::nullopt)); // nil removes the key
    reloadDefaults();
    EXPECT_EQ(TZMGGameInfo().uid(), std::nullopt);
}

TEST_F(SessionTest, UserAccountFallsBackToTheHostsUserWithoutWritingIt)
{
    dataSource->user = "host-user";
    {
        TZMGGameInfo info;
        info.setDatasource(dataSource);
        EXPECT_EQ(info.userAccount(), Text("host-user"));
        // A null Json::Value means the key is absent. If the fallback were saved, "host-user"
        // would later pass for an account that had been set, and would hide a change of the host's
        // user.
        EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("userAccount"), Json::Value()); // held only
        ASSERT_TRUE(info.setUserAccount(std::string("alice")));
        EXPECT_EQ(info.userAccount(), Text("alice"));
    }
    reloadDefaults();
    TZMGGameInfo restarted;
    // The host still offers "host-user" here, so getting "alice" shows that a stored account wins
    // over the fallback rather than merely filling in for a missing one.
    restarted.setDatasource(dataSource);
    EXPECT_EQ(restarted.userAccount(), Text("alice"));

    // An empty stored account falls back as well.
    ASSERT_TRUE(restarted.setUserAccount(std::string("")));
    // A third instance is used so that the "" comes from the defaults and not from what restarted
    // holds. For the account "" means none, whereas a token of "" is kept as a value.
    TZMGGameInfo again;
    again.setDatasource(dataSource);
    EXPECT_EQ(again.userAccount(), Text("host-user"));
}

TEST_F(SessionTest, OneLoginIsWrittenInOneWrite)
{
    TZMGGameInfo info;
    info.setDatasource(dataSource);
    // The braces fill the session in the order token, uid, login type, account. The reads below go
    // through a new instance after the reload, so each part must have reached the defaults.
    ASSERT_TRUE(info.setLoginSession({std::string("tok-1"), std::string("uid-1"), 0, std::string("alice")}));
    reloadDefaults();
    TZMGGameInfo restarted;
    EXPECT_EQ(restarted.token(), Text("tok-1"));
    EXPECT_EQ(restarted.uid(), Text("uid-1"));
    EXPECT_EQ(restarted.userAccount(), Text("alice"));

    // A channel login that gives only a token and a type leaves the rest as it was.
    TZMGGameInfo::LoginSession channel;
    // Only two fields are given. The uid stays nil in the session and is skipped when writing, so
    // the "uid-1" of the earlier login is still there afterwards.
    channel.token = std::string("pp-token");
    channel.loginType = 4;
    ASSERT_TRUE(restarted.setLoginSession(channel));
    reloadDefaults();
    TZMGGameInfo third;
    EXPECT_EQ(third.token(), Text("pp-token"));
    EXPECT_EQ(third.loginType(), 4);
    EXPECT_EQ(third.uid(), Text("uid-1"));
}

TEST_F(SessionTest, AFailedSessionWriteLeavesTheOldSessionWholeOnDisk)
{
    TZMGGameInfo info;
    ASSERT_TRUE(info.setLoginSession({std::string("old-token"), std::string("old-uid"), 3, std::string("old")}));
    // The raw bytes are kept so that the later comparison can notice any change at all, including
    // a shortened or half-written file that might still parse.
    std::ifstream in(defaultsFile(), std::ios::binary);
    std::stringstream before;
    before << in.rdbuf();

    // A child whose file-size limit stops the write partway stands in for a full disk or a crash.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process when the limit is passed. Ignored, it lets the write
        // fail with an error instead, so setLoginSession can return false and the child can report
        // it.
        signal(SIGXFSZ, SIG_IGN);
        // The new token alone is 4096 bytes against a limit of 256, so the session cannot fit. The
        // limit belongs to the child process; the parent's own writes are not affected.
        struct rlimit limit = {256, 256};
        setrlimit(RLIMIT_FSIZE, &limit);
        TZMGGameInfo writer;
        const bool ok = writer.setLoginSession(
            {std::string(4096, 't'), std::string("new-uid"), 0, std::string("new")});
        // _exit ends the child without running the exit handlers or flushing the stream buffers it
        // copied from the parent, and keeps it from going on with the rest of the test. Status 3
        // stands for a reported failure, 0 for a write that claimed success.
        _exit(ok ? 0 : 3);
    }
    // The wait is bounded, so a child that hangs fails the test instead of holding up the whole
    // run.
    const std::optional<int> status = testsupport::waitWithLimit(child);
    ASSERT_TRUE(status) << "the writer did not end within " << testsupport::kChildEndLimit.count() << " s";
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal has to
    // be ruled out first.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 3); // the failure was reported

    std::ifstream after(defaultsFile(), std::ios::binary);
    std::stringstream now;
    now << after.rdbuf();
    EXPECT_EQ(now.str(), before.str());
    // The parent's memory still holds the old session and never saw the child's attempt. Without
    // the reload the reads below would say nothing about the file.
    reloadDefaults();
    TZMGGameInfo restarted;
    EXPECT_EQ(restarted.token(), Text("old-token"));
    EXPECT_EQ(restarted.uid(), Text("old-uid"));
    EXPECT_EQ(restarted.loginType(), 3);
    EXPECT_EQ(restarted.userAccount(), Text("old"));
}

// The refused token is built with an explicit length of 13: ten characters, a NUL, then two more.
// Without the length the text would end at the NUL and be an ordinary value, and the refusal would
// not be exercised.
TEST_F(SessionTest, SessionValuesNeverReachTheLog)
{
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    TZMGGameInfo info;
    // A value the defaults cannot keep is refused and logged by its key alone.
    EXPECT_FALSE(info.setToken(std::string("secret-tok\0en", 13)));
    // The accepted path is covered too, since a successful write could log its values as easily as
    // a refused one.
    ASSERT_TRUE(info.setLoginSession({std::string("secret-token"), std::string("secret-uid"), 1, std::nullopt}));
    // Both captures end before any check runs, so that a failing check prints its message to the
    // real output.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    // The key has to appear in the log. Otherwise the search for secrets below could pass simply
    // because nothing was logged.
    EXPECT_NE(err.find("\"token\""), std::string::npos) << err;
    for (const std::string &log : {out, err}) {
        // Each value given above contains "secret", so one search covers both tokens and the uid,
        // and also the part of the refused token before its NUL.
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    }
}

TEST_F(SessionTest, DefaultsWrapperStoresRemovesAndFallsBack)
{
    // An absent key gives the caller's default, or a null value when no default is passed.
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("never", Json::Value("dflt")), Json::Value("dflt"));
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("never"), Json::Value());

    Json::Value list(Json::arrayValue);
    list.append("a");
    list.append("中文");
    // Json::Value equality compares types as well as contents, so true must come back as a boolean
    // and not as 1. The "empty" entry checks that "" is a stored value of its own.
    const std::pair<const char *, Json::Value> values[] = {
        {"text", Json::Value("v")},  {"empty", Json::Value("")}, {"number", Json::Value(42)},
        {"real", Json::Value(0.5)},  {"flag", Json::Value(true)}, {"list", list},
    };
    for (const auto &entry : values)
        ASSERT_TRUE(TZMGUserDefaultConfig::setKey(entry.first, entry.second)) << entry.first;
    reloadDefaults(); // written at once
    for (const auto &entry : values) {
        EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey(entry.first), entry.second) << entry.first;
        // A default must not displace a stored value, even one that looks blank such as "".
        EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey(entry.first, Json::Value("dflt")), entry.second);
    }

    // Setting null removes the key, which shows in the default being returned again after the
    // reload.
    ASSERT_TRUE(TZMGUserDefaultConfig::setKey("text", Json::Value()));
    reloadDefaults();
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("text", Json::Value("dflt")), Json::Value("dflt"));

    // What the defaults cannot keep is refused and the old value stays.
    Json::Value mixed(Json::arrayValue);
    // An array is kept only if its elements suit the defaults: two texts were accepted above,
    // while a text next to a number is refused. The next refusal is an object, even though it is
    // empty.
    mixed.append("a");
    mixed.append(1);
    // The capture keeps the refusals' log lines out of the test output; what was captured is
    // dropped on purpose.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(TZMGUserDefaultConfig::setKey("list", mixed));
    EXPECT_FALSE(TZMGUserDefaultConfig::setKey("list", Json::Value(Json::objectValue)));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(TZMGUserDefaultConfig::getValueForKey("list"), list);
}

TEST_F(SessionTest, DebugModeSwapsTheServerRoots)
{
    TZMGDebugGloble *debug = TZMGDebugGloble::sharedInstance();
    EXPECT_EQ(debug, TZMGDebugGloble::sharedInstance());
    // One call sets four members together: both roots, the flag and the text "01" or "00".
    // Switching on and then off shows that none of them stays behind from the other mode.
    debug->TZMGSetDebugMode(true);
    EXPECT_EQ(debug->baseUrl, Text(TZMGDebugGloble::kTestGatewayUrl));
    EXPECT_EQ(debug->baseOneCardUrl, Text(TZMGDebugGloble::kTestBillingUrl));
    EXPECT_TRUE(debug->isDebug);
    EXPECT_EQ(debug->ylDebug, Text("01"));
    debug->TZMGSetDebugMode(false);
    EXPECT_EQ(debug->baseUrl, Text(TZMGDebugGloble::kProductionGatewayUrl));
    EXPECT_EQ(debug->baseOneCardUrl, Text(TZMGDebugGloble::kProductionBillingUrl));
    EXPECT_FALSE(debug->isDebug);
    EXPECT_EQ(debug->ylDebug, Text("00"));
    // Four distinct roots.
    EXPECT_NE(std::string(TZMGDebugGloble::kTestGatewayUrl), TZMGDebugGloble::kProductionGatewayUrl);
    // Wrapping one side in std::string makes this a comparison of characters. Two bare char
    // pointers would be compared by address.
    EXPECT_NE(std::string(TZMGDebugGloble::kTestBillingUrl), TZMGDebugGloble::kProductionBillingUrl);
    // The singleton outlives the test, so its members are emptied for whichever test runs next.
    debug->baseUrl = std::nullopt;
    debug->baseOneCardUrl = std::nullopt;
    debug->ylDebug = std::nullopt;
}

TEST_F(SessionTest, ServerRootsComeFromInfoPlistAndTheRunsSettings)
{
    TZMGDebugGloble *debug = TZMGDebugGloble::sharedInstance();
    // Goes further than the emptying in the previous test: the roots were configured here as well,
    // so resetRoots() has to bring back the defaults.
    const auto cleanUp = [&] {
        debug->resetRoots();
        debug->baseUrl = std::nullopt;
        debug->baseOneCardUrl = std::nullopt;
        debug->ylDebug = std::nullopt;
    };

    // Info.plist over the defaults, the run's settings over Info.plist; roots end in one "/".
    useInfoPlist("<key>TZGatewayURL</key><string>HTTP://gw.example:8080</string>"
                 "<key>TZTestBillingURL</key><string>http://127.0.0.1:9001/</string>");
    // The mode is chosen before the roots are configured. The later check on baseUrl follows no
    // further mode call, so configureRoots itself must refresh the current URLs.
    debug->TZMGSetDebugMode(false);
    std::string error;
    ASSERT_TRUE(debug->configureRoots({"", "", "", "http://127.0.0.1:9002"}, &error)) << error;
    EXPECT_EQ(debug->roots(), (TZMGDebugGloble::Roots{TZMGDebugGloble::kTestGatewayUrl, "http://127.0.0.1:9001/",
                                                      "http://gw.example:8080/", "http://127.0.0.1:9002/"}));
    // The mode chosen before takes the new roots at once.
    EXPECT_EQ(debug->baseUrl, Text("http://gw.example:8080/"));
    EXPECT_EQ(debug->baseOneCardUrl, Text("http://127.0.0.1:9002/"));
    debug->TZMGSetDebugMode(true);
    EXPECT_EQ(debug->baseOneCardUrl, Text("http://127.0.0.1:9001/"));

    // A bad value is refused with its source named, and nothing changes.
    const TZMGDebugGloble::Roots before = debug->roots();
    useInfoPlist("<key>TZTestGatewayURL</key><string>gateway.example/</string>");
    // With no run settings the Info.plist value is read, and "gateway.example/" is turned down
    // because it has no scheme.
    EXPECT_FALSE(debug->configureRoots({}, &error));
    EXPECT_EQ(error, "Info.plist \"TZTestGatewayURL\" must be an http URL of a server root such as "
                     "http://127.0.0.1:8080/, not \"gateway.example/\": it is not an http:// or https:// URL");
    // Slots 0 and 2 are acceptable, but slot 3 has a path after the host and so is no server root.
    // One bad slot rejects the whole call, and the good ones are not applied either. The message
    // names the option and the environment variable the value could have come from.
    EXPECT_FALSE(debug->configureRoots({"http://127.0.0.1:1/", "", "http://ok.example/", "http://bad.example/x"}, &error));
    EXPECT_NE(error.find("--publisher-billing (or VANTOR_PUBLISHER_BILLING)"), std::string::npos) << error;
    EXPECT_EQ(debug->roots(), before);
    // A run's setting also covers a bad Info.plist value: that value is not read.
    EXPECT_TRUE(debug->configureRoots({"http://127.0.0.1:1/", "", "", ""}, &error)) << error;
    cleanUp();
    EXPECT_EQ(debug->roots()[TZMGDebugGloble::ProductionGateway], TZMGDebugGloble::kProductionGatewayUrl);
}

TEST_F(SessionTest, DelegatesAreHeldWeakly)
{
    struct Account : TZMGUserAccountDelegate
    {
    };
    struct Payment : TZMGPaymentDelegate
    {
    };
    struct Goods : TZMGReqPaymentGoodsListDelegate
    {
        void reqPaymentGoodsListSuccessedGoodsInfo(const Json::Value &) override {}
        void reqPaymentGoodsListFailedGoodsInfo(const std::string &) override {}
    };
    TZMGGameInfo info;
    auto account = std::make_shared<Account>();
    auto payment = std::make_shared<Payment>();
    auto goods = std::make_shared<Goods>();
    info.setDelegate(account);
    info.setPaymentDelegate(payment);
    info.setReqPaymentGoodsListDelegate(goods);
    EXPECT_EQ(info.delegate(), account);
    EXPECT_EQ(info.paymentDelegate(), payment);
    EXPECT_EQ(info.reqPaymentGoodsListDelegate(), goods);
    // The shared pointers returned by the getters above ended with their statements, so these
    // resets drop the last owners. A strong copy inside info would keep the getters from returning
    // null.
    account.reset();
    payment.reset();
    goods.reset();
    EXPECT_EQ(info.delegate(), nullptr);
    EXPECT_EQ(info.paymentDelegate(), nullptr);
    EXPECT_EQ(info.reqPaymentGoodsListDelegate(), nullptr);
}

TEST_F(SessionTest, RememberedAccountsFollowTheRule)
{
    using vesk::RememberedAccounts;
    const std::vector<std::string> ten = {"a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    // remembering() works on the list it is given and returns a new one, so the rule can be
    // checked before anything is stored.
    EXPECT_EQ(RememberedAccounts::remembering({}, "x"), std::vector<std::string>{"x"});
    EXPECT_EQ(RememberedAccounts::remembering({"x", "y"}, "x"), (std::vector<std::string>{"x", "y"}));
    // The expected result of adding to a full list: "a0", the oldest, falls out and "new" goes to
    // the end, which leaves a1 to a9 and "new", ten names again.
    std::vector<std::string> shifted(ten.begin() + 1, ten.end());
    shifted.push_back("new");
    EXPECT_EQ(RememberedAccounts::remembering(ten, "new"), shifted);
    EXPECT_EQ(RememberedAccounts::remembering(ten, "a0"), ten); // already there: not moved
    std::vector<std::string> eleven = ten;
    eleven.push_back("a10");
    // A list already over the limit is cut back to it. Eleven names and a new one make twelve, so
    // two have to go; dropping just one would leave eleven.
    EXPECT_EQ(RememberedAccounts::remembering(eleven, "new").size(), 10u);

    EXPECT_TRUE(RememberedAccounts::stored().empty());
    for (const std::string &name : ten)
        ASSERT_TRUE(RememberedAccounts::remember(name));
    // "a3" is already in the full list, so nothing moves and nothing drops. Were it moved to the
    // end, the final order would not match the expected list.
    ASSERT_TRUE(RememberedAccounts::remember("a3"));
    ASSERT_TRUE(RememberedAccounts::remember("new"));
    reloadDefaults();
    EXPECT_EQ(RememberedAccounts::stored(), shifted);
    // Kept as an array of texts under "userCount".
    EXPECT_TRUE(TZMGUserDefaultConfig::getValueForKey("userCount").isArray());
}

} // namespace
