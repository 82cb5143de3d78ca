// Notifications, file lookup, settings, images and the colour interface driven from Lua, on real
// directories under a scratch home.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "defaults/UserDefaultsStore.h"
#include "image/PngFile.h"
#include "platform/CCFileUtils.h"
#include "support/user_default/CCUserDefault.h"

using namespace tern2d;

namespace {

void writeFile(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string &path)
{
    // A file that cannot be opened reads as an empty string and raises no error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 4 x 2 opaque PNG whose first pixel is (r, 20, 30); the others are distinct colours.
std::string writeQuadPng(const std::string &path, uint8_t r)
{
    host::RgbaImage image;
    image.width = 4;
    image.height = 2;
    for (int i = 0; i < 8; ++i) {
        // Past the first pixel, red is 30 * i: the last one, i = 7, is (210, 27, 100). No computed
        // value exceeds 255, so the casts lose nothing.
        const uint8_t pixel[] = {static_cast<uint8_t>(i == 0 ? r : 30 * i), static_cast<uint8_t>(20 + i),
                                 static_cast<uint8_t>(30 + 10 * i), 255};
        image.pixels.insert(image.pixels.end(), pixel, pixel + 4);
    }
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_TRUE(host::writePng(path, image));
    return readFile(path);
}

class FilesImagesTest : public luatest::DirectorLuaTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the Lua state and the scratch home used below are
        // ready only after it.
        DirectorLuaTest::SetUp();
        ASSERT_EQ(run(kScriptHelpers), "");
        lua_pushstring(L, home.c_str());
        lua_setglobal(L, "home");
    }
};

TEST_F(FilesImagesTest, ScriptObserversKeepTheFirstAndHearTheirName)
{
    // The second function is refused because the target already observes that name. Apart from its
    // own block only a weak table refers to it, so weak[1] turning nil after the collection proves
    // that the refused registration left no reference behind. An observer without a target hears
    // its name whichever object is posted, and removeAllObservers answers how many it removed,
    // here 1.
    ASSERT_EQ(run(R"(
        centre = CCNotificationCenter:sharedNotificationCenter()
        local target = CCNode:create()
        local weak = setmetatable({}, { __mode = "v" })
        centre:registerScriptObserver(target, function(name, more) record("first", name, more) end, "n")
        local id = centre:getObserverHandlerByName("n")
        do
          local second = function(name) record("second", name) end
          weak[1] = second
          centre:registerScriptObserver(target, second, "n")
        end
        collectgarbage("collect"); collectgarbage("collect")
        record(id > 0, centre:getObserverHandlerByName("n") == id, weak[1])
        centre:postNotification("n")
        centre:postNotification("other")
        centre:postNotification("n", nil)
        record(centre:getObserverHandlerByName(""), centre:getObserverHandlerByName(nil), centre:getScriptHandler())
        centre:registerScriptObserver(nil, function(name) record("any", name) end, "m")
        centre:postNotification("m", target)
        record(centre:removeAllObservers(target))
        centre:postNotification("n")
        centre:unregisterScriptObserver(nil, "m")
        centre:postNotification("m")
        record(fails(centre.registerScriptObserver, centre, target, nil, "x"))
        record(fails(centre.postNotification, centre, {}))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true true nil", "first n nil", "first n nil", "-1 -1 0", "any m",
                                                   "1", "error in function 'registerScriptObserver'.",
                                                   "error in function 'postNotification'."}));
}

// The shared centre is pushed as a tracked engine object: delete is refused, and a purge detaches it.
TEST_F(FilesImagesTest, SharedAndSeparateCentres)
{
    // A separate centre hears only its own posts, so the shared "n" passes it by. Both delete and
    // the purge leave the old Lua value in place but without an object, and calls on it then fail
    // as an invalid self. The shared centre made after the purge is a different Lua value.
    ASSERT_EQ(run(R"(
        local shared = CCNotificationCenter:sharedNotificationCenter()
        record(rawequal(shared, CCNotificationCenter:sharedNotificationCenter()), fails(shared.delete, shared))
        local own = CCNotificationCenter:new_local()
        own:registerScriptObserver(nil, function(name) record("own", name) end, "n")
        shared:postNotification("n")
        own:postNotification("n")
        local made = CCNotificationCenter:new()
        made:delete()
        record(fails(made.postNotification, made, "n"))
        CCNotificationCenter:purgeNotificationCenter()
        record(fails(shared.postNotification, shared, "n"))
        record(rawequal(shared, CCNotificationCenter:sharedNotificationCenter()))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true object still held elsewhere, not destroyed in function 'delete'",
                                                   "own n", "invalid 'self' in function 'postNotification'",
                                                   "invalid 'self' in function 'postNotification'", "false"}));
}

// As start-up sets them: the documents directory first, then the bundle.
TEST_F(FilesImagesTest, LookupPrefersTheDocumentsAndAppendsSearchPaths)
{
    const std::string docs = home + "/Documents/", extra = home + "/extra/";
    writeFile(docs + "a.txt", "docs");
    writeFile(bundle + "/a.txt", "bundle");
    writeFile(bundle + "/b.txt", "bundle");
    writeFile(bundle + "/c.txt", "bundle");
    writeFile(extra + "c.txt", "extra");
    writeFile(extra + "d.txt", "extra");
    CCFileUtils::sharedFileUtils()->setSearchPaths({docs, bundle + "/"});
    lua_pushstring(L, extra.c_str());
    lua_setglobal(L, "extra");
    // a.txt exists in both places and comes from the documents, the first path. The added path
    // goes to the end, so c.txt still comes from the bundle and only d.txt from the extra
    // directory. A name found nowhere is returned unchanged. A relative file keeps the directory
    // of the file it is relative to, giving sheets/b.png. After the purge, files is detached, and
    // the new shared object finds the bundle without setSearchPaths being called again.
    ASSERT_EQ(run(R"(
        files = CCFileUtils:sharedFileUtils()
        record(files:fullPathForFilename("a.txt"))
        record(files:fullPathForFilename("b.txt"))
        files:addSearchPath(extra)
        record(files:fullPathForFilename("c.txt"))
        record(files:fullPathForFilename("d.txt"))
        record(files:fullPathForFilename("none.txt"))
        record(files:getWritablePath())
        record(files:fullPathFromRelativeFile("b.png", "sheets/a.plist"))
        files:setPopupNotify(false); record(files:isPopupNotify()); files:setPopupNotify(true)
        record(files:fullPathForFilename(nil), files:fullPathFromRelativeFile(nil, nil))
        files:addSearchPath(nil); files:addSearchResolutionsOrder(nil); files:loadFilenameLookupDictionaryFromFile(nil)
        files:loadFilenameLookupDictionaryFromFile("missing.plist"); files:purgeCachedEntries()
        CCFileUtils:purgeFileUtils()
        record(fails(files.getWritablePath, files))
        record(CCFileUtils:sharedFileUtils():fullPathForFilename("b.txt"))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{docs + "a.txt", bundle + "/b.txt", bundle + "/c.txt",
                                                   extra + "d.txt", "none.txt", home + "/Documents/", "sheets/b.png",
                                                   "false", " ", "invalid 'self' in function 'getWritablePath'",
                                                   bundle + "/b.txt"}));
}

TEST_F(FilesImagesTest, SettingsSurviveAFreshStoreAndMissingKeysGiveDefaults)
{
    // The values are chosen for their conversions: nil is stored as false or as empty text, -7.9
    // is cut to -7, and 1e12 is held at the largest int, 2147483647. The float 0.1 comes back as
    // 0.10000000149012, the double as 0.1. A nil key is accepted by the setters, and reading it
    // gives the defaults.
    ASSERT_EQ(run(R"(
        settings = CCUserDefault:sharedUserDefault()
        record(settings:getBoolForKey("none"), settings:getIntegerForKey("none"), settings:getFloatForKey("none"),
               settings:getDoubleForKey("none"), "[" .. settings:getStringForKey("none") .. "]")
        settings:setBoolForKey("b", true); settings:setBoolForKey("nb", nil)
        settings:setIntegerForKey("i", -7.9); settings:setIntegerForKey("big", 1e12)
        settings:setFloatForKey("f", 0.1); settings:setDoubleForKey("d", 0.1)
        settings:setStringForKey("s", "text"); settings:setStringForKey("e", nil)
        settings:setBoolForKey(nil, true); settings:setStringForKey(nil, "x")
        record(settings:getBoolForKey(nil), settings:getStringForKey(nil) == "")
        record(settings:flush(), type(CCUserDefault:getXMLFilePath()))
    )"),
              "");
    // The shared object is dropped and the store reloaded after the flush, so the values read next
    // do not come from the old object. The global settings outlives it in Lua to show that it is
    // now detached.
    CCUserDefault::purgeSharedUserDefault();
    host::UserDefaultsStore::standard().reload();
    ASSERT_EQ(run(R"(
        record(fails(settings.getBoolForKey, settings, "b"))
        local fresh = CCUserDefault:sharedUserDefault()
        record(fresh:getBoolForKey("b"), fresh:getBoolForKey("nb"), fresh:getIntegerForKey("i"),
               fresh:getIntegerForKey("big"), fresh:getFloatForKey("f"), fresh:getDoubleForKey("d"),
               fresh:getStringForKey("s"), "[" .. fresh:getStringForKey("e") .. "]")
        CCUserDefault:purgeSharedUserDefault()
        record(fails(fresh.flush, fresh))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"false 0 0 0 []", "false true", "true string",
                                                   "invalid 'self' in function 'getBoolForKey'",
                                                   "true false -7 2147483647 0.10000000149012 0.1 text []",
                                                   "invalid 'self' in function 'flush'"}));
}

TEST_F(FilesImagesTest, FlushReportsAFailedWrite)
{
    // The preferences directory cannot be made where a file stands in its way.
    writeFile(home + "/Library", "in the way");
    // The setter raises no error; the failure shows only in the answer of flush.
    ASSERT_EQ(run(R"(
        local settings = CCUserDefault:sharedUserDefault()
        settings:setIntegerForKey("i", 1)
        record(settings:flush())
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"false"}));
}

TEST_F(FilesImagesTest, ImagesLoadSaveAndReportTheirPixels)
{
    const std::string docs = home + "/Documents/";
    writeQuadPng(docs + "quad.png", 10);
    writeQuadPng(docs + "dark.png", 0);
    // getDataLen answers 4 x 2 = 8, the number of pixels, although the RGBA data takes 32 bytes.
    // getData gives a string that ends at the first zero byte, so dark.png, whose first red is 0,
    // yields an empty one. Saving below quad.png fails because a file stands where a directory is
    // needed. The constants live in the class table, so the global kAlignCenter is nil.
    ASSERT_EQ(run(R"(
        local image = CCImage:new_local()
        record(image:getData(), image:getDataLen(), image:saveToFile(home .. "/Documents/empty.png"))
        record(image:initWithImageFile(home .. "/Documents/quad.png"))
        record(image:getDataLen(), image:getWidth(), image:getHeight(), image:getBitsPerComponent(), image:hasAlpha(),
               image:isPremultipliedAlpha())
        local data = image:getData()
        record(data:byte(1), data:byte(2), data:byte(3), data:byte(4))
        record(image:saveToFile(home .. "/Documents/rgb.png"), image:saveToFile(home .. "/Documents/rgba.png", false))
        record(image:saveToFile(home .. "/Documents/quad.png/x.png"), image:saveToFile(nil))
        local dark = CCImage()
        record(dark:initWithImageFileThreadSafe(home .. "/Documents/dark.png"), "[" .. dark:getData() .. "]")
        record(dark:initWithImageFile(nil), dark:initWithImageFile("missing.png"), dark:initWithImageFile(home))
        record(CCImage.kAlignCenter, CCImage.kFmtPng, CCImage.kFmtUnKnown, rawget(_G, "kAlignCenter"))
        local text = CCImage:new()
        record(text:initWithString("Hi", 0, 0, CCImage.kAlignLeft, nil, 20), text:getWidth() > 0)
        record(text:initWithString(nil))
        text:release()
    )"),
              "");
    EXPECT_EQ(records(),
              (std::vector<std::string>{"nil 0 false", "true", "8 4 2 8 true true", "10 20 30 255", "true true",
                                        "false false", "true []", "false false false", "51 1 5 nil", "true true",
                                        "false"}));

    // Saved without alpha by default: libpng reads three channels with the loaded colours.
    for (const auto &[file, channels] : {std::pair<const char *, int>{"rgb.png", 3}, {"rgba.png", 4}}) {
        png_image read;
        // libpng's simplified reader requires a zeroed structure with the version filled in before
        // the first call.
        std::memset(&read, 0, sizeof read);
        read.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&read, (docs + file).c_str())) << file;
        // The channel count has to be read here, while format still describes the file; the
        // assignment below replaces it with the layout wanted for reading.
        EXPECT_EQ(PNG_IMAGE_SAMPLE_CHANNELS(read.format), channels) << file;
        EXPECT_EQ(read.width, 4u);
        EXPECT_EQ(read.height, 2u);
        // Both files are read as three bytes per pixel, so the same offsets serve for each: the
        // buffer is 4 x 2 x 3 = 24 bytes and the last pixel starts at 21. The picture is opaque,
        // so dropping alpha leaves the colours as they are.
        read.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(read));
        ASSERT_TRUE(png_image_finish_read(&read, nullptr, pixels.data(), 0, nullptr)) << file;
        EXPECT_EQ(pixels[0], 10);
        EXPECT_EQ(pixels[1], 20);
        EXPECT_EQ(pixels[2], 30);
        EXPECT_EQ(pixels[7 * 3], 210); // the last pixel: 30 * 7
        EXPECT_EQ(pixels[7 * 3 + 2], 100);
    }
}

// initWithImageData reads no further than the bytes behind a full userdata; a light userdata's length is
// taken as given; truncated or corrupt bytes give false.
TEST_F(FilesImagesTest, ImageDataStaysWithinItsBytes)
{
    const std::string png = writeQuadPng(home + "/Documents/quad.png", 10);
    // The block is exactly as long as the PNG, so a read that trusted a larger length would leave
    // it.
    void *block = lua_newuserdata(L, png.size());
    std::memcpy(block, png.data(), png.size());
    lua_setglobal(L, "bytes");
    std::string corrupt = png;
    // The first 40 bytes keep the signature and the header chunk intact, and the last 12 are the
    // closing chunk. The damage lies between them, so the data still looks like a PNG at the start
    // and fails only while it is decoded. The length is unchanged, so size fits both blocks.
    for (size_t i = 40; i < corrupt.size() - 12; ++i) {
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    }
    void *bad = lua_newuserdata(L, corrupt.size());
    std::memcpy(bad, corrupt.data(), corrupt.size());
    lua_setglobal(L, "corrupt");
    // A light userdata is a bare pointer without a length, so png has to stay alive and unchanged
    // until the script has run.
    lua_pushlightuserdata(L, const_cast<char *>(png.data()));
    lua_setglobal(L, "light");
    lua_pushinteger(L, static_cast<lua_Integer>(png.size()));
    lua_setglobal(L, "size");
    // Lengths far beyond the block still load, because they are cut to its real size. 30 bytes end
    // inside the PNG header and -1 is no length, so both give false. Raw data of 4 x 2 pixels
    // needs 4 x 2 x 4 = 32 bytes: with 32 the PNG's own bytes pass as pixels, and with 31 the call
    // is refused. A Lua string is not accepted as data and raises an error.
    ASSERT_EQ(run(R"(
        local image = CCImage()
        record(image:initWithImageData(bytes, size), image:getWidth(), image:getHeight())
        record(CCImage():initWithImageData(bytes, size * 1000), CCImage():initWithImageData(bytes, 1e12))
        record(CCImage():initWithImageData(bytes, 30), CCImage():initWithImageData(bytes, -1),
               CCImage():initWithImageData(corrupt, size), CCImage():initWithImageData(nil, size))
        record(CCImage():initWithImageData(light, size, CCImage.kFmtPng), CCImage():initWithImageData(light, 30))
        record(CCImage():initWithImageData(bytes, 32, CCImage.kFmtRawData, 4, 2, 8),
               CCImage():initWithImageData(bytes, 31, CCImage.kFmtRawData, 4, 2))
        record(fails(image.initWithImageData, image, "text", 4))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true 4 2", "true true", "false false false false",
                                                   "true false", "true false", "error in function 'initWithImageData'."}));
}

TEST_F(FilesImagesTest, ColourInterfaceOfANode)
{
    // Opacity is kept in one byte, so 300 becomes 300 - 256 = 44. colour was fetched before
    // setColor and still shows 10 and 20: it refers to the node's own colour and is no copy, which
    // is why reading it fails once the node is deleted. The updates multiply by the parent's
    // values: -1 becomes 255 and leaves 44, red gives 10 x 0 / 255 = 0 and green 20 x 255 / 255 =
    // 20.
    ASSERT_EQ(run(R"(
        local node = CCNodeRGBA:new()
        local face = node.__CCRGBAProtocol__
        face:setOpacity(300)
        record(face:getOpacity(), node:getOpacity(), face:getDisplayedOpacity())
        local colour = face:getColor()
        face:setColor(c3(10, 20, 30))
        record(tolua.type(colour), colour.r, colour.g, face:getDisplayedColor().b)
        record(fails(face.setColor, face, nil))
        -- A plain node's colours are never premultiplied: the flag stays off.
        face:setCascadeColorEnabled(true); face:setCascadeOpacityEnabled(true); face:setOpacityModifyRGB(true)
        record(face:isCascadeColorEnabled(), face:isCascadeOpacityEnabled(), face:isOpacityModifyRGB())
        face:updateDisplayedOpacity(-1); face:updateDisplayedColor(c3(0, 255, 255))
        record(face:getDisplayedOpacity(), face:getDisplayedColor().r, face:getDisplayedColor().g)
        node:delete()
        record(fails(face.getOpacity, face), fails(function() return colour.r end))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"44 44 44", "const ccColor3B 10 20 30", "error in function 'setColor'.",
                                                   "true true false", "44 0 20",
                                                   "invalid 'self' in function 'getOpacity' "
                                                   "invalid 'self' in accessing variable 'r'"}));
}

TEST_F(FilesImagesTest, CoverageCallsEveryName)
{
    // An empty list means that no call in the group went wrong; otherwise its strings are printed
    // with the failure.
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("files_images"), "files_images");
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
