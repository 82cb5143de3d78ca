/*
 * Exercises a key-value settings store that lives in an XML property list, mostly through pairs of
 * stores on one path: one changes and synchronizes, a fresh one shows what reached the file.
 * Setters work in memory, the file is read on first use, and `synchronize` writes. Much of the
 * code makes the file damaged, unreadable or not a file at all, then checks three things: the log
 * line, the bytes left on disk, and how the run's changes in a `.pending` side file later join the
 * stored values. The last tests use the shared standard store, which must be reloaded after the
 * application paths change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "defaults/UserDefaultsStore.h"
#include "device/AdvertisingIdentifier.h"
#include "device/DeviceIdentifier.h"
#include "fs/AppPaths.h"
#include "support/DescriptorsExhausted.h"
#include "support/ChildProcess.h"
#include "support/FileUnreadable.h"

namespace {

namespace fs = std::filesystem;
using host::UserDefaultsStore;

// Gives each test a new directory of its own. Several tests compare the complete list of names in
// it, so a helper that left another file in `root` would break them.
class UserDefaultsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // `mkdtemp` replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vantor-defaults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        path = root + "/prefs.plist";
    }

    void TearDown() override { fs::remove_all(root); }

    // A file that cannot be opened gives an empty string, not a failure, so a comparison with
    // non-empty bytes also proves that the file is there.
    static std::string slurp(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void put(const std::string &file, const std::string &content)
    {
        // The temporary stream is closed at the end of the statement, so the whole content is in
        // the file before the caller's next line. Existing content is replaced.
        std::ofstream(file, std::ios::binary) << content;
    }

    // Directory iteration has no set order, so callers that expect more than one name sort the
    // result before comparing.
    std::vector<std::string> namesIn(const std::string &dir)
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::string root, path;
};

// What each reader makes of one stored value.
struct Conversion
{
    const char *what;
    std::function<void(UserDefaultsStore &)> set;
    bool asBool;
    int asInt;
    float asFloat;
    double asDouble;
    std::string asString;
};

TEST_F(UserDefaultsStoreTest, EveryReaderConvertsEveryStoredType)
{
    // NaN is kept out of the table because it compares unequal to itself, so the equality checks
    // in the loop could not pass for it.
    const double nan = std::nan("");
    // Numbers become ints by dropping the fraction (-3.9 gives -3) and stop at the int limits
    // (1e20 gives INT_MAX). Strings give the number they begin with: "12abc" reads as 12, and "
    // -0.5x" as -0.5 but false as a bool. A stored 0.1f reads back as the double `double(0.1f)`,
    // which differs from 0.1, although its text is "0.1".
    const std::vector<Conversion> cases = {
        {"bool true", [](UserDefaultsStore &s) { s.setBool("k", true); }, true, 1, 1.0f, 1.0, "1"},
        {"bool false", [](UserDefaultsStore &s) { s.setBool("k", false); }, false, 0, 0.0f, 0.0, "0"},
        {"int", [](UserDefaultsStore &s) { s.setInteger("k", 42); }, true, 42, 42.0f, 42.0, "42"},
        {"int 0", [](UserDefaultsStore &s) { s.setInteger("k", 0); }, false, 0, 0.0f, 0.0, "0"},
        {"int min", [](UserDefaultsStore &s) { s.setInteger("k", INT_MIN); }, true, INT_MIN, -2147483648.0f,
         -2147483648.0, "-2147483648"},
        {"float", [](UserDefaultsStore &s) { s.setFloat("k", 0.1f); }, true, 0, 0.1f, double(0.1f), "0.1"},
        {"float 2.5", [](UserDefaultsStore &s) { s.setFloat("k", -2.5f); }, true, -2, -2.5f, -2.5, "-2.5"},
        {"double", [](UserDefaultsStore &s) { s.setDouble("k", 0.1); }, true, 0, 0.1f, 0.1, "0.1"},
        {"double truncates", [](UserDefaultsStore &s) { s.setDouble("k", -3.9); }, true, -3, -3.9f, -3.9, "-3.9"},
        {"double too big for int", [](UserDefaultsStore &s) { s.setDouble("k", 1e20); }, true, INT_MAX, 1e20f, 1e20,
         "1e+20"},
        {"double too big for float", [](UserDefaultsStore &s) { s.setDouble("k", -1e300); }, true, INT_MIN,
         -HUGE_VALF, -1e300, "-1e+300"},
        {"string number", [](UserDefaultsStore &s) { s.setString("k", "12abc"); }, true, 12, 12.0f, 12.0, "12abc"},
        {"string blanks sign", [](UserDefaultsStore &s) { s.setString("k", "  -0.5x"); }, false, 0, -0.5f, -0.5,
         "  -0.5x"},
        {"string zeros", [](UserDefaultsStore &s) { s.setString("k", "0007"); }, true, 7, 7.0f, 7.0, "0007"},
        {"string yes", [](UserDefaultsStore &s) { s.setString("k", "yes"); }, true, 0, 0.0f, 0.0, "yes"},
        {"string True", [](UserDefaultsStore &s) { s.setString("k", "True"); }, true, 0, 0.0f, 0.0, "True"},
        {"string no", [](UserDefaultsStore &s) { s.setString("k", "no"); }, false, 0, 0.0f, 0.0, "no"},
        {"string huge", [](UserDefaultsStore &s) { s.setString("k", "99999999999"); }, true, INT_MAX, 99999999999.0f,
         99999999999.0, "99999999999"},
        {"string empty", [](UserDefaultsStore &s) { s.setString("k", ""); }, false, 0, 0.0f, 0.0, ""},
    };
    for (const Conversion &c : cases) {
        SCOPED_TRACE(c.what);
        // The path is the same for all rows, so from the second row on the file already holds the
        // previous row's "k". The setter has to replace that value, including its type.
        UserDefaultsStore store(path);
        c.set(store);
        EXPECT_EQ(store.boolForKey("k"), c.asBool);
        EXPECT_EQ(store.integerForKey("k"), c.asInt);
        EXPECT_EQ(store.floatForKey("k"), c.asFloat);
        EXPECT_EQ(store.doubleForKey("k"), c.asDouble);
        EXPECT_EQ(store.stringForKey("k"), c.asString);

        // The same conversions hold after a trip through the file.
        ASSERT_TRUE(store.synchronize());
        UserDefaultsStore again(path);
        EXPECT_EQ(again.integerForKey("k"), c.asInt);
        EXPECT_EQ(again.floatForKey("k"), c.asFloat);
        EXPECT_EQ(again.stringForKey("k"), c.asString);
    }

    // These checks stay in memory: NaN is not saved to the file here. As an int it becomes 0
    // instead of being clamped to a limit as large numbers are.
    UserDefaultsStore store(path);
    store.setDouble("nan", nan);
    EXPECT_EQ(store.integerForKey("nan"), 0);
    EXPECT_EQ(store.stringForKey("nan"), "nan");
    EXPECT_TRUE(std::isnan(*store.doubleForKey("nan")));
}

TEST_F(UserDefaultsStoreTest, AbsentAndRemovedKeysReadAsNothing)
{
    UserDefaultsStore store(path);
    // The readers can return nothing at all, so these checks are about absence: for a string, a
    // stored empty text would count as present and make the check fail.
    EXPECT_FALSE(store.boolForKey("missing"));
    EXPECT_FALSE(store.integerForKey("missing"));
    EXPECT_FALSE(store.floatForKey("missing"));
    EXPECT_FALSE(store.doubleForKey("missing"));
    EXPECT_FALSE(store.stringForKey("missing"));

    store.setInteger("level", 3);
    store.setString("name", "Ann");
    ASSERT_TRUE(store.synchronize());
    // The key is already in the file at this point, so dropping it from memory is not enough. The
    // second save has to carry the removal, or the fresh store below would read 3 again.
    store.removeObjectForKey("level");
    EXPECT_FALSE(store.integerForKey("level"));
    ASSERT_TRUE(store.synchronize());

    UserDefaultsStore again(path);
    EXPECT_FALSE(again.integerForKey("level"));
    EXPECT_EQ(again.stringForKey("name"), "Ann");
}

TEST_F(UserDefaultsStoreTest, StringsAndKeysSurviveTheFileExactly)
{
    // Texts that a careless XML writer would change: a parser turns a raw carriage return into a
    // line feed, \x01 is not allowed in XML 1.0 even as a reference, and "&amp;" must not come
    // back as "&". The empty string is tried as a key too.
    const std::vector<std::string> texts = {
        "", " ", "\t\n", "a\r\nb\rc", "<&>\"'", "\x01\x1f\x7f", "  lead and trail  ", "\xe4\xb8\xad\xe6\x96\x87",
        "]]>", "&amp;",
    };
    {
        UserDefaultsStore store(path);
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(store.setString("key" + std::to_string(i), texts[i]));
            // Each text also serves as a key, because keys and values are separate elements in the
            // file and both need to survive.
            ASSERT_TRUE(store.setString(texts[i], "value of " + std::to_string(i)));
        }
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaultsStore store(path);
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(store.stringForKey("key" + std::to_string(i)), texts[i]) << i;
        EXPECT_EQ(store.stringForKey(texts[i]), "value of " + std::to_string(i)) << i;
    }
}

TEST_F(UserDefaultsStoreTest, FileIsAPropertyListAndForeignValuesAreKept)
{
    put(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>big</key>
	<integer>9223372036854775807</integer>
	<key>half</key>
	<real> 0.5 </real>
	<key>on</key>
	<true/>
	<key>nested</key>
	<dict><key>a</key><array><string>x</string><string>y</string></array></dict>
	<key>blob</key>
	<data>AAEC</data>
	<key>huge</key>
	<integer>99999999999999999999</integer>
</dict>
</plist>
)");
    UserDefaultsStore store(path);
    // The file's value is the largest 64-bit integer. It is clamped to INT_MAX for the int reader,
    // yet its text comes back in full, so the clamping belongs to the reader and not to what is
    // stored.
    EXPECT_EQ(store.integerForKey("big"), INT_MAX);
    EXPECT_EQ(store.stringForKey("big"), "9223372036854775807");
    EXPECT_EQ(store.doubleForKey("half"), 0.5);
    EXPECT_EQ(store.boolForKey("on"), true);
    // Values this store has no type for read as absent...
    EXPECT_FALSE(store.stringForKey("nested"));
    EXPECT_FALSE(store.integerForKey("blob"));
    // Twenty digits do not fit 64 bits, so unlike "big" this value is not clamped but treated as
    // one the store cannot read.
    EXPECT_FALSE(store.integerForKey("huge"));

    // ...and are written back as they were.
    store.setInteger("level", 4);
    store.setBool("on", false);
    // The two setters above make this a real write. Without a change the file would be left alone,
    // and the checks below would find the text that was put there by hand.
    ASSERT_TRUE(store.synchronize());
    const std::string text = slurp(path);
    EXPECT_NE(text.find("<plist version=\"1.0\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<key>level</key>\n\t<integer>4</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<key>on</key>\n\t<false/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<array><string>x</string><string>y</string></array>"), std::string::npos) << text;
    EXPECT_NE(text.find("<data>AAEC</data>"), std::string::npos) << text;
    EXPECT_NE(text.find("<integer>99999999999999999999</integer>"), std::string::npos) << text;
    EXPECT_NE(text.find("<integer>9223372036854775807</integer>"), std::string::npos) << text;
}

TEST_F(UserDefaultsStoreTest, ArraysOfStringsSurviveTheFileAndAreNoScalars)
{
    const std::vector<std::string> names = {"alice", "", "<&>\"'", "a\r\nb", "\xe4\xb8\xad\xe6\x96\x87", "  pad  "};
    {
        UserDefaultsStore store(path);
        ASSERT_TRUE(store.setStringArray("userCount", names));
        ASSERT_TRUE(store.setStringArray("none", {}));
        // The explicit length 3 keeps the NUL and the "b" after it; built from the bare literal,
        // the string would end at "a" and be accepted.
        EXPECT_FALSE(store.setStringArray("userCount", {"ok", std::string("a\0b", 3)})); // refused whole
        ASSERT_TRUE(store.synchronize());
    }
    UserDefaultsStore store(path);
    EXPECT_EQ(store.stringArrayForKey("userCount"), names);
    // An empty array is a value in its own right: it comes back as an empty list, not as the
    // absent result that a missing key gives.
    EXPECT_EQ(store.stringArrayForKey("none"), std::vector<std::string>());
    EXPECT_EQ(store.kindForKey("userCount"), UserDefaultsStore::Kind::StringArray);
    // An array is not read as a scalar, nor a scalar as an array.
    EXPECT_FALSE(store.stringForKey("userCount"));
    EXPECT_FALSE(store.integerForKey("userCount"));
    EXPECT_FALSE(store.boolForKey("userCount"));
    store.setString("name", "alice");
    EXPECT_FALSE(store.stringArrayForKey("name"));
    EXPECT_EQ(store.kindForKey("name"), UserDefaultsStore::Kind::String);
    EXPECT_EQ(store.kindForKey("missing"), UserDefaultsStore::Kind::None);

    // Arrays written by hand: strings with comments and blanks read; anything else is kept but unread.
    put(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>list</key>
	<array>
		<string>x</string> <!-- a note -->
		<string><![CDATA[y&z]]></string>
	</array>
	<key>mixed</key>
	<array><string>x</string><integer>1</integer></array>
	<key>nested</key>
	<array><array><string>x</string></array></array>
	<key>texty</key>
	<array>stray<string>x</string></array>
</dict>
</plist>
)");
    UserDefaultsStore hand(path);
    EXPECT_EQ(hand.stringArrayForKey("list"), (std::vector<std::string>{"x", "y&z"}));
    for (const char *key : {"mixed", "nested", "texty"}) {
        EXPECT_FALSE(hand.stringArrayForKey(key)) << key;
        EXPECT_EQ(hand.kindForKey(key), UserDefaultsStore::Kind::None) << key;
    }
    // An unrelated change forces the whole file to be written again, which tests that the arrays
    // the store could not read go through a save unharmed.
    hand.setInteger("touch", 1);
    ASSERT_TRUE(hand.synchronize());
    const std::string text = slurp(path);
    EXPECT_NE(text.find("<array><string>x</string><integer>1</integer></array>"), std::string::npos) << text;
    EXPECT_EQ(UserDefaultsStore(path).stringArrayForKey("list"), (std::vector<std::string>{"x", "y&z"}));
}

TEST_F(UserDefaultsStoreTest, TheFileIsPrivateToTheUser)
{
    // The file starts out readable by group and others, so the 0600 checked below must come from
    // the save and cannot be left over from its creation.
    put(path, "<plist><dict/></plist>");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    UserDefaultsStore store(path);
    store.setString("token", "t");
    ASSERT_TRUE(store.synchronize());
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file-type bits that `st_mode` also carries and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(UserDefaultsStoreTest, ChangesStayInMemoryUntilSynchronized)
{
    UserDefaultsStore store(path);
    store.setInteger("level", 1);
    EXPECT_FALSE(fs::exists(path)); // nothing is written by a setter
    ASSERT_TRUE(store.synchronize());
    store.setInteger("level", 2);
    EXPECT_EQ(store.integerForKey("level"), 2);

    // Another store on the same file sees only what was synchronized; reloading drops the change.
    UserDefaultsStore other(path);
    EXPECT_EQ(other.integerForKey("level"), 1);
    store.reload();
    EXPECT_EQ(store.integerForKey("level"), 1);

    // A store with nothing changed does not touch its file.
    fs::remove(path);
    EXPECT_TRUE(store.synchronize());
    EXPECT_FALSE(fs::exists(path));
}

// A damaged file as it may be found: its bytes, or (for one too long to write out) a head followed by
// a hole up to `size`.
struct DamagedFile
{
    const char *what;
    std::string bytes;
    // Zero leaves the file exactly as long as `bytes`; a larger value is the total length after
    // extension, not an amount to add.
    off_t size = 0;
};

// Every sample contains the text "tok-SECRET", so the test can check for all of them that the log
// does not quote file contents.
std::vector<DamagedFile> damagedFiles()
{
    // The head is a well-formed entry that a lenient reader could pick up before it meets the
    // damage. The test expects no token at all, so a partial read counts as a failure.
    const std::string head = "<plist><dict><key>ACCESSTOKEN</key><string>tok-SECRET</string>";
    std::string deep = head + "<key>deep</key>";
    for (int i = 0; i < 200000; ++i)
        deep += "<dict>";
    // Deep, but within the tags a settings file may hold: the XML reader's own limit refuses it.
    std::string deepWithinTags = head + "<key>deep</key>";
    for (int i = 0; i < 60000; ++i)
        deepWithinTags += "<a>";
    // The garbage row gives its length because its second byte is NUL: 1 + 1 + 10 for "tok-SECRET"
    // + 2 makes 14. Without the length the string would end after the first byte.
    return {
        {"cut short", head + "<key>MISSING_ORDER</key><str"},
        {"garbage", std::string("\x89\x00tok-SECRET\xff\xfe", 14)},
        {"an array at the root", "<plist><array><string>tok-SECRET</string></array></plist>"},
        {"a key without a value", head + "<key>b</key></dict></plist>"},
        {"50 MB", head, 50 * 1000 * 1000},
        {"200,000 levels deep", deep},
        {"60,000 levels deep", deepWithinTags},
    };
}

void writeDamaged(const std::string &file, const DamagedFile &damaged)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged.bytes;
    if (damaged.size > 0) {
        // Extending by `truncate` adds zero bytes without writing them, so the 50 MB sample is
        // quick to make. The assertion returns from this helper alone; the calling test goes on,
        // though marked as failed.
        ASSERT_EQ(::truncate(file.c_str(), damaged.size), 0);
    }
}

// Each damaged file is set aside, whole and private, before the first save puts the new settings in its
// place; the log says so in one line without its bytes.
TEST_F(UserDefaultsStoreTest, ADamagedFileIsSetAsideBeforeAnythingIsSavedOverIt)
{
    for (const DamagedFile &damaged : damagedFiles()) {
        SCOPED_TRACE(damaged.what);
        // Starting each sample in an empty directory makes its set-aside copy number 1, which the
        // expected name below relies on.
        fs::remove_all(root);
        fs::create_directories(root);
        writeDamaged(path, damaged);
        const std::string bytes = slurp(path);

        UserDefaultsStore store(path);
        testing::internal::CaptureStderr();
        // The capture begins after the store is constructed, so the single log line has to come
        // from this first read, which is what loads the file.
        EXPECT_FALSE(store.stringForKey("ACCESSTOKEN"));
        const std::string log = testing::internal::GetCapturedStderr();
        const std::string aside = path + ".damaged-1";
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(log.find("host: defaults: " + path + " does not read as settings ("), 0u) << log;
        EXPECT_NE(log.find("); set aside as " + aside + ", the settings start empty\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("tok-SECRET"), std::string::npos);

        store.setString("ACCESSTOKEN", "fresh");
        ASSERT_TRUE(store.synchronize());
        EXPECT_EQ(UserDefaultsStore(path).stringForKey("ACCESSTOKEN"), "fresh");
        // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch,
        // and the largest sample is 50 MB.
        EXPECT_TRUE(slurp(aside) == bytes) << "the damaged bytes are kept";
        struct stat st;
        ASSERT_EQ(::stat(aside.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

// A file that is there but cannot be opened now (the process is out of descriptors) is no damage: it
// stays as it is, and so do the changes (no descriptor is left to keep them beside it either); once it
// reads, what the run changed joins what it holds, by each key's join.
TEST_F(UserDefaultsStoreTest, AFileThatCannotBeOpenedNowIsKeptAndJoinedOnceItReads)
{
    const std::string stored = "<plist><dict><key>ACCESSTOKEN</key><string>tok-1</string>"
                               "<key>MISSING_ORDER</key><string>[1]</string><key>old</key><string>x</string>"
                               "</dict></plist>";
    put(path, stored);
    UserDefaultsStore store(path);
    std::string error;
    // The capture opens a temporary file of its own, so it has to start before the descriptors run
    // out and be collected after they are free again.
    testing::internal::CaptureStderr();
    {
        testsupport::DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.active());
        EXPECT_FALSE(store.stringForKey("ACCESSTOKEN"));
        store.setString("MISSING_ORDER", "[2]");
        store.setString("fresh", "yes");
        store.removeObjectForKey("old");
        // Both places fail here: the settings file cannot be read, so it is not written over, and
        // the side file cannot be created. That is why this save returns false with a reason for
        // each.
        EXPECT_FALSE(store.synchronize(&error));
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "host: defaults: cannot read " + path + " (" + std::strerror(EMFILE) +
                       "); it is left as it is and settings are not being saved to it: the settings start empty, "
                       "and this run's changes are kept in " + path + ".pending until it reads\n");
    EXPECT_EQ(error, "cannot read " + path + " (" + std::strerror(EMFILE) +
                         "); nothing is saved over it, and this run's changes cannot be kept in " + path +
                         ".pending (" + path + ".pending: " + std::strerror(EMFILE) + ")");
    EXPECT_EQ(slurp(path), stored);
    // No empty or partial side file may remain from the failed save, since the next start would
    // take it for kept changes.
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"prefs.plist"});
    // As the next start would find it.
    EXPECT_EQ(UserDefaultsStore(path).stringForKey("ACCESSTOKEN"), "tok-1");

    // Descriptors are free again, so the same store reads the file now and joins its changes to
    // it: "[1]" and "[2]" become "[1,2]", "fresh" is added, "old" is removed, and the token the
    // run never touched stays "tok-1".
    ASSERT_TRUE(store.synchronize(&error)) << error;
    UserDefaultsStore next(path);
    // The store that did the join and a fresh one must agree, which shows that the joined values
    // went both to memory and to the file.
    for (UserDefaultsStore *reader : {&store, &next}) {
        EXPECT_EQ(reader->stringForKey("ACCESSTOKEN"), "tok-1");
        EXPECT_EQ(reader->stringForKey("MISSING_ORDER"), "[1,2]");
        EXPECT_EQ(reader->stringForKey("fresh"), "yes");
        EXPECT_FALSE(reader->stringForKey("old"));
    }
}

// A file that stays unreadable for whole runs (EACCES: left root's by a run with sudo) is never written
// over. Each run keeps what it set or removed in a private side file, said once with the path and the
// reason; the next run that still cannot read it starts from that, and the first start that reads it
// joins the kept changes to it key by key and removes the side file.
TEST_F(UserDefaultsStoreTest, ChangesOfRunsThatCannotReadTheFileAreKeptBesideAndJoinedOnceItReads)
{
    const std::string device = "0A1B2C3D-0000-4000-8000-00000000000D";
    const std::string stored = "<plist><dict><key>ACCESSTOKEN</key><string>tok-1</string>"
                               "<key>VantorDeviceIdentifier</key><string>" + device + "</string>"
                               "<key>MISSING_ORDER</key><string>[{\"orderNO\":\"S1\"}]</string>"
                               "<key>userCount</key><array><string>a</string><string>b</string></array>"
                               "<key>old</key><string>x</string><key>kept</key><string>y</string>"
                               "</dict></plist>";
    put(path, stored);
    const std::string side = path + ".pending";
    const std::string cannotRead = "host: defaults: cannot read " + path + " (" + std::strerror(EACCES) +
                                   "); it is left as it is and settings are not being saved to it: ";
    {
        testsupport::FileUnreadable unreadable(path);
        // The conditions below mean something only if the file really cannot be read, so the test
        // stops here when the helper could not bring that about.
        ASSERT_TRUE(unreadable.active());
        UserDefaultsStore run(path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(run.stringForKey("ACCESSTOKEN"));
        run.setString("ACCESSTOKEN", "tok-2");
        run.setString("VantorDeviceIdentifier", "1A1B2C3D-0000-4000-8000-00000000000D");
        run.setString("MISSING_ORDER", "[{\"orderNO\":\"N1\"}]");
        run.setStringArray("userCount", {"b", "c"});
        run.removeObjectForKey("old");
        std::string error;
        // This save returns true although the settings file is not written: keeping the changes in
        // the side file counts as success.
        EXPECT_TRUE(run.synchronize(&error)) << error;
        run.setInteger("level", 3);
        EXPECT_TRUE(run.synchronize(&error)) << error;
        // Two saves and a read produce a single message, so a run that saves often does not repeat
        // it.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  cannotRead + "the settings start empty, and this run's changes are kept in " + side +
                      " until it reads\n");
        struct stat st;
        ASSERT_EQ(::stat(side.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);

        // A later run that still cannot read the file starts from what the side file keeps.
        UserDefaultsStore later(path);
        testing::internal::CaptureStderr();
        // The token comes from the side file, since the settings file still cannot be read. The
        // removal of "old" is remembered there as well, not just the values that were set.
        EXPECT_EQ(later.stringForKey("ACCESSTOKEN"), "tok-2");
        EXPECT_FALSE(later.stringForKey("old"));
        later.setString("MISSING_ORDER", "[{\"orderNO\":\"N1\"},{\"orderNO\":\"N2\"}]");
        later.setStringArray("userCount", {"b", "c", "d"});
        EXPECT_TRUE(later.synchronize());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  cannotRead + "the settings start from what " + side + " keeps, and this run's changes are kept in " +
                      side + " until it reads\n");
    }
    EXPECT_EQ(slurp(path), stored) << "the unreadable file is never written";

    UserDefaultsStore next(path);
    testing::internal::CaptureStderr();
    EXPECT_EQ(next.stringForKey("ACCESSTOKEN"), "tok-2");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host: defaults: " + path + " reads again: the changes kept in " + side +
                  " while it could not be read are joined to it\n");
    // No synchronize has been called on `next`: its first read joined the changes and cleared the
    // side file. `after` then has the settings file as its sole source, so the join must have been
    // saved too.
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"prefs.plist"});
    UserDefaultsStore after(path);
    for (UserDefaultsStore *reader : {&next, &after}) {
        // Each key follows its own rule. The token takes the run's value, the device identifier
        // the file's. Orders S1 with N1, N2 give all three, and names a, b with b, c, d give a, b,
        // c, d without a second b. "level" was set by the first run alone and has passed through
        // the later run's save.
        EXPECT_EQ(reader->stringForKey("ACCESSTOKEN"), "tok-2");
        EXPECT_EQ(reader->stringForKey("VantorDeviceIdentifier"), device);
        EXPECT_EQ(reader->stringForKey("MISSING_ORDER"),
                  "[{\"orderNO\":\"S1\"},{\"orderNO\":\"N1\"},{\"orderNO\":\"N2\"}]");
        EXPECT_EQ(reader->stringArrayForKey("userCount"), (std::vector<std::string>{"a", "b", "c", "d"}));
        EXPECT_EQ(reader->integerForKey("level"), 3);
        EXPECT_EQ(reader->stringForKey("kept"), "y");
        EXPECT_FALSE(reader->stringForKey("old"));
    }
}

// What each key holds once a change made while the file could not be read joins the file's value.
TEST_F(UserDefaultsStoreTest, KeysJoinTheFileByTheirOwnRules)
{
    const std::string id1 = "0A1B2C3D-0000-4000-8000-000000000001";
    const std::string id2 = "0A1B2C3D-0000-4000-8000-000000000002";
    const std::string lower = "0a1b2c3d-0000-4000-8000-000000000003";
    const auto text = [](const std::string &value) { return "<string>" + value + "</string>"; };
    struct Case
    {
        const char *what;
        std::string key;
        std::string stored; // the file's value element; none when empty
        std::function<void(UserDefaultsStore &, const std::string &)> change;
        std::optional<std::string> joined; // as stringForKey reads it
        // Empty for the rows about strings. The rows about lists leave `joined` without a value
        // instead, because an array is not readable as a string.
        std::vector<std::string> joinedList = {};
    };
    // The returned function keeps its own copy of the value, as the parameter is gone by the time
    // the row is run.
    const auto setText = [](const std::string &value) {
        return [value](UserDefaultsStore &s, const std::string &key) { s.setString(key, value); };
    };
    const auto setList = [](std::vector<std::string> value) {
        return [value](UserDefaultsStore &s, const std::string &key) { s.setStringArray(key, value); };
    };
    const auto remove = [](UserDefaultsStore &s, const std::string &key) { s.removeObjectForKey(key); };
    // Identifiers keep the stored value when it has the form of one, so "junk" loses to the run's.
    // Lists are united with stored entries first: A, B with B, C gives A, B, C. A stored order
    // text that does not parse is kept, with the new text after a line feed. Removing orders or
    // names during such a run has no effect on the file's, while for "name" both a new value and a
    // removal win.
    const Case cases[] = {
        {"a stored device identifier wins", "VantorDeviceIdentifier", text(id1), setText(id2), id1},
        {"a device identifier that is none loses", "VantorDeviceIdentifier", text("junk"), setText(id2), id2},
        {"none stored", "VantorDeviceIdentifier", "", setText(id2), id2},
        {"an advertising identifier in any case wins", "VantorAdvertisingIdentifier", text(lower), setText(id2),
         lower},
        {"orders joined once each", "MISSING_ORDER", text("[{\"orderNO\":\"A\"},{\"orderNO\":\"B\"}]"),
         setText("[{\"orderNO\":\"B\"},{\"orderNO\":\"C\"}]"),
         "[{\"orderNO\":\"A\"},{\"orderNO\":\"B\"},{\"orderNO\":\"C\"}]"},
        {"an empty stored text", "MISSING_ORDER", text(""), setText("[{\"orderNO\":\"C\"}]"),
         "[{\"orderNO\":\"C\"}]"},
        {"a stored text that is no list loses nothing", "MISSING_ORDER", text("[{\"orderNO\":"),
         setText("[{\"orderNO\":\"C\"}]"), "[{\"orderNO\":\n[{\"orderNO\":\"C\"}]"},
        {"orders the run removed stay", "MISSING_ORDER", text("[1]"), remove, "[1]"},
        {"names joined, none lost", "userCount", "<array><string>a</string><string>b</string></array>",
         setList({"c", "b"}), std::nullopt, {"a", "b", "c"}},
        {"names the run removed stay", "userCount", "<array><string>a</string></array>", remove, std::nullopt,
         {"a"}},
        {"another key takes the run's value", "name", text("old"), setText("new"), "new"},
        {"or its removal", "name", text("old"), remove, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root);
        fs::create_directories(root);
        put(path, "<plist><dict>" + (c.stored.empty() ? "" : "<key>" + c.key + "</key>" + c.stored) +
                      "</dict></plist>");
        {
            testsupport::FileUnreadable unreadable(path);
            ASSERT_TRUE(unreadable.active());
            UserDefaultsStore run(path);
            testing::internal::CaptureStderr();
            c.change(run, c.key);
            EXPECT_TRUE(run.synchronize());
            // The message is not under test here, but the capture has to be closed: googletest
            // allows one stderr capture at a time, and another starts below.
            testing::internal::GetCapturedStderr();
        }
        UserDefaultsStore next(path);
        testing::internal::CaptureStderr();
        // This first read does the joining, so it has to come before the list check and inside the
        // capture.
        EXPECT_EQ(next.stringForKey(c.key), c.joined);
        testing::internal::GetCapturedStderr();
        // A missing list is turned into an empty one so that string rows and list rows can share
        // this comparison.
        EXPECT_EQ(next.stringArrayForKey(c.key).value_or(std::vector<std::string>()), c.joinedList);
    }
}

// A side file that does not read as kept changes is set aside as damage, and the settings read as they are.
TEST_F(UserDefaultsStoreTest, ADamagedSideFileIsSetAside)
{
    put(path, "<plist><dict><key>a</key><string>1</string></dict></plist>");
    // Well-formed XML with the wrong shape: "set" should hold a dictionary of changed values.
    // Being parseable is therefore not enough for a side file to be accepted.
    put(path + ".pending", "<plist><dict><key>set</key><string>not a dictionary</string></dict></plist>");
    UserDefaultsStore store(path);
    testing::internal::CaptureStderr();
    // The good settings file must still be read in full. Damage beside it costs the kept changes,
    // not the stored settings.
    EXPECT_EQ(store.stringForKey("a"), "1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "host: defaults: " + path + ".pending does not read as kept settings (not the entries \"set\" and "
              "\"removed\"); set aside as " + path + ".pending.damaged-1\n");
    std::vector<std::string> names = namesIn(root);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.plist", "prefs.plist.pending.damaged-1"}));
}

// Whatever stands at the path in place of a regular file is left as it is, said once; the settings start
// empty, nothing is saved over it, and the run's changes are kept beside it until it is gone.
TEST_F(UserDefaultsStoreTest, SomethingThatIsNoRegularFileIsLeftAsItIs)
{
    const std::string target = root + "/elsewhere.plist";
    const std::string settings = "<plist><dict><key>a</key><string>kept</string></dict></plist>";
    struct Case
    {
        const char *kind;
        // Runs inside the loop after the directory has been rebuilt, so it may count on `path`
        // being free.
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a directory", [&] { fs::create_directory(path); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a symbolic link", [&] { fs::create_symlink(target, path); }},                  // dangling
        {"a symbolic link", [&] { put(target, settings); fs::create_symlink(target, path); }}, // to settings
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        fs::remove_all(root);
        fs::create_directories(root);
        c.make();
        // `symlink_status` looks at the link itself. A check that followed it would report the
        // dangling link as not found and the other one as a regular file.
        const fs::file_status before = fs::symlink_status(path);
        const bool link = fs::is_symlink(before);

        UserDefaultsStore store(path);
        testing::internal::CaptureStderr();
        // For the link to real settings this also proves that the link is not followed, as its
        // target does hold a value for "a". For the FIFO, an ordinary blocking open for reading
        // would hang here, since nobody writes to it.
        EXPECT_FALSE(store.stringForKey("a"));
        store.setString("a", "new");
        std::string error;
        EXPECT_TRUE(store.synchronize(&error)) << error;
        store.setString("b", "too");
        EXPECT_TRUE(store.synchronize(&error)) << error;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log, "host: defaults: " + path + " is " + c.kind + ", not a settings file; it is left as it is "
                       "and settings are not being saved to it: the settings start empty, and this run's changes "
                       "are kept in " + path + ".pending until it reads\n");
        EXPECT_EQ(store.stringForKey("a"), "new");

        EXPECT_EQ(fs::symlink_status(path).type(), before.type());
        if (link) {
            EXPECT_EQ(fs::read_symlink(path), target);
        }
        // True just for the last case, where the link has a target; writing through the link would
        // have changed that file.
        if (fs::exists(target)) {
            EXPECT_EQ(slurp(target), settings);
        }
        std::vector<std::string> beside;
        for (const fs::directory_entry &entry : fs::directory_iterator(root)) {
            const std::string name = entry.path().filename().string();
            // Matches names that begin with "prefs.plist.", final dot included, so the object at
            // the path itself is not counted, but a side file, a set-aside copy or a temporary
            // file would be.
            if (name.rfind("prefs.plist.", 0) == 0)
                beside.push_back(name);
        }
        EXPECT_EQ(beside, std::vector<std::string>{"prefs.plist.pending"}) << "nothing set aside, no temporary file";

        // Once it is gone the changes are saved, the next change's or the next start's save.
        fs::remove(path);
        // Removing the path takes away the link and not its target, so there is now no settings
        // file at all. Reading is enough to bring the changes back and clear the side file; the
        // test calls no synchronize after this point.
        UserDefaultsStore next(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(next.stringForKey("a"), "new");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(UserDefaultsStore(path).stringForKey("b"), "too");
        EXPECT_FALSE(fs::exists(path + ".pending"));
    }
}

TEST_F(UserDefaultsStoreTest, AnIntactOrEmptyFileIsNotSetAside)
{
    const std::string intact = "<plist><dict><key>a</key><string>1</string></dict></plist>";
    put(path, intact);
    EXPECT_EQ(UserDefaultsStore(path).stringForKey("a"), "1");
    EXPECT_EQ(slurp(path), intact);

    // An empty file holds nothing to keep: it is read as empty and replaced.
    put(path, "");
    // Contrast with damage: the message names the file as empty, and the directory listing at the
    // end shows that no copy was set aside.
    UserDefaultsStore store(path);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(store.stringForKey("a"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "host: defaults: " + path + " is empty; the settings start empty\n");
    store.setString("a", "2");
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"prefs.plist"});
}

// Only the newest three copies stay, each at most 64 MiB; the store never writes a file it would not
// read back.
TEST_F(UserDefaultsStoreTest, KeptCopiesAndTheFileAreBounded)
{
    for (int i = 1; i <= 5; ++i) {
        put(path, "damage " + std::to_string(i));
        testing::internal::CaptureStderr();
        // The read moves the damaged file away, so each round puts a new one at a free path. The
        // store is a temporary, and numbering has to go on from the copies found on disk.
        UserDefaultsStore(path).stringForKey("a");
        testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> names = namesIn(root);
    std::sort(names.begin(), names.end());
    // Plain text sorting puts the numbers in order because they all have one digit. The list has
    // no "prefs.plist", as nothing was saved after the last damage.
    EXPECT_EQ(names, (std::vector<std::string>{"prefs.plist.damaged-3", "prefs.plist.damaged-4",
                                               "prefs.plist.damaged-5"}));
    EXPECT_EQ(slurp(path + ".damaged-5"), "damage 5");

    // A file grown far beyond anything written is kept in its first 64 MiB (a hole: nothing is copied).
    writeDamaged(path, DamagedFile{"huge", "damage 6", 65 * 1024 * 1024});
    testing::internal::CaptureStderr();
    UserDefaultsStore(path).stringForKey("a");
    testing::internal::GetCapturedStderr();
    // The file was 65 MiB, or 68,157,440 bytes, and its copy is cut to 67,108,864. Copy 6 also
    // pushes out copy 3, so 4, 5 and 6 remain.
    EXPECT_EQ(fs::file_size(path + ".damaged-6"), 64u * 1024 * 1024);
    EXPECT_FALSE(fs::exists(path + ".damaged-3"));

    UserDefaultsStore store(path);
    store.setString("a", "kept");
    ASSERT_TRUE(store.synchronize());
    const std::string before = slurp(path);
    // The value alone is 16 MiB, so the markup around it takes the file over the limit. The setter
    // accepts it; the refusal comes at the save, before the existing file is touched.
    store.setString("big", std::string(16 * 1024 * 1024, 'x'));
    std::string error;
    EXPECT_FALSE(store.synchronize(&error));
    EXPECT_EQ(error, "the settings would be longer than 16 MiB");
    EXPECT_EQ(slurp(path), before);
}

TEST_F(UserDefaultsStoreTest, NulInAStringIsRefused)
{
    UserDefaultsStore store(path);
    store.setString("k", "kept");
    // A refused value must leave the earlier one in place and not clear the key.
    EXPECT_FALSE(store.setString("k", std::string("a\0b", 3)));
    EXPECT_EQ(store.stringForKey("k"), "kept");
}

TEST_F(UserDefaultsStoreTest, FailedWriteReportsFalseAndKeepsTheOldFile)
{
    UserDefaultsStore store(path);
    store.setString("name", "old");
    ASSERT_TRUE(store.synchronize());
    const std::string before = slurp(path);

    // A child process whose file-size limit stops the write partway stands in for a full disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ ends the process when the limit is passed. Ignored, it lets the write
        // fail with an error that the store can report.
        signal(SIGXFSZ, SIG_IGN);
        // 64 bytes are far fewer than the 4096-character name set below, so the write is certain
        // to hit the limit.
        struct rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        store.setString("name", std::string(4096, 'n'));
        std::string error;
        const bool ok = store.synchronize(&error);
        // Exit codes: 0 for a save that claims success, 4 for a failure without a reason, 3 for a
        // failure with one. `_exit` leaves at once, so the child does not go on into the test
        // runner or remove the directory the parent still checks.
        _exit(ok ? 0 : error.empty() ? 4 : 3);
    }
    const std::optional<int> status = testsupport::waitWithLimit(child);
    ASSERT_TRUE(status) << "the writer did not end within " << testsupport::kChildEndLimit.count() << " s";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 3); // reported, with a reason
    EXPECT_EQ(slurp(path), before);
    // The temporary or partial output of the failed save must be gone as well, not just kept apart
    // from the real file.
    EXPECT_EQ(namesIn(root), std::vector<std::string>{"prefs.plist"});

}

TEST_F(UserDefaultsStoreTest, AppStoreLivesInPreferencesAndReportsAnUnwritableDirectory)
{
    UserDefaultsStore &store = UserDefaultsStore::standard();
    host::AppPaths::set(root + "/bundle", root + "/home");
    // The standard store is shared, so it may still hold another home's path and values. Reloading
    // after the paths are set moves it to this test's home; the other order would leave it on the
    // old one.
    store.reload();
    EXPECT_EQ(store.filePath(), root + "/home/Library/Preferences/" + UserDefaultsStore::kAppDomain + ".plist");
    store.setInteger("level", 5);
    ASSERT_TRUE(store.synchronize());
    EXPECT_EQ(UserDefaultsStore(store.filePath()).integerForKey("level"), 5);

    // Another home whose Library/Preferences is a file: nothing can be written there.
    fs::create_directories(root + "/home2/Library");
    put(root + "/home2/Library/Preferences", "not a directory");
    host::AppPaths::set(root + "/bundle", root + "/home2");
    store.reload();
    store.setInteger("level", 6);
    std::string error;
    // A side file would have to go into the same directory, which cannot exist here, so unlike the
    // unreadable-file cases there is nowhere to keep the change and the save fails.
    EXPECT_FALSE(store.synchronize(&error));
    EXPECT_FALSE(error.empty());
    // The failed save does not roll back memory: the run goes on with its new value.
    EXPECT_EQ(store.integerForKey("level"), 6);
    EXPECT_EQ(slurp(root + "/home2/Library/Preferences"), "not a directory");
    EXPECT_EQ(namesIn(root + "/home2/Library"), std::vector<std::string>{"Preferences"});

    // Drops the unsaved 6, which would otherwise stay in the shared store as a pending change for
    // whatever uses it next.
    store.reload();
}

// Identifiers made while the settings file could not be read give way to the ones it holds once it reads:
// the device keeps its identity across such a run.
TEST_F(UserDefaultsStoreTest, TheDeviceKeepsItsIdentifiersWhenTheSettingsReadAgain)
{
    const std::string device = "0A1B2C3D-0000-4000-8000-00000000000D";
    const std::string advertising = "0A1B2C3D-0000-4000-8000-00000000000A";
    UserDefaultsStore &store = UserDefaultsStore::standard();
    host::AppPaths::set(root + "/bundle", root + "/home");
    // The settings file is written by hand below, before the store has saved anything, so its
    // directory has to be made first.
    fs::create_directories(root + "/home/Library/Preferences");
    store.reload();
    put(store.filePath(), "<plist><dict><key>VantorDeviceIdentifier</key><string>" + device +
                              "</string><key>VantorAdvertisingIdentifier</key><string>" + advertising +
                              "</string></dict></plist>");
    // While the file cannot be read, each is made anew, and its save keeps off the file.
    testing::internal::CaptureStderr();
    {
        testsupport::DescriptorsExhausted exhausted;
        ASSERT_TRUE(exhausted.active());
        // This read happens before the identifiers are asked for and confirms that the store sees
        // nothing stored, which is the condition under which new ones are made.
        EXPECT_FALSE(store.stringForKey("VantorDeviceIdentifier"));
        EXPECT_NE(host::DeviceIdentifier::value(), device);
        EXPECT_NE(host::advertisingIdentifier(), advertising);
    }
    testing::internal::GetCapturedStderr();

    // The next save reads the file at last: the stored ones win over those of this run.
    ASSERT_TRUE(store.synchronize());
    UserDefaultsStore next(store.filePath());
    EXPECT_EQ(next.stringForKey("VantorDeviceIdentifier"), device);
    EXPECT_EQ(next.stringForKey("VantorAdvertisingIdentifier"), advertising);
    // The identifier functions have already handed out other values in this process. They must now
    // return the stored ones, so a value remembered from the first call would fail here.
    EXPECT_EQ(host::DeviceIdentifier::value(), device);
    EXPECT_EQ(host::advertisingIdentifier(), advertising);

    store.reload();
}

} // namespace
