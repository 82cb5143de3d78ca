// The business manager against the loopback developer server: first-start activation, the documents
// resource reset, the initialisation's completion, auto-login on the stepped clock, the login reply,
// area selection, the role-name check, announcements, the pipeline, payment requests and finished
// payments.
#include "StartupTestBase.h"

#include "support/ClientClosing.h"
#include "support/ZipMaker.h"

#include "CCDirector.h"
#include "Download/PatchInstaller.h"
#include "UI/CVViewController.h"
#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/Path_Help.h"
#include "defaults/UserDefaultsStore.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "http/HttpClient.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/PayManager.h"
#include "operation/Platform_Manager.h"
#include "platform/CorvelPlatform.h"
#include "platform/Platform_CallBack.h"
#include "touch_dispatcher/CCTouchDispatcher.h"
#include "ui/ProgressIndicator.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"

#include "LoopbackHttpServer.h"

#include <json/reader.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::ui::Window;

namespace {

// Drives the business manager by setting replies on the loopback server, calling one of its
// methods, then comparing the session, the saved defaults, the log, the server's request list and
// the recorded delegate calls. The manager, session and platform manager are process-wide
// singletons, so each test relies on the base's reset and on the fixture's fresh start screen.
// Some work finishes on background threads or the main queue: a test must pump, settle or run
// until a condition holds before it checks such results. Timed waits move only when the test
// advances the stepped clock. Reading the recorded calls also empties them, so each expected list
// covers just the calls since the last reading.
BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

// Opened in binary so that line ends compare byte for byte, which the "13\n" checks rely on. A
// file that cannot be opened reads as empty text.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Lists direct children only, links under their own names. The names are sorted because a
// directory iterator promises no order, and a missing folder throws.
std::vector<std::string> entriesOf(const std::string &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The areas are a JSON text inside a JSON string, hence the double escaping. The auth type is a
// number here, while the session hands it back as text.
const char *const kLoginReply = "{\"returnStatus\":0,\"userId\":\"u42\",\"accessToken\":\"tok-9\",\"sdkUserId\":\"s1\","
                                "\"sdkUsername\":\"玩家\",\"authValue\":\"player@x\",\"authValueType\":24,"
                                "\"gameAreaPropses\":\"[{\\\"id\\\":1}]\"}";

// Each test begins with the recording delegates configured, a start screen as the window's root
// and no platform event waiting.
class BusinessTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        StartupTestBase::SetUp();
        configureStartup();
        screen = installStartScreen();
        // Takes off events left by earlier work, so that the first event a test reads is one it
        // caused. The loop ends when the queue answers null.
        while (CorvelPlatform::GetCurrentEvent() != nullptr) {
        }
    }
    void TearDown() override
    {
        // Drops the fixture's own reference first, so that it does not keep the start screen alive
        // while the base resets the window.
        screen.reset();
        StartupTestBase::TearDown();
    }
    // Reads the flag that login code turns off and on to close the whole start screen to touches.
    bool rootTakesTouches() const { return Window::main().rootViewController()->view()->isUserInteractionEnabled(); }
    // Null when no indicator is on the root view, which is how the tests see that a login has
    // taken its indicator away.
    std::shared_ptr<host::ui::ProgressIndicator> indicator() const
    {
        return host::ui::ProgressIndicator::topIndicator(*Window::main().rootViewController()->view());
    }
    std::shared_ptr<Login_Frame> screen;
};

} // namespace

TEST_F(BusinessTest, TheFirstStartActivatesOnceAndAFailureTriesAgainNextStart)
{
    server.setReply(CVWebApi::HTTP_ACTIVE, "{\"returnStatus\":1,\"errorCode\":500,\"errorMessage\":\"busy\"}");
    business()->Init();
    settle();
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_ACTIVE).size(), 1u);
    // This key is the mark that stops later activations. A refused request must leave it unset, or
    // the next start would not try again.
    EXPECT_FALSE(CVCommonUtils::getUserDefaultsForKey(BusinessManager::kFirstStartKey).has_value());
    EXPECT_TRUE(logged("ServiceException Caught 500: busy"));

    // The next start tries again, and a success is kept (on disk too).
    server.setReply(CVWebApi::HTTP_ACTIVE, "{\"returnStatus\":0}");
    business()->Init();
    settle();
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_ACTIVE).size(), 2u);
    // Reloading drops what is only in memory, so the next check reads what was really written to
    // disk.
    host::UserDefaultsStore::standard().reload();
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(BusinessManager::kFirstStartKey), "true");
    business()->Init();
    settle();
    // Still two requests: the third start finds the key and sends nothing.
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_ACTIVE).size(), 2u);
}

// Compares the documents copy's version with the bundle's 13: 12 is replaced, 13 is kept, and a
// missing copy is created.
TEST_F(BusinessTest, AnOlderDocumentsResourceCopyIsResetToTheBundlesVersion)
{
    const std::string res = homeDir + "/Documents/res";
    writeDocument("res/version", "12\n");
    writeDocument("res/scripts/patch.lua", "-- patched");
    business()->Init();
    // The patched script is gone as well, so the whole folder was replaced and not just its
    // version file.
    EXPECT_EQ(entriesOf(res), std::vector<std::string>{"version"});
    EXPECT_EQ(readFile(res + "/version"), "13\n");

    // Equal versions (read as their leading integers) leave the copy alone.
    writeDocument("res/version", " 13 patched");
    writeDocument("res/scripts/patch.lua", "-- patched");
    business()->Init();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The script's survival shows that the equal version caused no reset.
    EXPECT_EQ(entriesOf(res), (std::vector<std::string>{"scripts", "version"}));
    EXPECT_EQ(readFile(res + "/version"), " 13 patched");

    // No documents copy at all: one is made.
    fs::remove_all(res);
    business()->Init();
    EXPECT_EQ(readFile(res + "/version"), "13\n");
}

// Each unreadable version must lead to one warning, a reset copy and a start that still reaches
// the platform delegate. The text cases begin with 2, which is below 13, so a reset alone would
// not tell an unreadable version from an old one; the warning does.
TEST_F(BusinessTest, ADocumentsVersionThatCannotBeReadResetsTheCopyAndTheStartGoesOn)
{
    const std::string res = homeDir + "/Documents/res";
    const struct
    {
        const char *what;
        std::string version;
    } cases[] = {
        {"not UTF-8", "2\xff\xfe\n"},
        {"over 64 KiB", "2\n" + std::string(70000, ' ')},
        {"a folder", ""},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        fs::remove_all(res);
        writeDocument("res/scripts/patch.lua", "-- patched");
        // Writing a file beneath the name turns "version" itself into a folder, which cannot be
        // read as a file.
        if (each.version.empty())
            writeDocument("res/version/inside", "2");
        else
            writeDocument("res/version", each.version);
        // The log keeps growing across the rounds, so its length is noted and only lines added by
        // this round are counted.
        const size_t before = logLines().size();
        business()->Init();
        pump();
        EXPECT_EQ(entriesOf(res), std::vector<std::string>{"version"});
        EXPECT_EQ(readFile(res + "/version"), "13\n");
        EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
        const std::vector<std::string> lines = logLines();
        const std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
        EXPECT_EQ(std::count(added.begin(), added.end(),
                             "warning: the documents resource version cannot be read; the documents resources are "
                             "reset to the bundle's"),
                  1)
            << "one line";
        for (const std::string &line : added)
            EXPECT_EQ(line.find("init error"), std::string::npos) << line;
        // The connection call comes last in the completion, so finding it at the end shows that
        // the start ran through.
        EXPECT_EQ(takeCalls().back(), "platform initConnection") << "the start goes on";
    }
}

// The reset deletes folders, so a link must be removed as a link. Following it would delete files
// that do not belong to the app's documents.
TEST_F(BusinessTest, TheResetNeverFollowsLinksOutOfTheDocuments)
{
    const std::string outside = root + "/outside";
    fs::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "keep";
    const std::string res = homeDir + "/Documents/res";

    // A "res" that is a link: the link goes, what it points at stays.
    fs::create_directories(homeDir + "/Documents");
    fs::create_directory_symlink(outside, res);
    // Calls the reset step directly, so this part depends on nothing else that the start does.
    business()->refreshDocRes();
    EXPECT_FALSE(fs::is_symlink(res));
    EXPECT_EQ(entriesOf(res), std::vector<std::string>{"version"});
    EXPECT_EQ(entriesOf(outside), std::vector<std::string>{"keep.txt"});

    // A link inside "res" goes without its target's files.
    fs::create_directory_symlink(outside, res + "/linked");
    // Version 1 is older than the bundle's 13 and forces a reset. With an equal version the copy,
    // link included, would be left alone.
    writeDocument("res/version", "1");
    business()->Init();
    EXPECT_EQ(entriesOf(res), std::vector<std::string>{"version"});
    EXPECT_EQ(entriesOf(outside), std::vector<std::string>{"keep.txt"});
}

// Init must first undo an unfinished patch and only then read the version. In the other order it
// could judge a copy that mixes old and new files.
TEST_F(BusinessTest, TheStartUndoesAPatchSwapCutShortBeforeItReadsTheVersion)
{
    const std::string res = homeDir + "/Documents/res";
    writeDocument("res/version", "13");
    writeDocument("res/scripts/start.lua", "old start");
    const std::string patch = root + "/p.zip";
    ASSERT_TRUE(testsupport::makeZip(patch, {{"res/scripts/start.lua", "new start"}, {"res/version", "14"}}));
    // Ends the swap as a kill would, with the new script in place and the old version: journal
    // written, 2 old files kept, 1 file renamed in.
    struct Killed
    {
    };
    // Step 4 follows from the order of work: 1 journal, 2 old files kept (steps 2 and 3), then the
    // first new file renamed in. Throwing there leaves the new script beside the old version.
    PatchInstaller::setStepHook([](int step) {
        if (step == 4)
            throw Killed();
    });
    EXPECT_THROW(PatchInstaller(Path_Help::GetDocmentPath()).apply(patch), Killed);
    // The hook is shared by all installers, so it is cleared before Init does its own recovery and
    // before other tests run.
    PatchInstaller::setStepHook(nullptr);
    ASSERT_EQ(readFile(res + "/scripts/start.lua"), "new start");

    business()->Init();
    pump();
    EXPECT_EQ(readFile(res + "/scripts/start.lua"), "old start");
    // The text has no line end, as the test wrote it, while the bundle's copy reads "13\n". This
    // tells a restored copy from a reset one.
    EXPECT_EQ(readFile(res + "/version"), "13");
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
    EXPECT_FALSE(fs::exists(homeDir + "/Documents/" + PatchInstaller::kWorkFolder));

    // A journal that cannot be read: the files may be mixed, so the resource copy is reset, and the
    // journal goes with the reset.
    writeDocument(std::string(PatchInstaller::kWorkFolder) + "/journal", "not a journal");
    business()->Init();
    // With no usable journal nothing can be put back file by file, so just the bundle's version
    // remains and the scripts folder goes.
    EXPECT_EQ(entriesOf(res), std::vector<std::string>{"version"});
    EXPECT_TRUE(logged("warning: the documents resources are reset to the bundle's"));
    EXPECT_FALSE(fs::exists(homeDir + "/Documents/" + PatchInstaller::kWorkFolder));
}

// Init does its first part at once and queues the rest: the state changes straight away, while the
// delegates are called only after a pump.
TEST_F(BusinessTest, TheInitialisationCompletesOnTheMainThread)
{
    // Touches are turned off first, so that finding them on afterwards proves the completion
    // turned them on.
    screen->view()->setUserInteractionEnabled(false);
    business()->Init();
    EXPECT_EQ(business()->state(), BusinessManager::kStateInit);
    EXPECT_TRUE(takeCalls().empty()) << "the completion waits for the main queue";
    pump();
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
    // The order matters here: the statistics event is recorded before the platform delegate is
    // told to connect.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics event 3", "platform initConnection"}));
    EXPECT_EQ(_CorvelDelegate, RecordingPlatformDelegate::instance());
    EXPECT_TRUE(rootTakesTouches());
    // The game's entry table is the layer's now.
    ASSERT_NE(Platform_CallBack::getResPath, nullptr);
    EXPECT_STREQ(Platform_CallBack::getResPath(), (homeDir + "/Documents/").c_str());
}

// Follows one automatic login from the indicator through the wait and the request to the running
// state. The callbacks only count, so a handler run twice would show.
TEST_F(BusinessTest, AutoLoginWaitsTwoSecondsThenDealsWithTheReply)
{
    server.setReply(CVWebApi::HTTP_AUTOLOGIN_URL, kLoginReply);
    business()->setState(BusinessManager::kStateInit);
    int successes = 0;
    int failures = 0;
    business()->AsyncAutoLogin("player@x", 24, "tok-8", "app-1", true, [&] { ++successes; }, [&] { ++failures; });
    // The indicator, the closed screen and event 6 are all in place when the call returns, before
    // any waiting is done.
    ASSERT_NE(indicator(), nullptr);
    EXPECT_EQ(indicator()->text(), "获取用户信息");
    EXPECT_FALSE(rootTakesTouches());
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"statistics event 6"});

    // The request waits for two seconds of the clock.
    ASSERT_TRUE(runUntil([&] { return clock.waiterCount() > 0; }));
    clock.advance(1.9);
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).empty());
    // 1.9 + 0.1 reaches the full 2 seconds, and only now may the request leave.
    clock.advance(0.1);
    ASSERT_TRUE(runUntil([&] { return successes == 1; }));
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).size(), 1u);
    EXPECT_EQ(failures, 0);
    // The reply has no update manifest: the update check starts the game at once.
    EXPECT_EQ(takeCalls(),
              (std::vector<std::string>{"statistics event 11", "statistics event 12", "statistics event 14"}));
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_EQ(CVUserSession::sharedInstance()->userId(), "u42");
    EXPECT_EQ(business()->state(), BusinessManager::kStateRunning);
    // The first login of the run goes on to the update check with the start screen closed to touches.
    EXPECT_FALSE(rootTakesTouches());
    EXPECT_TRUE(logMentions("StartGame"));
    EXPECT_FALSE(logMentions("tok-8")) << "tokens stay out of the log";
}

// A refused login must undo what its start did to the screen and leave the session as it was.
TEST_F(BusinessTest, AFailedAutoLoginRemovesTheIndicatorAndRunsFail)
{
    server.setReply(CVWebApi::HTTP_AUTOLOGIN_URL, "{\"returnStatus\":1,\"errorCode\":401,\"errorMessage\":\"expired\"}");
    // A user id set beforehand shows whether the failed reply touched the session.
    CVUserSession::sharedInstance()->setUserId(std::string("before"));
    int successes = 0;
    int failures = 0;
    business()->AsyncAutoLogin("player@x", 24, "tok-8", "app-1", true, [&] { ++successes; }, [&] { ++failures; });
    ASSERT_TRUE(runUntil([&] { return clock.waiterCount() > 0; }));
    clock.advance(2.0);
    ASSERT_TRUE(runUntil([&] { return failures == 1; }));
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(indicator(), nullptr);
    EXPECT_TRUE(rootTakesTouches());
    EXPECT_EQ(CVUserSession::sharedInstance()->userId(), "before");
    EXPECT_TRUE(logged("ServiceException Caught 401: expired"));
    // Only the event raised at the start is recorded; the events 11, 12 and 14 of a successful
    // login are missing.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"statistics event 6"});
}

// The window closed while the automatic login waits its two seconds, or while its request waits for the
// reply: the close shuts the HTTP client, which ends the request, and that is no failure, so nothing is
// logged and no handler runs. A server that is not there is one: the line is logged and `fail` runs.
TEST_F(BusinessTest, AnAutoLoginTheWindowsCloseEndsLogsNothingAndRunsNoHandler)
{
    enum class Ending
    {
        CloseDuringTheWait,
        CloseDuringTheRequest,
        NoServer,
    };
    const struct
    {
        const char *what;
        Ending ending;
    } cases[] = {
        {"the window closed during the wait", Ending::CloseDuringTheWait},
        {"the window closed during the request", Ending::CloseDuringTheRequest},
        {"no server", Ending::NoServer},
    };
    // The server holds its answer until the end of the test.
    testsupport::ClientClosing closing;
    // Holding a valid login reply keeps the request open for as long as needed. If it were taken
    // after the close, the success counter would show it.
    loopbackhttp::ScriptedReply reply{200, {}, kLoginReply};
    reply.faults.holdReply = true;
    reply.faults.release = closing.release();
    server.setReply(CVWebApi::HTTP_AUTOLOGIN_URL, reply);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The previous round shut the HTTP client, and a shut client would end this round's
        // request before the case is reached.
        host::HttpClient::reopen();
        if (c.ending == Ending::NoServer) {
            // The held answer goes first: the server's stop waits for it.
            closing.releaseHeld();
            // The server is not started again, so this case has to stay last in the list.
            server.http().stop();
        }
        // The close ends every wait on the clock for good; the end of a clock of the case's own stands for it.
        host::ManualClock waitClock;
        // Set before the login starts, so that its two-second wait is registered on this clock and
        // not on the fixture's.
        host::Clock::setCurrent(&waitClock);
        // Requests and log lines pile up over the rounds, so both are compared with their counts
        // from before the login.
        const size_t requestsBefore = server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).size();
        const size_t linesBefore = logLines().size();
        int successes = 0;
        int failures = 0;
        business()->AsyncAutoLogin("player@x", 24, "tok-8", "app-1", true, [&] { ++successes; },
                                   [&] { ++failures; });
        ASSERT_TRUE(runUntil([&] { return waitClock.waiterCount() > 0; }));
        switch (c.ending) {
        case Ending::CloseDuringTheWait:
            // As the process's end does it: the client shut first, then the waits ended.
            host::HttpClient::closeForTermination();
            waitClock.end();
            // Without letting the background work finish, the zero counts below could pass merely
            // because nothing had run yet.
            settle();
            EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).size(), requestsBefore);
            EXPECT_EQ(failures, 0);
            break;
        case Ending::CloseDuringTheRequest:
            waitClock.advance(2.0);
            // The server counts a request while still holding its answer. Waiting for that count
            // puts the close during the request; closing sooner would repeat the case before.
            ASSERT_TRUE(runUntil(
                [&] { return server.requestsTo(CVWebApi::HTTP_AUTOLOGIN_URL).size() == requestsBefore + 1; }));
            host::HttpClient::closeForTermination();
            settle();
            EXPECT_EQ(failures, 0);
            break;
        case Ending::NoServer:
            waitClock.advance(2.0);
            ASSERT_TRUE(runUntil([&] { return failures == 1; }));
            break;
        }
        // The case's clock is destroyed at the end of this round, so the fixture's clock has to be
        // current again before that.
        host::Clock::setCurrent(&clock);
        EXPECT_EQ(successes, 0);
        const std::vector<std::string> lines = logLines();
        std::vector<std::string> caught;
        for (size_t i = linesBefore; i < lines.size(); ++i) {
            // The shorter text also matches "ServiceException Caught", so both forms of a logged
            // failure are collected.
            if (lines[i].find("Exception Caught") != std::string::npos)
                caught.push_back(lines[i]);
        }
        // Status 0 stands where a server's error code would be, as no reply arrived. The two
        // closes must add no such line.
        EXPECT_EQ(caught, c.ending == Ending::NoServer
                              ? std::vector<std::string>{"ServiceException Caught 0: connect error"}
                              : std::vector<std::string>{});
    }
}

// Hands replies straight to the reply handler, without a request, to show what is taken, what is
// saved and when the update check follows.
TEST_F(BusinessTest, TheLoginReplyFillsAndKeepsTheSession)
{
    // The state decides what follows a login: from this one the handler goes on to the update
    // check and ends up running.
    business()->setState(BusinessManager::kStateInit);
    business()->DealLoginInfo(parseJsonText(kLoginReply));
    CVUserSession *session = CVUserSession::sharedInstance();
    EXPECT_EQ(session->userId(), "u42");
    EXPECT_EQ(session->accessToken(), "tok-9");
    EXPECT_EQ(session->sdkUserId(), "s1");
    EXPECT_EQ(session->sdkUsername(), "玩家");
    EXPECT_EQ(session->authValue(), "player@x");
    // The number 24 of the reply is kept as text.
    EXPECT_EQ(session->authValueType(), "24");
    EXPECT_EQ(business()->gameAreas(), "[{\"id\":1}]");
    host::UserDefaultsStore::standard().reload();
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAccessTokenKey), "tok-9");
    EXPECT_EQ(business()->state(), BusinessManager::kStateRunning);
    EXPECT_FALSE(rootTakesTouches());
    EXPECT_TRUE(logMentions("StartGame"));

    // A login while running does not check for updates again but lets the engine take touches again; a
    // reply without areas empties them.
    tern2d::CCTouchDispatcher *touches = tern2d::CCDirector::sharedDirector()->getTouchDispatcher();
    // Turned off by hand, so that the check after the second login proves the handler turned it
    // on.
    touches->setDispatchEvents(false);
    // Marks the end of the log, as the first login may already have written the line that must not
    // appear again.
    const size_t checks = logLines().size();
    business()->DealLoginInfo(parseJsonText("{\"userId\":\"u43\",\"accessToken\":\"tok-10\"}"));
    EXPECT_TRUE(touches->isDispatchEvents());
    EXPECT_EQ(session->userId(), "u43");
    EXPECT_EQ(business()->gameAreas(), "");
    for (size_t i = checks; i < logLines().size(); ++i)
        EXPECT_EQ(logLines()[i].find("checkUpdate"), std::string::npos) << logLines()[i];

    // A reply without an access token is no login: nothing of it is taken.
    for (const char *reply : {"{\"userId\":\"u44\",\"gameAreaPropses\":\"[]\"}", "{\"userId\":\"u44\",\"accessToken\":\"\"}",
                              "{\"userId\":\"u44\",\"accessToken\":{}}", "[]"}) {
        business()->DealLoginInfo(parseJsonText(reply));
        EXPECT_EQ(session->userId(), "u43") << reply;
        EXPECT_EQ(business()->gameAreas(), "") << reply;
    }
    host::UserDefaultsStore::standard().reload();
    // Read again from disk: the refused replies have not overwritten the token saved by the last
    // good login.
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(CVUserSession::kAccessTokenKey), "tok-10");
    EXPECT_TRUE(logged("DealLoginInfo: a login reply without an access token is not taken"));
}

// The call blocks until the role reply is in and returns the JSON text for the game, so no pump is
// needed before the checks.
TEST_F(BusinessTest, SelectingAnAreaFetchesTheRoleAndReportsIt)
{
    CVUserSession::sharedInstance()->setAuthValue(std::string("player@x"));
    server.setReply(CVWebApi::HTTP_GET_ROLE,
                    "{\"returnStatus\":0,\"roleId\":\"r9\",\"roleName\":\"\",\"loginSign\":\"sig-1\"}");
    const std::string answer = business()->onAreaSelected(5);
    const Json::Value json = parseJsonText(answer);
    EXPECT_EQ(json["roleId"].asString(), "r9");
    EXPECT_EQ(json["roleName"].asString(), "");
    EXPECT_EQ(json["loginSign"].asString(), "sig-1");
    // Just three members are passed on; the reply's returnStatus stays out of the game's answer.
    EXPECT_EQ(json.size(), 3u);
    EXPECT_EQ(CVUserSession::sharedInstance()->areaId(), 5);
    EXPECT_EQ(CVUserSession::sharedInstance()->roleId(), "r9");
    // The role has no name yet, so the player counts as new and a register call follows the login
    // call. The account name comes from the session's auth value.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics server 5", "statistics roleId r9",
                                                     "statistics roleName ", "statistics account player@x",
                                                     "statistics login player@x", "statistics register player@x"}));
    // The price list follows the role.
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_GAMEPRICES_URL).size(), 1u);

    // A named role is no registration.
    server.setReply(CVWebApi::HTTP_GET_ROLE, "{\"returnStatus\":0,\"roleId\":\"r9\",\"roleName\":\"勇者\",\"loginSign\":\"s\"}");
    business()->onAreaSelected(5);
    const std::vector<std::string> calls = takeCalls();
    // The list ends with the login call, so no register call followed it.
    EXPECT_EQ(calls.back(), "statistics login player@x");

    // A server error: the tip and the empty text.
    server.setReply(CVWebApi::HTTP_GET_ROLE, "{\"returnStatus\":1,\"errorCode\":3,\"errorMessage\":\"down\"}");
    EXPECT_STREQ(business()->onAreaSelected(6), "");
    ASSERT_NE(screen->progressTip(), nullptr);
    EXPECT_EQ(screen->progressTip()->text(), "网络连接错误");

    // Logged out: a new login instead, and no request.
    const size_t requests = server.requestsTo(CVWebApi::HTTP_GET_ROLE).size();
    // From here the same entry must ask the platform for a login, because there is no session to
    // fetch a role with.
    business()->setState(BusinessManager::kStateLoggedOut);
    // Throws away what the earlier selections recorded, leaving the platform login as the only
    // call.
    takeCalls();
    EXPECT_STREQ(business()->onAreaSelected(7), "");
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"platform login"});
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_GET_ROLE).size(), requests);
}

TEST_F(BusinessTest, RoleNameChecksPipelinesAndAnnouncements)
{
    CVUserSession::sharedInstance()->setRoleId(std::string("r1"));
    CVUserSession::sharedInstance()->setUserId(std::string("u1"));
    // The test sets no reply here, so the server's standard answer accepts the name. An accepted
    // name is also reported to statistics.
    EXPECT_EQ(business()->ChekcRoleName("勇者"), 1);
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"statistics roleName 勇者"});
    server.setReply(CVWebApi::HTTP_CHECKROLE_NAME_URL, "{\"returnStatus\":1,\"errorCode\":9,\"errorMessage\":\"taken\"}");
    // A refused name gives 0 and must not reach statistics as the role's name.
    EXPECT_EQ(business()->ChekcRoleName("勇者"), 0);
    EXPECT_TRUE(takeCalls().empty());

    server.setReply("/game/pipe", "{\"returnStatus\":0,\"v\":1}");
    // The reply's body comes back unchanged, status member included.
    EXPECT_EQ(business()->serverPipeline("/game/pipe"), "{\"returnStatus\":0,\"v\":1}");
    // A full address in place of a path is answered with empty text.
    EXPECT_EQ(business()->serverPipeline("http://elsewhere/x"), "");

    business()->showAnnounce(0, 0, 640, 400, true, true, 5, 2);
    ASSERT_NE(Platform_Manager::sharePlatformManager()->webView(), nullptr);
    // The web view loads its page in the background, so the request is awaited and not expected at
    // once.
    ASSERT_TRUE(runUntil([&] { return !server.requestsTo(CVWebApi::HTTP_ANNOUNCE_URL).empty(); }));
    const auto announce = server.requestsTo(CVWebApi::HTTP_ANNOUNCE_URL).front();
    EXPECT_EQ(announce.method, "GET");
    // The last two arguments of the call, 5 and 2, come back as the area and the announcement
    // type.
    EXPECT_EQ(announce.query, "gameCode=vt&site=cn01&area=5&channel=appstore&announceType=2");
    business()->CloseWebView();
    EXPECT_EQ(Platform_Manager::sharePlatformManager()->webView(), nullptr);
}

// Sends a finished payment through the event queue, statistics and the stored order list, then
// tries a purchase with no price list.
TEST_F(BusinessTest, PaymentsRaiseEventSixAndReachStatistics)
{
    PayInfo pay;
    pay.orderNO = "O-1";
    pay.productId = "gold60";
    pay.productName = "60金";
    pay.amountFen = 600;
    pay.quantity = 3;
    business()->charge(pay, std::string("receipt-secret"));
    // Read before settling: the event is raised within the call and does not wait for the order to
    // be posted.
    PlatformEventInfo *event = CorvelPlatform::GetCurrentEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->eventType, 6);
    EXPECT_EQ(event->paramCode, "");
    // The price is per piece and in fen: 600 x 3 = 1800 fen, reported as 18.00.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"statistics charge 18.00 gold60 60金 1 支付宝"});
    // The order is stored, then posted and, once accepted, dropped.
    settle();
    const auto posts = server.requestsTo(CVWebApi::HTTP_SEND_CHARGE_URL);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(devserver::DeveloperServer::formField(posts[0], "orderNO"), "O-1");
    // The order is kept until the server accepts it, so an empty list here means it will not be
    // sent again.
    EXPECT_EQ(CVCommonUtils::getUserDefaultsForKey(PayManager::kMissingOrderKey), std::string("[]"));
    EXPECT_FALSE(logMentions("receipt-secret"));

    // No price list yet: the product is unknown and no order is requested.
    business()->onPay("gold60");
    // The click is counted even though the product turns out to be unknown.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"statistics chargeClicked"});
    settle();
    EXPECT_TRUE(server.requestsTo(CVWebApi::HTTP_GET_CHARGE_FORPAY_URL).empty());

    business()->exit();
    // The process end is caught by the base, which notes the exit code, so the test goes on
    // running.
    EXPECT_EQ(exits, std::vector<int>{0});
}
