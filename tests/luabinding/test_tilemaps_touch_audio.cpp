// Progress timers, text fields, tile maps, touches, sets, boxed integers and the audio engine driven from
// Lua on the headless surface: the tile-map fixtures of tests/fixtures/tmx/, a 16 x 16 image of four
// coloured quadrants, and a short tone on OpenAL's silent output.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include <AL/al.h>
#include <GLES2/gl2.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SimpleAudioEngine.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCSet.h"
#include "dispatch/MainQueue.h"
#include "image/PngFile.h"
#include "layers_scenes_transitions_nodes/CCLayer.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCPlatformMacros.h"
#include "openal/CDAudioManager.h"
#include "platform/linux/CCEGLView.h"
#include "support/ImageCompare.h"
#include "text_input_node/CCIMEDispatcher.h"
#include "tilemap_parallax_nodes/CCTMXLayer.h"
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "touch_dispatcher/CCTouch.h"
#include "ui/Keyboard.h"
#include "ui/Window.h"

using namespace tern2d;

namespace {

// A mono 16-bit wave file of `frames` samples of a square tone at 8000 Hz.
void writeTone(const std::string &path, int frames)
{
    // The whole file is put together in memory: the RIFF header, a format chunk, then the data
    // chunk with the samples. Both sizes follow from the frame count, so nothing has to be patched
    // afterwards.
    std::vector<uint8_t> bytes;
    auto u32 = [&](uint32_t v) {
        // Wave fields are little-endian, and shifting writes the low byte first on any host: 8000,
        // which is 0x1F40, becomes 40 1F 00 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Copies exactly four characters and drops the terminator, which is why the format tag below
    // carries a space at its end.
    auto tag = [&](const char *t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // The size counts what follows this field: 4 bytes for "WAVE", 8 + 16 for the format chunk, 8
    // for the data chunk's header and two per sample. 1600 frames give 3236.
    u32(36 + 2 * frames);
    tag("WAVE");
    tag("fmt ");
    // Sixteen bytes of format follow: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second, 2 bytes a frame and 16 bits a sample. The byte rate is the sample rate times the
    // frame size, so these have to change together.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    tag("data");
    u32(2 * frames);
    // The sign flips every nine samples: 0 to 8 are -8000, 9 to 17 are 8000. A period of 18
    // samples at 8000 Hz is a tone of about 444 Hz. The cast keeps the two's complement bits, so
    // -8000 is stored as 0xE0C0.
    for (int i = 0; i < frames; ++i)
        u16(static_cast<uint16_t>((i / 9) % 2 ? 8000 : -8000));
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk when the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

// A layer that keeps a copy of the touches of the last event it heard.
class TouchKeeper : public CCLayer
{
public:
    // The keeper owns the copy it holds, so a test may read the pointer while the keeper lives but
    // must not release it. It is null until the first event.
    ~TouchKeeper() override { CC_SAFE_RELEASE(touches); }
    // Began and moved events replace the copy. The end of a touch is not overridden, so the last
    // copy stays readable after the finger lifts.
    void ccTouchesBegan(CCSet *set, CCEvent *) override { keep(set); }
    void ccTouchesMoved(CCSet *set, CCEvent *) override { keep(set); }
    CCSet *touches = nullptr;

private:
    void keep(CCSet *set)
    {
        CC_SAFE_RELEASE(touches);
        // The copy arrives with a reference of its own, which the keeper takes over, so there is
        // no retain here. The previous copy has to be released first or it would leak.
        touches = set->copy();
    }
};

// Gives each test a script directory holding the quadrant image, the tile-map files and the tone,
// and an empty running scene that scripts reach as the global `scene`. Scripts name the files
// without a directory. Fatal failures in set-up skip the test body but not the tear-down, which
// therefore has to cope with a set-up that stopped half-way.
class TileMapTouchAudioTest : public luatest::DirectorLuaTest
{
protected:
    void SetUp() override
    {
        DirectorLuaTest::SetUp();
        host::MainQueue::shared().bindToCurrentThread();
        ASSERT_EQ(run(kScriptHelpers), "");
        ASSERT_TRUE(writeQuadrants(scriptDir + "/q.png"));
        for (const char *name : {"small.tmx", "tiles.png", "map.tga"}) {
            // Without an overwrite option copy_file throws when the target exists, so the script
            // directory must not already hold these names.
            std::filesystem::copy_file(std::string(VANTOR_FIXTURES_DIR) + "/tmx/" + name, scriptDir + "/" + name);
        }
        // 1600 samples at 8000 Hz last 0.2 seconds, so a test that looks at a sound for longer has
        // to loop it.
        writeTone(scriptDir + "/tone.wav", 1600);
        // Left global on purpose: the test scripts are separate chunks and add their nodes to it
        // by name.
        ASSERT_EQ(run("scene = CCScene:create(); CCDirector:sharedDirector():runWithScene(scene)"), "");
        frame();
    }
    void TearDown() override
    {
        // Runs after every test, including the audio test, which has ended the engine itself and
        // then asked for a new shared one.
        TernAudio::SimpleAudioEngine::end();
        CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(nullptr);
        // The last subview is looked up afresh on each pass because removing it changes the very
        // list being walked. The text-field test is one that leaves a view here.
        while (!host::ui::Window::main().subviews().empty()) {
            host::ui::Window::main().subviews().back()->removeFromSuperview();
        }
        DirectorLuaTest::TearDown();
        // The queue is shared by all tests, so it is cleared last, after the base tear-down has
        // had its chance to add work.
        host::MainQueue::shared().clear();
    }

    // Reads the surface anew on each call. What a script changed shows up after the next frame(),
    // so tests draw first and capture afterwards.
    host::RgbaImage capture()
    {
        host::RgbaImage image;
        image.width = surface->width();
        image.height = surface->height();
        image.pixels = surface->readPixels();
        return image;
    }
    // `tmxText`, the text of small.tmx, and `dir`, the directory of its tileset image.
    void setTmxGlobals()
    {
        std::ifstream file(scriptDir + "/small.tmx");
        // The extra parentheses round the first iterator are needed: without them the line would
        // declare a function instead of a string.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Pushed with its length, so the script gets the text byte for byte.
        lua_pushlstring(L, text.data(), text.size());
        lua_setglobal(L, "tmxText");
        lua_pushstring(L, scriptDir.c_str());
        lua_setglobal(L, "dir");
    }
    // The `ground` layer of the one map in the running scene.
    CCTMXLayer *groundLayer()
    {
        // Takes the scene's first child, so the map must be added before any other node. A child
        // of another type gives null through the cast, as does a map without that layer, and the
        // caller has to check.
        CCObject *child = director->getRunningScene()->getChildren()->objectAtIndex(0);
        CCTMXTiledMap *map = dynamic_cast<CCTMXTiledMap *>(child);
        return map ? map->layerNamed("ground") : nullptr;
    }
};

TEST_F(TileMapTouchAudioTest, ATMXMapGivesItsLayersPropertiesObjectsAndPositions)
{
    // The script below parses the same map from text, so both globals must be set before it runs.
    setTmxGlobals();
    // Names with a zero byte cross as C strings and are cut there: "gro\0und" becomes "gro",
    // length 3. Lookups that find nothing and files or XML that cannot be loaded give nil instead
    // of an error. Parsing into an existing map info adds to it: its 2 layers stay 2 after the
    // malformed text, and become 4 after the good one.
    ASSERT_EQ(run(R"(
        local map = CCTMXTiledMap:create("small.tmx")
        local ground = map:layerNamed("ground")
        record(tolua.type(map), tolua.type(ground), map:getMapSize().width, map:getTileSize().height,
               map:getMapOrientation() == CCTMXOrientationOrtho)
        record(ground:tileGIDAt(CCPoint(0, 0)), ground:tileGIDAt(CCPoint(1, 0)), ground:tileGIDAt(CCPoint(0, 1)),
               ground:tileGIDAt(CCPoint(3, 3)), map:layerNamed("marks"):tileGIDAt(CCPoint(3, 3)))
        record(map:propertyNamed("title"):getCString(), ground:propertyNamed("depth"):getCString(),
               map:propertyNamed("none"), map:layerNamed("none"), map:objectGroupNamed("none"))
        local things = map:objectGroupNamed("things")
        local chest = things:objectNamed("chest")
        record(things:getGroupName(), things:propertyNamed("layer"):getCString(), chest:valueForKey("type"):getCString(),
               chest:valueForKey("x"):getCString(), chest:valueForKey("y"):getCString(),
               chest:valueForKey("gold"):getCString(), things:objectNamed("none"))
        record(map:propertiesForGID(3):valueForKey("kind"):getCString(), map:propertiesForGID(1))
        local p = ground:positionAt(CCPoint(1, 0))
        record(p.x, p.y, ground:getLayerSize().width, ground:getMapTileSize().width, ground:getLayerOrientation())
        local info = ground:getTileSet()
        local r = info:rectForGID(6)
        record(r.origin.x, r.origin.y, r.size.width)

        local marks = map:layerNamed("marks")
        marks:setLayerName("ground")
        record(marks:getLayerName())
        marks:setLayerName("gro\0und")
        things:setGroupName("a\0b")
        record(marks:getLayerName(), things:getGroupName(), #marks:getLayerName())

        record(CCTMXTiledMap:create("missing.tmx"), CCTMXTiledMap:create(nil))
        local text = tmxText
        local again = CCTMXTiledMap:createWithXML(text, dir)
        record(again and again:layerNamed("ground"):tileGIDAt(CCPoint(3, 3)), again and again:getTileSize().width)
        record(CCTMXTiledMap:createWithXML("<map width='2'", "."), CCTMXTiledMap:createWithXML("", "."),
               CCTMXMapInfo:formatWithXML("<map><layer></map>", "."), CCTMXMapInfo:formatWithTMXFile("missing.tmx"))
        local mapInfo = CCTMXMapInfo:formatWithTMXFile("small.tmx")
        record(mapInfo:getLayers():count(), mapInfo:parseXMLString("<map><oops></map>"), mapInfo:parseXMLString(text),
               mapInfo:getLayers():count())
    )"),
              "");
    // Tile rows count from the top while positions count from the bottom. In a map of four rows of
    // 8-pixel tiles, tile (1, 0) lies at x = 1 * 8 = 8 and y = (4 - 0 - 1) * 8 = 24.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             "CCTMXTiledMap CCTMXLayer 4 8 true",
                             "1 2 3 2 6",
                             "small 1 nil nil nil",
                             "things top loot 8 8 5 nil",
                             "water nil",
                             "8 24 4 8 0",
                             "8 8 8",
                             "ground",
                             "gro a 3",
                             "nil nil",
                             "2 8",
                             "nil nil nil nil",
                             "2 false true 4",
                         }));
}

TEST_F(TileMapTouchAudioTest, SetTileGIDRedrawsTheMapAndRangesAreLeftToTheLayer)
{
    // setTiles leaves the gid array alone: it answers 7 for 7 and 0 for -3, and the first gid is
    // still 1. Fractions are cut, so (2.6, 3.2) writes tile (2, 3) and (1.5, 0.9) reads tile (1,
    // 0). The loop tries each side of the map and a NaN. There (0, -0.5) must be refused although
    // cutting it would give row 0. `map` is global because the second script needs it.
    ASSERT_EQ(run(R"(
        map = CCTMXTiledMap:create("small.tmx")
        scene:addChild(map)
        local ground = map:layerNamed("ground")
        local tiles = ground:getTiles()
        record(type(tiles), ground:setTiles(7), rawequal(ground:getTiles(), tiles), ground:setTiles(-3),
               ground:tileGIDAt(CCPoint(0, 0)))
        ground:setTileGID(5, CCPoint(0, 0))
        ground:setTileGID(5, CCPoint(1, 0), kCCTMXTileHorizontalFlag)
        ground:setTileGID(2, CCPoint(2.6, 3.2))
        record(ground:tileGIDAt(CCPoint(0, 0)), ground:tileGIDAt(CCPoint(1, 0)), ground:tileGIDAt(CCPoint(2, 3)),
               ground:tileGIDAt(CCPoint(1.5, 0.9)), ground:tileGIDAt(CCPoint(3, 0)))
        for _, p in ipairs({CCPoint(-1, 0), CCPoint(4, 0), CCPoint(0, 4), CCPoint(0, -0.5), CCPoint(0 / 0, 1)}) do
          ground:setTileGID(3, p); ground:setTileGID(3, p, kCCTMXTileVerticalFlag); ground:removeTileAt(p)
          record(ground:tileGIDAt(p), ground:tileAt(p))
        end
        local sprite = ground:tileAt(CCPoint(3.9, 3.9))
        record(tolua.type(sprite), rawequal(sprite, ground:tileAt(CCPoint(3, 3))))
        record(fails(ground.setTileGID, ground, 1, CCPoint(0, 0), kCCTMXTileHorizontalFlag, 1),
               fails(ground.setTileGID, ground, 1))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"userdata 7 true 0 1", "5 5 2 5 4", "0 nil", "0 nil", "0 nil",
                                                   "0 nil", "0 nil", "CCSprite true",
                                                   "error in function 'setTileGID'. error in function 'setTileGID'."}));
    // The map is the scene's single child here, which groundLayer relies on.
    CCTMXLayer *ground = groundLayer();
    ASSERT_NE(ground, nullptr);
    // Fatal because the array is indexed next.
    ASSERT_NE(ground->getTiles(), nullptr);
    // The flag reached the layer intact (2147483648 is beyond a signed int).
    EXPECT_EQ(ground->getTiles()[1], 5u | kCCTMXTileHorizontalFlag);
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "luabinding/tmx_set_tiles.png", 2));

    // After releaseMap the layer refuses every tile operation and has no gids to show.
    ASSERT_EQ(run(R"(
        local ground = map:layerNamed("ground")
        ground:releaseMap()
        ground:setTileGID(1, CCPoint(0, 0)); ground:removeTileAt(CCPoint(1, 0))
        record(ground:getTiles(), ground:tileGIDAt(CCPoint(0, 0)), ground:tileAt(CCPoint(0, 0)))
    )"),
              "");
    // Records pile up over the scripts of a test, so the newest line is the one to look at.
    EXPECT_EQ(records().back(), "nil 0 nil");
    frame();
    // Compared with the same picture as before: the set and the removal made after releaseMap must
    // leave the tiles already drawn untouched.
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "luabinding/tmx_set_tiles.png", 2)) << "drawing goes on";
}

TEST_F(TileMapTouchAudioTest, MapInfoEventsFromScriptsReadNoFurtherThanTheirArguments)
{
    setTmxGlobals();
    // The handlers are called as a parser would call them, but with lengths that do not fit. "abc"
    // with 100 adds three characters, "defg" with 2 adds "de", and "x\0yz" with 9 stops at the
    // zero byte and adds "x", which makes "abcdex". Later the arrays are set to nil and each
    // element is opened and closed, to show that the handlers run without them. A nil attribute
    // list is accepted, a left-out one is an error.
    ASSERT_EQ(run(R"(
        local info = CCTMXMapInfo:formatWithXML(tmxText, dir)
        record(info:getLayers():count(), info:getTilesets():count(), info:getObjectGroups():count(),
               info:getProperties():count(), info:getTileProperties():count(), info:getMapSize().width)
        -- One string stands for one attribute with an empty value: the width reads as 0.
        record(info:startElement(nil, "map", "width"), info:getMapSize().width, info:getParentElement() == TMXPropertyMap)
        record(info:startElement(nil, "layer", nil), info:getLayers():count())
        info:endElement(nil, "layer")
        info:setStoringCharacters(true)
        info:setCurrentString("")
        info:textHandler(nil, "abc", 100)
        info:textHandler(nil, "defg", 2)
        info:textHandler(nil, "x\0yz", 9)
        record(info:getCurrentString(), #info:getCurrentString())
        info:setCurrentString("ab\0cd")
        info:setTMXFileName("m\0.tmx")
        record(info:getCurrentString(), info:getTMXFileName())
        info:setLayers(nil); info:setTilesets(nil); info:setObjectGroups(nil); info:setTileProperties(nil)
        for _, element in ipairs({"tileset", "tile", "layer", "objectgroup", "object", "property", "data"}) do
          info:startElement(nil, element, "name"); info:endElement(nil, element)
        end
        record(info:getLayers(), fails(info.startElement, info, nil, "map"))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"2 1 1 1 1 4", "width 0 true", "nil 3", "abcdex 6", "ab m",
                                                   "nil error in function 'startElement'."}));
}

TEST_F(TileMapTouchAudioTest, ATileMapAtlasReadsAndChangesItsCells)
{
    // Colours come back as copies: setting c.r to 99 does not change the cell, which still reads
    // 2,40,50. Writes outside the map are ignored, and reads there give 0,0,0, as does every read
    // made after releaseMap. A missing map file, or tiles of 64 pixels width for this image, give
    // nil.
    ASSERT_EQ(run(R"(
        local atlas = CCTileMapAtlas:create("tiles.png", "map.tga", 8, 8)
        local function cell(x, y) local c = atlas:tileAt(CCPoint(x, y)) return c.r .. "," .. c.g .. "," .. c.b end
        record(tolua.type(atlas), cell(0, 0), cell(1, 0), cell(0, 1), cell(1.7, 0.2))
        atlas:setTile(c3(2, 40, 50), CCPoint(1, 0))
        local c = atlas:tileAt(CCPoint(1, 0))
        c.r = 99
        record(cell(1, 0), cell(0, 0))
        atlas:setTile(c3(2, 0, 0), CCPoint(2, 0)); atlas:setTile(c3(2, 0, 0), CCPoint(-1, 0))
        record(cell(2, 0), cell(0, 2), cell(-0.5, 0))
        atlas:releaseMap()
        atlas:setTile(c3(1, 1, 1), CCPoint(0, 1))
        record(cell(1, 0))
        record(CCTileMapAtlas:create("tiles.png", "missing.tga", 8, 8), CCTileMapAtlas:create("tiles.png", "map.tga", 64, 8))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"CCTileMapAtlas 0,3,7 1,3,7 2,3,7 1,3,7", "2,40,50 0,3,7",
                                                   "0,0,0 0,0,0 0,0,0", "0,0,0", "nil nil"}));
}

TEST_F(TileMapTouchAudioTest, ABarProgressTimerAtHalfDrawsHalfItsSprite)
{
    // With the midpoint at the left edge and a change rate of (1, 0), the bar grows to the right
    // at full height. At 50 percent the 16-pixel image is drawn for x below 8. getMidpoint makes a
    // new point on each call, so setting m.x to 0.75 does not reach the timer.
    ASSERT_EQ(run(R"(
        timer = CCProgressTimer:create(CCSprite:create("q.png"))
        timer:setType(kCCProgressTimerTypeBar)
        timer:setMidpoint(CCPoint(0, 0))
        timer:setBarChangeRate(CCPoint(1, 0))
        timer:setPercentage(50)
        timer:setAnchorPoint(CCPoint(0, 0)); timer:setPosition(CCPoint(0, 0))
        scene:addChild(timer)
        record(timer:getType() == kCCProgressTimerTypeBar, timer:getPercentage(), tolua.type(timer:getSprite()))
        local m = timer:getMidpoint()
        m.x = 0.75
        record(timer:getMidpoint().x, rawequal(timer:getMidpoint(), timer:getMidpoint()), timer:getBarChangeRate().x)
        timer:setReverseDirection(true)
        record(timer:isReverseDirection())
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true 50 CCSprite", "0 false 1", "true"}));
    frame();
    // Only the flag changed: the vertices already built keep their direction.
    const host::RgbaImage image = capture();
    EXPECT_TRUE(testsupport::matchesGolden(image, "luabinding/progress_bar_half.png", 2));
    // Two probes lie in the drawn left half and must show the image's colours. The two at x = 12
    // lie in the half left out and must not.
    EXPECT_TRUE(near(pixel(image.pixels, 3, 12), kRed));
    EXPECT_TRUE(near(pixel(image.pixels, 3, 3), kBlue));
    EXPECT_TRUE(near(pixel(image.pixels, 12, 12), kGreen) == false);
    EXPECT_TRUE(near(pixel(image.pixels, 12, 3), kWhite) == false);

    // setReverseProgress drops the vertices when the flag changes: nothing is drawn until the next update.
    ASSERT_EQ(run("timer:setReverseProgress(true); timer:setColor(c3(255, 0, 0))\n"
                  "record(timer:isReverseDirection(), timer:getColor().g)"),
              "");
    frame();
    // Still drawn, because setReverseDirection had already set the flag to true and this call
    // changed nothing. The red tint leaves the red quadrant red.
    EXPECT_TRUE(near(pixel(capture().pixels, 3, 12), kRed));
    ASSERT_EQ(run("timer:setReverseProgress(false); record(timer:isReverseDirection())"), "");
    frame();
    // Here the flag does change, from true to false, so the vertices are gone and the quadrant is
    // missing from the frame.
    EXPECT_FALSE(near(pixel(capture().pixels, 3, 12), kRed));
    // A new percentage is the update that builds the vertices again.
    ASSERT_EQ(run("timer:setPercentage(49); timer:setOpacity(128); record(timer:getOpacity(), timer:isOpacityModifyRGB())"), "");
    frame();
    EXPECT_FALSE(near(pixel(capture().pixels, 3, 3), kBlue)) << "half transparent now";
    EXPECT_EQ(records(), (std::vector<std::string>{"true 50 CCSprite", "0 false 1", "true", "true 0", "false",
                                                   "128 false"}));
}

TEST_F(TileMapTouchAudioTest, TextFieldsTakeTheKeyboardAndItsText)
{
    // The view goes into the main window for this test, and the tear-down takes it out again.
    host::ui::Window::main().insertSubview(director->getOpenGLView()->getEAGLView(), 0);
    std::vector<std::string> heard;
    // The callback writes to `heard` by reference, so it has to be removed before that vector goes
    // out of scope. The notification's number indexes the names, whose order must match it.
    const int observer = host::ui::Keyboard::shared().addObserver([&](const host::ui::KeyboardNotification &n) {
        const char *names[] = {"will-show", "did-show", "will-hide", "did-hide"};
        heard.push_back(names[n.name]);
    });
    // The form with a box needs the alignment between size and font. Leaving it out matches
    // neither form and raises an error.
    ASSERT_EQ(run(R"(
        field = CCTextFieldTTF:textFieldWithPlaceHolder("name", "Helvetica", 20)
        local boxed = CCTextFieldTTF:textFieldWithPlaceHolder("name", CCSize(100, 30), kCCTextAlignmentLeft, "Helvetica", 20)
        record(tolua.type(field), tolua.type(boxed), boxed:getPlaceHolder())
        record(fails(CCTextFieldTTF.textFieldWithPlaceHolder, CCTextFieldTTF, "name", CCSize(100, 30), "Helvetica", 20))
        scene:addChild(field)
        record(field:attachWithIME())
    )"),
              "");
    // Both notifications have arrived by the time attachWithIME returns, with no frame in between.
    EXPECT_EQ(heard, (std::vector<std::string>{"will-show", "did-show"}));
    // Together the two inputs are three characters in six bytes: one for h, two for the accented e
    // and three for U+4E2D. The count of 3 expected below shows that getCharCount counts
    // characters, not bytes.
    EXPECT_TRUE(host::ui::Keyboard::shared().insertText("h\xC3\xA9"));
    EXPECT_TRUE(host::ui::Keyboard::shared().typeCharacter(0x4E2D));
    // The colour taken before the change is a copy, so its g still reads 127 after the field has
    // received 9, 8, 7. The placeholder keeps its own text while typed text is present.
    ASSERT_EQ(run(R"(
        record(field:getString(), field:getCharCount(), field:getPlaceHolder())
        local colour = field:getColorSpaceHolder()
        colour.r = 1
        field:setColorSpaceHolder(c3(9, 8, 7))
        record(colour.g, field:getColorSpaceHolder().r)
        record(field:detachWithIME())
        field:setString("ab"); field:setPlaceHolder("who")
        record(field:getString(), field:getCharCount(), field:getPlaceHolder())
    )"),
              "");
    EXPECT_EQ(heard, (std::vector<std::string>{"will-show", "did-show", "will-hide", "did-hide"}));
    host::ui::Keyboard::shared().removeObserver(observer);
    // Fatal, because the checks below index the records.
    ASSERT_EQ(records().size(), 7u);
    EXPECT_EQ(records()[0], "CCTextFieldTTF CCTextFieldTTF name");
    EXPECT_EQ(records()[1], "error in function 'textFieldWithPlaceHolder'.");
    EXPECT_EQ(records()[2], "true");
    EXPECT_EQ(records()[3], "h\xC3\xA9\xE4\xB8\xAD 3 name");
    EXPECT_EQ(records()[4], "127 9");
    EXPECT_EQ(records()[5], "true");
    EXPECT_EQ(records()[6], "ab 2 who");
}

TEST_F(TileMapTouchAudioTest, TouchesSetsAndBoxedIntegers)
{
    TouchKeeper *keeper = new TouchKeeper();
    keeper->init();
    director->getRunningScene()->addChild(keeper);
    // The scene retains its child, so the test gives up its own reference here and uses the
    // pointer while the scene keeps the layer alive.
    keeper->release();
    keeper->setTouchEnabled(true);
    touch("began", 0, 10, 20);
    CCEGLViewProtocol *view = director->getOpenGLView();
    int ids[] = {0};
    float xs[] = {14}, ys[] = {17};
    // Moves the finger that began with id 0. The id has to be the same, or there would be no
    // earlier position to take the delta from.
    view->handleTouchesMove(1, ids, xs, ys);
    ASSERT_NE(keeper->touches, nullptr);
    ASSERT_EQ(keeper->touches->count(), 1);
    CCTouch *finger = static_cast<CCTouch *>(keeper->touches->anyObject());
    stack->pushCCObject(finger, "CCTouch");
    lua_setglobal(L, "finger");
    // The view's slot for the finger: the first free one.
    lua_pushinteger(L, finger->getID());
    lua_setglobal(L, "slot");
    stack->pushCCObject(keeper->touches, "CCSet");
    lua_setglobal(L, "touches");
    // Each getter makes a new point, equal in value but not the same object. A copied set belongs
    // to the script with a count of 1: emptying it leaves the original alone, and the script must
    // release it. Boxed numbers lose their fraction towards zero, so 3.9 gives 3 and -2.7 gives
    // -2. setTouchInfo comes last because it overwrites the touch that the lines before it read.
    ASSERT_EQ(run(R"(
        local a, b = finger:getLocation(), finger:getLocation()
        local d, p = finger:getDelta(), finger:getPreviousLocation()
        record(a.x, a.y, rawequal(a, b), a.x == b.x and a.y == b.y, d.x, d.y, a.x - p.x, finger:getID() == slot)
        local v = finger:getLocationInView()
        record(v.x, v.y, finger:getPreviousLocationInView().x)
        record(touches:count(), rawequal(touches:anyObject(), finger), touches:containsObject(finger))
        touches:addObject(CCInteger:create(1))
        local copy = touches:copy()
        record(rawequal(copy, touches), copy:count(), touches:count(), copy:retainCount())
        copy:removeObject(finger)
        record(copy:count(), copy:containsObject(finger))
        copy:removeAllObjects()
        record(copy:count(), copy:anyObject())
        copy:release()
        boxed = CCInteger:new(3.9)
        record(boxed:getValue(), boxed:retainCount(), CCInteger:create(-2.7):getValue(), CCInteger(7):getValue(),
               CCInteger:new_local(8):getValue(), CCInteger.delete)
        finger:setTouchInfo(3, 1, 2)
        record(finger:getID(), finger:getLocationInView().y, fails(finger.getLocation, nil))
    )"),
              "");
    touch("ended", 0, 14, 17);
    // Not autoreleased: the box outlives the frame's pool until the script lets it go.
    frame();
    // A count of 1 after the frame shows that no pool held the box, so the script's release is the
    // one that frees it.
    ASSERT_EQ(run("record(boxed:getValue(), boxed:retainCount()); boxed:release()"), "");
    // A 64 x 64 view: view (10, 20) then (14, 17) is GL (10, 44) then (14, 47).
    EXPECT_EQ(records(), (std::vector<std::string>{"14 47 false true 4 3 4 true", "14 17 10", "1 true true",
                                                   "false 2 2 1", "1 false", "0 nil",
                                                   "3 1 -2 7 8 nil", "3 2 invalid 'self' in function 'getLocation'",
                                                   "3 1"}));
}

TEST_F(TileMapTouchAudioTest, MusicAndEffectsPlayOnTheSilentOutput)
{
    // No loop argument is given here, and the check below expects 0 loops for it.
    ASSERT_EQ(run(R"(
        local audio = SimpleAudioEngine:sharedEngine()
        record(tolua.type(audio), rawequal(audio, SimpleAudioEngine:sharedEngine()))
        audio:playBackgroundMusic("tone.wav")
        record(audio:isBackgroundMusicPlaying())
    )"),
              "");
    TernAudio::CDLongAudioSource *music = TernAudio::CDAudioManager::sharedManager()->backgroundMusic();
    EXPECT_EQ(music->numberOfLoops(), 0);
    ASSERT_EQ(run(R"(
        local audio = SimpleAudioEngine:sharedEngine()
        audio:playBackgroundMusic("tone.wav", true)
        record(fails(audio.playBackgroundMusic, audio, "tone.wav", 1))
    )"),
              "");
    // The same source object serves the second call, where true as loop argument gives -1,
    // OpenAL-style endless repetition. The number 1 is refused as it is not a boolean.
    EXPECT_EQ(music->numberOfLoops(), -1);
    // nil is accepted for the optional flag, while 0 is refused. The effect is looped because the
    // tone lasts 0.2 seconds and could be over before its state is read below.
    ASSERT_EQ(run(R"(
        local audio = SimpleAudioEngine:sharedEngine()
        audio:stopBackgroundMusic()
        record(audio:isBackgroundMusicPlaying())
        audio:playBackgroundMusic("tone.wav", nil)
        audio:stopBackgroundMusic(true)
        record(audio:isBackgroundMusicPlaying(), fails(audio.stopBackgroundMusic, audio, 0))
        effect = audio:playEffect("tone.wav", true)
        record(type(effect), effect > 0)
        audio:setEffectsVolume(0.25); audio:setBackgroundMusicVolume(0.5)
        record(audio:getEffectsVolume(), audio:getBackgroundMusicVolume(), fails(audio.getEffectsVolume, nil))
    )"),
              "");
    ALuint source = 0;
    ASSERT_EQ(run("record(string.format('%d', effect))"), "");
    // The effect's number is the name of its OpenAL source, so the test can ask OpenAL directly.
    // It travels as text through the records, where it stays as entry 7.
    source = static_cast<ALuint>(std::stoul(records().back()));
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    ASSERT_EQ(run("audio = SimpleAudioEngine:sharedEngine(); audio:stopEffect(effect)"), "");
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);

    // Ending the engine detaches the script's value of it; the next shared engine is a new value.
    TernAudio::SimpleAudioEngine::end();
    // The new engine answers 1, not the 0.25 set earlier, so the volume went away with the old
    // one.
    ASSERT_EQ(run("record(fails(audio.getEffectsVolume, audio), SimpleAudioEngine:sharedEngine():getEffectsVolume())"),
              "");
    EXPECT_EQ(records().back(), "invalid 'self' in function 'getEffectsVolume' 1");
    // Taken off so that the remaining eight records can be compared as one list.
    records().pop_back();
    // The source number is not known in advance, so entry 7 is compared with itself and merely
    // holds its place in the list.
    EXPECT_EQ(records(), (std::vector<std::string>{"SimpleAudioEngine true", "true",
                                                   "error in function 'playBackgroundMusic'.", "false",
                                                   "false error in function 'stopBackgroundMusic'.", "number true",
                                                   "0.25 0.5 invalid 'self' in function 'getEffectsVolume'",
                                                   records()[7]}));
}

TEST_F(TileMapTouchAudioTest, CoverageOfTheBoundNames)
{
    setTmxGlobals();
    // Made with new, so the test holds a reference to the touch and to the set for the whole
    // script run and gives both back at the end.
    CCTouch *finger = new CCTouch();
    finger->setTouchInfo(1, 5, 6);
    stack->pushCCObject(finger, "CCTouch");
    lua_setglobal(L, "finger");
    CCSet *touches = new CCSet();
    touches->addObject(finger);
    stack->pushCCObject(touches, "CCSet");
    lua_setglobal(L, "touches");
    const std::vector<std::string> problems = coverageRun(luatest::coverageClasses("tilemaps_touch_audio"), "tilemaps_touch_audio");
    // Compared with an empty list instead of testing for emptiness, so a failure prints each
    // problem.
    EXPECT_EQ(problems, std::vector<std::string>{});
    touches->release();
    finger->release();
}

} // namespace
