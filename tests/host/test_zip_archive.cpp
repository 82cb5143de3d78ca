// The zip archive wrapper's unpacking: whole entries only, hostile names refused, the held-back marker,
// the sizes the entries declare.
#include "support/PathCases.h"
#include "support/ZipMaker.h"

#include "zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::makeZip;
using testsupport::shownCase;
using testsupport::ZipMakerEntry;

namespace {

// A file that can't be opened also yields an empty string, so the tests that need to prove a file
// is absent use fs::exists instead.
std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces any file already there. The stream is a temporary that closes at the end of its
// statement, so the bytes are on disk before the next step opens the file.
void writeFile(const fs::path &path, const std::string &content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Gives each test a fresh folder. Archives go into root and are unpacked into docs one level below
// it, so an entry that climbs a single level lands in root, where filesUnder(root) shows it.
class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vantor-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        docs = root / "docs";
        fs::create_directories(docs);
    }
    void TearDown() override { fs::remove_all(root); }

    // Every file below `dir`, relative, sorted.
    static std::vector<std::string> filesUnder(const fs::path &dir)
    {
        // Directory iteration has no fixed order, so the list is sorted to compare equal to a
        // literal one. Folders are left out; a test that cares about empty folders has to list
        // them itself.
        std::vector<std::string> files;
        for (const auto &entry : fs::recursive_directory_iterator(dir))
            if (!entry.is_directory())
                files.push_back(fs::relative(entry.path(), dir).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path root, docs;
};

TEST_F(ZipArchiveTest, UnpacksEveryEntryWithFoldersAndReportsPercentages)
{
    const std::string big(200000, 'x');
    ASSERT_TRUE(makeZip((root / "p.zip").string(), {{"res/", ""},
                                                    {"res/a.txt", "alpha", false, true},
                                                    {"res/images/b.png", big, false, true},
                                                    {"c.txt", "old-replaced"}}));
    // This file is in the way of the archive's last entry, which shows that an unpack replaces
    // what is already there.
    writeFile(docs / "c.txt", "stale");
    host::ZipArchive zip;
    ASSERT_TRUE(zip.open((root / "p.zip").string()));
    EXPECT_EQ(zip.entryCount(), 4);
    std::vector<int> percents;
    EXPECT_TRUE(zip.extractAll(docs.string(), [&](int p) { percents.push_back(p); }));
    // Progress counts entries, not bytes: with four entries, each adds 25, whether it is the
    // folder "res/" or the 200,000-byte file.
    EXPECT_EQ(percents, (std::vector<int>{25, 50, 75, 100}));
    EXPECT_EQ(readFile(docs / "res/a.txt"), "alpha");
    EXPECT_EQ(readFile(docs / "res/images/b.png"), big);
    EXPECT_EQ(readFile(docs / "c.txt"), "old-replaced");
    EXPECT_EQ(filesUnder(docs), (std::vector<std::string>{"c.txt", "res/a.txt", "res/images/b.png"}));
    zip.close();
    EXPECT_FALSE(zip.isOpen());
    EXPECT_EQ(zip.entryCount(), 0);
}

TEST_F(ZipArchiveTest, ABadCrcKeepsThatFileAndHoldsBackTheVersion)
{
    // Every target starts with old content, so each file read back afterwards tells whether its
    // entry was placed or the old file was kept.
    for (const char *name : {"1", "2", "3", "4", "5"})
        writeFile(docs / "res" / name, std::string("old ") + name);
    writeFile(docs / "res/version", "1.0");
    // The version comes first in the archive, yet is placed last (here: not at all).
    ASSERT_TRUE(makeZip((root / "p.zip").string(), {{"res/version", "2.0"},
                                                    {"res/1", "new 1"},
                                                    {"res/2", "new 2"},
                                                    {"res/3", "new 3 but damaged", true},
                                                    {"res/4", "new 4"},
                                                    {"res/5", "new 5"}}));
    host::ZipArchive zip;
    ASSERT_TRUE(zip.open((root / "p.zip").string()));
    testing::internal::CaptureStderr();
    // The third argument names the entry to hold back until the others are placed. One damaged
    // entry is enough to make the call return false and leave that marker unwritten.
    EXPECT_FALSE(zip.extractAll(docs.string(), nullptr, "res/version"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "host: zip entry \"res/3\" refused: its CRC is wrong; entry \"res/version\" held back: the "
                   "archive was not placed whole\n");
    // Entries 4 and 5 follow the damaged one in the archive and are still placed: a bad entry
    // costs its own file and the marker, but does not end the unpack.
    for (const char *name : {"1", "2", "4", "5"})
        EXPECT_EQ(readFile(docs / "res" / name), std::string("new ") + name);
    EXPECT_EQ(readFile(docs / "res/3"), "old 3");
    // The old version must stay while res/3 is old. Had 2.0 been written, the folder would claim
    // to be complete and nothing would show that one file is missing its update.
    EXPECT_EQ(readFile(docs / "res/version"), "1.0");
    // No temporary file is left beside them.
    EXPECT_EQ(filesUnder(docs), (std::vector<std::string>{"res/1", "res/2", "res/3", "res/4", "res/5", "res/version"}));

    // A whole archive places the version too, after the rest.
    ASSERT_TRUE(makeZip((root / "q.zip").string(), {{"res/version", "3.0"}, {"res/3", "fixed"}}));
    // The same object is opened again without a close in between; the entries that follow come
    // from the new archive.
    ASSERT_TRUE(zip.open((root / "q.zip").string()));
    std::vector<int> percents;
    EXPECT_TRUE(zip.extractAll(docs.string(), [&](int p) { percents.push_back(p); }, "res/version"));
    // Two entries give 50 and 100, so the held-back marker counts as a step like the others.
    EXPECT_EQ(percents, (std::vector<int>{50, 100}));
    EXPECT_EQ(readFile(docs / "res/3"), "fixed");
    EXPECT_EQ(readFile(docs / "res/version"), "3.0");
}

TEST_F(ZipArchiveTest, NamesThatLeaveTheDirectoryAreRefusedInOneLine)
{
    // One name for each way out: climbing at the start, an absolute path, backslashes as
    // separators, a drive letter, and climbing after an ordinary folder.
    const std::vector<std::string> hostile = {"../../evil", "/abs/evil", "a\\..\\..\\b", "C:x", "res/../../evil2"};
    std::vector<ZipMakerEntry> entries;
    for (const std::string &name : hostile)
        entries.push_back({name, "evil"});
    // A symbolic link's entry carries its target as content. The name itself is harmless, so this
    // one has to be refused for its kind.
    entries.push_back({"res/link", "/etc/passwd", false, false, true});
    // Placed last on purpose: it arrives in docs only if the unpack carries on past all six
    // refusals before it.
    entries.push_back({"res/good.txt", "good"});
    ASSERT_TRUE(makeZip((root / "p.zip").string(), entries));
    host::ZipArchive zip;
    ASSERT_TRUE(zip.open((root / "p.zip").string()));
    // The check alone reads only the directory, writes nothing, and ends at the first refusal.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.checkEntries());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host: zip entry \"../../evil\" refused: its name leaves the directory\n");
    EXPECT_EQ(filesUnder(root), (std::vector<std::string>{"p.zip"}));
    // The unpack places what it may and counts the rest.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.extractAll(docs.string()));
    // Six entries are refused, five by name and one as a link. The first is spelled out and the
    // other five become the count.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host: zip entry \"../../evil\" refused: its name leaves the directory (and 5 more)\n");
    EXPECT_EQ(filesUnder(root), (std::vector<std::string>{"docs/res/good.txt", "p.zip"}));
    EXPECT_FALSE(fs::exists("/abs/evil"));
    for (const std::string &name : hostile)
        EXPECT_FALSE(host::ZipArchive::isSafeEntryName(name)) << name;

    // Given a place for it, the line goes there and not to standard error.
    ASSERT_TRUE(makeZip((root / "link.zip").string(), {{"res/link", "/etc/passwd", false, false, true}}));
    ASSERT_TRUE(zip.open((root / "link.zip").string()));
    // Starting from a leftover text shows that the call overwrites the string instead of appending
    // to it or leaving it alone.
    std::string refusal = "stale";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.checkEntries(nullptr, nullptr, &refusal));
    EXPECT_EQ(refusal, "entry \"res/link\" refused: symbolic links are not unpacked");
    refusal = "stale";
    EXPECT_FALSE(zip.extractAll(docs.string(), nullptr, std::string(), &refusal));
    EXPECT_EQ(refusal, "entry \"res/link\" refused: symbolic links are not unpacked");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(docs / "res/link"));

    ASSERT_TRUE(makeZip((root / "q.zip").string(), {{"res/a", "a"}, {"res/", ""}, {"b", "b"}}));
    ASSERT_TRUE(zip.open((root / "q.zip").string()));
    // The string still holds the link's refusal from the unpack above, so finding it empty proves
    // that a passing check clears it.
    EXPECT_TRUE(zip.checkEntries(nullptr, nullptr, &refusal));
    EXPECT_EQ(refusal, "") << "nothing refused";
}

// A hostile archive of thousands of names: one line, whether checked or unpacked, and the first name in
// it shown safely however it is made.
TEST_F(ZipArchiveTest, AnArchiveOfThousandsOfRefusedNamesIsOneLine)
{
    // The NUL is added as a single char because a literal converted to std::string would end
    // there. The rest brings a tab, DEL, a backslash, quotes and an escape sequence that clears a
    // terminal.
    std::vector<ZipMakerEntry> entries = {{std::string("res/../a") + '\0' + "b\tc\x7f\\\"d\"\x1b[2J", "x"}};
    // Counting from 1 to 19,999 and adding the odd name above makes 20,000 refused entries. One is
    // named in the line, which leaves "(and 19999 more)".
    for (int i = 1; i < 20000; ++i)
        entries.push_back({"res/../../escape" + std::to_string(i), "x"});
    entries.push_back({"res/fine", "fine"});
    ASSERT_TRUE(makeZip((root / "p.zip").string(), entries));
    host::ZipArchive zip;
    ASSERT_TRUE(zip.open((root / "p.zip").string()));
    // Control bytes appear as \x and two hex digits, while backslash and quote get a backslash in
    // front. Without the latter, a name could close its own quotes and pass for the message's
    // text.
    const std::string first =
        "entry \"res/../a\\x00b\\x09c\\x7f\\\\\\\"d\\\"\\x1b[2J\" refused: its name leaves the directory";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.checkEntries());
    // No count here, because the check stops at the first refusal and can't know how many would
    // follow.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: zip " + first + "\n");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.extractAll(docs.string()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: zip " + first + " (and 19999 more)\n");
    EXPECT_EQ(filesUnder(root), (std::vector<std::string>{"docs/res/fine", "p.zip"}));
}

TEST_F(ZipArchiveTest, CheckingAddsUpTheSizesTheEntriesDeclareWithoutUnpacking)
{
    // The sizes come from the directory, a lying one included: they bound what an unpack may write.
    ASSERT_TRUE(makeZip((root / "p.zip").string(), {{"res/", ""},
                                                    {"res/a", std::string(1000, 'a'), false, true},
                                                    {"res/b", "tiny", false, true, false, 0xfffffff0},
                                                    {"res/c", "ccc"}}));
    host::ZipArchive zip;
    ASSERT_TRUE(zip.open((root / "p.zip").string()));
    // Starts at 1 so that a check which added to the caller's value, instead of setting it, would
    // come out one too high.
    uint64_t declared = 1;
    EXPECT_TRUE(zip.checkEntries(&declared));
    // The folder adds nothing and res/b counts as declared, not as its four real bytes. The sum,
    // 4,294,968,283, is past what 32 bits hold, so a narrower total would wrap to a small number
    // and defeat a size limit.
    EXPECT_EQ(declared, 1000ull + 0xfffffff0ull + 3ull);
    EXPECT_TRUE(filesUnder(docs).empty());
    zip.close();
    // With the archive closed the check fails and sets the total to 0, so a caller can't go on
    // with the figure from the earlier check.
    EXPECT_FALSE(zip.checkEntries(&declared));
    EXPECT_EQ(declared, 0u);
}

TEST_F(ZipArchiveTest, CheckingShowsEachNameToTheCallerWhoMayEndItAndARefusalStaysOneShortLine)
{
    // Printed raw, the newline in this name would start a second line in the log that looks like a
    // message of its own.
    const std::string hostile = "res/a\nforged line/" + std::string(5000 - 20, 'x');
    ASSERT_TRUE(makeZip((root / "p.zip").string(), {{"res/a", "a"}, {"res/b", "b"}, {"res/c", "c"}, {"../evil", "e"},
                                                    {"res/d", "d"}}));
    host::ZipArchive zip;
    ASSERT_TRUE(zip.open((root / "p.zip").string()));
    std::vector<std::string> seen;
    std::string refusal = "stale";
    // The check ends at the caller's word, which is the caller's to tell.
    EXPECT_FALSE(zip.checkEntries(nullptr, [&](const std::string &name) {
        seen.push_back(name);
        return name != "res/b";
    }, &refusal));
    EXPECT_EQ(seen, (std::vector<std::string>{"res/a", "res/b"}));
    EXPECT_EQ(refusal, "");
    // Or at the first refused name, which is not shown to the caller.
    seen.clear();
    // This caller accepts every name, so the walk ends at "../evil" by the wrapper's own rule, and
    // res/d behind it is not reached.
    EXPECT_FALSE(zip.checkEntries(nullptr, [&](const std::string &name) {
        seen.push_back(name);
        return true;
    }, &refusal));
    EXPECT_EQ(seen, (std::vector<std::string>{"res/a", "res/b", "res/c"}));
    EXPECT_EQ(refusal, "entry \"../evil\" refused: its name leaves the directory");

    // The first 4,000 characters plus "/../x" give a name of 4,005, refused for the ".." near its
    // end, which lies in the part the message cuts off.
    ASSERT_TRUE(makeZip((root / "q.zip").string(), {{hostile.substr(0, 4000) + "/../x", "x"}}));
    ASSERT_TRUE(zip.open((root / "q.zip").string()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.checkEntries());
    const std::string log = testing::internal::GetCapturedStderr();
    // The one newline is the message's own ending; the one inside the name shows as \x0a.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    EXPECT_LT(log.size(), 300u);
    EXPECT_NE(log.find("\"res/a\\x0aforged line/xxx"), std::string::npos) << log;
    EXPECT_NE(log.find("x...\" refused: its name leaves the directory\n"), std::string::npos) << log;
}

TEST_F(ZipArchiveTest, EntryNamesAreCheckedComponentByComponent)
{
    // Two dots are refused when they make up a whole part, so "a..b/c" and "res/..x" pass while
    // "a/.." does not, even though "a/.." would stay inside the folder.
    const struct
    {
        const char *name;
        bool safe;
    } cases[] = {
        {"res/a.png", true}, {"a..b/c", true}, {"res/..x", true}, {"./a", true},
        {"", false},         {"..", false},    {"a/..", false},   {"a/../b", false},
        {"/a", false},       {"a\\b", false},  {"c:/x", false},   {"Z:", false},
    };
    for (const auto &each : cases)
        EXPECT_EQ(host::ZipArchive::isSafeEntryName(each.name), each.safe) << each.name;
    // The length of 3 matters: without it the string would end at the NUL and the test would judge
    // plain "a".
    EXPECT_FALSE(host::ZipArchive::isSafeEntryName(std::string("a\0b", 3)));
}

// Every kind of relative path, as a name alone and as the one entry of an archive unpacked into an empty
// folder: what stays inside the folder is safe, and an unpack makes the folders of the name's parts, an
// empty or "." part making none.
TEST_F(ZipArchiveTest, EachKindOfEntryNameIsJudgedAndUnpackedByItsParts)
{
    struct Expected
    {
        // Two separate verdicts: safe is the answer for the name alone, placed is what extractAll
        // returns. They differ for "." and "res/f/.", which stay inside the folder but leave no
        // file name to write to.
        bool safe;
        bool placed;
        // What the unpack leaves, folders ending in "/".
        std::vector<std::string> left;
    };
    using Left = std::vector<std::string>;
    const Left nothing;
    // The keys are std::string, compared by their full length, so the name with a NUL inside gets
    // a row of its own.
    const std::map<std::string, Expected> table = {
        {"res/a", {true, true, Left{"res/", "res/a"}}},
        {"res/b/", {true, true, Left{"res/", "res/b/"}}},
        {"res//c", {true, true, Left{"res/", "res/c"}}},
        {"./res/d", {true, true, Left{"res/", "res/d"}}},
        {"res/./e", {true, true, Left{"res/", "res/e"}}},
        // A file's place that names its own folder.
        {"res/f/.", {true, false, Left{"res/", "res/f/"}}},
        {"res/../g", {false, false, nothing}},
        {"res/h/..", {false, false, nothing}},
        {"..", {false, false, nothing}},
        {".", {true, false, nothing}},
        {"", {false, false, nothing}},
        {"/res/i", {false, false, nothing}},
        {"//res/j", {false, false, nothing}},
        {"res\\k", {false, false, nothing}},
        {"res/l\\..\\m", {false, false, nothing}},
        {"C:/res/n", {false, false, nothing}},
        {"c:o", {false, false, nothing}},
        {"res/C:p", {true, true, Left{"res/", "res/C:p"}}},
        // A control character is the caller's business: the patch installer refuses it.
        {"res/r\ns", {true, true, Left{"res/", "res/r\ns"}}},
        {"res/t\x7f", {true, true, Left{"res/", "res/t\x7f"}}},
        {std::string("res/u\0v", 7), {false, false, nothing}},
        {"res/..w", {true, true, Left{"res/", "res/..w"}}},
        {"res/x..", {true, true, Left{"res/", "res/x.."}}},
        {"y/z", {true, true, Left{"y/", "y/z"}}},
        {"res", {true, true, Left{"res"}}},
    };
    for (const std::string &name : testsupport::pathCases()) {
        SCOPED_TRACE(shownCase(name));
        // The names come from a shared list, so a case added there fails here until it gets a row.
        // The assertion ends the test because the row is read right below.
        const auto row = table.find(name);
        ASSERT_NE(row, table.end()) << "no row for the case";
        EXPECT_EQ(host::ZipArchive::isSafeEntryName(name), row->second.safe);
        const fs::path out = root / "out";
        // Starts each case from an empty folder, as anything left by the case before would show up
        // in this one's list.
        fs::remove_all(out);
        fs::create_directories(out);
        ASSERT_TRUE(makeZip((root / "p.zip").string(), {{name, "x"}}));
        host::ZipArchive zip;
        ASSERT_TRUE(zip.open((root / "p.zip").string()));
        testing::internal::CaptureStderr();
        EXPECT_EQ(zip.extractAll(out.string()), row->second.placed);
        // The capture has to be ended before the next case starts another; the text itself is not
        // compared here.
        testing::internal::GetCapturedStderr();
        Left left;
        // Unlike filesUnder, this lists folders too, marked by a slash, so a refused name that
        // still left a folder behind would be noticed.
        for (const auto &entry : fs::recursive_directory_iterator(out))
            left.push_back(fs::relative(entry.path(), out).string() + (entry.is_directory() ? "/" : ""));
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, row->second.left);
        fs::remove_all(out);
    }
    EXPECT_EQ(filesUnder(root), (std::vector<std::string>{"p.zip"})) << "nothing beside the folder";
}

TEST_F(ZipArchiveTest, BrokenArchivesFailCleanly)
{
    host::ZipArchive zip;
    EXPECT_FALSE(zip.open((root / "missing.zip").string()));
    EXPECT_FALSE(zip.open(docs.string())) << "a folder is not an archive";
    writeFile(root / "text.zip", "not an archive at all");
    EXPECT_FALSE(zip.open((root / "text.zip").string()));
    // Every open above failed, so there is no archive to unpack and the call must fail too.
    EXPECT_FALSE(zip.extractAll(docs.string()));

    // Cut in the middle of its data: the central directory is gone, so it does not open.
    ASSERT_TRUE(makeZip((root / "p.zip").string(), {{"res/a", std::string(5000, 'a')}, {"res/b", "b"}}));
    const std::string whole = readFile(root / "p.zip");
    writeFile(root / "cut.zip", whole.substr(0, whole.size() / 2));
    EXPECT_FALSE(zip.open((root / "cut.zip").string()));

    // Its first entry's data overwritten: that entry is refused, the other placed.
    std::string damaged = whole;
    // These bytes lie behind the first entry's header and name. The central directory at the end
    // is untouched, so the archive opens and the fault appears only when res/a is read.
    for (size_t i = 100; i < 200; ++i)
        damaged[i] = 'z';
    writeFile(root / "damaged.zip", damaged);
    ASSERT_TRUE(zip.open((root / "damaged.zip").string()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(zip.extractAll(docs.string()));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(docs / "res/a"));
    EXPECT_EQ(readFile(docs / "res/b"), "b");

    // A megabyte of zeros declaring 100 bytes, and 1,000 bytes declaring 4 GiB: neither is placed, and
    // no more than the declared size is ever read.
    for (const uint32_t declared : {100u, 0xfffffff0u}) {
        SCOPED_TRACE(declared);
        ASSERT_TRUE(makeZip((root / "bomb.zip").string(),
                            {{"res/zeros", std::string(declared == 100u ? 1u << 20 : 1000u, '\0'), false, true}}));
        std::string bomb = readFile(root / "bomb.zip");
        // The archive has one entry, so the first local header and the last central record both
        // belong to it.
        const size_t local = bomb.find("PK\x03\x04");
        const size_t central = bomb.rfind("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        // The unpacked size is stored twice, at offset 22 of the local header and 24 of the
        // central record, lowest byte first: 100 becomes 64 00 00 00 and 0xfffffff0 becomes f0 ff
        // ff ff. Both are changed so that the two agree.
        for (int i = 0; i < 4; ++i) {
            bomb[local + 22 + i] = static_cast<char>(declared >> (8 * i));
            bomb[central + 24 + i] = static_cast<char>(declared >> (8 * i));
        }
        writeFile(root / "bomb.zip", bomb);
        ASSERT_TRUE(zip.open((root / "bomb.zip").string()));
        testing::internal::CaptureStderr();
        EXPECT_FALSE(zip.extractAll(docs.string()));
        const std::string log = testing::internal::GetCapturedStderr();
        // Declared too small, reading stops after 100 zeros, whose CRC is not that of the full
        // megabyte. Declared too large, the data ends after 1,000 bytes, short of the promised
        // size.
        EXPECT_NE(log.find(declared == 100u ? "its CRC is wrong" : "its size is not the declared one"),
                  std::string::npos)
            << log;
        EXPECT_FALSE(fs::exists(docs / "res/zeros"));
    }
    // res/b was placed by the damaged archive above; the oversized and undersized ones added
    // nothing, not even a temporary file.
    EXPECT_EQ(filesUnder(docs), (std::vector<std::string>{"res/b"}));
}

} // namespace
