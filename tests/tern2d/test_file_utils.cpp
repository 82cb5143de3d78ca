/*
 * Drives the shared CCFileUtils object against real files, from search lists and name resolution
 * through the lookup dictionary to plain, descrambled and zipped reads. The fixture points the app
 * paths at a new temporary directory before it asks for the shared object, and removes both after
 * each test. Tests lay out files with the fixture's put helper, set search state on the object,
 * then compare the path or bytes that come back. Resolved paths are cached inside the object, so
 * the order of lookups, deletions and purges within a test matters. Zip tests first build their
 * own archive, including entries whose recorded size or checksum does not match the data.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <zlib.h>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "fs/AppPaths.h"
#include "platform/CCFileUtils.h"

using namespace tern2d;

namespace {

using Bytes = std::vector<unsigned char>;

// A fresh bundle and home under a private temporary directory, and a fresh file-utils instance.
class FileUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the trailing X characters in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/vantor-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Both directories end in a slash because tests join them to names directly, as in bundle
        // + "b.png". The root has none, so joins to it supply their own.
        bundle = root + "/bundle/";
        home = root + "/home/";
        std::filesystem::create_directories(bundle);
        host::AppPaths::set(bundle, home);
        // The director (whose switch descrambling reads) pushes a pool of its own when first made.
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        // Pushed after the director exists, so that this pool is on top and the pop in TearDown
        // removes it. In the other order the first test would pop the director's pool instead.
        CCPoolManager::sharedPoolManager()->push();
        // Purged only once the app paths are set, so the object created on the next line starts
        // from this test's directories and not from an earlier test's search lists and cache.
        CCFileUtils::purgeFileUtils();
        fu = CCFileUtils::sharedFileUtils();
    }

    void TearDown() override
    {
        // After this call fu is stale. SetUp assigns it again for the next test.
        CCFileUtils::purgeFileUtils();
        // The switch lives in the shared director and outlasts the test, so a test that turned it
        // on must not pass that state to the next one.
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCPoolManager::sharedPoolManager()->pop();
        std::filesystem::remove_all(root);
    }

    // Writes `content` at `path` (relative paths inside the bundle), making directories as needed.
    std::string put(const std::string &path, const std::string &content)
    {
        const std::string full = path[0] == '/' ? path : bundle + path;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The temporary stream is closed at the end of this statement, so the whole content is on
        // disk before the path is returned. Binary mode keeps scrambled bytes and line ends as
        // given.
        std::ofstream(full, std::ios::binary) << content;
        return full;
    }

    // Copies what getFileData returns into a vector. A null result becomes the six bytes "<null>",
    // so a failed read shows up as a readable mismatch and is not confused with an empty file,
    // which gives an empty vector.
    Bytes read(const std::string &name, bool descramble, unsigned long *sizeOut = nullptr)
    {
        unsigned long size = 12345;
        unsigned char *data = fu->getFileData(name.c_str(), "rb", &size, descramble);
        if (sizeOut)
            *sizeOut = size;
        if (!data)
            return Bytes{'<', 'n', 'u', 'l', 'l', '>'};
        Bytes out(data, data + size);
        // The buffer from getFileData belongs to the caller and is released with delete[], here
        // and wherever a test calls it directly.
        delete[] data;
        return out;
    }

    std::string root, bundle, home;
    CCFileUtils *fu = nullptr;
};

// ---- search lists ----

TEST_F(FileUtilsTest, SearchPathsAreNormalisedAndEndWithTheDefaultRoot)
{
    // Each given list is stored with a slash added to entries that lack one. An empty entry stays
    // empty, since it stands for the bundle root, and one is appended when the list has none:
    // {"a", "b/"} becomes {"a/", "b/", ""}.
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    } cases[] = {
        {{"a", "b/"}, {"a/", "b/", ""}},       // the bundle root is searched last
        {{"", "a"}, {"", "a/"}},               // listed explicitly: not added again
        {{"/abs/dir"}, {"/abs/dir/", ""}},     // absolute paths only gain the slash
        {{}, {""}},
    };
    for (const Case &c : cases) {
        fu->setSearchPaths(c.given);
        EXPECT_EQ(fu->getSearchPaths(), c.expected) << "first entry: " << (c.given.empty() ? "-" : c.given[0]);
    }

    fu->setSearchPaths({"a"});
    // Adding appends after the default root, so "c/" is searched later than the bundle root,
    // unlike a path given to setSearchPaths without an empty entry.
    fu->addSearchPath("c");
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"a/", "", "c/"}));
    fu->removeSearchPath("not-there");
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"a/", "", "c/"}));
    fu->removeSearchPath("a"); // normalised the same way before comparing
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{"", "c/"}));
}

TEST_F(FileUtilsTest, ResolutionOrderIsNormalisedWhenSetButNotWhenAdded)
{
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{""}));
    fu->setSearchResolutionsOrder({"hd", ""});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    fu->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", ""}));
    // The added entry goes after the empty one and keeps its text as given: "sd" gets no slash,
    // while "hd" became "hd/" when set.
    fu->addSearchResolutionsOrder("sd");
    EXPECT_EQ(fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "", "sd"}));
}

// ---- resolution ----

TEST_F(FileUtilsTest, SearchPathsAreTriedOutsideResolutionDirectories)
{
    // bg.png exists in three places and only.png in two, so the path returned tells which
    // combination was tried first. For ui/only.png the order is res/ui/hd (absent), then res/ui
    // (found), and the copy in ui/hd under the bundle root is not reached.
    put("res/ui/hd/bg.png", "res-hd");
    put("res/ui/bg.png", "res");
    put("ui/hd/bg.png", "root-hd");
    put("ui/hd/only.png", "root-hd");
    put("res/ui/only.png", "res");
    fu->setSearchPaths({"res"});
    fu->setSearchResolutionsOrder({"hd"});

    // The resolution directory sits after the name's own directory: res/ui/hd/bg.png.
    EXPECT_EQ(fu->fullPathForFilename("ui/bg.png"), bundle + "res/ui/hd/bg.png");
    // A plain copy in the first search path beats a resolution copy in a later one.
    EXPECT_EQ(fu->fullPathForFilename("ui/only.png"), bundle + "res/ui/only.png");
    // getPathForFilename tests a single pairing of resolution directory and search path. It
    // returns an empty string on a miss, whereas fullPathForFilename hands the name back.
    EXPECT_EQ(fu->getPathForFilename("ui/only.png", "hd/", ""), bundle + "ui/hd/only.png");
    EXPECT_EQ(fu->getPathForFilename("ui/only.png", "hd/", "res/"), "");
}

TEST_F(FileUtilsTest, AbsoluteAndMissingNamesComeBackUnchanged)
{
    EXPECT_EQ(fu->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    // This miss comes before the file is created on purpose: were it remembered, the lookup of the
    // same name further down would still return the bare name.
    EXPECT_EQ(fu->fullPathForFilename("later.png"), "later.png");
    // File names are case-sensitive.
    put("Case.png", "x");
    EXPECT_EQ(fu->fullPathForFilename("case.png"), "case.png");
    // A failed search is not cached, so a file that appears afterwards is found.
    put("later.png", "x");
    EXPECT_EQ(fu->fullPathForFilename("later.png"), bundle + "later.png");
    EXPECT_TRUE(fu->isFileExist("later.png"));
    EXPECT_TRUE(fu->isFileExist(bundle + "later.png"));
    EXPECT_FALSE(fu->isFileExist(""));
    EXPECT_FALSE(fu->isFileExist("nothing.png"));
}

TEST_F(FileUtilsTest, CachedPathSurvivesRemoveSearchPathUntilTheCacheIsEmptied)
{
    // The writable path ends in a slash, so "upd" can be appended directly. The result is
    // absolute, which makes put write outside the bundle.
    const std::string upd = fu->getWritablePath() + "upd";
    put(upd + "/a.png", "update");
    put("a.png", "bundle");
    fu->setSearchPaths({upd, ""});

    EXPECT_EQ(fu->fullPathForFilename("a.png"), upd + "/a.png");
    // The argument has no trailing slash but the stored entry does; removal normalises it first.
    // Only the list changes, so the next lookup is still answered from the cache until
    // purgeCachedEntries is called.
    fu->removeSearchPath(upd.c_str());
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{""}));
    EXPECT_EQ(fu->fullPathForFilename("a.png"), upd + "/a.png");
    fu->purgeCachedEntries();
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "a.png");

    // Setting the search paths empties the cache too.
    fu->setSearchPaths({upd});
    EXPECT_EQ(fu->fullPathForFilename("a.png"), upd + "/a.png");
}

TEST_F(FileUtilsTest, FullPathFromRelativeFileTakesTheDirectoryPart)
{
    // The directory of the second argument, up to its last slash, is put in front of the name. No
    // file is needed for this: neither maps/x.png nor the map exists here.
    EXPECT_STREQ(fu->fullPathFromRelativeFile("x.png", "maps/level1.tmx"), "maps/x.png");
    EXPECT_STREQ(fu->fullPathFromRelativeFile("x.png", "level1.tmx"), "x.png");
}

// ---- lookup dictionary ----

std::string lookupPlist(const std::string &version, const std::string &filenames)
{
    // Builds a lookup file from a version number and ready-made key and string elements. The
    // version "none" leaves out the whole metadata block.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    if (version != "none")
        text += "<key>metadata</key><dict><key>version</key><integer>" + version + "</integer></dict>";
    return text + "<key>filenames</key><dict>" + filenames + "</dict></dict></plist>";
}

TEST_F(FileUtilsTest, LookupDictionaryVersion1ReplacesNames)
{
    put("b.png", "b");
    put("c.png", "c");
    put("lookup.plist", lookupPlist("1", "<key>a.png</key><string>b.png</string>"
                                         "<key>c.png</key><string></string>"));
    fu->loadFilenameLookupDictionaryFromFile("lookup.plist");

    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");
    EXPECT_EQ(fu->fullPathForFilename("c.png"), bundle + "c.png"); // an empty replacement is ignored
    EXPECT_EQ(fu->getNewFilename("a.png"), "b.png");
    // The name is replaced before the directory is added: a.png becomes b.png, then maps/b.png.
    EXPECT_STREQ(fu->fullPathFromRelativeFile("a.png", "maps/l.tmx"), "maps/b.png");

    // The replacement is cached under the name as requested.
    std::filesystem::remove(bundle + "b.png");
    // The file has just been deleted, so only the cached entry can still give this path.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");
}

TEST_F(FileUtilsTest, LookupDictionaryOfAnotherVersionOrShapeIsIgnored)
{
    put("b.png", "b");
    put("d.png", "d");
    put("v1.plist", lookupPlist("1", "<key>a.png</key><string>b.png</string>"));
    fu->loadFilenameLookupDictionaryFromFile("v1.plist");

    // Accepting one of the first two texts would turn a.png into d.png, which exists, and an
    // accepted empty dictionary would leave it a.png. Getting b.png each time shows that the
    // dictionary loaded from v1.plist is still in force.
    const std::string rejected[] = {
        lookupPlist("2", "<key>a.png</key><string>d.png</string>"),
        lookupPlist("none", "<key>a.png</key><string>d.png</string>"),
        "<plist><dict><key>metadata</key><dict/><key>filenames</key><dict/></dict></plist>",
        "<plist><dict><key>metadata</key><dict><key>version</key><integer>1",  // malformed
        "<plist><array><string>a.png</string></array></plist>",               // not a dictionary
    };
    for (const std::string &text : rejected) {
        put("other.plist", text);
        fu->loadFilenameLookupDictionaryFromFile("other.plist");
        // Without this the previous round's cached path would answer, and the check would pass
        // whatever had happened to the dictionary.
        fu->purgeCachedEntries();
        EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png") << text;
    }
    fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(fu->fullPathForFilename("a.png"), bundle + "b.png");

    // Version 1 without "filenames" clears the dictionary.
    put("clear.plist", "<plist><dict><key>metadata</key><dict><key>version</key><integer>1</integer>"
                       "</dict></dict></plist>");
    fu->loadFilenameLookupDictionaryFromFile("clear.plist");
    // The check before this one cached b.png for the name and no purge is made here, so getting
    // the bare name back also requires that loading the new dictionary empties the cache.
    EXPECT_EQ(fu->fullPathForFilename("a.png"), "a.png");
}

// ---- reading ----

TEST_F(FileUtilsTest, DescramblesWithTheBuildTableWhenAskedAndSwitchedOn)
{
    // Twenty bytes, 'A' to 'T', are longer than the 16 table entries, so the wrap is covered: byte
    // 16 is combined with entry 0 and byte 19 with entry 3.
    Bytes plain(20);
    for (int i = 0; i < 20; ++i)
        plain[i] = static_cast<unsigned char>('A' + i);
    std::string stored(20, '\0');
    for (int i = 0; i < 20; ++i) // entries 0..15, then 0..3 again
        stored[i] = static_cast<char>(plain[i] ^ CCFileUtils::sKey[i < 16 ? i : i - 16]);
    ASSERT_NE(Bytes(stored.begin(), stored.end()), plain) << "the table must not be all zeros";
    put("res/secret.bin", stored);
    const Bytes asStored(stored.begin(), stored.end());

    EXPECT_EQ(read("res/secret.bin", true), asStored); // switch off
    // Descrambling needs both the director's switch and the caller's flag. The read above had only
    // the flag, and the one below with false has only the switch; both return the stored bytes.
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    unsigned long size = 0;
    EXPECT_EQ(read("res/secret.bin", true, &size), plain);
    EXPECT_EQ(size, 20u);
    EXPECT_EQ(read("res/secret.bin", false), asStored); // the caller did not ask
    // The table restarts for every file.
    EXPECT_EQ(read("res/secret.bin", true), plain);
}

TEST_F(FileUtilsTest, ReadsOnlyRegularFiles)
{
    put("empty.bin", "");
    std::filesystem::create_directories(bundle + "textures");
    unsigned long size = 99;

    unsigned char *data = fu->getFileData("empty.bin", "rb", &size, true);
    ASSERT_NE(data, nullptr); // a zero-length file is still a file
    EXPECT_EQ(size, 0u);
    delete[] data;

    // A directory, named relative to the bundle and by full path, fails like a missing file. The
    // size is reset to 99 each round, so the 0 must come from the call itself.
    for (const std::string &name : {std::string("textures"), bundle + "textures", std::string("missing.bin")}) {
        size = 99;
        EXPECT_EQ(fu->getFileData(name.c_str(), "rb", &size, true), nullptr) << name;
        EXPECT_EQ(size, 0u) << name;
    }
    EXPECT_EQ(fu->getFileData(nullptr, "rb", &size, false), nullptr);
}

// ---- zip entries ----

class ZipBuilder
{
public:
    // Opens a new archive and owns its handle until destruction. zipClose writes the central
    // directory, so the archive can be read only after the builder has gone out of scope.
    explicit ZipBuilder(const std::string &path) : zip(zipOpen(path.c_str(), APPEND_STATUS_CREATE)) {}
    ~ZipBuilder() { zipClose(zip, nullptr); }

    // Method 0 stores the data uncompressed, and the level is then 0 too. A failed ASSERT leaves
    // only this function, and the calling test carries on.
    void add(const char *name, const std::string &data, int method = Z_DEFLATED)
    {
        zip_fileinfo info = {};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      method ? Z_DEFAULT_COMPRESSION : 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }

    // A stored entry whose directory claims `declaredSize` bytes and checksum `crc`, whatever the data is.
    void addRaw(const char *name, const std::string &data, unsigned long declaredSize, unsigned long crc)
    {
        zip_fileinfo info = {};
        // The final 1 selects raw mode, in which minizip writes the bytes untouched and takes the
        // uncompressed size and checksum from zipCloseFileInZipRaw instead of working them out.
        ASSERT_EQ(zipOpenNewFileInZip2(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZipRaw(zip, declaredSize, crc), ZIP_OK);
    }

private:
    zipFile zip;
};

unsigned long crcOf(const std::string &data)
{
    return crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size()));
}

TEST_F(FileUtilsTest, ZipEntriesAreExtractedWholeAndChecked)
{
    const std::string zipPath = root + "/pack.zip";
    const std::string text(3000, 'z');
    const std::string ten = "0123456789";
    {
        // The inner scope ends the builder's life, and so finishes the archive, before the first
        // entry is read.
        ZipBuilder zip(zipPath);
        zip.add("res/a.txt", text);
        zip.add("Dir/B.bin", "stored", 0);
        zip.add("empty", "");
        zip.addRaw("short", ten, 20, crcOf(ten));   // claims 20 bytes, holds 10
        // The size is right and one checksum bit is flipped, so only a checksum comparison can
        // reject this entry.
        zip.addRaw("badcrc", ten, 10, crcOf(ten) ^ 1);
    }

    struct Case {
        const char *entry;
        bool found;
        std::string content;
    } cases[] = {
        {"res/a.txt", true, text},
        {"Dir/B.bin", true, "stored"},
        {"empty", true, ""},
        {"dir/b.bin", false, ""}, // names compare case-sensitively
        {"missing", false, ""},
        {"short", false, ""},     // a short read is a failure, not 10 good bytes and 10 of garbage
        {"badcrc", false, ""},
    };
    for (const Case &c : cases) {
        unsigned long size = 99;
        unsigned char *data = fu->getFileDataFromZip(zipPath.c_str(), c.entry, &size);
        if (!c.found) {
            EXPECT_EQ(data, nullptr) << c.entry;
            EXPECT_EQ(size, 0u) << c.entry;
            // Null when the checks above pass; this frees the buffer if an entry was returned
            // against expectation.
            delete[] data;
            continue;
        }
        ASSERT_NE(data, nullptr) << c.entry;
        EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), c.content) << c.entry;
        delete[] data;
    }

    // Entries are never descrambled.
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    unsigned long size = 0;
    unsigned char *data = fu->getFileDataFromZip(zipPath.c_str(), "Dir/B.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(data), size), "stored");
    delete[] data;

    // The archive path is taken as given: no search, no null or empty names.
    put("pack.zip", "not a zip");
    EXPECT_EQ(fu->getFileDataFromZip("pack.zip", "res/a.txt", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip("", "res/a.txt", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip(nullptr, "res/a.txt", &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip(zipPath.c_str(), nullptr, &size), nullptr);
    EXPECT_EQ(fu->getFileDataFromZip((bundle + "pack.zip").c_str(), "res/a.txt", &size), nullptr);
    // The size was 6 after the successful read of "stored", so the failing calls must have set it
    // to zero.
    EXPECT_EQ(size, 0u);
}

// ---- platform ----

TEST_F(FileUtilsTest, WritablePathIsTheHomeDocumentsDirectory)
{
    const std::string writable = fu->getWritablePath();
    EXPECT_EQ(writable, home + "Documents/");
    // SetUp itself creates only the bundle directory, so Documents has to exist by the time
    // getWritablePath returns.
    EXPECT_TRUE(std::filesystem::is_directory(writable));
}

TEST_F(FileUtilsTest, ClassIdAndPopupFlag)
{
    // FNV-style fold of toupper over "N6tern2d11CCFileUtilsE", computed independently of this code.
    EXPECT_EQ(fu->getClassTypeInfo(), 0xdcbfb519u);
    EXPECT_TRUE(fu->isPopupNotify());
    fu->setPopupNotify(false);
    EXPECT_FALSE(fu->isPopupNotify());
    fu->setPopupNotify(true);
}

} // namespace
