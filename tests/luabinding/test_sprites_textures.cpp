// Sprites, sprite frames, batch nodes, textures, atlases and render textures driven from Lua on the
// headless surface: a 16 x 16 image of four coloured quadrants and the sprite sheets of
// tests/fixtures/sheets/.
#include "DirectorLuaTest.h"
#include "CoverageGroups.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "image/PngFile.h"
#include "platform/CCImage.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

// Fixture for the drawing tests: it gives each test a quadrant image and a sprite sheet in the
// script directory, and a running scene in the Lua global named scene. A test runs a Lua script
// that builds objects and records values, compares the lines, and where drawing matters renders a
// frame and reads pixels or saved files back. Frames also drain the autorelease pool, which the
// lifetime checks rely on. TearDown empties the shared sprite frame cache before the base fixture
// goes.
class SpriteTextureTest : public luatest::DirectorLuaTest
{
protected:
    void SetUp() override
    {
        // Comes first because scriptDir and the Lua state used below belong to the base fixture.
        DirectorLuaTest::SetUp();
        ASSERT_EQ(run(kScriptHelpers), "");
        ASSERT_TRUE(writeQuadrants(scriptDir + "/q.png"));
        // Copied next to the scripts so that a test can name the sheet without a directory, and so
        // that nothing it does reaches the fixtures themselves.
        for (const char *name : {"format2.plist", "sheet.png"}) {
            std::filesystem::copy_file(std::string(VANTOR_FIXTURES_DIR) + "/sheets/" + name, scriptDir + "/" + name);
        }
        ASSERT_EQ(run("scene = CCScene:create(); CCDirector:sharedDirector():runWithScene(scene)"), "");
        // runWithScene only queues the scene; the director switches to it when it next draws. This
        // frame makes it the running scene before the test adds nodes.
        frame();
    }
    void TearDown() override
    {
        // The cache is shared by the whole process, so frames loaded here would still be found by
        // name in the next test, and would keep their textures alive past the base tear-down.
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        DirectorLuaTest::TearDown();
    }

};

// Builds sprites through the factories, then checks the two kept in the scene, first by single
// pixels and then against pictures.
TEST_F(SpriteTextureTest, FactoriesShowTheImageOrOneRectangle)
{
    // The whole image stands at x 0 and the 8 x 8 part at x 32, far enough apart for their pixels
    // not to mix. A missing file, an unknown frame name and the nil arguments give nil, six in a
    // row, not an error. Errors come from removeChild with a node that is not a child, and from
    // setTextureRect with a flag but no third argument.
    ASSERT_EQ(run(R"(
        local empty = CCSprite:create()
        record(tolua.type(empty), empty:getTextureRect().size.width)
        whole = CCSprite:create("q.png")
        whole:setAnchorPoint(CCPoint(0, 0)); whole:setPosition(CCPoint(0, 0))
        part = CCSprite:create("q.png", CCRect(0, 0, 8, 8))
        part:setAnchorPoint(CCPoint(0, 0)); part:setPosition(CCPoint(32, 0))
        scene:addChild(whole); scene:addChild(part)
        record(whole:getTextureRect().size.width, part:getTextureRect().size.width, part:getContentSize().height)
        record(CCSprite:create("missing.png"), CCSprite:create(nil), CCSprite:createWithSpriteFrameName("none"),
               CCSprite:createWithSpriteFrameName(nil), CCSprite:createWithSpriteFrame(nil),
               CCSprite:createWithTexture(nil))
        local texture = whole:getTexture()
        record(tolua.type(CCSprite:createWithTexture(texture)), CCSprite:createWithTexture(texture, CCRect(8, 8, 8, 8)):getTextureRect().origin.x)
        record(fails(whole.removeChild, whole, part))
        record(fails(CCSprite.setTextureRect, whole, CCRect(0, 0, 1, 1), true))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"CCSprite 0", "16 8 8", "nil nil nil nil nil nil",
                                                   "CCSprite 8", "error in function 'removeChild'.",
                                                   "error in function 'setTextureRect'."}));
    frame();
    const std::vector<uint8_t> pixels = surface->readPixels();
    // Rows count from the bottom here, so y 12 lies in the upper half of the image: red and green
    // are on top, blue and white below.
    EXPECT_TRUE(near(pixel(pixels, 3, 12), kRed));
    EXPECT_TRUE(near(pixel(pixels, 12, 12), kGreen));
    EXPECT_TRUE(near(pixel(pixels, 3, 3), kBlue));
    EXPECT_TRUE(near(pixel(pixels, 12, 3), kWhite));
    // The rectangle (0, 0, 8, 8) is the image's top-left quadrant, drawn alone.
    EXPECT_TRUE(near(pixel(pixels, 35, 3), kRed));
    EXPECT_TRUE(near(pixel(pixels, 38, 6), kRed));
    // x 44 is 12 points into the part. Had the rectangle been ignored, the white lower right
    // quadrant would be drawn here, with its green channel full.
    EXPECT_EQ(pixel(pixels, 44, 3)[1], 0); // nothing beyond its 8 points

    // Each alone against its golden picture: the whole image, then the one quadrant and nothing else.
    ASSERT_EQ(run("part:setVisible(false)"), "");
    // A visibility change reaches the surface only when the scene is drawn again, so each capture
    // needs its own frame.
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "luabinding/sprite_whole.png", 2));
    ASSERT_EQ(run("part:setVisible(true); whole:setVisible(false)"), "");
    frame();
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "luabinding/sprite_quadrant.png", 2));
}

// Checks how batches share their atlas and list of descendants with scripts, and how the overloads
// of addSpriteFramesWithFile treat nil.
TEST_F(SpriteTextureTest, BatchNodesAndSheetVariants)
{
    // Without a capacity the atlas holds 29 quads. Setting a batch's own atlas again leaves its
    // retain count at 1, so the reference is neither leaked nor dropped. The descendants array,
    // fetched while empty, counts 1 after the add: it is the live list. removeSpriteFrames comes
    // before the nil calls, because otherwise f2_upright, left over from the first load, would be
    // found and hide whether they loaded anything.
    ASSERT_EQ(run(R"(
        local batch = CCSpriteBatchNode:create("q.png")
        record(batch:getTextureAtlas():getCapacity(), CCSpriteBatchNode:create("q.png", 100):getTextureAtlas():getCapacity())
        record(CCSpriteBatchNode:createWithTexture(batch:getTexture()):getTextureAtlas():getCapacity(),
               CCSpriteBatchNode:createWithTexture(batch:getTexture(), 7):getTextureAtlas():getCapacity())
        local atlas = batch:getTextureAtlas()
        batch:setTextureAtlas(atlas)
        record(rawequal(batch:getTextureAtlas(), atlas), atlas:retainCount())
        local descendants = batch:getDescendants()
        local sprite = CCSprite:createWithTexture(batch:getTexture(), CCRect(0, 0, 8, 8))
        batch:addChild(sprite, 1, 5)
        record(rawequal(descendants, batch:getDescendants()), descendants:count(), sprite:getAtlasIndex(),
               rawequal(sprite:getBatchNode(), batch), rawequal(sprite:getTextureAtlas(), atlas))
        batch:insertChild(nil, 0); batch:appendChild(nil); batch:removeSpriteFromAtlas(nil)
        -- The engine makes a batch without a texture; scripts get nil, as for a missing file.
        record(CCSpriteBatchNode:create(nil), CCSpriteBatchNode:createWithTexture(nil),
               CCSpriteBatchNode:createWithTexture(nil, 7))

        local cache = CCSpriteFrameCache:sharedSpriteFrameCache()
        cache:addSpriteFramesWithFile("format2.plist", "q.png")
        local frame = cache:spriteFrameByName("shared")
        record(tolua.type(frame), rawequal(frame:getTexture(), CCTextureCache:sharedTextureCache():textureForKey(
            CCFileUtils:sharedFileUtils():fullPathForFilename("q.png"))))
        cache:removeSpriteFrames()
        -- nil where the texture goes takes the texture variant, which does nothing.
        cache:addSpriteFramesWithFile("format2.plist", nil)
        cache:addSpriteFramesWithFile(nil); cache:addSpriteFramesWithFile(nil, "q.png")
        record(tolua.type(CCSprite:createWithSpriteFrameName("f2_upright")), cache:spriteFrameByName(nil))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"29 100", "29 7", "true 1", "true 1 0 true true", "nil nil nil",
                                                   "CCSpriteFrame true", "nil nil"}));
}

// Separates values a script receives as copies from those that follow the object.
TEST_F(SpriteTextureTest, ColourCopiesAndFrameViews)
{
    // The sprite's colour is a copy: its red stays 255 after setColor, and a fresh read gives blue
    // 3. A frame's offset and original size are views: read before the setters, they show 3, 4 and
    // height 12 afterwards, while the offset in pixels still reads 0. The quad's right edge lies
    // at 16, the width of the image. The colour taken from a CCNodeRGBA is refused by setColor.
    ASSERT_EQ(run(R"(
        local sprite = CCSprite:create("q.png")
        local colour = sprite:getColor()
        sprite:setColor(c3(1, 2, 3))
        record(tolua.type(colour), colour.r, sprite:getColor().b)
        local view = CCNodeRGBA:new_local():getColor()
        record(fails(sprite.setColor, sprite, view))
        local quad = sprite:getQuad()
        record(tolua.type(quad), quad.tr.vertices.x, tolua.type(sprite:getBlendFunc()), tolua.type(sprite:getOffsetPosition()))

        local frame = CCSpriteFrame:create("q.png", CCRect(0, 0, 8, 8))
        local offset, pixels, size = frame:getOffset(), frame:getOffsetInPixels(), frame:getOriginalSize()
        frame:setOffset(CCPoint(3, 4))
        frame:setOriginalSize(CCSize(10, 12))
        record(tolua.type(offset), offset.x, offset.y, pixels.x, tolua.type(size), size.height)
        local rotated = CCSpriteFrame:create("q.png", CCRect(0, 0, 8, 8), true, CCPoint(1, 1), CCSize(8, 8))
        record(rotated:isRotated(), CCSpriteFrame:createWithTexture(sprite:getTexture(), CCRect(0, 0, 2, 2)):getRect().size.width)
        sprite:setDisplayFrame(frame)
        record(sprite:isFrameDisplayed(frame), tolua.type(sprite:displayFrame()))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"ccColor3B 255 3", "error in function 'setColor'.",
                                                   "ccV3F_C4B_T2F_Quad 16 ccBlendFunc CCPoint",
                                                   "const CCPoint 3 4 0 const CCSize 12", "true 2", "true CCSpriteFrame"}));
}

TEST_F(SpriteTextureTest, TexturesFormatsParametersAndCache)
{
    // A PVRTC file, which this GL cannot upload.
    std::vector<uint8_t> pvr(52 + 512, 0xAA);
    // Thirteen 32-bit words, exactly the 52 bytes reserved in front of the 512 bytes of filler. A
    // change to the number of words has to change that size too.
    const uint32_t header[] = {0x03525650, 0, 3, 0, 0, 0, 32, 32, 1, 1, 1, 1, 0};
    std::memcpy(pvr.data(), header, sizeof header);
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the script opens it.
    std::ofstream(scriptDir + "/a.pvr", std::ios::binary).write(reinterpret_cast<const char *>(pvr.data()), pvr.size());
    // A filter given as the string 9729 is converted to a number, but x cannot be and raises an
    // error. Reloading keeps both the texture object and its GL name, so references held by
    // sprites stay valid. The default alpha format is global to the class, so it is saved first
    // and put back, or later tests would load their images as RGBA4444.
    ASSERT_EQ(run(R"(
        local cache = CCTextureCache:sharedTextureCache()
        local texture = cache:addImage("q.png")
        record(texture:bitsPerPixelForFormat(kCCTexture2DPixelFormat_RGB565), texture:bitsPerPixelForFormat(),
               texture:stringForFormat(), texture:getPixelsWide(), texture:getContentSize().width)
        local params = ccTexParams()
        params.minFilter = "9729"; params.magFilter = GL_NEAREST
        params.wrapS, params.wrapT = GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE
        record(params.minFilter, params.magFilter, fails(function() params.wrapS = "x" end))
        texture:setTexParameters(params); texture:setTexParameters(nil)
        local name = texture:getName()
        CCTextureCache:reloadAllTextures()
        record(rawequal(cache:textureForKey(CCFileUtils:sharedFileUtils():fullPathForFilename("q.png")), texture),
               texture:getName() == name, name > 0)
        record(cache:addPVRImage("a.pvr"), cache:addImage(nil), cache:textureForKey(nil))
        local before = CCTexture2D:defaultAlphaPixelFormat()
        CCTexture2D:setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444)
        record(CCTexture2D:defaultAlphaPixelFormat())
        CCTexture2D:setDefaultAlphaPixelFormat(before)
        local image = CCImage(); image:initWithImageFile("q.png")
        record(tolua.type(cache:addUIImage(image, "key")), tolua.type(cache:textureForKey("key")))
        cache:removeTextureForKey("key"); record(cache:textureForKey("key"))
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"16 32 RGBA8888 16 16", "9729 9728 invalid type in variable assignment.",
                                                   "true true true", "nil nil nil", "6", "CCTexture2D CCTexture2D",
                                                   "nil"}));
}

// keepData and releaseData: only memory a script handed in as a light userdata and got back from keepData
// is freed; Lua's own memory and nil never are.
TEST_F(SpriteTextureTest, ReleaseDataFreesOnlyKeptLightData)
{
    // The test has no free for this block because releaseData does it; adding one would free it
    // twice. The other block stays the test's own and is freed at the end.
    void *kept = std::malloc(16);
    void *foreign = std::malloc(16);
    // A light userdata is a bare pointer to Lua: it has no owner and is not collected, so nothing
    // but the calls below decides what happens to the block.
    lua_pushlightuserdata(L, kept);
    lua_setglobal(L, "kept");
    lua_pushlightuserdata(L, foreign);
    lua_setglobal(L, "foreign");
    // newproxy makes a full userdata, whose memory belongs to Lua's collector. Releasing its
    // address, the block itself, nil or a pointer that was not kept must therefore do nothing.
    // keepData returns the kept pointer unchanged, and that one call makes its release take
    // effect.
    ASSERT_EQ(run(R"(
        local texture = CCTextureCache:sharedTextureCache():addImage("q.png")
        local block = newproxy(false)
        local address = texture:keepData(block, 4)
        record(type(address), texture:keepData(nil, 4))
        texture:releaseData(address); texture:releaseData(block); texture:releaseData(nil)
        texture:releaseData(foreign)
        record(rawequal(texture:keepData(kept, 16), kept))
        texture:releaseData(kept)
    )"),
              "");
    std::free(foreign); // never freed by the binding; `kept` was
    EXPECT_EQ(records(), (std::vector<std::string>{"userdata nil", "true"}));
}

// Follows quads by value into the atlas and by view out of it, through a resize that moves the
// storage and through the death of the atlas.
TEST_F(SpriteTextureTest, AtlasQuadsAreViewsAndSetQuadsCopies)
{
    // setQuads copies: the script's quad changes from 5 to 6, yet the atlas still shows 5. The
    // quads written after that carry 6, which a new view reads once the capacity is 10. The resize
    // invalidates the old view, and the corner taken from it as well, since both point into the
    // former storage.
    ASSERT_EQ(run(R"(
        atlas = CCTextureAtlas:create("q.png", 2)
        atlas:retain()
        local quad = ccV3F_C4B_T2F_Quad()
        quad.tl.vertices.x = 5
        atlas:setQuads(quad)
        quad.tl.vertices.x = 6
        view = atlas:getQuads()
        corner = view.tl
        record(tolua.type(view), view.tl.vertices.x, atlas:getTotalQuads())
        atlas:updateQuad(quad, 1); atlas:insertQuad(quad, 0)
        atlas:drawNumberOfQuads(1); atlas:drawNumberOfQuads(1, 0); atlas:drawQuads()
        atlas:moveQuadsFromIndex(0, 1); atlas:moveQuadsFromIndex(0, 1, 1)
        record(atlas:resizeCapacity(10), fails(function() return view.tl end), fails(function() return corner.vertices end))
        record(atlas:getQuads().tl.vertices.x, atlas:getCapacity())
        atlas:setQuads(nil)
        holder = CCSprite:create("q.png"); holder:retain()
        holder:setTextureAtlas(atlas)
        record(rawequal(holder:getTextureAtlas(), atlas))
        last = atlas:getQuads()
        atlas:release()
    )"),
              "");
    // The script has given back its own retain, and setTextureAtlas took none for the sprite. What
    // the pool holds is the last reference, and this frame drops it.
    frame();
    // The atlas died with the frame's pool: its views and the sprite's pointer to it are gone.
    ASSERT_EQ(run(R"(
        record(fails(function() return last.tl end), holder:getTextureAtlas())
        holder:release()
    )"),
              "");
    EXPECT_EQ(records(), (std::vector<std::string>{"ccV3F_C4B_T2F_Quad 5 1",
                                                   "true invalid 'self' in accessing variable 'tl' "
                                                   "invalid 'self' in accessing variable 'vertices'",
                                                   "6 10", "true", "invalid 'self' in accessing variable 'tl' nil"}));
}

// Draws into a render texture, saves it as PNG and JPEG, and loads both files again to compare
// their colours.
TEST_F(SpriteTextureTest, RenderTextureSavesWhatWasDrawn)
{
    // Drawing reaches the texture between a begin call and endToLua, so the two must be paired.
    // The sprite is centred at 8, 8 and covers the whole 16 x 16 target. The files and the image
    // are taken before the later clears, which would otherwise wipe the picture. A path that
    // climbs above its starting folder makes saveToFile return false. beginWithClear needs four
    // colour values, with depth and stencil optional after them.
    ASSERT_EQ(run(R"(
        local rt = CCRenderTexture:create(16, 16)
        local rt4444 = CCRenderTexture:create(16, 16, kCCTexture2DPixelFormat_RGBA4444)
        record(rt:getSprite():getTexture():getPixelFormat() == kCCTexture2DPixelFormat_RGBA8888,
               rt4444:getSprite():getTexture():getPixelFormat() == kCCTexture2DPixelFormat_RGBA4444)
        record(tolua.type(rt), tolua.type(rt4444),
               tolua.type(CCRenderTexture:create(16, 16, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES or 0x88F0)))
        local sprite = CCSprite:create("q.png")
        sprite:setPosition(CCPoint(8, 8))
        rt:beginWithClear(0, 0, 0, 1)
        sprite:visit()
        rt:endToLua()
        record(rt:saveToFile("a.png"), rt:saveToFile("b.jpg", kCCImageFormatJPEG), rt:saveToFile("x/../../c.png/d.png"))
        image = rt:newCCImage()
        record(tolua.type(image), image:getWidth(), image:retainCount())
        record(fails(rt.beginWithClear, rt, 0, 0, 0))
        rt:begin(); rt:clear(0, 0, 0, 0); rt:clearDepth(1); rt:clearStencil(0); rt:endToLua()
        rt:beginWithClear(0, 0, 0, 0, 1); rt:endToLua(); rt:beginWithClear(0, 0, 0, 0, 1, 0); rt:endToLua()
        record(tolua.type(rt:getSprite()))
    )"),
              "");
    frame();
    // newCCImage hands its reference to the caller. The count is still 1 after a frame, so the
    // pool did not own it, and the script has to release it.
    ASSERT_EQ(run("record(image:getHeight(), image:retainCount()); image:release()"), "");
    EXPECT_EQ(records(), (std::vector<std::string>{"true true", "CCRenderTexture CCRenderTexture CCRenderTexture",
                                                   "true true false", "CCImage 16 1",
                                                   "error in function 'beginWithClear'.", "CCSprite", "16 1"}));
    // Both files hold the quadrants as drawn, top row first; the JPEG within 24 per channel.
    const std::string docs = home + "/Documents/";
    for (const char *file : {"a.png", "b.jpg"}) {
        CCImage *image = new CCImage();
        // A file that does not load is reported and skipped, so the other one is still checked.
        // The image is released on this way out too.
        if (!image->initWithImageFile((docs + file).c_str())) {
            ADD_FAILURE() << file << " does not load";
            image->release();
            continue;
        }
        const int tolerance = std::string(file) == "a.png" ? 2 : 24;
        // Four bytes per pixel and 16 pixels per row: (12, 3) starts at byte (3 * 16 + 12) * 4 =
        // 240. Rows count from the top here, so red is at y 3, where the surface pixels of the
        // first test have it at y 12.
        const auto at = [&](int x, int y) { return image->getData() + (static_cast<size_t>(y) * 16 + x) * 4; };
        EXPECT_TRUE(near(at(3, 3), kRed, tolerance)) << file;
        EXPECT_TRUE(near(at(12, 3), kGreen, tolerance)) << file;
        EXPECT_TRUE(near(at(3, 12), kBlue, tolerance)) << file;
        EXPECT_TRUE(near(at(12, 12), kWhite, tolerance)) << file;
        image->release();
    }
}

TEST_F(SpriteTextureTest, CoverageCallsEveryName)
{
    const std::vector<std::string> problems =
        coverageRun(luatest::coverageClasses("sprites_textures"), "sprites_textures");
    // The list is printed with the failure, because a bare check for emptiness would not say which
    // names went wrong.
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

} // namespace
