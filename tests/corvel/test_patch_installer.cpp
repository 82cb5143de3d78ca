// Putting a patch in place whole or not at all: a child process killed after each step of the swap (and
// while unpacking), then the next start's recovery; patches that would replace what is not a file, that
// declare more than the limit or the room left, or whose entries lie about their sizes; a journal that
// cannot be read.
#include "support/FileTree.h"
#include "support/ZipMaker.h"

#include "Download/PatchInstaller.h"
#include "common/utils/CVLog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::fileTree;
using testsupport::makeZip;
using testsupport::ZipMakerEntry;
using Tree = std::map<std::string, std::string>;

namespace {

class PatchInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vantor-patch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        docs = root + "/Documents";
        writeOldFiles();
        oldTree = fileTree(docs);
        ASSERT_TRUE(makeZip(archive(), {{"res/version", "14"},
                                        {"res/scripts/start.lua", "new start", false, true},
                                        {"res/images/a.png", "new a"},
                                        {"res/images/b.png", "new b"},
                                        {"res/fonts/", ""},
                                        {"res/fonts/f.ttf", "font"},
                                        {"res/sounds/", ""}}));
        newTree = oldTree;
        newTree["res/version"] = "file:14";
        newTree["res/scripts/start.lua"] = "file:new start";
        newTree["res/images/a.png"] = "file:new a";
        newTree["res/images/b.png"] = "file:new b";
        newTree["res/fonts"] = "folder";
        newTree["res/fonts/f.ttf"] = "file:font";
        newTree["res/sounds"] = "folder";
    }
    void TearDown() override
    {
        PatchInstaller::setStepHook(nullptr);
        PatchInstaller::setLimits({});
        CVSetLogSink(nullptr);
        fs::remove_all(root);
    }

    void write(const std::string &relative, const std::string &content)
    {
        const fs::path path = fs::path(docs) / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // The documents as a player's home holds them: resources, and files that are no patch's business.
    void writeOldFiles()
    {
        fs::remove_all(docs);
        write("res/version", "13");
        write("res/scripts/start.lua", "old start");
        write("res/images/a.png", "old a");
        write("res/images/keep.png", "kept");
        write("PayJournal.plist", "<journal/>");
        write("VeskAnalysis/Log/today.log", "log line");
    }

    std::string archive() const { return root + "/patch.zip"; }

    // Applies the patch in a child process that is killed right after swap step `step` (0: never), or
    // after half of the entries were unpacked when `duringUnpack`. Answers the child's wait status.
    int applyInChild(int step, bool duringUnpack = false)
    {
        const pid_t child = fork();
        if (child == 0) {
            PatchInstaller::setStepHook([step](int done) {
                if (done == step)
                    raise(SIGKILL);
            });
            const bool applied = PatchInstaller(docs).apply(archive(), [duringUnpack](int percent) {
                if (duringUnpack && percent >= 50)
                    raise(SIGKILL);
            });
            _exit(applied ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    std::string root, docs;
    Tree oldTree, newTree;
};

TEST_F(PatchInstallerTest, AKillAtAnyStepOfPuttingAPatchInPlaceLeavesAllOldOrAllNewFiles)
{
    // Killed while unpacking: the next start finds the old files and no work folder.
    int status = applyInChild(0, true);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(fs::exists(fs::path(docs) / PatchInstaller::kWorkFolder));
    EXPECT_TRUE(PatchInstaller(docs).recover());
    EXPECT_EQ(fileTree(docs), oldTree);

    std::vector<std::string> outcomes;
    for (int step = 1; step < 100; ++step) {
        SCOPED_TRACE("killed after step " + std::to_string(step));
        writeOldFiles();
        status = applyInChild(step);
        if (WIFEXITED(status)) {
            // Past the last step: the patch went in whole, and no work file stays.
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(fileTree(docs), newTree);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The version is placed last: once it is new, every other file already is.
        const Tree killed = fileTree(docs, {PatchInstaller::kWorkFolder});
        if (killed.at("res/version") == "file:14")
            EXPECT_EQ(killed, newTree);

        // The next start.
        EXPECT_TRUE(PatchInstaller(docs).recover());
        const Tree now = fileTree(docs);
        ASSERT_TRUE(now == oldTree || now == newTree);
        outcomes.push_back(now == oldTree ? "old" : "new");
    }
    // Journal written, 2 folders made, 3 old files kept, 5 files renamed in: old; journal removed: new.
    std::vector<std::string> expected(11, "old");
    expected.push_back("new");
    EXPECT_EQ(outcomes, expected);
}

TEST_F(PatchInstallerTest, APatchThatWouldReplaceWhatIsNotAFileChangesNothing)
{
    const fs::path outside = fs::path(root) / "outside";
    fs::create_directories(outside);
    fs::create_directory_symlink(outside, fs::path(docs) / "res/linked");
    oldTree = fileTree(docs);
    const struct
    {
        const char *why;
        const char *entry;
    } cases[] = {
        {"a file where a folder stands", "res/images"},
        {"a folder where a file stands", "res/version/x"},
        {"through a linked folder", "res/linked/x"},
        {"into the installer's own folder", ".patching/journal"},
        {"into the installer's folder by a dotted name", "./.patching/backup/res/version"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.why);
        ASSERT_TRUE(makeZip(archive(), {{"res/scripts/start.lua", "new start"}, {each.entry, "x"}, {"res/version", "14"}}));
        EXPECT_FALSE(PatchInstaller(docs).apply(archive()));
        EXPECT_EQ(fileTree(docs), oldTree);
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

TEST_F(PatchInstallerTest, AnArchiveBeyondTheLimitOrTheRoomLeftOrWithALyingEntryChangesNothing)
{
    std::vector<std::string> log;
    CVSetLogSink([&log](const std::string &line) { log.push_back(line); });
    const std::string big(3000, 'b');
    PatchInstaller::Limits small;
    small.maxUnpackedBytes = 4096;
    PatchInstaller::Limits noRoom;
    noRoom.freeSpaceMargin = UINT64_MAX / 2;
    const struct
    {
        const char *what;
        PatchInstaller::Limits limits;
        std::vector<ZipMakerEntry> bad;
        const char *logged;
    } cases[] = {
        {"entries that together declare more than the limit", small,
         {{"res/images/a.png", big}, {"res/images/b.png", big, false, true}},
         "its entries declare 6011 bytes, more than the 4096 a patch may unpack to"},
        {"a tiny entry declaring 4 GiB", {},
         {{"res/images/a.png", "tiny", false, true, false, 0xfffffff0}},
         "more than the 536870912 a patch may unpack to"},
        {"more than the disk has to spare", noRoom, {{"res/images/a.png", "small"}}, "to spare"},
        {"an entry that holds more than it declares", {}, {{"res/images/a.png", big, false, true, false, 100}},
         "damaged"},
        {"an entry that holds less than it declares", {}, {{"res/images/a.png", "short", false, false, false, 500}},
         "damaged"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        log.clear();
        PatchInstaller::setLimits(each.limits);
        std::vector<ZipMakerEntry> entries = {{"res/version", "14"}, {"res/scripts/start.lua", "new start"}};
        entries.insert(entries.end(), each.bad.begin(), each.bad.end());
        ASSERT_TRUE(makeZip(archive(), entries));
        EXPECT_FALSE(PatchInstaller(docs).apply(archive()));
        // Every old file as it was, the version too, and no work folder left.
        EXPECT_EQ(fileTree(docs), oldTree);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("patch \"patch.zip\" refused: "), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(each.logged), std::string::npos) << log[0];
    }

    // Within the limits and the room the disk really has, the same kind of archive goes in.
    PatchInstaller::setLimits({});
    ASSERT_TRUE(makeZip(archive(), {{"res/version", "14"}, {"res/images/a.png", big, false, true}}));
    EXPECT_TRUE(PatchInstaller(docs).apply(archive()));
    Tree expected = oldTree;
    expected["res/version"] = "file:14";
    expected["res/images/a.png"] = "file:" + big;
    EXPECT_EQ(fileTree(docs), expected);
}

TEST_F(PatchInstallerTest, UnpackProgressMovesPerEntryAndAnUnreadableJournalIsReported)
{
    std::vector<int> percents;
    ASSERT_TRUE(PatchInstaller(docs).apply(archive(), [&](int p) { percents.push_back(p); }));
    EXPECT_EQ(percents, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
    EXPECT_EQ(fileTree(docs), newTree);

    // A journal that is not the installer's: nothing to undo by, so the caller must reset.
    write(std::string(PatchInstaller::kWorkFolder) + "/journal", "vantor patch journal 1\nF../../etc/passwd");
    EXPECT_FALSE(PatchInstaller(docs).recover());
    EXPECT_FALSE(fs::exists(fs::path(docs) / PatchInstaller::kWorkFolder));
    EXPECT_EQ(fileTree(docs), newTree);
}

} // namespace
