/*
 * Checks how the sprite frame cache turns sheets into named frames, how long those frames stay,
 * and when a sheet may be read again. The sheets are fixture files or property-list text built in
 * place. A typical test adds a sheet, looks frames up by name, removes them in one of several ways
 * and then adds the same path again. Whether a frame comes back shows if the cache still had the
 * sheet recorded as read. The frame cache, texture cache and director are shared objects, so tests
 * clear or restore state that would change a later result.
 */
#include "sprite_nodes/CCSpriteFrameCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CCDirector.h"
#include "cocoa/CCDictionary.h"
#include "platform/linux/CCEGLView.h"
#include "platform/linux/CCPlistFile.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

std::string sheet(const char *name) { return testsupport::fixturePath(std::string("sheets/") + name); }

// A scratch directory of this test file's own, emptied for every test.
std::string scratch(const char *name)
{
    // The directory is made on demand because SetUp deletes it. Only the directory is created
    // here; the file itself may still be missing, which the tests of missing sheets depend on.
    const std::string dir = testsupport::outputDir() + "/sprite_frame_cache";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

void copyFile(const std::string &from, const std::string &to)
{
    // Without overwrite_existing the copy would throw when the target exists. That happens when a
    // good sheet replaces a malformed one, and when a second case copies sheet.png again.
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the cache opens it.
void writeText(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

// A sheet dictionary parsed from property-list text, owned by the caller.
CCDictionary *parseSheet(const std::string &text)
{
    // The cast gives null when the root is something other than a dictionary, so a caller must
    // check the result before using it.
    return dynamic_cast<CCDictionary *>(ccPlistParse(text.data(), text.size()));
}

// Adds the XML header and the plist element around a body. The body is not checked, so one that
// leaves elements open gives a malformed sheet.
std::string plist(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

class SpriteFrameCacheTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        // A file left by an earlier test would turn a "missing sheet" case into a readable one.
        // Removing a directory that does not exist is not an error.
        std::filesystem::remove_all(testsupport::outputDir() + "/sprite_frame_cache");
        cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    }

    // Used for pointer comparisons: adding a path that is already cached returns the cached
    // texture, so two equal pointers mean one shared texture.
    CCTexture2D *textureOf(const std::string &path) { return CCTextureCache::sharedTextureCache()->addImage(path.c_str()); }

    CCSpriteFrameCache *cache = nullptr;
};

// ---- Sheet formats ------------------------------------------------------------------------------------------

TEST_F(SpriteFrameCacheTest, EachSheetFormatGivesItsFrameGeometry)
{
    // The order counts. Format 1 has to be read before format 2, because the values expected for
    // "shared" below are those of the first sheet that defines it.
    for (const char *name : {"format0.plist", "format1.plist", "format2.plist", "format3.plist"})
        cache->addSpriteFramesWithFile(sheet(name).c_str());

    struct Case
    {
        const char *frame;
        // Rectangle, offset and untrimmed size are all expected in pixels.
        CCRect rect;
        bool rotated;
        CCPoint offset;
        CCSize originalSize;
        // Name of the image beside the fixture sheets whose cached texture the frame must point
        // to.
        const char *texture;
    };
    const Case cases[] = {
        // Format 0: separate numbers; the untrimmed size is taken absolute; no "metadata", so the texture
        // is the sheet name with ".png".
        {"f0_trimmed", CCRect(4, 0, 8, 4), false, CCPoint(1.5f, -1), CCSize(50, 10), "format0.png"},
        {"f0_plain", CCRect(0, 12, 4, 4), false, CCPointZero, CCSizeZero, "format0.png"},
        // Format 1 ignores "rotated"; format 2 honours it.
        {"f1_cell", CCRect(4, 4, 8, 8), false, CCPoint(1, 2), CCSize(10, 12), "sheet.png"},
        {"f2_rotated", CCRect(8, 0, 8, 4), true, CCPoint(0, -1), CCSize(8, 6), "sheet.png"},
        {"f2_upright", CCRect(0, 8, 4, 8), false, CCPointZero, CCSize(4, 8), "sheet.png"},
        // Format 3: the origin of "textureRect" with the size of "spriteSize".
        {"f3_frame", CCRect(2, 4, 10, 20), true, CCPoint(1, -2), CCSize(12, 24), "sheet.png"},
        {"f3_cell", CCRect(12, 0, 4, 4), false, CCPointZero, CCSize(4, 4), "sheet.png"},
        // Both format 1 and format 2 define it: the first sheet read keeps it.
        {"shared", CCRect(0, 0, 4, 4), false, CCPointZero, CCSize(4, 4), "sheet.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.frame);
        // A null frame ends the whole test, not just this case, since the checks after it
        // dereference the pointer.
        CCSpriteFrame *frame = cache->spriteFrameByName(c.frame);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->getRectInPixels().equals(c.rect));
        EXPECT_TRUE(frame->getRect().equals(c.rect)) << "content scale factor 1";
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_TRUE(frame->getOffsetInPixels().equals(c.offset));
        EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(c.originalSize));
        // Compares the pointer, so a second texture loaded from the same image would fail here.
        EXPECT_EQ(frame->getTexture(), textureOf(sheet(c.texture)));
    }
    EXPECT_EQ(cache->spriteFrameByName("no_such_frame"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName(nullptr), nullptr);
}

TEST_F(SpriteFrameCacheTest, FramesAreKeptInPointsAndPixels)
{
    // The sheet's numbers are read as pixels, and points are pixels divided by the scale factor.
    // At 2, the rectangle (2, 4, 10, 20) becomes (1, 2, 5, 10), the offset (1, -2) becomes (0.5,
    // -1) and the size (12, 24) becomes (6, 12).
    director->setContentScaleFactor(2.0f);
    cache->addSpriteFramesWithFile(sheet("format3.plist").c_str());
    CCSpriteFrame *frame = cache->spriteFrameByName("f3_frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRectInPixels().equals(CCRect(2, 4, 10, 20)));
    EXPECT_TRUE(frame->getRect().equals(CCRect(1, 2, 5, 10)));
    EXPECT_TRUE(frame->getOffset().equals(CCPoint(0.5f, -1)));
    EXPECT_TRUE(frame->getOriginalSize().equals(CCSize(6, 12)));
    // Puts the factor back to 1, the only value at which points equal pixels, as the sheet format
    // test expects.
    director->setContentScaleFactor(1.0f);
}

TEST_F(SpriteFrameCacheTest, AliasesResolveUntilRemoved)
{
    cache->addSpriteFramesWithFile(sheet("format3.plist").c_str());
    CCSpriteFrame *frame = cache->spriteFrameByName("f3_frame");
    ASSERT_NE(frame, nullptr);
    // An alias leads to the same frame object, not to a copy of it.
    EXPECT_EQ(cache->spriteFrameByName("f3_alias"), frame);
    EXPECT_EQ(cache->spriteFrameByName("f3_other_alias"), frame);

    // Removing through an alias removes the frame and that alias.
    cache->removeSpriteFrameByName("f3_alias");
    EXPECT_EQ(cache->spriteFrameByName("f3_frame"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("f3_alias"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("f3_other_alias"), nullptr) << "its frame is gone";
    // Only the named frame went; its neighbour from the same sheet stays.
    EXPECT_NE(cache->spriteFrameByName("f3_cell"), nullptr);

    // The sheet may now be read again, which brings the frame back under both names.
    cache->addSpriteFramesWithFile(sheet("format3.plist").c_str());
    EXPECT_NE(cache->spriteFrameByName("f3_alias"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("f3_alias"), cache->spriteFrameByName("f3_frame"));
}

// Frames that cannot be read reliably are left out; the rest of the sheet still counts.
TEST_F(SpriteFrameCacheTest, MalformedSheetDictionariesAddOnlyWellFormedFrames)
{
    struct Case
    {
        const char *name;
        std::string body;
        // A name that must resolve after the sheet is added, or null when the case has none to
        // check. It may be an alias.
        const char *present;
        // A name that must not resolve, or null when there is none to check.
        const char *absent;
    };
    // Each body breaks one rule while the rest stays readable. Frame "u" is well formed, so only
    // format 7 can keep it out. In the alias case the bad entries come before the good ones, which
    // shows that they are skipped and do not end the reading.
    const Case cases[] = {
        {"no frames", "<dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict>", nullptr,
         nullptr},
        {"frames not a dictionary", "<dict><key>frames</key><string>x</string></dict>", nullptr, nullptr},
        {"unsupported format",
         "<dict><key>frames</key><dict><key>u</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
         "</dict><key>metadata</key><dict><key>format</key><integer>7</integer></dict></dict>",
         nullptr, "u"},
        {"entry not a dictionary, aliases not strings",
         "<dict><key>frames</key><dict><key>bad</key><string>x</string>"
         "<key>good</key><dict><key>spriteSize</key><string>{2,2}</string><key>aliases</key>"
         "<array><integer>5</integer><dict/><string>good_alias</string></array></dict></dict>"
         "<key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict>",
         "good_alias", "bad"},
        {"metadata not a dictionary reads as format 0",
         "<dict><key>frames</key><dict><key>zero</key><dict><key>width</key><integer>3</integer></dict></dict>"
         "<key>metadata</key><string>3</string></dict>",
         "zero", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's frames, so a name found below can only come from this
        // dictionary. The last case is not cleared and its frame "zero" is used after the loop.
        cache->removeSpriteFrames();
        CCDictionary *dict = parseSheet(plist(c.body));
        ASSERT_NE(dict, nullptr);
        cache->addSpriteFramesWithDictionary(dict, nullptr);
        // The caller's reference goes before the lookups, so the frames have to stand without the
        // caller keeping the dictionary alive.
        dict->release();
        if (c.present) {
            EXPECT_NE(cache->spriteFrameByName(c.present), nullptr);
        }
        if (c.absent) {
            EXPECT_EQ(cache->spriteFrameByName(c.absent), nullptr);
        }
    }
    // A null dictionary adds nothing and leaves existing frames alone, so "zero" from the last
    // case is still found.
    cache->addSpriteFramesWithDictionary(nullptr, nullptr);
    ASSERT_NE(cache->spriteFrameByName("zero"), nullptr);
    // The entry gave only a width of 3. The missing x, y and height read as 0, hence (0, 0, 3, 0).
    EXPECT_TRUE(cache->spriteFrameByName("zero")->getRectInPixels().equals(CCRect(0, 0, 3, 0)));
}

// ---- Loaded-sheet bookkeeping ---------------------------------------------------------------------------------

TEST_F(SpriteFrameCacheTest, ASheetIsReadOnceUntilFramesGoWithoutNamingIt)
{
    const std::string path = sheet("format2.plist");
    // The texture that the sheet names in its metadata, so the frames of format 2 belong to it.
    CCTexture2D *texture = textureOf(sheet("sheet.png"));
    cache->addSpriteFramesWithFile(path.c_str());
    ASSERT_NE(cache->spriteFrameByName("f2_rotated"), nullptr);

    // Removing by texture leaves the sheet recorded: it is not read again.
    cache->removeSpriteFramesFromTexture(texture);
    EXPECT_EQ(cache->spriteFrameByName("f2_rotated"), nullptr);
    cache->addSpriteFramesWithFile(path.c_str());
    // The path still counts as read, so the second add did nothing even though the frames are
    // gone.
    EXPECT_EQ(cache->spriteFrameByName("f2_rotated"), nullptr);

    // Removing any frame by name forgets every read sheet.
    cache->addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 1, 1)), "loose");
    // "loose" does not come from the sheet at all, yet removing it by name is enough to make
    // format2.plist readable again.
    cache->removeSpriteFrameByName("loose");
    cache->addSpriteFramesWithFile(path.c_str());
    EXPECT_NE(cache->spriteFrameByName("f2_rotated"), nullptr);

    // Removing by file reads the sheet for its names and forgets it.
    cache->removeSpriteFramesFromFile(path.c_str());
    EXPECT_EQ(cache->spriteFrameByName("f2_upright"), nullptr);
    // This overload takes the texture from the caller. The frame coming back also shows that the
    // removal by file had dropped the record of the path.
    cache->addSpriteFramesWithFile(path.c_str(), texture);
    EXPECT_NE(cache->spriteFrameByName("f2_upright"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("f2_upright")->getTexture(), texture);

    // Removing by dictionary leaves other sheets' frames.
    cache->addSpriteFramesWithFile(sheet("format1.plist").c_str());
    // Unlike the result of parseSheet, this dictionary is autoreleased, so the test does not
    // release it.
    CCDictionary *dict = CCDictionary::createWithContentsOfFile(path.c_str());
    ASSERT_NE(dict, nullptr);
    // Removal goes by the names in the dictionary, not by which sheet supplied a frame.
    cache->removeSpriteFramesFromDictionary(dict);
    EXPECT_EQ(cache->spriteFrameByName("f2_rotated"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("shared"), nullptr) << "both sheets name it";
    EXPECT_NE(cache->spriteFrameByName("f1_cell"), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovingUnusedFramesKeepsRetainedOnes)
{
    cache->addSpriteFramesWithFile(sheet("format2.plist").c_str());
    CCSpriteFrame *kept = cache->spriteFrameByName("f2_upright");
    ASSERT_NE(kept, nullptr);
    // Gives the frame a second owner beside the cache, which keeps it from counting as unused.
    kept->retain();
    CCSprite *sprite = CCSprite::createWithSpriteFrameName("f2_rotated");
    ASSERT_NE(sprite, nullptr);

    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->spriteFrameByName("f2_upright"), kept);
    EXPECT_EQ(cache->spriteFrameByName("shared"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("f2_rotated"), nullptr) << "a sprite shows a frame without holding it";

    // Something went, so the sheet is read again (its kept frame stays the same object).
    cache->addSpriteFramesWithFile(sheet("format2.plist").c_str());
    // "shared" had been removed as unused, so finding it proves that the sheet was read a second
    // time.
    EXPECT_NE(cache->spriteFrameByName("shared"), nullptr);
    // Reading a sheet again does not replace a frame whose name is still in the cache.
    EXPECT_EQ(cache->spriteFrameByName("f2_upright"), kept);
    kept->release();

    cache->removeSpriteFrames();
    EXPECT_EQ(cache->spriteFrameByName("f2_upright"), nullptr);
    cache->addSpriteFramesWithFile(sheet("format2.plist").c_str());
    EXPECT_NE(cache->spriteFrameByName("f2_upright"), nullptr) << "removing everything forgets the sheets";
}

// A missing or unreadable sheet, or one whose image is missing, adds nothing and is not recorded: once
// the file is there, the same call reads it.
TEST_F(SpriteFrameCacheTest, ASheetThatCannotBeReadIsTriedAgainLater)
{
    struct Case
    {
        const char *name;
        // When false, no file is written and the path is simply missing.
        bool writeBrokenSheet;
        // Selects the overload that is handed a texture, so the cache has no image to load for the
        // sheet.
        bool withTexture;
    };
    const Case cases[] = {
        {"missing sheet", false, false},
        {"malformed sheet", true, false},
        {"missing sheet, texture given", false, true},
        {"malformed sheet, texture given", true, true},
    };
    CCTexture2D *texture = textureOf(sheet("sheet.png"));
    // Numbers the files late0.plist, late1.plist and so on. Each case gets its own path, so a path
    // recorded by one case cannot affect the next.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cache->removeSpriteFrames();
        const std::string path = scratch(("late" + std::to_string(n++) + ".plist").c_str());
        // The body opens two dictionaries and closes neither, so the closing plist tag does not
        // match and the parser fails.
        if (c.writeBrokenSheet)
            writeText(path, plist("<dict><key>frames</key><dict>"));
        // The same call runs before and after the file appears, so only the file's state can
        // explain the different outcome.
        auto add = [&] {
            if (c.withTexture)
                cache->addSpriteFramesWithFile(path.c_str(), texture);
            else
                cache->addSpriteFramesWithFile(path.c_str());
        };
        // The capture covers only the failing call, so the message must come from that call.
        testing::internal::CaptureStdout();
        add();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Tern2d: CCSpriteFrameCache: cannot read the sprite sheet"), std::string::npos) << log;
        EXPECT_EQ(cache->spriteFrameByName("f1_cell"), nullptr);

        copyFile(sheet("format1.plist"), path);
        // The sheet names sheet.png, which is looked for beside the sheet. The copy is needed only
        // when the cache loads the image itself.
        if (!c.withTexture)
            copyFile(sheet("sheet.png"), scratch("sheet.png"));
        add();
        EXPECT_NE(cache->spriteFrameByName("f1_cell"), nullptr);
    }
}

TEST_F(SpriteFrameCacheTest, ASheetWhoseImageIsMissingIsTriedAgainLater)
{
    const std::string path = scratch("noimage.plist");
    copyFile(sheet("format0.plist"), path); // its texture would be noimage.png, not there yet
    testing::internal::CaptureStdout();
    cache->addSpriteFramesWithFile(path.c_str());
    const std::string log = testing::internal::GetCapturedStdout();
    // The sheet itself parses here, so the failure is reported as one of the texture and not of
    // the sheet.
    EXPECT_NE(log.find("cannot load the texture"), std::string::npos) << log;
    EXPECT_EQ(cache->spriteFrameByName("f0_plain"), nullptr);

    const std::string image = scratch("other.png");
    // other.png is never created. The sheet must stay unrecorded after this failure too, or the
    // add further down would be skipped.
    cache->addSpriteFramesWithFile(path.c_str(), image.c_str());
    EXPECT_EQ(cache->spriteFrameByName("f0_plain"), nullptr) << "a named image that cannot be loaded";

    copyFile(sheet("format0.png"), scratch("noimage.png"));
    cache->addSpriteFramesWithFile(path.c_str());
    ASSERT_NE(cache->spriteFrameByName("f0_plain"), nullptr);
    // The texture's name was derived from the sheet's own: noimage.plist gives noimage.png in the
    // same directory.
    EXPECT_EQ(cache->spriteFrameByName("f0_plain")->getTexture(), textureOf(scratch("noimage.png")));
}

// ---- Sprites by frame name and the director's purge ---------------------------------------------------------

TEST_F(SpriteFrameCacheTest, SpritesAreMadeByFrameNameOrAlias)
{
    cache->addSpriteFramesWithFile(sheet("format3.plist").c_str());
    CCSprite *sprite = CCSprite::createWithSpriteFrameName("f3_alias");
    ASSERT_NE(sprite, nullptr);
    // The sprite was made through the alias but compares equal to the frame looked up under its
    // real name.
    EXPECT_TRUE(sprite->isFrameDisplayed(cache->spriteFrameByName("f3_frame")));
    // The content size is the frame's untrimmed size (12, 24), not its rectangle of 10 by 20.
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(12, 24)));
    EXPECT_TRUE(sprite->isTextureRectRotated());

    EXPECT_EQ(CCSprite::createWithSpriteFrameName("no_such_frame"), nullptr);
    EXPECT_EQ(CCSprite::createWithSpriteFrameName(nullptr), nullptr);

    // Made with new, so the test owns it and releases it. A failed initialisation leaves the
    // sprite fit for another attempt.
    CCSprite *bare = new CCSprite();
    EXPECT_FALSE(bare->initWithSpriteFrameName("no_such_frame"));
    EXPECT_TRUE(bare->initWithSpriteFrameName("f3_cell"));
    EXPECT_TRUE(bare->getTextureRect().equals(CCRect(12, 0, 4, 4)));
    bare->release();
}

TEST_F(SpriteFrameCacheTest, TheDirectorPurgesTheCache)
{
    cache->addSpriteFramesWithFile(sheet("format1.plist").c_str());
    const std::string image = sheet("sheet.png");
    // textureForKey only looks the texture up. Calling addImage here would load it again and hide
    // whether the purge had dropped it.
    ASSERT_NE(CCTextureCache::sharedTextureCache()->textureForKey(image.c_str()), nullptr);
    // Only the frames hold the sheet's texture: purging cached data drops both.
    director->purgeCachedData();
    // The shared cache is fetched again after the purge instead of going through the `cache`
    // field, so the check does not rely on the old object still existing.
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("f1_cell"), nullptr);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->textureForKey(image.c_str()), nullptr)
        << "the frames let go of the texture first, so it counted as unused";

    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet("format1.plist").c_str());
    ASSERT_NE(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("f1_cell"), nullptr);
    testsupport::purgeDirector();
    // The fixture's pointer has to be replaced, because the director it referred to has been
    // purged. The new one gets a view on the same surface.
    director = CCDirector::sharedDirector();
    director->setOpenGLView(new CCEGLView(&surface()));
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName("f1_cell"), nullptr);
}

} // namespace
