// The armature data store and the export reader frame: loading by extension, the loaded-file list,
// per-file records, unloading, sprite sheets of exports, descrambling.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ArmatureTestSupport.h"
#include "CCDirector.h"
#include "platform/CCFileUtils.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "support/StudioWriter.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;
using namespace tern2d::extension;
using namespace armaturetest;

namespace {

// Binary mode matters here, because ScrambledExportGivesTheSameRecords changes the bytes by their
// position and a translated line ending would shift them.
std::string fileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement and the file
// is complete before the store opens it. An existing file is replaced. The folder must already
// exist; SetUp() makes it.
void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The name is put into the text without escaping, so it must not contain quotes or backslashes.
std::string exportNaming(const char *armature)
{
    return std::string(R"({"armature_data": [{"name": ")") + armature + R"(", "version": 1.1}]})";
}

// Gives each test an empty store, an empty scratch folder and the fixture folder as a search path.
// Files a test writes go under `dir` by full path, while shipped fixtures can be named relative to
// the search path.
class ArmatureDataManagerTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        CCArmatureDataManager::purge();
        dir = testsupport::outputDir() + "/armature_store";
        // Clearing the folder removes files left by earlier tests. A leftover would make
        // AMissingFileAddsNothingAndBlocksItsPath find its file, and would make copy_file fail,
        // since that does not overwrite.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The slash is added after the folder is made, so tests can write dir + "name".
        dir += "/";
        fixtureRoot = fixture("");
        // Lets a test load "anim/hero.ExportJson" by its relative name, which is then also the key
        // of its record.
        CCFileUtils::sharedFileUtils()->addSearchPath(fixtureRoot.c_str());
    }
    void TearDown() override
    {
        CCFileUtils::sharedFileUtils()->removeSearchPath(fixtureRoot.c_str());
        // ScrambledExportGivesTheSameRecords leaves this switched on; resetting it here keeps it
        // from affecting later tests, even when that test stops at an ASSERT.
        director->setNeedEncrypt(false);
        CCArmatureDataManager::purge();
        HeadlessDirectorTest::TearDown();
    }

    CCArmatureDataManager *store() { return CCArmatureDataManager::sharedArmatureDataManager(); }
    // count() looks without inserting, so the check cannot create the entry it asks about.
    bool hasRecord(const std::string &path) { return store()->getRelativeDatas().count(path) != 0; }
    CCSpriteFrame *frameNamed(const char *name)
    {
        return CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name);
    }

    std::string dir;
    std::string fixtureRoot;
};

// ---- Singleton ----------------------------------------------------------------------------------------------

TEST_F(ArmatureDataManagerTest, PurgeEndsTheStoreAndForgetsReadFiles)
{
    // `first` is compared and used only before the purge. Afterwards the test goes through
    // store(), which gives the new instance.
    CCArmatureDataManager *first = store();
    EXPECT_EQ(store(), first);
    EXPECT_FALSE(first->isAutoLoadSpriteFile());
    store()->addArmatureFileInfo(fixture("v11.ExportJson").c_str());
    ASSERT_NE(store()->getArmatureData("v11"), nullptr);
    EXPECT_EQ(CCDataReaderHelper::getConfigFileList().size(), 1u);

    CCArmatureDataManager::purge();
    // The list of read files has to be emptied along with the store. If it were not, the second
    // addArmatureFileInfo() would take the path for loaded and skip it.
    EXPECT_TRUE(CCDataReaderHelper::getConfigFileList().empty());
    EXPECT_EQ(store()->getArmatureData("v11"), nullptr);
    EXPECT_TRUE(store()->getRelativeDatas().empty());
    store()->addArmatureFileInfo(fixture("v11.ExportJson").c_str());
    EXPECT_NE(store()->getArmatureData("v11"), nullptr); // read again
}

// ---- Per-file records and unloading -------------------------------------------------------------------------

TEST_F(ArmatureDataManagerTest, LaterExportWinsAndRemovingItRemovesTheName)
{
    readJson(exportNaming("hero"), "first.json");
    CCArmatureData *earlier = store()->getArmatureData("hero");
    ASSERT_NE(earlier, nullptr);
    earlier->retain(); // kept alive so that the later record cannot take its address
    readJson(exportNaming("hero"), "second.json");
    CCArmatureData *later = store()->getArmatureData("hero");
    ASSERT_NE(later, nullptr);
    // Reading the same name from another file makes a new record that replaces the old one; it is
    // not merged into it.
    EXPECT_NE(later, earlier);
    earlier->release();

    later->retain(); // an armature built from it keeps it alive
    store()->removeArmatureFileInfo("second.json");
    // Removing the later file does not bring back the earlier armature, although the record of
    // "first.json" is still there and still lists the name.
    EXPECT_EQ(store()->getArmatureData("hero"), nullptr);
    // The one reference left is the test's own, so the store has given up its share and an
    // armature in use outlives the removal.
    EXPECT_EQ(later->retainCount(), 1u);
    later->release();
    EXPECT_FALSE(hasRecord("second.json"));
    EXPECT_TRUE(hasRecord("first.json"));
}

TEST_F(ArmatureDataManagerTest, RemovingANeverLoadedPathLeavesNoEntry)
{
    readJson(exportNaming("kept"), "kept.json");
    // Removing must not create an empty record for an unknown path, nor touch the records of other
    // files.
    store()->removeArmatureFileInfo("never.json");
    EXPECT_FALSE(hasRecord("never.json"));
    EXPECT_NE(store()->getArmatureData("kept"), nullptr);
    EXPECT_EQ(store()->getRelativeDatas().size(), 1u);
}

TEST_F(ArmatureDataManagerTest, DataAddedWithoutAPathIsRemovedWithTheEmptyPath)
{
    CCArmatureData *armature = new CCArmatureData();
    CCTextureData *texture = new CCTextureData();
    CCAnimationData *animation = new CCAnimationData();
    store()->addArmatureData("a", armature);
    store()->addAnimationData("a", animation);
    store()->addTextureData("t", texture);
    // The test gives up the references it got from `new`. From here the objects live by the
    // store's references alone, so removing them below leaves nothing behind.
    armature->release();
    animation->release();
    texture->release();
    ASSERT_TRUE(hasRecord(""));
    EXPECT_EQ(store()->getRelativeData("")->armatures, std::vector<std::string>{"a"});

    // One call with the empty path clears the armature, the animation and the texture, because all
    // three were recorded under it.
    store()->removeArmatureFileInfo("");
    EXPECT_EQ(store()->getArmatureData("a"), nullptr);
    EXPECT_EQ(store()->getAnimationData("a"), nullptr);
    EXPECT_EQ(store()->getTextureData("t"), nullptr);
    EXPECT_FALSE(hasRecord(""));
}

TEST_F(ArmatureDataManagerTest, AFileIsReadOnceUntilItIsRemoved)
{
    const std::string path = dir + "once.ExportJson";
    writeFile(path, exportNaming("before"));
    store()->addArmatureFileInfo(path.c_str());
    ASSERT_NE(store()->getArmatureData("before"), nullptr);

    writeFile(path, exportNaming("after")); // changed on disk: still not read
    store()->addArmatureFileInfo(path.c_str());
    EXPECT_EQ(store()->getArmatureData("after"), nullptr);
    // The count shows that the second call did not record the armature twice either.
    EXPECT_EQ(store()->getRelativeData(path.c_str())->armatures.size(), 1u);

    // Removal also takes the path off the list of read files, and that is what lets the next call
    // read the changed content.
    store()->removeArmatureFileInfo(path.c_str());
    EXPECT_EQ(store()->getArmatureData("before"), nullptr);
    EXPECT_TRUE(CCDataReaderHelper::getConfigFileList().empty());
    store()->addArmatureFileInfo(path.c_str());
    EXPECT_NE(store()->getArmatureData("after"), nullptr);
}

TEST_F(ArmatureDataManagerTest, AMissingFileAddsNothingAndBlocksItsPath)
{
    const std::string path = dir + "late.ExportJson";
    // The path goes on the list of read files even though there was nothing to read.
    store()->addArmatureFileInfo(path.c_str());
    EXPECT_EQ(describeStore(), "");
    EXPECT_EQ(CCDataReaderHelper::getConfigFileList(), std::vector<std::string>{path});

    writeFile(path, exportNaming("late"));
    // The file exists by now, but its path is already listed, so the call is skipped. Removing the
    // path first is the way to try again, even when no record was ever made for it.
    store()->addArmatureFileInfo(path.c_str());
    EXPECT_EQ(store()->getArmatureData("late"), nullptr);
    store()->removeArmatureFileInfo(path.c_str());
    store()->addArmatureFileInfo(path.c_str());
    EXPECT_NE(store()->getArmatureData("late"), nullptr);
}

// ---- Choice of reader ---------------------------------------------------------------------------------------

TEST_F(ArmatureDataManagerTest, ExtensionsChooseTheReaderCaseSensitively)
{
    struct Case
    {
        const char *name;
        bool read;
    };
    // Two spellings are accepted, "json" and "ExportJson", and other mixes of case are not. A name
    // without a dot is not read either.
    const Case cases[] = {
        {"a.json", true},      {"b.ExportJson", true}, {"c.EXPORTJSON", false}, {"d.JSON", false},
        {"e.exportjson", false}, {"noextension", false}, {"g.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + c.name;
        writeFile(path, exportNaming(c.name));
        store()->addArmatureFileInfo(path.c_str());
        // The armature is named after its file, so a record from an earlier case cannot make a
        // later one pass.
        EXPECT_EQ(store()->getArmatureData(c.name) != nullptr, c.read);
        EXPECT_EQ(CCDataReaderHelper::getConfigFileList().back(), path); // counted as loaded either way
    }
}

TEST_F(ArmatureDataManagerTest, XmlAndBinaryExportsReachTheirReaders)
{
    // Each reader by its extension, and each reads only its own format.
    testsupport::StudioWriter writer;
    // The members stand in the order the binary reader takes them: tag, version, name.
    const testsupport::StudioContainer container =
        writer.write(std::string(R"({"armature_data": [{"classname": "A", "version": 1.1, "name": "binary"}]})"));
    writeFile(dir + "x.xml", "<skeleton><armatures><armature name=\"xml\"/></armatures></skeleton>");
    writeFile(dir + "y.csb", std::string(container.bytes.begin(), container.bytes.end()));
    // The same JSON text under two extensions that are not its own. Neither reader may accept it,
    // and one lookup of "json" below covers both files.
    writeFile(dir + "json.xml", exportNaming("json"));
    writeFile(dir + "json.csb", exportNaming("json"));
    for (const char *name : {"x.xml", "y.csb", "json.xml", "json.csb"})
        store()->addArmatureFileInfo((dir + name).c_str());
    EXPECT_NE(store()->getArmatureData("xml"), nullptr);
    EXPECT_NE(store()->getArmatureData("binary"), nullptr);
    EXPECT_EQ(store()->getArmatureData("json"), nullptr);
    EXPECT_EQ(store()->getRelativeDatas().at(dir + "y.csb").armatures, std::vector<std::string>{"binary"});
}

TEST_F(ArmatureDataManagerTest, ContentKeepsItsExactSize)
{
    // The file's bytes after a zero byte are kept in the content (the binary reader needs them); the JSON
    // reader stops at the zero.
    const std::string path = dir + "zero.json";
    // The zero byte is appended as a string of length 1, because a "\0" literal would count as
    // empty text and add nothing. The word after it is not valid JSON, so the read would fail if
    // the parser went past the zero.
    writeFile(path, exportNaming("zero") + std::string(1, '\0') + "garbage");
    store()->addArmatureFileInfo(path.c_str());
    EXPECT_NE(store()->getArmatureData("zero"), nullptr);
}

TEST_F(ArmatureDataManagerTest, ScrambledExportGivesTheSameRecords)
{
    store()->addArmatureFileInfo(fixture("v01.ExportJson").c_str());
    const std::string plain = describeStore();
    // Without the purge the plain records would still be in the store and could hide a failed read
    // of the scrambled copy.
    CCArmatureDataManager::purge();

    std::string bytes = fileText(fixture("v01.ExportJson"));
    // The 16 key bytes repeat, so bytes 0 and 16 are combined with the same one. XOR with the same
    // key undoes itself, which is how the reader gets the text back.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ CCFileUtils::sKey[i % 16]);
    // Same folder depth as the fixture is not needed: the only path-derived value is the particle's
    // folder, which differs, so compare with that part normalised.
    const std::string scrambled = dir + "v01.ExportJson";
    writeFile(scrambled, bytes);
    // Must be set before the file is added, since the bytes are descrambled while it is read.
    director->setNeedEncrypt(true);
    store()->addArmatureFileInfo(scrambled.c_str());
    std::string records = describeStore();
    const std::string from = dir + "fx.plist", to = fixture("fx.plist");
    // Has to stop the test here: replace() throws when it is given npos as its position.
    ASSERT_NE(records.find(from), std::string::npos);
    records.replace(records.find(from), from.size(), to);
    EXPECT_EQ(records, plain);
}

// ---- Sprite sheets ------------------------------------------------------------------------------------------

TEST_F(ArmatureDataManagerTest, ExportInAFolderLoadsItsListedSheetFromThatFolder)
{
    store()->addArmatureFileInfo("anim/hero.ExportJson");
    // The form with one argument switches automatic sheet loading on, so the sheets listed in the
    // export are loaded with it.
    EXPECT_TRUE(store()->isAutoLoadSpriteFile());
    ASSERT_NE(store()->getArmatureData("hero"), nullptr);
    // The sheet is recorded with the export's folder in front, so "hero0.plist" in "anim/" becomes
    // "anim/hero0.plist".
    EXPECT_EQ(store()->getRelativeData("anim/hero.ExportJson")->plistFiles,
              std::vector<std::string>{"anim/hero0.plist"});
    CCSpriteFrame *head = frameNamed("hero0/head.png");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getRect().size.width, 32.0f);
    EXPECT_EQ(head->getTexture()->getPixelsWide(), 64u);
    EXPECT_NE(frameNamed("hero0/leg.png"), nullptr);

    // One call removes the sprite frames and the records of the export. The frames can be found
    // again through the sheet kept in plistFiles.
    store()->removeArmatureFileInfo("anim/hero.ExportJson");
    EXPECT_EQ(frameNamed("hero0/head.png"), nullptr);
    EXPECT_EQ(store()->getArmatureData("hero"), nullptr);
    EXPECT_EQ(store()->getAnimationData("hero"), nullptr);
    EXPECT_EQ(store()->getTextureData("hero0/head.png"), nullptr);
}

TEST_F(ArmatureDataManagerTest, SheetListEndsAtItsFirstNonString)
{
    store()->addArmatureFileInfo("anim/partial.ExportJson");
    // The names before the first entry that is not a string are used; the rest of the list is not
    // looked at.
    EXPECT_EQ(store()->getRelativeData("anim/partial.ExportJson")->plistFiles,
              std::vector<std::string>{"anim/hero0.plist"});
    EXPECT_NE(frameNamed("hero0/body.png"), nullptr);
}

TEST_F(ArmatureDataManagerTest, ThreeArgumentFormLoadsOnlyItsOwnSheetAndRecordsEachCall)
{
    // A copy of the sheet in the scratch folder, so the test can change it between the two calls.
    const std::string plist = dir + "sheet.plist", image = dir + "sheet.png";
    std::filesystem::copy_file(fixture("anim/hero0.plist"), plist);
    std::filesystem::copy_file(fixture("anim/hero0.png"), image);

    // The arguments are image, plist and export. This form switches automatic loading off, so the
    // sheet listed inside hero.ExportJson is not added to the record and plistFiles holds just the
    // one given here.
    store()->addArmatureFileInfo(image.c_str(), plist.c_str(), "anim/hero.ExportJson");
    EXPECT_FALSE(store()->isAutoLoadSpriteFile());
    ASSERT_NE(store()->getArmatureData("hero"), nullptr);
    ASSERT_NE(frameNamed("hero0/arm.png"), nullptr);

    std::string changed = fileText(plist);
    // 13 is the length of "hero0/arm.png". The new name has the same length, and if the old one
    // were missing, replace() would throw and fail the test.
    changed.replace(changed.find("hero0/arm.png"), 13, "hero0/new.png");
    writeFile(plist, changed);
    store()->addArmatureFileInfo(image.c_str(), plist.c_str(), "anim/hero.ExportJson");
    // Listed twice, read once: the cache does not read a sheet it holds.
    EXPECT_EQ(store()->getRelativeData("anim/hero.ExportJson")->plistFiles, (std::vector<std::string>{plist, plist}));
    // The plist on disk names this frame now, so finding it would mean that the sheet had been
    // read again.
    EXPECT_EQ(frameNamed("hero0/new.png"), nullptr);

    // The flag follows the last call: one argument sets it, three arguments clear it.
    store()->addArmatureFileInfo("anim/partial.ExportJson");
    EXPECT_TRUE(store()->isAutoLoadSpriteFile());
    store()->addArmatureFileInfo(image.c_str(), plist.c_str(), "other.ExportJson");
    EXPECT_FALSE(store()->isAutoLoadSpriteFile());
    EXPECT_EQ(store()->getRelativeData("other.ExportJson")->plistFiles, std::vector<std::string>{plist});
}

TEST_F(ArmatureDataManagerTest, SpriteFrameFromFileIsRecordedForItsExport)
{
    // With no export named, the sheet is recorded under the empty path, and removing that path
    // below takes its frames out of the cache.
    store()->addSpriteFrameFromFile("anim/hero0.plist", "anim/hero0.png");
    EXPECT_EQ(store()->getRelativeData("")->plistFiles, std::vector<std::string>{"anim/hero0.plist"});
    ASSERT_NE(frameNamed("hero0/head.png"), nullptr);
    store()->removeArmatureFileInfo("");
    EXPECT_EQ(frameNamed("hero0/head.png"), nullptr);
}

} // namespace
