// The resource update: the manifest's decisions, patch downloads from the loopback developer server,
// resuming, the size limit, unpacking into the documents directory, archives removed once read, and the
// start screen's progress and tips.
#include "StartupTestBase.h"

#include "support/ClientClosing.h"
#include "support/ClosedPort.h"
#include "support/FileTree.h"
#include "support/ZipMaker.h"

#include "Download/DownLoadManager.h"
#include "Download/DownLoadNode.h"
#include "Download/PatchInstaller.h"
#include "UI/Login_Frame.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/Path_Help.h"
#include "operation/Corvel_Singleton.h"
#include "operation/Platform_Manager.h"

#include "dispatch/Timer.h"
#include "http/HttpClient.h"
#include "http/HttpDownload.h"
#include "log/LogLevel.h"
#include "ui/AlertView.h"
#include "ui/View.h"
#include "ui/UrlOpener.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using testsupport::makeZip;
using loopbackhttp::ServedFile;
using testsupport::ZipMakerEntry;

namespace {

// The one manager that the tests in this file share. Whatever a run leaves in it would reach the
// next test, so the fixture resets it at both ends.
DownLoadManager *downloads()
{
    return Corvel_Singleton<DownLoadManager>::GetInstancePtr();
}

// The completion takes no arguments and returns nothing, so it leaves its results in these
// globals, which SetUp puts back.
int completions = 0;
bool completedOnMain = false;
std::thread::id mainThread;

// Also enters itself in the startup record, so a test can check where the completion falls among
// the statistics events.
void completed()
{
    ++completions;
    completedOnMain = std::this_thread::get_id() == mainThread;
    recordStartupCall("completion");
}

// A file that cannot be opened gives an empty text, so comparing the result with a non-empty text
// also proves that the file exists.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A login reply whose manifest is `manifest` (a JSON text).
Json::Value replyWith(const std::string &manifest)
{
    Json::Value reply(Json::objectValue);
    // The manifest travels as a text inside the reply and not as a nested object, which is what
    // lets the tests pass one that is cut short or is no object.
    reply["gameVersionInfos"] = manifest;
    return reply;
}

class DownloadTest : public StartupTestBase
{
protected:
    void SetUp() override
    {
        // The base goes first, as the steps after it need its home, server and clock.
        StartupTestBase::SetUp();
        configureStartup();
        screen = installStartScreen();
        // The starting point of each test: resources at version 13, read into the common data. A
        // run that applies no new version must leave both at "13".
        writeDocument("res/version", "13");
        CVCommonUtils::readDocVersion();
        downloads()->reset();
        host::ui::UrlOpener::clearRecord();
        completions = 0;
        completedOnMain = false;
        mainThread = std::this_thread::get_id();
        // Drops what the set-up itself recorded, so the call lists compared in the tests begin
        // with the update.
        takeCalls();
    }

    void TearDown() override
    {
        // A worker still running would outlive the test's home.
        ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
        downloads()->reset();
        // The limit belongs to the class and not to one download, so the value lowered by the size
        // test would otherwise stay for the tests after it.
        DownLoadNode::setMaxPatchBytes(DownLoadNode::kMaxPatchBytes);
        StartupTestBase::TearDown();
    }

    std::string docs(const std::string &relative) const { return Path_Help::GetDocPath(relative); }

    // Makes an archive and serves it at "/<name>".
    std::string servePatch(const std::string &name, const std::vector<ZipMakerEntry> &entries,
                           ServedFile file = ServedFile())
    {
        // The archive is built on disk, then read back to be served. Only the content of the given
        // ServedFile is replaced, so an etag or faults set by the caller stay, and the returned
        // bytes let a caller serve the same archive again in another way.
        const std::string path = root + "/" + name;
        EXPECT_TRUE(makeZip(path, entries));
        file.content = readFile(path);
        server.http().serveFile("/" + name, file);
        return file.content;
    }

    // The manifest of these patches (address path and file name alike) and tips.
    std::string patchManifest(const std::vector<std::string> &names, const std::string &tips = "[]")
    {
        // Names and tips are joined in as they are, without JSON escaping, so this suits plain
        // names only. The test of refused names builds its entries through Json::Value for that
        // reason.
        std::string configs;
        for (const std::string &name : names) {
            configs += std::string(configs.empty() ? "" : ",") + "{\"updatePackageUrl\":\"" + server.baseUrl() + "/" +
                       name + "\",\"updateFileName\":\"" + name + "\"}";
        }
        return "{\"appNeedUpdate\":false,\"resourceUpdateConfigs\":[" + configs + "],\"updateTips\":{\"contents\":" +
               tips + "}}";
    }

    // Runs the update as the first login does and steps the clock until the completion has run.
    void runUpdate(const std::string &manifest)
    {
        downloads()->FillUpdateInfo(replyWith(manifest));
        downloads()->checkUpdate(&completed);
        // The polls run on the test clock, which moves only when stepped, while the downloads run
        // on their own worker. The wait ends as soon as the count is above 0, so a count left by
        // an earlier run ends it at the first step. A failed assertion returns from this helper,
        // not from the test.
        ASSERT_TRUE(runUntil([&] {
            clock.advance(Platform_Manager::kPollSeconds);
            return completions > 0;
        }));
    }

    std::shared_ptr<Login_Frame> screen;
};

TEST_F(DownloadTest, TheApplicationUpdateAlertsOfferOrRequireTheNewVersion)
{
    // Tag 4 is the required update, 5 the optional one, and button 1 opens the address in both.
    // The required alert ends the program whichever button is pressed; the optional one does so
    // only with button 1, and button 0 goes on with the start.
    const struct
    {
        bool required;
        int index;
        const char *message;
        int tag;
        bool exits;
        bool opens;
    } cases[] = {
        {true, 0, "发现新版本。本次更新为强制更新,建议您使用Wifi升级版本,否则软件将无法正常运行！", 4, true, false},
        {true, 1, "发现新版本。本次更新为强制更新,建议您使用Wifi升级版本,否则软件将无法正常运行！", 4, true, true},
        {false, 1, "发现新版本，是否更新？", 5, true, true},
        {false, 0, "发现新版本，是否更新？", 5, false, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::to_string(each.tag) + "/" + std::to_string(each.index));
        // The four cases share the recorders, so each starts with empty ones. An exit is only
        // noted in the list, which is how the loop can go on after it.
        exits.clear();
        completions = 0;
        host::ui::UrlOpener::clearRecord();
        downloads()->FillUpdateInfo(replyWith(
            std::string("{\"appNeedUpdate\":true,\"appUpdateRequired\":") + (each.required ? "true" : "false") +
            ",\"appUpdateConfig\":{\"updateFileName\":\"v2.ipa\",\"updatePackageUrl\":\"http://127.0.0.1:9/v2\"}," +
            "\"resourceUpdateConfigs\":[]}"));
        downloads()->checkUpdate(&completed);
        std::shared_ptr<host::ui::AlertView> alert = frontAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->message(), each.message);
        EXPECT_EQ(alert->tag(), each.tag);
        EXPECT_EQ(completions, 0);
        // Empties the record before the button is pressed, so the calls compared below are those
        // the answer caused.
        takeCalls();
        alert->dismissWithClickedButtonIndex(each.index);
        EXPECT_EQ(exits, each.exits ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(host::ui::UrlOpener::openedURLs(),
                  each.opens ? std::vector<std::string>{"http://127.0.0.1:9/v2"} : std::vector<std::string>{});
        // "稍后更新" on the optional update goes on to the patches (none here): the platform manager's
        // answer starts the game through the business manager.
        EXPECT_EQ(completions, 0);
        if (!each.exits) {
            EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics event 12", "statistics event 14"}));
            EXPECT_TRUE(logMentions("StartGame"));
        }
    }
}

TEST_F(DownloadTest, NoPatchesOrNoUsableManifestStartsTheGameAtOnce)
{
    // Each entry has to count as an update with nothing to do. In the last one, "yes" is a text
    // and not true, so no alert appears, and neither list item is an object that could describe a
    // patch.
    const char *const manifests[] = {
        nullptr, // no member at all
        "{\"resourceUpdateConfigs\":[]}",
        "{\"resourceUpdateConfigs\":",        // cut short
        "[1,2]",                              // not an object
        "{\"resourceUpdateConfigs\":\"x\"}", // not a list
        "{\"appNeedUpdate\":\"yes\",\"resourceUpdateConfigs\":[7,null]}",
    };
    for (const char *manifest : manifests) {
        SCOPED_TRACE(manifest ? manifest : "(none)");
        completions = 0;
        downloads()->FillUpdateInfo(manifest ? replyWith(manifest) : Json::Value(Json::objectValue));
        downloads()->checkUpdate(&completed);
        // There is no waiting here: with nothing to download, the completion has already run when
        // checkUpdate returns.
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(frontAlert(), nullptr);
        // The completion falls between the two events here. When there are patches, event 14 comes
        // first and the completion is last.
        EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics event 12", "completion", "statistics event 14"}));
    }
}

TEST_F(DownloadTest, TwoPatchesAreDownloadedUnpackedAndStartTheGameOnce)
{
    // An existing resource, so the first patch has to replace a file as well as add one.
    writeDocument("res/scripts/a.lua", "old a");
    servePatch("p1.zip", {{"res/scripts/a.lua", "new a", false, true}, {"res/images/b.png", "b1"}});
    // Carries b.png again with other bytes. Finding "b2" at the end shows that the patches are
    // applied in the manifest's order, the later one winning.
    servePatch("p2.zip", {{"res/version", "14"}, {"res/images/b.png", "b2", false, true}, {"res/c.txt", "c"}});
    runUpdate(patchManifest({"p1.zip", "p2.zip"}, "[\"提示一\"]"));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(completedOnMain);
    const std::vector<std::string> calls = takeCalls();
    EXPECT_EQ(calls, (std::vector<std::string>{"statistics event 12", "statistics event 14", "statistics event 15",
                                               "statistics event 16", "completion"}));
    EXPECT_EQ(readFile(docs("res/scripts/a.lua")), "new a");
    EXPECT_EQ(readFile(docs("res/images/b.png")), "b2");
    EXPECT_EQ(readFile(docs("res/c.txt")), "c");
    EXPECT_EQ(readFile(docs("res/version")), "14");
    // The version file came with the second patch, so this shows that it is read again after
    // unpacking and not merely replaced on disk.
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "14");
    // Nothing reads an applied archive again.
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p1.zip")));
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p2.zip")));
    // The list holds a single tip, so the text on the screen is known whichever way a tip is
    // picked.
    EXPECT_EQ(screen->updateText2()->text(), "提示一");
    // Both polls have stopped: nothing runs the completion again.
    EXPECT_EQ(host::Timer::scheduledCount(), 0u);
    // Far enough for a poll that was still scheduled to fire. The count must stay at 1, or the
    // game would be started twice.
    clock.advance(30);
    pump();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(logMentions("Successfully downloaded file to "));
}

// The player's log names a downloaded patch as it names a failed one, by its file name: where it lies under
// the home is said at the debug level only.
TEST_F(DownloadTest, AWholeDownloadIsNamedByItsPatchAndItsPlaceOnlyAtTheDebugLevel)
{
    // The documents directory itself: any path below it starts with this text, so searching for it
    // finds any such path in a line.
    const std::string home = docs("");
    for (const host::LogLevel level : {host::LogLevel::Normal, host::LogLevel::Debug}) {
        const bool debug = level == host::LogLevel::Debug;
        SCOPED_TRACE(debug ? "debug" : "normal");
        host::setLogLevel(level);
        // The first pass ends at version 14, so the second has to be put back to 13 and the
        // manager reset before the same patch is offered again.
        writeDocument("res/version", "13");
        CVCommonUtils::readDocVersion();
        downloads()->reset();
        servePatch("p1.zip", {{"res/version", "14"}});
        // The log grows over the whole test. Only lines added after this count belong to the pass
        // being checked.
        const size_t before = logLines().size();
        completions = 0;
        runUpdate(patchManifest({"p1.zip"}));
        // The completion may run before the worker is finished, so the log is read only after the
        // manager says it is idle.
        ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
        std::vector<std::string> log = logLines();
        log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before));
        std::string shown;
        bool named = false, placed = false;
        for (const std::string &line : log) {
            shown += line + "\n";
            named = named || line.find("Successfully downloaded file to \"p1.zip\"") != std::string::npos;
            placed = placed || line.find(DownLoadManager::archivePath("p1.zip")) != std::string::npos;
            if (!debug) {
                EXPECT_EQ(line.find(home), std::string::npos) << "a line names a path under the home: " << line;
            }
        }
        EXPECT_TRUE(named) << shown;
        // An equality and not a plain expectation: the full path must appear at the debug level
        // and must be absent at the normal one.
        EXPECT_EQ(placed, debug) << shown;
        EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "14");
    }
}

// A manifest whose patches are not each a plain archive name of its own is refused whole before anything
// is downloaded: two under one file name would be one file (the later overwriting the earlier before
// either is unpacked), and a name with a folder, a dot first or a control character could name a file
// the client keeps.
TEST_F(DownloadTest, AManifestWhosePatchesShareAFileOrNameAnotherIsRefusedWhole)
{
    writeDocument("res/scripts/start.lua", "old start");
    // This file and the archive below carry names that some of the manifests ask for. They stand
    // for the client's own files, and the tree comparison shows that they keep their content.
    writeDocument("VeskAnalysis_SDK-Info.plist", "<plist/>");
    writeDocument("RVX/today.zip", "analytics");
    servePatch("a.zip", {{"res/a.txt", "a"}, {"res/version", "14"}});
    servePatch("b.zip", {{"res/b.txt", "needs a"}, {"res/version", "15"}});
    // Json::Value does the escaping, so a backslash or a line feed in a name reaches the client as
    // intended. The line end that toStyledString adds is mere white space between JSON tokens.
    const auto config = [&](const std::string &name, const std::string &address) {
        return "{\"updatePackageUrl\":" + Json::Value(address).toStyledString() +
               ",\"updateFileName\":" + Json::Value(name).toStyledString() + "}";
    };
    const std::string a = server.baseUrl() + "/a.zip", b = server.baseUrl() + "/b.zip";
    // The reason is matched as the beginning of what follows the fixed text, and patches are
    // counted from 1. The long name is 125 letters plus the four of ".zip", 129 in all. In several
    // cases the first patch is good, to show that one bad entry refuses the whole list.
    const struct
    {
        const char *what;
        std::vector<std::string> configs;
        const char *why;
    } cases[] = {
        {"a then b under one name", {config("p.zip", a), config("p.zip", b)}, "patch 2 of 2 has the file name of an earlier patch"},
        {"one address twice", {config("a.zip", a), config("a.zip", a)}, "patch 2 of 2 has the file name of an earlier patch"},
        {"a file the client keeps", {config("VeskAnalysis_SDK-Info.plist", a)}, "patch 1 of 1 has a file name that is not"},
        {"an archive the client keeps", {config("a.zip", a), config("RVX/today.zip", b)}, "patch 2 of 2 has a file name"},
        {"a name that leaves the documents", {config("../escape.zip", a)}, "patch 1 of 1 has a file name"},
        {"an absolute name", {config("/tmp/abs.zip", a)}, "patch 1 of 1 has a file name"},
        {"a backslash", {config("a\\b.zip", a)}, "patch 1 of 1 has a file name"},
        {"the resources folder", {config("res", a)}, "patch 1 of 1 has a file name"},
        {"a hidden name", {config(".patching.zip", a)}, "patch 1 of 1 has a file name"},
        {"a control character", {config("a\n.zip", a)}, "patch 1 of 1 has a file name"},
        {"a space", {config("a b.zip", a)}, "patch 1 of 1 has a file name"},
        {"no name", {config("", a)}, "patch 1 of 1 has a file name"},
        {"a name of 129 characters", {config(std::string(125, 'n') + ".zip", a)}, "patch 1 of 1 has a file name"},
        {"no address", {config("a.zip", a), config("b.zip", "")}, "patch 2 of 2 has no usable address"},
    };
    // Taken once before the loop and compared after it, so a file left by any of the cases would
    // show.
    const std::map<std::string, std::string> before = testsupport::fileTree(docs(""));
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        std::string configs;
        for (const std::string &c : each.configs)
            configs += (configs.empty() ? "" : ",") + c;
        const size_t lines = logLines().size();
        completions = 0;
        runUpdate("{\"resourceUpdateConfigs\":[" + configs + "]}");
        EXPECT_EQ(completions, 1) << "the game starts without the patches";
        EXPECT_TRUE(downloads()->patches().empty());
        const std::vector<std::string> log = logLines();
        // Exactly one new line for each refused manifest. This is an assertion because the checks
        // below read the last line as the refusal.
        ASSERT_EQ(log.size(), lines + 1);
        // Searching backwards from position 0 can only match at the very start, so a result of 0
        // means that the line begins with this text.
        EXPECT_EQ(log.back().rfind(std::string("the update manifest's patches are refused: ") + each.why, 0), 0u)
            << log.back();
        EXPECT_NE(log.back().find("; nothing is downloaded"), std::string::npos) << log.back();
        // The refusal gives the patch's position and must not repeat the manifest's own text.
        // These are fragments of the names used in the cases.
        for (const char *payload : {".plist", "RVX", "escape", "abs", "a b", "nnnn"})
            EXPECT_EQ(log.back().find(payload), std::string::npos) << log.back();
    }
    EXPECT_TRUE(server.http().requestsTo("/a.zip").empty());
    EXPECT_TRUE(server.http().requestsTo("/b.zip").empty());
    EXPECT_EQ(testsupport::fileTree(docs("")), before);
    // Outside the documents directory, where the tree comparison does not look: places the "../"
    // name and the absolute name could have reached.
    EXPECT_FALSE(fs::exists(fs::path(homeDir) / "escape.zip"));
    EXPECT_FALSE(fs::exists("/tmp/abs.zip"));

    // The same archives under names of their own go in, one after the other, through the patches'
    // folder, which is gone again once they are applied.
    completions = 0;
    // The second patch is stored as "b-1.zip" though its address ends in "b.zip": the stored name
    // comes from the manifest, not from the address. Version 15 at the end shows that it was
    // applied after the first.
    runUpdate("{\"resourceUpdateConfigs\":[" + config("a.zip", a) + "," + config("b-1.zip", b) + "]}");
    EXPECT_EQ(readFile(docs("res/a.txt")), "a");
    EXPECT_EQ(readFile(docs("res/b.txt")), "needs a");
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "15");
    EXPECT_FALSE(fs::exists(docs(DownLoadManager::kDownloadFolder)));
    EXPECT_EQ(readFile(docs("VeskAnalysis_SDK-Info.plist")), "<plist/>");
}

TEST_F(DownloadTest, APatchWhoseUndoFailsResetsTheResourcesAndTheLaterPatchesWait)
{
    writeDocument("res/scripts/start.lua", "old start");
    // A journal an earlier run left that cannot be undone by.
    writeDocument(std::string(PatchInstaller::kWorkFolder) + "/journal", "not a journal");
    // A sound patch by itself. It is not applied because the leftover journal has to be dealt with
    // first and cannot be read.
    servePatch("p1.zip", {{"res/one", "1"}, {"res/version", "14"}});
    servePatch("p2.zip", {{"res/two", "2"}, {"res/version", "15"}});
    runUpdate(patchManifest({"p1.zip", "p2.zip"}));
    EXPECT_EQ(completions, 1);
    // The bundle's version alone, no journal, neither patch.
    EXPECT_EQ(testsupport::fileTree(docs("res")), (std::map<std::string, std::string>{{"version", "file:13\n"}}));
    EXPECT_FALSE(fs::exists(docs(PatchInstaller::kWorkFolder)));
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
    EXPECT_TRUE(logMentions("patch \"p1.zip\" was not applied and the resources could not be made whole again; "
                            "they are reset to the bundle's, and the 1 after it are not applied"));
    // Both archives had been downloaded by then, and they are removed although neither was
    // applied.
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p1.zip")));
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p2.zip")));
}

TEST_F(DownloadTest, ProgressCombinesPatchesAndArchivesAndClampsPercentages)
{
    // Finished patches plus the share of the current one, over the total: (1 + 0.5) / 2 is 75
    // percent. (0 + 1) / 3 is cut down to 33, and with both of two finished the result is 100.
    EXPECT_EQ(DownLoadManager::overallPercent(1, 2, 50), 75);
    EXPECT_EQ(DownLoadManager::overallPercent(0, 3, 100), 33);
    EXPECT_EQ(DownLoadManager::overallPercent(2, 2, 0), 100);
    // A total of 0 or -1 gives 0, which also avoids dividing by zero. A negative count gives 0
    // too, and 300 of 100 is held at 100.
    const struct
    {
        long long bytes, expected;
        int percent;
    } cases[] = {{50, 100, 50}, {100, 100, 100}, {10, 0, 0}, {10, -1, 0}, {-5, 100, 0}, {300, 100, 100}};
    for (const auto &each : cases)
        EXPECT_EQ(DownLoadNode::percentOf(each.bytes, each.expected), each.percent) << each.bytes << "/" << each.expected;

    Platform_Manager *manager = Platform_Manager::sharePlatformManager();
    manager->SetProgressNum(DownLoadManager::overallPercent(1, 2, 50));
    EXPECT_EQ(screen->updateLabel()->text(), "75％");
    // Unpacking uses the same sum as downloading: one of two archives done and half of the next
    // gives 75 again.
    manager->setZipNum(2);
    manager->setNowNum(1);
    manager->UpdateZipNum(50);
    EXPECT_EQ(screen->updateLabel()->text(), "75％");

    // An empty tip list shows no tip.
    downloads()->FillUpdateInfo(replyWith("{\"updateTips\":{\"contents\":[]}}"));
    EXPECT_EQ(downloads()->Getromdomstr(), "");
    screen->SetDownTips(downloads()->Getromdomstr());
    EXPECT_EQ(screen->updateText2()->text(), "");
}

TEST_F(DownloadTest, ACutDownloadIsSkippedAndResumedOnTheNextRun)
{
    // Twenty entries of 4000 bytes make 80,000 bytes of content, so that the cut after 30,000
    // falls inside the archive. Entry i is filled with the letter 'a' + i, so f0 holds 'a' and f19
    // holds 't'.
    std::vector<ZipMakerEntry> first;
    for (int i = 0; i < 20; ++i)
        first.push_back({"res/f" + std::to_string(i), std::string(4000, static_cast<char>('a' + i))});
    ServedFile cut;
    // Both servings carry the same etag, which marks them as the same file, so that the rest of
    // the second can be joined to the part of the first.
    cut.etag = "\"v1\"";
    cut.faults.dropAfter = 30000;
    const std::string source = servePatch("p1.zip", first, cut);
    servePatch("p2.zip", {{"res/two", "2"}});
    runUpdate(patchManifest({"p1.zip", "p2.zip"}));
    EXPECT_FALSE(fs::exists(docs("res/f0")));
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p1.zip")));
    // The patch after the cut one waits for it.
    EXPECT_FALSE(fs::exists(docs("res/two")));
    EXPECT_TRUE(logMentions("Error: "));
    // The part lies beside the archive's path under a name of its own, so an unfinished download
    // is not taken for an archive. Its size is where the next request must begin.
    const uintmax_t kept = fs::file_size(host::HttpDownload::partPath(DownLoadManager::archivePath("p1.zip")));
    EXPECT_GT(kept, 0u);

    // The next run asks for the rest and ends with the source's bytes.
    ServedFile whole;
    whole.etag = "\"v1\"";
    // The very bytes served before, not a newly made archive, since the two pieces have to fit
    // together.
    whole.content = source;
    server.http().serveFile("/p1.zip", whole);
    // The first run's request would otherwise be counted with the one expected from the second
    // run.
    server.http().clearRequests();
    completions = 0;
    ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
    runUpdate(patchManifest({"p1.zip", "p2.zip"}));
    const std::vector<loopbackhttp::RecordedRequest> asked = server.http().requestsTo("/p1.zip");
    ASSERT_EQ(asked.size(), 1u);
    // Offsets count from 0, so with N bytes kept the first one missing is N and the range is
    // "bytes=N-".
    EXPECT_EQ(asked[0].header("Range"), "bytes=" + std::to_string(kept) + "-");
    // The first and the last entry together cover both sides of the join: f0 lies in the kept
    // part, f19 in the part fetched later.
    EXPECT_EQ(readFile(docs("res/f0")), std::string(4000, 'a'));
    EXPECT_EQ(readFile(docs("res/f19")), std::string(4000, 't'));
    EXPECT_EQ(readFile(docs("res/two")), "2");
    // Applied, the archives and the part they were joined from are gone.
    EXPECT_FALSE(fs::exists(docs(DownLoadManager::kDownloadFolder)));
}

// A patch whose download fails is a fault, said at the normal level with the patch's name and why; one
// that the window's close ends is none: said at the debug level only, as stopped with the game, its part
// kept for the next start to resume. Each is said of the patch it befell, whatever befell the others of
// the run, and none is unpacked.
TEST_F(DownloadTest, EachPatchNotDownloadedIsSaidToHaveFailedOrToHaveStoppedWithTheGame)
{
    enum class Serve
    {
        Whole,
        Missing,  // 404
        Refusing, // nothing listens
        Held,     // its server holds the rest back, and the window closes meanwhile
    };
    // The three lists differ in where a text may appear: at both levels, at the debug level alone,
    // or at neither. In the first case p2.zip is served whole, yet it still counts as stopped,
    // because the close comes while p1.zip is held.
    const struct
    {
        const char *what;
        Serve first, second;
        std::vector<std::string> said;      // at the normal level
        std::vector<std::string> debugSaid; // at the debug level only
        std::vector<std::string> unsaid;    // at neither
    } cases[] = {
        {"the close during the first",
         Serve::Held,
         Serve::Whole,
         {},
         {"patch \"p1.zip\" stopped with the game; it and the 1 after it are not applied",
          "patch \"p2.zip\" stopped with the game"},
         {"Error", "was not downloaded"}},
        {"the first failing, the close during the second",
         Serve::Missing,
         Serve::Held,
         {"Error: patch \"p1.zip\" not downloaded: status 404 carries no file",
          "patch \"p1.zip\" was not downloaded; it and the 1 after it are not applied"},
         {"patch \"p2.zip\" stopped with the game"},
         {"patch \"p1.zip\" stopped", "Error: patch \"p2.zip\"", "patch \"p2.zip\" was not downloaded"}},
        {"every one failing",
         Serve::Missing,
         Serve::Refusing,
         {"Error: patch \"p1.zip\" not downloaded: status 404 carries no file",
          "Error: patch \"p2.zip\" not downloaded: ",
          "patch \"p1.zip\" was not downloaded; it and the 1 after it are not applied"},
         {},
         {"stopped"}},
    };
    std::vector<ZipMakerEntry> entries;
    for (int i = 0; i < 20; ++i)
        entries.push_back({"res/f" + std::to_string(i), std::string(4000, static_cast<char>('a' + i))});
    const std::map<std::string, std::string> before = testsupport::fileTree(docs("res"));
    for (const auto &each : cases) {
        for (const host::LogLevel level : {host::LogLevel::Normal, host::LogLevel::Debug}) {
            SCOPED_TRACE(std::string(each.what) + (level == host::LogLevel::Debug ? ", debug" : ", normal"));
            host::setLogLevel(level);
            // A part kept by the pass before would be resumed by this one and change what the
            // server is asked for.
            fs::remove_all(docs(DownLoadManager::kDownloadFolder));
            // Made anew for each pass, because closing for termination acts on the client as a
            // whole and the next pass has to download again. Its release is what the held reply
            // waits for.
            testsupport::ClientClosing closing;
            std::string configs, held;
            for (const auto &[name, serve] : {std::pair{std::string("p1.zip"), each.first},
                                              std::pair{std::string("p2.zip"), each.second}}) {
                std::string address = server.baseUrl() + "/" + name;
                // The archive is served under its own name all the same. The address points to a
                // path without a route, and that is what gives the 404.
                if (serve == Serve::Missing)
                    address = server.baseUrl() + "/nowhere/" + name;
                else if (serve == Serve::Refusing)
                    address = testsupport::closedPortUrl() + "/" + name;
                ServedFile file;
                if (serve == Serve::Held) {
                    held = name;
                    file.etag = "\"v1\"";
                    file.faults.holdAfter = 30000;
                    file.faults.release = closing.release();
                }
                servePatch(name, entries, file);
                configs += std::string(configs.empty() ? "" : ",") + "{\"updatePackageUrl\":\"" + address +
                           "\",\"updateFileName\":\"" + name + "\"}";
            }
            const size_t lines = logLines().size();
            completions = 0;
            downloads()->FillUpdateInfo(replyWith("{\"resourceUpdateConfigs\":[" + configs + "]}"));
            downloads()->checkUpdate(&completed);
            // Without a held patch the name is empty and this path is not used; both uses below
            // are guarded by the same check.
            const std::string part = host::HttpDownload::partPath(DownLoadManager::archivePath(held));
            if (!held.empty()) {
                // The close must come in the middle of a transfer, so this waits until some bytes
                // are on disk. The file may not exist yet: the size is then reported as the
                // largest value, which is above 0, and only the error code tells the two apart.
                ASSERT_TRUE(runUntil([&] {
                    clock.advance(Platform_Manager::kPollSeconds);
                    std::error_code error;
                    return fs::file_size(part, error) > 0 && !error;
                }));
                // As the process's end does it.
                host::HttpClient::closeForTermination();
            }
            ASSERT_TRUE(runUntil([&] {
                clock.advance(Platform_Manager::kPollSeconds);
                return completions > 0;
            }));
            // The worker may still be writing to the log when the completion runs, so the lines
            // are taken only once it is idle.
            ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
            std::vector<std::string> log = logLines();
            log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(lines));
            const auto says = [&log](const std::string &text) {
                return std::any_of(log.begin(), log.end(),
                                   [&](const std::string &line) { return line.find(text) != std::string::npos; });
            };
            std::string shown;
            for (const std::string &line : log)
                shown += line + "\n";
            for (const std::string &text : each.said)
                EXPECT_TRUE(says(text)) << text << "\n" << shown;
            // At the debug level the text has to be there, at the normal level it has to be
            // missing; the one comparison checks both.
            for (const std::string &text : each.debugSaid)
                EXPECT_EQ(says(text), level == host::LogLevel::Debug) << text << "\n" << shown;
            for (const std::string &text : each.unsaid)
                EXPECT_FALSE(says(text)) << text << "\n" << shown;
            // Nothing unpacked; what the close cut waits for the next start.
            EXPECT_EQ(testsupport::fileTree(docs("res")), before);
            EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
            if (!held.empty()) {
                // Being stopped is no reason to remove the part, which the next start needs in
                // order to resume.
                EXPECT_GT(fs::file_size(part), 0u);
            }
        }
    }
}

TEST_F(DownloadTest, AFailedPatchIsNotUnpackedAndStopsTheLaterOnes)
{
    // A whole archive from an earlier run lies where the failed patch would go: it is not unpacked.
    fs::create_directories(docs(DownLoadManager::kDownloadFolder));
    // Sound and complete, so it would unpack if the presence of a file were all that counted. Its
    // version 99 and its extra file would show that at once.
    ASSERT_TRUE(makeZip(DownLoadManager::archivePath("p2.zip"), {{"res/version", "99"}, {"res/stale", "stale"}}));
    servePatch("p1.zip", {{"res/one", "1"}});
    servePatch("p3.zip", {{"res/three", "3"}, {"res/version", "15"}});
    // No route for p2.zip: 404.
    runUpdate(patchManifest({"p1.zip", "p2.zip", "p3.zip"}));
    // The first patch comes before the failed one and is still applied. It carries no version
    // file, so the version stays at 13 nevertheless.
    EXPECT_EQ(readFile(docs("res/one")), "1");
    EXPECT_FALSE(fs::exists(docs("res/three")));
    EXPECT_FALSE(fs::exists(docs("res/stale")));
    EXPECT_EQ(readFile(docs("res/version")), "13");
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
    EXPECT_TRUE(logMentions("patch \"p2.zip\" was not downloaded; it and the 1 after it are not applied"));
    // What this run downloaded is removed, applied or not.
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p1.zip")));
    // The third patch was downloaded although the second had failed, but it is not applied, and
    // its archive is removed as well.
    EXPECT_FALSE(fs::exists(DownLoadManager::archivePath("p3.zip")));
}

TEST_F(DownloadTest, ADownloadBeyondTheLimitIsStoppedAndLeavesNothingBehind)
{
    // 64 * 1024 is 65,536, the number the message below has to give.
    DownLoadNode::setMaxPatchBytes(64 * 1024);
    writeDocument("res/scripts/start.lua", "old start");
    // A stream without a length that runs on past the limit.
    ServedFile endless(std::string(1024 * 1024, 'z'));
    // Without a length the size cannot be judged from the reply's header, so the limit has to be
    // applied to the bytes as they arrive. The body of 1 MiB is sixteen times the limit.
    endless.faults.noContentLength = true;
    server.http().serveFile("/big.zip", endless);
    servePatch("later.zip", {{"res/scripts/start.lua", "new start"}, {"res/version", "14"}});
    const std::map<std::string, std::string> before = testsupport::fileTree(docs(""));
    runUpdate(patchManifest({"big.zip", "later.zip"}));
    ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
    EXPECT_TRUE(logMentions("Error: patch \"big.zip\" refused: the file is larger than 65536 bytes, the most a patch "
                            "may have here; its partial file is removed"));
    EXPECT_FALSE(logMentions("Successfully downloaded file to \"big.zip\""));
    EXPECT_TRUE(logMentions("patch \"big.zip\" was not downloaded; it and the 1 after it are not applied"));
    // No part, no archive, no changed resource: the documents are as they were.
    EXPECT_EQ(testsupport::fileTree(docs("")), before);
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
}

// Each hostile patch arrives first in its manifest, with good entries around its bad one and a good
// patch after it.
TEST_F(DownloadTest, AHostilePatchChangesNoFileAndStopsTheLaterPatches)
{
    writeDocument("res/scripts/start.lua", "old start");
    writeDocument("res/images/a.png", "old a");
    writeDocument("PayJournal.plist", "<journal/>");
    // The new script is of use only together with the new image. Applying one without the other
    // would leave a mixed state, which is what the tree comparison looks for.
    const ZipMakerEntry newStart{"res/scripts/start.lua", "new start needs b.png", false, true};
    const ZipMakerEntry newImage{"res/images/b.png", "new b"};
    const ZipMakerEntry newVersion{"res/version", "14"};
    // The first flag of an entry damages it, the third makes it a symbolic link with the content
    // as its target, and the last number is the size it declares. 0xfffffff0 is 4,294,967,280,
    // sixteen bytes short of 4 GiB, for four bytes of real content.
    const struct
    {
        const char *what;
        ZipMakerEntry bad;
        bool cut;
    } cases[] = {
        {"an escaping name", {"../../escape.txt", "escaped"}, false},
        {"an absolute name", {root + "/absolute.txt", "escaped"}, false},
        {"a symbolic link", {"res/images/a.png", "/etc/passwd", false, false, true}, false},
        {"a damaged entry", {"res/images/a.png", "damaged", true}, false},
        {"an archive cut half way", {"res/images/c.png", std::string(20000, 'c')}, true},
        {"a bomb declaring 4 GiB", {"res/images/c.png", "tiny", false, true, false, 0xfffffff0}, false},
    };
    int index = 0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        // The log keeps the lines of earlier cases, so each case has names of its own and cannot
        // be satisfied by another's refusal.
        const std::string bad = "bad" + std::to_string(++index) + ".zip";
        const std::string later = "later" + std::to_string(index) + ".zip";
        // The bad entry stands second, after one good entry and before two more, so work already
        // done for the first has to leave no trace either.
        const std::string whole = servePatch(bad, {newStart, each.bad, newImage, newVersion});
        // A ZIP archive keeps its directory at the end, so the first half alone has lost the list
        // of its entries.
        if (each.cut)
            server.http().serveFile("/" + bad, ServedFile(whole.substr(0, whole.size() / 2)));
        servePatch(later, {{"res/later.txt", "later"}, {"res/version", "15"}});
        const std::map<std::string, std::string> before = testsupport::fileTree(docs(""));
        completions = 0;
        runUpdate(patchManifest({bad, later}));
        ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
        // Every old file byte for byte, the version included; the later patch is not applied; neither
        // archive is left.
        EXPECT_EQ(testsupport::fileTree(docs("")), before);
        EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "13");
        EXPECT_TRUE(logMentions("patch \"" + bad + "\" was not applied; the 1 after it are not applied either"));
        // The tree comparison covers the documents only. These are the places outside it that the
        // absolute and the "../" names could have reached.
        EXPECT_FALSE(fs::exists(root + "/absolute.txt"));
        EXPECT_FALSE(fs::exists(fs::path(homeDir) / "escape.txt"));
        EXPECT_FALSE(fs::exists(fs::path(root) / "escape.txt"));
    }

    // The next good patch applies, and leaves the rest of the documents alone.
    servePatch("fixed.zip", {newStart, newImage, newVersion});
    completions = 0;
    runUpdate(patchManifest({"fixed.zip"}));
    EXPECT_EQ(readFile(docs("res/scripts/start.lua")), "new start needs b.png");
    EXPECT_EQ(readFile(docs("res/images/b.png")), "new b");
    EXPECT_EQ(readFile(docs("res/images/a.png")), "old a");
    EXPECT_EQ(readFile(docs("PayJournal.plist")), "<journal/>");
    EXPECT_EQ(readFile(docs("res/version")), "14");
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "14");

    // Refused as the manifest's last patch, its line counts no later patches.
    servePatch("last.zip", {{"../escape.txt", "escaped"}, {"res/version", "15"}});
    // Marks where this run's lines begin, so the search below does not go through the refusals
    // logged by the cases above.
    const size_t before = logLines().size();
    runUpdate(patchManifest({"last.zip"}));
    ASSERT_TRUE(runUntil([] { return !downloads()->isRunning(); }));
    const std::vector<std::string> log = logLines();
    const auto refusal = std::find_if(log.begin() + before, log.end(), [](const std::string &line) {
        return line.find("patch \"last.zip\" was not applied") != std::string::npos;
    });
    // Stops the test if the line is missing, as the next check reads through the iterator and the
    // end must not be dereferenced.
    ASSERT_NE(refusal, log.end());
    // With nothing after the refused patch the message must leave that part out, instead of
    // counting 0 later ones.
    EXPECT_EQ(refusal->find("after it"), std::string::npos) << *refusal;
    EXPECT_EQ(CVCommonData::sharedInstance()->gameVersion(), "14");
}

} // namespace
