// Putting a patch in place whole or not at all: a child process killed after each step of the swap (and
// while unpacking), then the next start's recovery; patches that would replace what is not a file or name
// what is not a resource, that go beyond a limit or the room left, whose entries lie about their sizes,
// or whose version the start could not read, each refused in one line with nothing on standard error;
// every kind of entry name; a recovery that fails keeping its journal until the reset, and the journal's
// limit; and the order of flushes, links and renames against the rule that makes them survive a power cut.
#include "support/FileTree.h"
#include "support/PathCases.h"
#include "support/ZipMaker.h"

#include "Download/PatchInstaller.h"
#include "common/utils/CVLog.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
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
using Result = PatchInstaller::Result;
using Op = PatchInstaller::Op;

namespace {

struct Event
{
    Op op;
    std::string path, to;
};

bool startsWith(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

// The first event at or after `from` that is `op` on `path`; npos when none.
size_t find(const std::vector<Event> &events, Op op, const std::string &path, size_t from = 0)
{
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].op == op && events[i].path == path)
            return i;
    return std::string::npos;
}

// Whether `folder` is flushed after event `after` and before event `before`, by itself or by a barrier
// (which flushes all the documents' filesystem).
bool flushedBetween(const std::vector<Event> &events, const std::string &folder, size_t after, size_t before)
{
    for (size_t i = after + 1; i < before && i < events.size(); ++i) {
        if ((events[i].op == Op::Flush && events[i].path == folder) || events[i].op == Op::Barrier)
            return true;
    }
    return false;
}

// Standard error (fd 2) into a file while a test runs, its forked children's included: the installer's
// log is not the only place a refusal could be written. What was not taken is passed on when it ends.
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(STDERR_FILENO);
        if (m_file && m_saved >= 0)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        const std::string rest = take();
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
        }
        if (m_file)
            std::fclose(m_file);
        std::fputs(rest.c_str(), stderr);
    }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // What reached standard error since the last call. pread: the writers' offset stays where it is.
    std::string take()
    {
        std::fflush(stderr);
        std::string text;
        char block[4096];
        ssize_t n;
        while (m_file && (n = pread(fileno(m_file), block, sizeof block, m_taken)) > 0) {
            text.append(block, static_cast<size_t>(n));
            m_taken += n;
        }
        return text;
    }

private:
    std::FILE *m_file = nullptr;
    int m_saved = -1;
    off_t m_taken = 0;
};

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
        CVSetLogSink([this](const std::string &line) { log.push_back(line); });
    }
    void TearDown() override
    {
        PatchInstaller::setStepHook(nullptr);
        PatchInstaller::setTraceHook(nullptr);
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
            const Result result = PatchInstaller(docs).apply(archive(), [duringUnpack](int percent) {
                if (duringUnpack && percent >= 50)
                    raise(SIGKILL);
            });
            _exit(result == Result::Applied ? 0 : 1);
        }
        // A child that hangs is killed; its status then would read as one of the kills the test makes.
        const std::optional<int> status = testsupport::waitWithLimit(child);
        if (!status)
            ADD_FAILURE() << "the child did not end within " << testsupport::kChildEndLimit.count() << " s";
        return status.value_or(-1);
    }

    void traceInto(std::vector<Event> &events)
    {
        events.clear();
        PatchInstaller::setTraceHook(
            [&events](Op op, const std::string &path, const std::string &to) { events.push_back({op, path, to}); });
    }

    std::string root, docs;
    Tree oldTree, newTree;
    std::vector<std::string> log;
    StderrCapture errors;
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
        if (killed.at("res/version") == "file:14") {
            EXPECT_EQ(killed, newTree);
        }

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

TEST_F(PatchInstallerTest, APatchThatWouldReplaceWhatIsNotAResourceFileChangesNothing)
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
        {"a file the client keeps", "PayJournal.plist"},
        {"a file in a folder the client keeps", "VeskAnalysis/Log/today.log"},
        {"into the installer's own folder", ".patching/journal"},
        {"into the installer's folder by a dotted name", "./.patching/backup/res/version"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.why);
        ASSERT_TRUE(makeZip(archive(), {{"res/scripts/start.lua", "new start"}, {each.entry, "x"}, {"res/version", "14"}}));
        EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Refused);
        EXPECT_EQ(fileTree(docs), oldTree);
        EXPECT_TRUE(fs::is_empty(outside));
    }
}

TEST_F(PatchInstallerTest, AnArchiveBeyondTheByteLimitOrTheRoomLeftOrWithALyingEntryChangesNothing)
{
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
         // No more than the declared size is read, and that much does not match the CRC.
         "entry \"res/images/a.png\" refused: its CRC is wrong"},
        {"an entry that holds less than it declares", {}, {{"res/images/a.png", "short", false, false, false, 500}},
         "entry \"res/images/a.png\" refused: its size is not the declared one"},
        {"entries whose data is damaged", {},
         {{"res/images/a.png", "a", true}, {"res/images/b.png", "b", true}, {"res/images/c.png", "c", true}},
         "entry \"res/images/a.png\" refused: its CRC is wrong (and 2 more)"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        log.clear();
        errors.take();
        PatchInstaller::setLimits(each.limits);
        std::vector<ZipMakerEntry> entries = {{"res/version", "14"}, {"res/scripts/start.lua", "new start"}};
        entries.insert(entries.end(), each.bad.begin(), each.bad.end());
        ASSERT_TRUE(makeZip(archive(), entries));
        EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Refused);
        // Every old file as it was, the version too, and no work folder left.
        EXPECT_EQ(fileTree(docs), oldTree);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("patch \"patch.zip\" refused: "), std::string::npos) << log[0];
        EXPECT_NE(log[0].find(each.logged), std::string::npos) << log[0];
        EXPECT_EQ(errors.take(), "") << "the installer's line is the only one";
    }

    // Within the limits and the room the disk really has, the same kind of archive goes in.
    PatchInstaller::setLimits({});
    ASSERT_TRUE(makeZip(archive(), {{"res/version", "14"}, {"res/images/a.png", big, false, true}}));
    EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Applied);
    Tree expected = oldTree;
    expected["res/version"] = "file:14";
    expected["res/images/a.png"] = "file:" + big;
    EXPECT_EQ(fileTree(docs), expected);
}

// Names are limited in depth, length and the folders they imply, as well as in number: an archive beyond
// any limit is refused from its directory alone, with one log line that does not repeat its names.
TEST_F(PatchInstallerTest, AnArchiveOfTooManyOrTooDeepNamesIsRefusedBeforeAnythingIsUnpacked)
{
    std::string deep = "res/";
    for (int i = 0; i < 40; ++i)
        deep += "d/";
    // The archive that cost a gigabyte: ten names of about 4,000 bytes, 1,990 folders deep each.
    std::vector<ZipMakerEntry> maze;
    for (int i = 0; i < 10; ++i) {
        std::string name = "res/" + std::to_string(i) + "/";
        for (int d = 0; d < 1988; ++d)
            name += "x/";
        maze.push_back({name + "f", "deep"});
    }
    std::vector<ZipMakerEntry> folders;
    for (int i = 0; i < 6; ++i)
        folders.push_back({"res/f" + std::to_string(i) + "/file", "x"});
    PatchInstaller::Limits fewFolders, fewEntries, shortNames;
    fewFolders.maxFolders = 6; // "res" and five more
    fewEntries.maxEntries = 5;
    shortNames.maxNameBytesInAll = 40;
    const struct
    {
        const char *what;
        PatchInstaller::Limits limits;
        std::vector<ZipMakerEntry> entries;
        const char *logged;
    } cases[] = {
        {"the deep names", {}, maze, "an entry name is longer than the 1024 bytes a patch may use"},
        {"a name 41 folders deep", {}, {{deep + "f", "x"}}, "an entry lies 41 folders deep, more than the 32"},
        {"a folder entry 41 folders deep", {}, {{deep, ""}}, "an entry lies 41 folders deep"},
        {"more folders than the limit", fewFolders, folders, "more than the 6 folders a patch may make"},
        {"more entries than the limit", fewEntries, folders, "it has 8 entries, more than the 5 a patch may have"},
        {"names longer than the limit together", shortNames, folders, "its entry names take more than the 40 bytes"},
        {"a control character in a name", {}, {{"res/a\nb.png", "x"}}, "an entry name holds a control character"},
    };
    std::vector<Event> events;
    traceInto(events);
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        log.clear();
        errors.take();
        events.clear();
        PatchInstaller::setLimits(each.limits);
        std::vector<ZipMakerEntry> entries = {{"res/version", "14"}, {"res/scripts/start.lua", "new start"}};
        entries.insert(entries.end(), each.entries.begin(), each.entries.end());
        ASSERT_TRUE(makeZip(archive(), entries));
        int unpacked = 0;
        EXPECT_EQ(PatchInstaller(docs).apply(archive(), [&unpacked](int) { ++unpacked; }), Result::Refused);
        EXPECT_EQ(unpacked, 0);
        EXPECT_TRUE(events.empty()) << "nothing was written, not even in the work folder";
        EXPECT_EQ(fileTree(docs), oldTree);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(each.logged), std::string::npos) << log[0];
        EXPECT_LT(log[0].size(), 200u);
        EXPECT_EQ(log[0].find("d/d/"), std::string::npos);
        EXPECT_EQ(log[0].find("x/x/"), std::string::npos);
        EXPECT_EQ(errors.take(), "");
    }

    // At the limits themselves a patch goes in.
    PatchInstaller::setLimits(fewFolders);
    std::vector<ZipMakerEntry> atLimit(folders.begin(), folders.end() - 1);
    atLimit.push_back({"res/version", "14"});
    ASSERT_TRUE(makeZip(archive(), atLimit));
    EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Applied);
    EXPECT_EQ(fileTree(docs).at("res/f4/file"), "file:x");
}

// A hostile server's patch of thousands of names that leave the resources, offered at every start: one
// line in all, the installer's, which shows the first name safely and stops there.
TEST_F(PatchInstallerTest, AnArchiveOfManyRefusedNamesIsOneLineInAll)
{
    std::vector<ZipMakerEntry> entries = {{"res/../\x1b[2J\"escape\"\n0", "x"}};
    for (int i = 1; i < 20000; ++i)
        entries.push_back({"res/../../escape" + std::to_string(i), "x"});
    ASSERT_TRUE(makeZip(archive(), entries));
    std::vector<Event> events;
    traceInto(events);
    errors.take();
    EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Refused);
    EXPECT_TRUE(events.empty()) << "nothing was written, not even in the work folder";
    EXPECT_EQ(fileTree(docs), oldTree);
    EXPECT_EQ(errors.take(), "");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "patch \"patch.zip\" refused: entry \"res/../\\x1b[2J\\\"escape\\\"\\x0a0\" refused: its name "
                      "leaves the directory");
}

// Every kind of relative path as the one entry of a patch: a name that stays below "res/" goes in where
// its parts say, an empty or "." part naming no folder; anything else changes nothing. The first part a
// name names is read the same way.
TEST_F(PatchInstallerTest, EachKindOfEntryNameGoesInWhereItsPartsSayOrIsRefused)
{
    struct Expected
    {
        std::string first;
        // What the patch adds to the documents, as fileTree shows it; empty when it is refused.
        Tree added;
    };
    const Tree refused;
    const std::map<std::string, Expected> table = {
        {"res/a", {"res", {{"res/a", "file:x"}}}},
        {"res/b/", {"res", {{"res/b", "folder"}}}},
        {"res//c", {"res", {{"res/c", "file:x"}}}},
        {"./res/d", {"res", {{"res/d", "file:x"}}}},
        {"res/./e", {"res", {{"res/e", "file:x"}}}},
        {"res/f/.", {"res", refused}},
        {"res/../g", {"res", refused}},
        {"res/h/..", {"res", refused}},
        {"..", {"..", refused}},
        {".", {"", refused}},
        {"", {"", refused}},
        {"/res/i", {"res", refused}},
        {"//res/j", {"res", refused}},
        {"res\\k", {"res\\k", refused}},
        {"res/l\\..\\m", {"res", refused}},
        {"C:/res/n", {"C:", refused}},
        {"c:o", {"c:o", refused}},
        {"res/C:p", {"res", {{"res/C:p", "file:x"}}}},
        {"res/r\ns", {"res", refused}},
        {"res/t\x7f", {"res", refused}},
        {std::string("res/u\0v", 7), {"res", refused}},
        {"res/..w", {"res", {{"res/..w", "file:x"}}}},
        {"res/x..", {"res", {{"res/x..", "file:x"}}}},
        {"y/z", {"y", refused}},
        // A file where the resources' folder stands.
        {"res", {"res", refused}},
    };
    for (const std::string &name : testsupport::pathCases()) {
        SCOPED_TRACE(testsupport::shownCase(name));
        const auto row = table.find(name);
        ASSERT_NE(row, table.end()) << "no row for the case";
        EXPECT_EQ(PatchInstaller::firstComponent(name), row->second.first);
        writeOldFiles();
        ASSERT_TRUE(makeZip(archive(), {{name, "x"}}));
        const Result result = PatchInstaller(docs).apply(archive());
        Tree expected = oldTree;
        expected.insert(row->second.added.begin(), row->second.added.end());
        EXPECT_EQ(result, row->second.added.empty() ? Result::Refused : Result::Applied);
        EXPECT_EQ(fileTree(docs), expected);
    }

    // The depth counts the folders a name's parts name: an empty or "." part is none.
    PatchInstaller::Limits shallow;
    shallow.maxDepth = 1;
    PatchInstaller::setLimits(shallow);
    const std::pair<std::string, Result> depths[] = {
        {"res/./a", Result::Applied}, {"res//a", Result::Applied}, {"res/.//", Result::Applied},
        {"res/a/b", Result::Refused}, {"res/./b/", Result::Refused}, {"./res//b/./c", Result::Refused},
    };
    for (const auto &[name, result] : depths) {
        SCOPED_TRACE(name);
        writeOldFiles();
        ASSERT_TRUE(makeZip(archive(), {{name, "x"}}));
        EXPECT_EQ(PatchInstaller(docs).apply(archive()), result);
    }
}

TEST_F(PatchInstallerTest, AVersionFileTheStartCouldNotReadIsRefusedBeforeAnythingIsPutInPlace)
{
    for (const std::string &version : {std::string("2\xff\xfe\n"), "2\n" + std::string(70000, ' ')}) {
        SCOPED_TRACE(version.size());
        log.clear();
        errors.take();
        ASSERT_TRUE(makeZip(archive(), {{"res/scripts/start.lua", "new start"}, {"res/version", version}}));
        EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Refused);
        EXPECT_EQ(fileTree(docs), oldTree);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], "patch \"patch.zip\" refused: its res/version is not a version file the game can read");
        EXPECT_EQ(errors.take(), "");
    }
    // A patch without a version leaves the old one.
    ASSERT_TRUE(makeZip(archive(), {{"res/scripts/start.lua", "new start"}}));
    EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Applied);
    EXPECT_EQ(fileTree(docs).at("res/version"), "file:13");
}

TEST_F(PatchInstallerTest, AFailedRecoveryKeepsItsJournalAndBackupsUntilTheResourcesAreWholeAgain)
{
    std::vector<int> percents;
    ASSERT_EQ(PatchInstaller(docs).apply(archive(), [&](int p) { percents.push_back(p); }), Result::Applied);
    EXPECT_EQ(percents, (std::vector<int>{14, 28, 42, 57, 71, 85, 100}));
    EXPECT_EQ(fileTree(docs), newTree);

    // Killed after the last rename; then a folder is made where a replaced file stood, so the undo
    // cannot put that file back.
    writeOldFiles();
    int status = applyInChild(11);
    ASSERT_TRUE(WIFSIGNALED(status));
    fs::remove(fs::path(docs) / "res/images/a.png");
    write("res/images/a.png/in-the-way", "x");
    const std::string work = docs + "/" + PatchInstaller::kWorkFolder;
    EXPECT_FALSE(PatchInstaller(docs).recover());
    EXPECT_TRUE(fs::exists(work + "/journal"));
    EXPECT_EQ(fileTree(work + "/backup").at("res/images/a.png"), "file:old a");
    // A patch meets it too, and leaves it to the caller's reset.
    EXPECT_EQ(PatchInstaller(docs).apply(archive()), Result::Mixed);
    EXPECT_TRUE(fs::exists(work + "/journal"));

    // Kept, the journal lets a later start finish the undo once the obstacle is gone.
    fs::remove_all(fs::path(docs) / "res/images/a.png");
    EXPECT_TRUE(PatchInstaller(docs).recover());
    EXPECT_EQ(fileTree(docs), oldTree);

    // A journal that is not the installer's: nothing to undo by, so it stays until the reset, which
    // leaves the bundle's version alone in the resources and forgets it.
    write(std::string(PatchInstaller::kWorkFolder) + "/journal", "vantor patch journal 1\nF../../etc/passwd");
    EXPECT_FALSE(PatchInstaller(docs).recover());
    EXPECT_TRUE(fs::exists(work + "/journal"));
    EXPECT_EQ(fileTree(docs, {PatchInstaller::kWorkFolder}), oldTree);
    EXPECT_EQ(PatchInstaller(docs).resetToBundle("13\n"), PatchInstaller::ResetError::None);
    Tree reset = oldTree;
    for (auto it = reset.begin(); it != reset.end();)
        it = startsWith(it->first, "res/") ? reset.erase(it) : std::next(it);
    reset["res/version"] = "file:13\n";
    EXPECT_EQ(fileTree(docs), reset);
    EXPECT_TRUE(PatchInstaller(docs).recover());
}

// A journal is read for what it holds, up to its limit: one of the limit's size is undone, one a byte
// longer is not the installer's and stays for the reset.
TEST_F(PatchInstallerTest, AJournalIsReadUpToItsLimitAndNoFurther)
{
    PatchInstaller::Limits small;
    small.maxJournalBytes = 4096;
    PatchInstaller::setLimits(small);
    const std::string header = "vantor patch journal 1\n";
    const std::string journal = docs + "/" + PatchInstaller::kWorkFolder + "/journal";
    for (const uint64_t size : {small.maxJournalBytes, small.maxJournalBytes + 1}) {
        SCOPED_TRACE(size);
        // Records of a folder the patch made, which the undo removes: "res/new" made again and again.
        std::string records;
        while (header.size() + records.size() + 10 <= size)
            records += std::string("Dres/new") + '\0';
        // The last record's name padded with "/" to the size.
        records.insert(records.size() - 1, std::string(size - header.size() - records.size(), '/'));
        ASSERT_EQ(header.size() + records.size(), size);
        write(std::string(PatchInstaller::kWorkFolder) + "/journal", header + records);
        fs::create_directories(fs::path(docs) / "res/new");
        const bool read = size <= small.maxJournalBytes;
        EXPECT_EQ(PatchInstaller(docs).recover(), read);
        EXPECT_EQ(fs::exists(journal), !read);
        EXPECT_EQ(fs::exists(fs::path(docs) / "res/new"), !read);
    }
}

TEST_F(PatchInstallerTest, FlushesLinksAndRenamesComeInTheOrderThatSurvivesAPowerCut)
{
    std::vector<Event> events;
    traceInto(events);
    ASSERT_EQ(PatchInstaller(docs).apply(archive()), Result::Applied);
    const std::string work = PatchInstaller::kWorkFolder;
    const std::string staging = work + "/staging/";
    const size_t unpacked = find(events, Op::Unpack, work + "/staging");
    const size_t journal = find(events, Op::WriteJournal, work + "/journal");
    const size_t unjournal = find(events, Op::RemoveJournal, work + "/journal");
    const size_t cleared = find(events, Op::Remove, work, unjournal);
    ASSERT_TRUE(unpacked < journal && journal < unjournal && unjournal < cleared && cleared < events.size());
    size_t firstRename = events.size(), lastRename = 0, lastKept = 0;
    int links = 0, renames = 0, folders = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        const Event &e = events[i];
        if (e.op == Op::Link || e.op == Op::MakeFolder) {
            e.op == Op::Link ? ++links : ++folders;
            EXPECT_GT(i, journal) << e.path;
            lastKept = i;
        } else if (e.op == Op::Rename) {
            ++renames;
            EXPECT_EQ(e.path, staging + e.to);
            firstRename = std::min(firstRename, i);
            lastRename = i;
        }
    }
    EXPECT_EQ(links, 3);
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(renames, 5);
    EXPECT_EQ(events[lastRename].to, "res/version") << "the version last";
    // a: the unpacked files are on the disk before the journal names them.
    EXPECT_TRUE(flushedBetween(events, ".", unpacked, journal));
    // b: every backup and new folder is, before the first file moves.
    EXPECT_LT(lastKept, firstRename);
    EXPECT_TRUE(flushedBetween(events, ".", lastKept, firstRename));
    // c: every renamed file is, before the journal goes; d: the journal's removal before the backups go.
    EXPECT_TRUE(flushedBetween(events, ".", lastRename, unjournal));
    EXPECT_TRUE(flushedBetween(events, work, unjournal, cleared));

    // The undo of a swap killed after two files moved: c and d for what it changes.
    writeOldFiles();
    ASSERT_TRUE(WIFSIGNALED(applyInChild(8)));
    traceInto(events);
    ASSERT_TRUE(PatchInstaller(docs).recover());
    EXPECT_EQ(fileTree(docs), oldTree);
    const size_t undone = find(events, Op::RemoveJournal, work + "/journal");
    ASSERT_NE(undone, std::string::npos);
    size_t lastUndo = 0;
    int changed = 0;
    for (size_t i = 0; i < undone; ++i) {
        const Event &e = events[i];
        if (e.op == Op::Rename || e.op == Op::Remove) {
            ++changed;
            lastUndo = i;
        }
    }
    EXPECT_GE(changed, 4) << "two old files back, a new one and the new folders gone";
    EXPECT_TRUE(flushedBetween(events, ".", lastUndo, undone));
    EXPECT_TRUE(flushedBetween(events, work, undone, find(events, Op::Remove, work, undone)));

    // A reset over a journal it cannot undo: the old "res" leaves for good before the journal goes, and
    // the journal is gone before the new "res" comes.
    writeOldFiles();
    ASSERT_TRUE(WIFSIGNALED(applyInChild(8)));
    traceInto(events);
    ASSERT_EQ(PatchInstaller(docs).resetToBundle("13\n"), PatchInstaller::ResetError::None);
    const size_t written = find(events, Op::WriteVersion, work + "/reset/version");
    const size_t aside = find(events, Op::Rename, "res");
    const size_t forgotten = find(events, Op::RemoveJournal, work + "/journal");
    const size_t swapped = find(events, Op::Rename, work + "/reset");
    ASSERT_TRUE(written < aside && aside < forgotten && forgotten < swapped && swapped < events.size());
    EXPECT_EQ(events[aside].to, work + "/discard");
    EXPECT_EQ(events[swapped].to, "res");
    EXPECT_TRUE(flushedBetween(events, ".", aside, forgotten));
    EXPECT_TRUE(flushedBetween(events, work, forgotten, swapped));
    EXPECT_TRUE(flushedBetween(events, ".", swapped, events.size()));
}

} // namespace
