// Tiled maps: one layer node per visible layer with its tileset, content size, lookups, failures, and the
// golden image of a small map with turned and flipped tiles.
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTextureAtlas.h"
#include "tilemap_parallax_nodes/CCTMXLayer.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

std::string fixture(const char *name) { return testsupport::fixturePath(std::string("tmx/") + name); }

class TMXMapTest : public testsupport::HeadlessDirectorTest {};

::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance = 2)
{
    // Compares red, green and blue and leaves alpha out, so the 255 in the expected colours plays
    // no part.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                                 << int(actual[2]) << "), expected (" << int(expected[0]) << ", "
                                                 << int(expected[1]) << ", " << int(expected[2]) << ")";
    }
    return ::testing::AssertionSuccess();
}

// The flat colours of the tiles, white being the bar that shows which way a tile is turned.
const Pixel kRed{220, 40, 40, 255}, kGreen{40, 200, 60, 255}, kBlue{50, 80, 230, 255}, kYellow{240, 220, 40, 255},
    kMagenta{200, 60, 200, 255}, kWhite{255, 255, 255, 255};

} // namespace

// The map's content size covers its largest layer in each direction: 20 columns x 32 = 640 wide
// from one layer and 10 rows x 32 = 320 high from the other.
TEST_F(TMXMapTest, EachVisibleLayerBecomesALayerNodeWithItsTileset)
{
    CCTMXTiledMap *map = CCTMXTiledMap::create(fixture("ortho.tmx").c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->getMapSize().equals(CCSize(10, 10)));
    EXPECT_TRUE(map->getTileSize().equals(CCSize(32, 32)));
    EXPECT_EQ(map->getMapOrientation(), CCTMXOrientationOrtho);

    ASSERT_EQ(map->getChildrenCount(), 3u) << "the hidden layer gets no node";
    const char *names[] = {"ground", "top", "plain"};
    for (int i = 0; i < 3; ++i) {
        CCTMXLayer *layer = map->layerNamed(names[i]);
        ASSERT_NE(layer, nullptr) << names[i];
        // Tag and z order both follow the index among the layers that got a node, which makes
        // getChildByTag usable as a lookup by index.
        EXPECT_EQ(layer->getTag(), i) << names[i];
        EXPECT_EQ(layer->getZOrder(), i) << names[i];
        EXPECT_EQ(map->getChildByTag(i), layer);
    }
    // A hidden layer and an unknown name give the same answer, so callers cannot tell the two
    // apart by this lookup.
    EXPECT_EQ(map->layerNamed("hidden"), nullptr);
    EXPECT_EQ(map->layerNamed("nothing"), nullptr);

    // The last tileset whose first gid is not above some tile: 5 and 120 take the second.
    EXPECT_EQ(map->layerNamed("top")->getTileSet()->m_uFirstGid, 101u);
    EXPECT_EQ(map->layerNamed("ground")->getTileSet()->m_uFirstGid, 1u);
    // 10 x 10 = 100 quads: no cell of this layer is empty.
    EXPECT_EQ(map->layerNamed("ground")->getTextureAtlas()->getTotalQuads(), 100u);
    EXPECT_STREQ(map->layerNamed("ground")->propertyNamed("kind")->getCString(), "floor");
    // Opacity is held as 0 to 255; half of 255 is 127.5, cut to 127.
    EXPECT_EQ(map->layerNamed("top")->getOpacity(), 127);

    // 10 x 10 and 20 x 5 tiles of 32 pixels.
    EXPECT_TRUE(map->getContentSize().equals(CCSize(640, 320)));
}

TEST_F(TMXMapTest, ObjectGroupsPropertiesAndTilePropertiesAreFoundByName)
{
    CCTMXTiledMap *map = CCTMXTiledMap::create(fixture("ortho.tmx").c_str());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getObjectGroups()->count(), 2u);
    CCTMXObjectGroup *spawns = map->objectGroupNamed("spawns");
    // Compared by pointer, because the second group has the same name and a comparison by name
    // could not tell which one was found.
    EXPECT_EQ(spawns, map->getObjectGroups()->objectAtIndex(0)) << "the first of two alike";
    EXPECT_EQ(spawns->getObjects()->count(), 4u);
    EXPECT_EQ(map->objectGroupNamed("nobody"), nullptr);

    // Asserted first, since the next line uses the pointer; an unknown name gives nullptr, not an
    // empty string.
    ASSERT_NE(map->propertyNamed("title"), nullptr);
    EXPECT_STREQ(map->propertyNamed("title")->getCString(), "Ortho");
    EXPECT_EQ(map->propertyNamed("nothing"), nullptr);

    CCDictionary *solid = map->propertiesForGID(4);
    ASSERT_NE(solid, nullptr);
    // Property values are kept as text, so the number is compared as the string "1".
    EXPECT_STREQ(static_cast<CCString *>(solid->objectForKey(std::string("solid")))->getCString(), "1");
    EXPECT_EQ(map->propertiesForGID(5), nullptr) << "a tile without properties";
}

TEST_F(TMXMapTest, IsometricAndHexagonalMapsPlaceTheirLayers)
{
    CCTMXTiledMap *iso = CCTMXTiledMap::create(fixture("iso.tmx").c_str());
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->getMapOrientation(), CCTMXOrientationIso);
    CCTMXLayer *floor = iso->layerNamed("floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->getTileSet()->m_uFirstGid, 5u) << "the external tileset";
    // One step in x moves an isometric layer 32 right and 16 down, one in y 32 left and 16 down:
    // 32 x (1 - 2) = -32 and -16 x (1 + 2) = -48.
    EXPECT_TRUE(floor->getPosition().equals(CCPoint(-32, -48))) << "offset (1, 2) of 64 x 32 iso tiles";
    // Tile positions are relative to the layer, so the layer's offset does not appear in them.
    EXPECT_TRUE(floor->positionAt(CCPoint(0, 0)).equals(CCPoint(96, 96)));
    EXPECT_TRUE(floor->getTileSet()->m_tImageSize.equals(CCSize(128, 32)));
    EXPECT_NE(iso->propertiesForGID(6), nullptr);

    CCTMXTiledMap *hex = CCTMXTiledMap::create(fixture("hex.tmx").c_str());
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->getMapOrientation(), CCTMXOrientationHex);
    CCTMXLayer *cells = hex->layerNamed("cells");
    ASSERT_NE(cells, nullptr);
    EXPECT_TRUE(cells->getPosition().equals(CCPointZero));
    // Measured against column 0 and not as a fixed number, so the check holds whatever the number
    // of rows.
    EXPECT_FLOAT_EQ(cells->positionAt(CCPoint(1, 0)).y, cells->positionAt(CCPoint(0, 0)).y - 16);
}

TEST_F(TMXMapTest, UnreadableMapsFailAndUnusableLayersAreLeftOut)
{
    // A missing file, malformed text and empty text all end in nullptr; no half-built map is
    // handed out.
    EXPECT_EQ(CCTMXTiledMap::create(fixture("missing.tmx").c_str()), nullptr);
    EXPECT_EQ(CCTMXTiledMap::createWithXML("<map width=\"1\"><layer></map>", ""), nullptr) << "malformed XML";
    EXPECT_EQ(CCTMXTiledMap::createWithXML("", ""), nullptr);

    // A layer whose data is short is left out; the next one takes index 0.
    CCTMXTiledMap *shortMap = CCTMXTiledMap::create(fixture("short.tmx").c_str());
    ASSERT_NE(shortMap, nullptr);
    ASSERT_EQ(shortMap->getChildrenCount(), 1u);
    // The surviving layer has tag 0, so a layer left out does not use up an index.
    EXPECT_EQ(shortMap->layerNamed("sound"), shortMap->getChildByTag(0));

    // Tileset files that never end do not stop the map.
    CCTMXTiledMap *cycle = CCTMXTiledMap::create(fixture("cycle.tmx").c_str());
    ASSERT_NE(cycle, nullptr);
    // Getting this far already shows that loading came to an end; the layer must also have its
    // tiles.
    ASSERT_NE(cycle->layerNamed("only"), nullptr);
    EXPECT_EQ(cycle->layerNamed("only")->tileGIDAt(CCPoint(1, 1)), 53u);

    // A layer with no tile set is built empty and without texture; its tiles cannot be set.
    const std::string empty =
        "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">"
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>"
        "<layer name=\"blank\" width=\"2\" height=\"2\"><data encoding=\"base64\">AAAAAAAAAAAAAAAAAAAAAA==</data></layer>"
        "<layer name=\"missing image\" width=\"1\" height=\"1\"><data encoding=\"base64\">AgAAAA==</data></layer>"
        "</map>";
    // The directory does not exist, so tiles.png cannot be loaded. That costs the second layer its
    // node, while the blank one needs no image and stays.
    CCTMXTiledMap *blank = CCTMXTiledMap::createWithXML(empty.c_str(), "/nonexistent-dir");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->getChildrenCount(), 1u) << "a tileset image that cannot be loaded leaves its layer out";
    CCTMXLayer *layer = blank->layerNamed("blank");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTexture(), nullptr);
    EXPECT_EQ(layer->getTileSet(), nullptr);
    layer->setTileGID(1, CCPoint(0, 0));
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 0)), 0u);
    // 2 x 8 = 16 in both directions: the size comes from the cells, whether or not they hold
    // tiles.
    EXPECT_TRUE(blank->getContentSize().equals(CCSize(16, 16)));
    // Drawing a layer without texture draws nothing and does not fail.
    CCScene *scene = CCScene::create();
    scene->addChild(blank);
    director->runWithScene(scene);
    // Nothing is compared afterwards; the frame only has to finish.
    frame();
}

TEST_F(TMXMapTest, ASmallMapDrawsItsLayersWithTurnedAndFlippedTiles)
{
    CCTMXTiledMap *map = CCTMXTiledMap::create(fixture("golden.tmx").c_str());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2u);
    CCScene *scene = CCScene::create();
    scene->addChild(map);
    director->runWithScene(scene);
    frame();

    // The stored image covers the whole picture. The single pixels checked below say which tile or
    // which turn is wrong when it differs.
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "tmx/golden_map.png", 2));

    // Pixels in top-left coordinates; tile (x, y) covers [8x, 8x + 8) x [8y, 8y + 8).
    EXPECT_TRUE(near(pixelAt(4, 5), kRed)) << "ground tile (0, 0), gid 1; the hidden grey layer is not drawn";
    // Row 0 of the tile is covered by the white bar, which is why the colour of the tile itself is
    // read further down, at row 5.
    EXPECT_TRUE(near(pixelAt(1, 0), kWhite)) << "its bar";
    // Pixel 12 is tile column 12 / 8 = 1, four pixels in.
    EXPECT_TRUE(near(pixelAt(12, 5), kGreen)) << "ground (1, 0), gid 2";
    EXPECT_TRUE(near(pixelAt(20, 5), kBlue));
    EXPECT_TRUE(near(pixelAt(28, 5), kYellow));

    struct Probe
    {
        int x, y;
        Pixel colour;
        const char *what;
    };
    // Written as tile origin plus offset: 24 + 6 is pixel 6 of tile column 3. The bar is five
    // pixels long on an eight pixel edge, so it is lopsided and tells a turn from a mirroring. All
    // but the last turn have one point on the bar and one off it.
    const Probe probes[] = {
        {8 + 1, 8 + 0, kWhite, "(1, 1) plain: bar top left"},
        {8 + 6, 8 + 0, kMagenta, "(1, 1) plain: bar five wide"},
        {24 + 6, 8 + 0, kWhite, "(3, 1) flipped in x: bar top right"},
        {24 + 1, 8 + 0, kMagenta, "(3, 1) flipped in x"},
        {40 + 1, 8 + 7, kWhite, "(5, 1) flipped in y: bar bottom left"},
        {40 + 1, 8 + 0, kMagenta, "(5, 1) flipped in y"},
        {8 + 0, 24 + 4, kWhite, "(1, 3) diagonal: bar down the left side"},
        {8 + 6, 24 + 0, kMagenta, "(1, 3) diagonal"},
        {24 + 7, 24 + 4, kWhite, "(3, 3) diagonal and x: turned 90 degrees clockwise"},
        {24 + 0, 24 + 0, kMagenta, "(3, 3) diagonal and x"},
        {40 + 0, 24 + 7, kWhite, "(5, 3) diagonal and y: turned 90 degrees anticlockwise"},
        {40 + 0, 24 + 0, kMagenta, "(5, 3) diagonal and y"},
        {8 + 7, 40 + 7, kWhite, "(1, 5) all three: bar up the right side from the bottom"},
        {8 + 7, 40 + 0, kMagenta, "(1, 5) all three"},
        {24 + 7, 40 + 7, kWhite, "(3, 5) flipped both ways: bar bottom right"},
    };
    // Carries on after a failure, so one run shows all the turns that are wrong.
    for (const Probe &p : probes)
        EXPECT_TRUE(near(pixelAt(p.x, p.y), p.colour)) << p.what;
}

TEST_F(TMXMapTest, ObjectGroupsReplacedWithOtherObjectsAreNotTakenForGroups)
{
    CCTMXTiledMap *map = CCTMXTiledMap::create(fixture("ortho.tmx").c_str());
    ASSERT_NE(map, nullptr);
    // The first entry is a string with the text of the group's name. A lookup that took entries
    // for groups without checking their type would misread it before reaching the real group.
    CCArray *mixed = CCArray::create();
    mixed->addObject(CCString::create("spawns"));
    // Fetched while the map still has its own groups; once the array is replaced, the lookup
    // searches the new one.
    mixed->addObject(map->objectGroupNamed("spawns"));
    map->setObjectGroups(mixed);
    EXPECT_EQ(map->objectGroupNamed("spawns"), mixed->objectAtIndex(1));
    // A map without a group array is allowed, and the lookup then finds nothing.
    map->setObjectGroups(nullptr);
    EXPECT_EQ(map->objectGroupNamed("spawns"), nullptr);
}
