// The TGA-driven tile map: quads in column order, texture coordinates from the red values, changing cells,
// refusing map images it cannot read, and drawing.
#include "tilemap_parallax_nodes/CCTileMapAtlas.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "support/image_support/TGAlib.h"
#include "textures/CCTextureAtlas.h"

using namespace tern2d;

namespace {

using Pixel = std::array<uint8_t, 4>;

std::string fixture(const char *name) { return testsupport::fixturePath(std::string("tmx/") + name); }

class TileMapAtlasTest : public testsupport::HeadlessDirectorTest
{
protected:
    // tiles.png: 32 x 16 pixels, 8 x 8 items, four to a row.
    CCTileMapAtlas *makeMap(const char *map = "map.tga")
    {
        return CCTileMapAtlas::create(fixture("tiles.png").c_str(), fixture(map).c_str(), 8, 8);
    }

    // The reference points into the atlas's own array, so a quad rewritten later shows through it.
    // The index is not checked here and must stay below getTotalQuads().
    static const ccV3F_C4B_T2F_Quad &quad(CCTileMapAtlas *atlas, unsigned int index)
    {
        return atlas->getTextureAtlas()->getQuads()[index];
    }
};

::testing::AssertionResult near(const Pixel &actual, const Pixel &expected, int tolerance = 2)
{
    // Alpha is left out, so the fourth value of an expected colour has no effect on the result. In
    // the message the casts to int print the bytes as numbers instead of characters.
    for (int i = 0; i < 3; ++i) {
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance)
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", "
                                                 << int(actual[2]) << "), expected (" << int(expected[0]) << ", "
                                                 << int(expected[1]) << ", " << int(expected[2]) << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TileMapAtlasTest, NonEmptyCellsBecomeQuadsInColumnOrder)
{
    // Red values 0, 1, 2, 0 for cells (0,0), (1,0), (0,1), (1,1).
    CCTileMapAtlas *map = makeMap();
    ASSERT_NE(map, nullptr);
    // Two of the four cells have a red value above 0. The map's own count, the quads in the atlas
    // and the number to draw must agree, or drawing would drop tiles or show leftover quads.
    EXPECT_EQ(map->getItemsToRender(), 2);
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 2u);
    EXPECT_EQ(map->getQuadsToDraw(), 2u);
    EXPECT_EQ(map->atlasIndexAt(0, 1), 0) << "column 0 first, bottom up";
    // Walking up column 0 first meets (0, 1) before (1, 0), which gives them indices 0 and 1;
    // walking along row 0 first would swap the two.
    EXPECT_EQ(map->atlasIndexAt(1, 0), 1);
    // -1 stands for a cell without a quad, since 0 is a valid index.
    EXPECT_EQ(map->atlasIndexAt(0, 0), -1);
    EXPECT_TRUE(map->getContentSize().equals(CCSize(16, 16)));

    const ccV3F_C4B_T2F_Quad &first = quad(map, 0), &second = quad(map, 1);
    // Cell (0, 1) with 8 x 8 items spans x 0 to 8 and y 8 to 16, with y growing upwards.
    EXPECT_FLOAT_EQ(first.bl.vertices.x, 0);
    EXPECT_FLOAT_EQ(first.bl.vertices.y, 8);
    EXPECT_FLOAT_EQ(first.tr.vertices.x, 8);
    EXPECT_FLOAT_EQ(first.tr.vertices.y, 16);
    EXPECT_FLOAT_EQ(second.bl.vertices.x, 8);
    EXPECT_FLOAT_EQ(second.bl.vertices.y, 0);

    // Red 2: column 2 of the top row of the tile image; red 1: column 1.
    EXPECT_FLOAT_EQ(first.tl.texCoords.u, 0.5f);
    // Right edge of column 2: (2 + 1) x 8 / 32 = 0.75.
    EXPECT_FLOAT_EQ(first.tr.texCoords.u, 0.75f);
    // v grows downwards in the tile image, so the top corner has the smaller value: 0 at the top,
    // 8 / 16 = 0.5 at the bottom.
    EXPECT_FLOAT_EQ(first.tl.texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(first.bl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(second.bl.texCoords.u, 0.25f);
    EXPECT_EQ(first.bl.colors.a, 255);

    EXPECT_EQ(map->tileAt(CCPoint(1, 0)).r, 1);
    EXPECT_EQ(map->tileAt(CCPoint(0, 1)).r, 2);
    EXPECT_EQ(map->tileAt(CCPoint(0, 1)).g, 3) << "green and blue are kept";
    EXPECT_EQ(map->tileAt(CCPoint(0, 1)).b, 7);
    EXPECT_EQ(map->tileAt(CCPoint(1, 1)).r, 0);
}

TEST_F(TileMapAtlasTest, ChangingACellRewritesItsQuad)
{
    CCTileMapAtlas *map = makeMap();
    ASSERT_NE(map, nullptr);

    // Red 6 of four to a row: column 2, row 1.
    map->setTile(ccc3(6, 0, 0), CCPoint(1, 0));
    EXPECT_EQ(map->tileAt(CCPoint(1, 0)).r, 6);
    // 6 = 1 x 4 + 2, so u starts at 2 x 8 / 32 = 0.5 and v runs from 1 x 8 / 16 = 0.5 to 1. The
    // cell keeps its quad index, 1.
    EXPECT_FLOAT_EQ(quad(map, 1).tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(quad(map, 1).tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(quad(map, 1).bl.texCoords.v, 1.0f);

    // Empty cells cannot be filled.
    map->setTile(ccc3(3, 0, 0), CCPoint(0, 0));
    EXPECT_EQ(map->tileAt(CCPoint(0, 0)).r, 0);
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 2u);

    // Red 0 draws item 0; the quad stays and the cell can no longer change.
    map->setTile(ccc3(0, 9, 9), CCPoint(1, 0));
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 2u);
    EXPECT_FLOAT_EQ(quad(map, 1).tl.texCoords.u, 0.0f);
    EXPECT_FLOAT_EQ(quad(map, 1).tl.texCoords.v, 0.0f);
    // The cell now holds red 0, just like one that was empty from the start, so this call is
    // refused too.
    map->setTile(ccc3(5, 0, 0), CCPoint(1, 0));
    EXPECT_EQ(map->tileAt(CCPoint(1, 0)).r, 0);

    // Outside the map: nothing read, nothing written.
    for (const CCPoint &p : {CCPoint(-1, 0), CCPoint(2, 0), CCPoint(0, 2), CCPoint(NAN, 0)}) {
        // Red 0 is also the answer for an empty cell. NaN makes every ordered comparison false, so
        // a check of the form "below 0 or past the edge" would let it through to the cell index.
        EXPECT_EQ(map->tileAt(p).r, 0);
        map->setTile(ccc3(4, 0, 0), p);
    }

    // After releaseMap the cells are gone; drawing goes on.
    map->releaseMap();
    EXPECT_EQ(map->getTGAInfo(), nullptr);
    EXPECT_EQ(map->tileAt(CCPoint(0, 1)).r, 0);
    map->setTile(ccc3(4, 0, 0), CCPoint(0, 1));
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 2u);
}

TEST_F(TileMapAtlasTest, ContentSizeIsItemsTimesCells)
{
    CCTileMapAtlas *world = CCTileMapAtlas::create(fixture("tiles.png").c_str(), fixture("world.tga").c_str(), 16, 16);
    ASSERT_NE(world, nullptr);
    // 480 / 16 = 30 columns and 320 / 16 = 20 rows. The 600 quads below are 30 x 20, so this map
    // has no empty cell.
    EXPECT_TRUE(world->getContentSize().equals(CCSize(480, 320)));
    EXPECT_EQ(world->getItemsToRender(), 600);
    EXPECT_EQ(world->getTextureAtlas()->getTotalQuads(), 600u);
}

TEST_F(TileMapAtlasTest, MapImagesItCannotReadAreRefused)
{
    EXPECT_EQ(makeMap("map32.tga"), nullptr) << "32 bits per pixel";
    EXPECT_EQ(makeMap("missing.tga"), nullptr);
    EXPECT_EQ(makeMap("tiles.png"), nullptr) << "not a TGA at all";
    // Here the map image is good and the tile image is missing; create has to fail for either one.
    EXPECT_EQ(CCTileMapAtlas::create(fixture("missing.png").c_str(), fixture("map.tga").c_str(), 8, 8), nullptr);
    EXPECT_EQ(CCTileMapAtlas::create(fixture("tiles.png").c_str(), fixture("map.tga").c_str(), 64, 8), nullptr)
        << "a tile image narrower than one tile";
    // With a width of 0, the number of items in a row would be 32 / 0.
    EXPECT_EQ(CCTileMapAtlas::create(fixture("tiles.png").c_str(), fixture("map.tga").c_str(), 0, 8), nullptr);
}

TEST_F(TileMapAtlasTest, CellsDrawTheirTiles)
{
    CCTileMapAtlas *map = makeMap();
    ASSERT_NE(map, nullptr);
    map->setScale(2);
    // Scaling works about the anchor point. At zero the bottom-left corner stays where it is,
    // which the pixel positions below rely on.
    map->setAnchorPoint(CCPointZero);
    CCScene *scene = CCScene::create();
    scene->addChild(map);
    director->runWithScene(scene);
    clock.advance(1.0 / 60);
    director->mainLoop();

    // The 32 x 32 map sits at the bottom-left of the 64 x 64 view; pixels in top-left coordinates.
    EXPECT_TRUE(near(pixelAt(24, 60), {40, 200, 60, 255})) << "cell (1, 0): tile 1, green";
    // Each 8-pixel item covers 16 pixels at scale 2. Row 44 from the top is row 19 from the
    // bottom, and 19 / 16 gives cell row 1, 8 / 16 column 0.
    EXPECT_TRUE(near(pixelAt(8, 44), {50, 80, 230, 255})) << "cell (0, 1): tile 2, blue";
    // Cell (0, 1) covers rows 32 to 47 from the top, so row 32 is its uppermost line.
    EXPECT_TRUE(near(pixelAt(1, 32), {255, 255, 255, 255})) << "the blue tile's bar at its top";
    EXPECT_TRUE(near(pixelAt(8, 60), {0, 0, 0, 255})) << "cell (0, 0) is empty";
    EXPECT_TRUE(near(pixelAt(24, 44), {0, 0, 0, 255})) << "cell (1, 1) is empty";
}
