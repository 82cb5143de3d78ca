// The real `vantor`, headless, on one home across starts, against a loopback developer server that offers
// patches no installation should take: version files the start could not read, two patches under one
// file name, a file name the client keeps, an archive of names 1,990 folders deep; and installations
// whose version file was damaged by hand, or whose reset after a failed undo was killed at each of its
// steps. Each refusal is one log line, the resources stay whole, and every later start runs the game.
#include "DeveloperStandIn.h"
#include "RememberedLogin.h"
#include "SampleGoldens.h"

#include "Download/PatchInstaller.h"
#include "fs/AppPaths.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "DeveloperServer.h"
#include "support/FileTree.h"
#include "support/ZipMaker.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

namespace {

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string zipBytes(const std::string &name, const std::vector<testsupport::ZipMakerEntry> &entries)
{
    const std::string path = samplegoldens::freshDirectory("patch-start-archives") + "/" + name;
    EXPECT_TRUE(testsupport::makeZip(path, entries));
    return readAll(path);
}

// The lines of `log` that hold `text`.
std::vector<std::string> linesWith(const std::string &log, const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        if (line.find(text) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A patch as the manifest lists it: its file name, and the path the server answers its archive at.
struct Offer
{
    std::string fileName;
    std::string path;
};

struct Start
{
    int exitStatus = -1;
    std::string log;
    // The peak resident memory of the game's process, in KiB.
    long peakKiB = 0;
    // Requests the server had for each archive path.
    std::map<std::string, size_t> fetched;
};

class PatchStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        home = samplegoldens::freshDirectory("patch-start-" + name);
        docs = home + "/Documents";
        std::string error;
        ASSERT_TRUE(devserver::rememberDemoLogin(home, error)) << error;
        bundleVersion = readAll(std::string(VANTOR_SAMPLE_DIR) + "/res/version");
        ASSERT_FALSE(bundleVersion.empty());
        archives["/res-2.zip"] = readAll(VANTOR_SAMPLE_PATCH);
    }

    // One start of the game until it has drawn a few frames (or could not start), with the server
    // offering `offers`.
    Start start(const std::vector<Offer> &offers)
    {
        // The stand-in answers the rest of the start; the logins below replace its own to offer `offers`.
        devserver::DeveloperServer server;
        devserver::DeveloperStandIn standIn(server);
        Json::Value manifest(Json::objectValue);
        manifest["appNeedUpdate"] = false;
        manifest["resourceUpdateConfigs"] = Json::Value(Json::arrayValue);
        for (const Offer &offer : offers) {
            Json::Value patch(Json::objectValue);
            patch["updatePackageUrl"] = server.baseUrl() + offer.path;
            patch["updateFileName"] = offer.fileName;
            manifest["resourceUpdateConfigs"].append(patch);
        }
        Json::Value reply(Json::objectValue);
        reply["returnStatus"] = 0;
        reply["userId"] = "demo-user";
        reply["accessToken"] = "demo-token";
        reply["authValue"] = "demo";
        reply["authValueType"] = 24;
        reply["gameAreaPropses"] = "[{\"id\":1,\"name\":\"Demo\"}]";
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        reply["gameVersionInfos"] = Json::writeString(writer, manifest);
        for (const char *path : {"/user/login", "/user/autoLogin", "/user/tokenLogin"})
            server.setReply(path, Json::writeString(writer, reply));
        for (const auto &archive : archives)
            server.http().serveFile(archive.first, loopbackhttp::ServedFile(archive.second));

        Start run;
        const std::string logPath = home + "-start.log";
        const std::vector<std::string> args = {VANTOR_EXECUTABLE, "--headless", "--frames", "3", "--size", "160x240",
                                               "--scale", "1", "--bundle", VANTOR_SAMPLE_DIR, "--home", home,
                                               "--developer-server", "127.0.0.1:" + std::to_string(server.port())};
        // Loopback is the network. The game keeps its memory checks but not the leak check at exit (see
        // WindowGameTest): the leak check of the game's code runs in-process elsewhere.
        std::vector<std::string> environment = {"VANTOR_NETWORK=wifi", "ASAN_OPTIONS=detect_leaks=0"};
        for (char **each = environ; *each; ++each) {
            const std::string entry = *each;
            if (entry.rfind("VANTOR_NETWORK=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0 &&
                entry.rfind("LSAN_OPTIONS=", 0) != 0)
                environment.push_back(entry);
        }
        std::vector<char *> envp;
        for (std::string &entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const pid_t pid = testsupport::startProgram(args, logPath, testsupport::OutputFile::Anew, envp.data());
        EXPECT_GT(pid, 0) << "the game could not be started";
        if (pid <= 0)
            return run;
        struct rusage usage;
        std::memset(&usage, 0, sizeof usage);
        const std::optional<int> ended = testsupport::waitWithLimit(pid, testsupport::kChildEndLimit, &usage);
        EXPECT_TRUE(ended) << "the game did not end within " << testsupport::kChildEndLimit.count() << " s";
        const int status = ended.value_or(-1);
        run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peakKiB = usage.ru_maxrss;
        run.log = readAll(logPath);
        for (const auto &archive : archives)
            run.fetched[archive.first] = server.requestsTo(archive.first).size();
        return run;
    }

    // A start that must run the game.
    Start startsTheGame(const std::vector<Offer> &offers)
    {
        Start run = start(offers);
        EXPECT_EQ(run.exitStatus, 0) << run.log;
        EXPECT_EQ(run.log.find("init error"), std::string::npos) << run.log;
        return run;
    }

    // The documents' resources once the sample's own patch went in: the old resources of each test.
    Tree installSamplePatch()
    {
        startsTheGame({{"res-2.zip", "/res-2.zip"}});
        const Tree resources = testsupport::fileTree(docs + "/res");
        EXPECT_EQ(resources.at("version"), "file:2\n");
        EXPECT_EQ(resources.count("data/release.txt"), 1u);
        return resources;
    }

    Tree resources() const { return testsupport::fileTree(docs + "/res"); }
    Tree bundlesOwn() const { return Tree{{"version", "file:" + bundleVersion}}; }

    std::string home, docs, bundleVersion;
    std::map<std::string, std::string> archives;
};

TEST_F(PatchStartTest, PatchesWithAVersionTheStartCouldNotReadAreRefusedAndEveryLaterStartRuns)
{
    const Tree old = installSamplePatch();
    archives["/binary.zip"] = zipBytes("binary.zip", {{"res/data/release.txt", "bad"}, {"res/version", "3\xff\xfe\n"}});
    archives["/long.zip"] =
        zipBytes("long.zip", {{"res/data/release.txt", "bad"}, {"res/version", "3\n" + std::string(70000, ' ')}});
    for (const char *name : {"binary.zip", "long.zip"}) {
        SCOPED_TRACE(name);
        const Start run = startsTheGame({{name, std::string("/") + name}});
        const std::vector<std::string> refused = linesWith(run.log, "refused");
        ASSERT_EQ(refused.size(), 1u) << run.log;
        EXPECT_NE(refused[0].find(std::string("patch \"") + name +
                                  "\" refused: its res/version is not a version file the game can read"),
                  std::string::npos)
            << refused[0];
        EXPECT_EQ(resources(), old);
        EXPECT_FALSE(fs::exists(docs + "/" + PatchInstaller::kWorkFolder));
    }
    // Three more starts, the server still offering them: each runs the game on the old resources.
    for (const Offer &offer : std::vector<Offer>{{"binary.zip", "/binary.zip"}, {"long.zip", "/long.zip"}, {}}) {
        SCOPED_TRACE(offer.fileName);
        startsTheGame(offer.fileName.empty() ? std::vector<Offer>{} : std::vector<Offer>{offer});
        EXPECT_EQ(resources(), old);
    }
}

TEST_F(PatchStartTest, AVersionFileDamagedByHandIsResetToTheBundlesAndTheGameRuns)
{
    installSamplePatch();
    std::ofstream(docs + "/res/version", std::ios::binary | std::ios::trunc) << "2\xff\xfe\n";
    const Start run = startsTheGame({});
    EXPECT_EQ(linesWith(run.log, "the documents resource version cannot be read; the documents resources are reset "
                                 "to the bundle's")
                  .size(),
              1u)
        << run.log;
    EXPECT_EQ(resources(), bundlesOwn());
    // And the start after it runs as any other.
    startsTheGame({});
    EXPECT_EQ(resources(), bundlesOwn());
}

TEST_F(PatchStartTest, ManifestsWhosePatchesShareAFileOrNameTheClientsOwnAreRefusedWholeAndNothingIsFetched)
{
    const Tree old = installSamplePatch();
    archives["/a.zip"] = zipBytes("a.zip", {{"res/data/a.txt", "a"}, {"res/version", "3\n"}});
    archives["/b.zip"] = zipBytes("b.zip", {{"res/data/b.txt", "needs a"}, {"res/version", "4\n"}});
    // The analytics' session time file, which the client keeps in the documents (the sample's runs do not
    // write it).
    const std::string kept = docs + "/VeskAnalysis_SDK-Info.plist";
    std::ofstream(kept) << "<plist><dict/></plist>\n";
    const struct
    {
        const char *what;
        std::vector<Offer> offers;
        const char *why;
    } cases[] = {
        {"a, then b that needs a, under one file name", {{"p.zip", "/a.zip"}, {"p.zip", "/b.zip"}},
         "the update manifest's patches are refused: patch 2 of 2 has the file name of an earlier patch"},
        {"a file the client keeps", {{"VeskAnalysis_SDK-Info.plist", "/a.zip"}},
         "the update manifest's patches are refused: patch 1 of 1 has a file name that is not a plain archive name"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        const Start run = startsTheGame(each.offers);
        const std::vector<std::string> refused = linesWith(run.log, "refused");
        ASSERT_EQ(refused.size(), 1u) << run.log;
        EXPECT_NE(refused[0].find(each.why), std::string::npos) << refused[0];
        EXPECT_EQ(refused[0].find("VeskAnalysis"), std::string::npos) << "the name is not repeated";
        EXPECT_EQ(run.fetched.at("/a.zip") + run.fetched.at("/b.zip"), 0u);
        EXPECT_EQ(resources(), old);
        EXPECT_EQ(readAll(kept), "<plist><dict/></plist>\n");
    }
}

// The archive that took 20 s and 1.4 GiB to unpack: ten names of about 4,000 bytes, each 1,990 folders
// deep. Refused from its directory, before anything is unpacked, it costs the start no more than a few
// MiB over a start without a patch (peak resident memory of the game's process).
TEST_F(PatchStartTest, TheDeepNamesArchiveIsRefusedBeforeUnpackingAtTheMemoryOfAStartWithoutAPatch)
{
    std::vector<testsupport::ZipMakerEntry> entries;
    for (int i = 0; i < 10; ++i) {
        std::string name = "res/" + std::to_string(i) + "/";
        for (int depth = 0; depth < 1988; ++depth)
            name += "x/";
        entries.push_back({name + "f", "deep"});
    }
    entries.push_back({"res/version", "3\n"});
    archives["/deep.zip"] = zipBytes("deep.zip", entries);
    const Tree old = installSamplePatch();

    const Start plain = startsTheGame({});
    const Start deep = startsTheGame({{"deep.zip", "/deep.zip"}});
    const std::vector<std::string> refused = linesWith(deep.log, "refused");
    ASSERT_EQ(refused.size(), 1u) << deep.log;
    EXPECT_NE(refused[0].find("patch \"deep.zip\" refused: an entry name is longer than the 1024 bytes"),
              std::string::npos)
        << refused[0];
    EXPECT_EQ(deep.log.find("x/x/"), std::string::npos) << "no name in the log";
    EXPECT_EQ(resources(), old);
    EXPECT_FALSE(fs::exists(docs + "/" + PatchInstaller::kWorkFolder));
    RecordProperty("peak_kib_without_patch", static_cast<int>(plain.peakKiB));
    RecordProperty("peak_kib_deep_names", static_cast<int>(deep.peakKiB));
    EXPECT_LT(deep.peakKiB - plain.peakKiB, 64 * 1024)
        << "peak " << deep.peakKiB << " KiB against " << plain.peakKiB << " KiB without a patch";
}

// A journal the undo cannot read means resources that may be a mix: the start resets them to the
// bundle's. Killed after each step of that reset, the next start (the real game) still runs, on the
// bundle's resources alone.
TEST_F(PatchStartTest, AKillAtEachStepOfTheResetAfterAFailedUndoLeavesAStartThatRunsOnTheBundlesResources)
{
    installSamplePatch();
    // The failed undo: a mixed copy, a journal nobody can undo by, and the backups it kept.
    std::ofstream(docs + "/res/data/half-new.txt") << "new";
    const std::string work = docs + "/" + PatchInstaller::kWorkFolder;
    fs::create_directories(work + "/backup/res/data");
    std::ofstream(work + "/backup/res/data/release.txt") << "older";
    std::ofstream(work + "/journal") << "vantor patch journal 1\nF";
    const std::string failed = samplegoldens::freshDirectory("patch-start-failed-undo");
    fs::copy(docs, failed, fs::copy_options::recursive);

    int steps = 0;
    for (int step = 1; step < 20; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        fs::remove_all(docs);
        fs::copy(failed, docs, fs::copy_options::recursive);
        const pid_t child = fork();
        if (child == 0) {
            // The start's resource check, as the game runs it, on the same home.
            host::AppPaths::set(VANTOR_SAMPLE_DIR, home);
            PatchInstaller::setStepHook([step](int done) {
                if (done == step)
                    raise(SIGKILL);
            });
            try {
                Corvel_Singleton<BusinessManager>::GetInstancePtr()->UnzipRes([] {});
            } catch (...) {
                _exit(2);
            }
            _exit(0);
        }
        const std::optional<int> ended = testsupport::waitWithLimit(child);
        ASSERT_TRUE(ended) << "the start did not end within " << testsupport::kChildEndLimit.count() << " s";
        const int status = *ended;
        const bool finished = WIFEXITED(status);
        if (finished)
            EXPECT_EQ(WEXITSTATUS(status), 0);
        else
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        startsTheGame({});
        EXPECT_EQ(resources(), bundlesOwn());
        EXPECT_FALSE(fs::exists(work));
        if (finished)
            break;
        ++steps;
    }
    // The new folder made, the old one moved aside, the journal forgotten, the new one in, the work gone.
    EXPECT_EQ(steps, 5);
}

} // namespace
