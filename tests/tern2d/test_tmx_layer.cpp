// TMX layers: tile positions per orientation, vertex z, atlas capacity and order, flips and turns, editing
// tiles, tile sprites on demand, and a fully filled 128 x 128 layer drawn in one batch.
#include "tilemap_parallax_nodes/CCTMXLayer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCString.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCSprite.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"

using namespace tern2d;

namespace {

// Flag bits that share the 32-bit value of a tile with its gid. They are combined with | here, and
// tests that read the raw array must expect them beside the gid.
const unsigned int H = kCCTMXTileHorizontalFlag, V = kCCTMXTileVerticalFlag, D = kCCTMXTileDiagonalFlag;

// Packs the gids the way TMX layer data stores them, four bytes each with the lowest byte first,
// then encodes the bytes as base64. A single gid 1 becomes the bytes 1, 0, 0, 0 and the text
// AQAAAA==.
std::string base64Of(const std::vector<uint32_t> &gids)
{
    static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    for (uint32_t g : gids)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((g >> (8 * i)) & 0xFF));
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast to an unsigned byte matters where char is signed: the top byte of a gid with a
        // high flag bit would turn negative, and its sign bits would spill over the other bytes of
        // n.
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        // Bytes missing from the last group of three count as zero here; their output characters
        // are replaced by '=' below.
        if (i + 1 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
    }
    return out;
}

// What a test varies about its map; the defaults give a full 4 x 4 orthogonal map of 8 x 8 tiles.
// The sizes here are the map's grid, while the tiles cut from the image stay 8 x 8.
struct MapDesc
{
    std::string orientation = "orthogonal";
    int width = 4, height = 4;
    int tileWidth = 8, tileHeight = 8;
    // The length is not checked against width x height, so a test that sets gids has to keep the
    // two in step.
    std::vector<uint32_t> gids; // width x height, or all 1 when empty
    // Pasted unescaped between the properties tags, so it must be well-formed property elements or
    // empty.
    std::string layerProperties;
    // A test that raises this must also set gids, because the default gid 1 would lie below the
    // tileset's range.
    int firstGid = 1;
};

// One layer over the 8 x 8 tiles of tiles.png (four to a row, two rows).
std::string mapText(const MapDesc &m)
{
    // An empty vector means "fill with gid 1", so a map without tiles needs a vector of zeros.
    std::vector<uint32_t> gids = m.gids.empty() ? std::vector<uint32_t>(m.width * m.height, 1) : m.gids;
    const std::string w = std::to_string(m.width), h = std::to_string(m.height);
    return "<map version=\"1.0\" orientation=\"" + m.orientation + "\" width=\"" + w + "\" height=\"" + h +
           "\" tilewidth=\"" + std::to_string(m.tileWidth) + "\" tileheight=\"" + std::to_string(m.tileHeight) +
           "\"><tileset firstgid=\"" + std::to_string(m.firstGid) +
           "\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>"
           "<layer name=\"l\" width=\"" + w + "\" height=\"" + h + "\"><properties>" + m.layerProperties +
           "</properties><data encoding=\"base64\">" + base64Of(gids) + "</data></layer></map>";
}

class TMXLayerTest : public testsupport::HeadlessDirectorTest
{
protected:
    // The map's first layer with the map's first tileset, set up as the tiled map does it.
    CCTMXLayer *makeLayer(const MapDesc &desc, bool setup = true)
    {
        // The second argument is the directory in which the tileset's relative image name,
        // tiles.png, is looked up.
        CCTMXMapInfo *info =
            CCTMXMapInfo::formatWithXML(mapText(desc).c_str(), testsupport::fixturePath("tmx").c_str());
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // pointer. The failure is recorded here and nullptr goes back to the caller, which asserts
        // on it.
        EXPECT_NE(info, nullptr);
        if (!info)
            return nullptr;
        // The unchecked casts and index 0 rely on mapText writing exactly one tileset and one
        // layer.
        CCTMXTilesetInfo *tileset = static_cast<CCTMXTilesetInfo *>(info->getTilesets()->objectAtIndex(0));
        CCTMXLayer *layer =
            CCTMXLayer::create(tileset, static_cast<CCTMXLayerInfo *>(info->getLayers()->objectAtIndex(0)), info);
        EXPECT_NE(layer, nullptr);
        // With setup false the layer comes back before its quads are made, for tests that look at
        // the initial capacity or change the layer size first.
        if (layer && setup)
            layer->setupTiles();
        return layer;
    }

    // A reference into the atlas's array, not a copy. Inserting or removing a quad shifts the
    // later ones, so the same index can mean another tile afterwards.
    static const ccV3F_C4B_T2F_Quad &quad(CCTMXLayer *layer, unsigned int index)
    {
        return layer->getTextureAtlas()->getQuads()[index];
    }
};

::testing::AssertionResult at(const CCPoint &actual, float x, float y)
{
    // Gives both points in the failure message, which a plain EXPECT_TRUE on equals would not.
    if (actual.equals(CCPoint(x, y)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << actual.x << ", " << actual.y << "), expected (" << x << ", "
                                         << y << ")";
}

} // namespace

// ---- Geometry ----------------------------------------------------------------------------------------------

TEST_F(TMXLayerTest, TilePositionsFollowTheOrientation)
{
    MapDesc ortho;
    ortho.width = 10;
    ortho.height = 10;
    ortho.tileWidth = ortho.tileHeight = 32;
    CCTMXLayer *layer = makeLayer(ortho);
    ASSERT_NE(layer, nullptr);
    // Map rows count from the top while y grows upwards, so row 0 of 10 lies at (10 - 0 - 1) x 32
    // = 288 and row 9 at 0.
    EXPECT_TRUE(at(layer->positionAt(CCPoint(0, 0)), 0, 288));
    EXPECT_TRUE(at(layer->positionAt(CCPoint(0, 9)), 0, 0));
    // x = 3 x 32 = 96, y = (10 - 2 - 1) x 32 = 224.
    EXPECT_TRUE(at(layer->positionAt(CCPoint(3, 2)), 96, 224));
    EXPECT_TRUE(layer->getContentSize().equals(CCSize(320, 320)));
    EXPECT_TRUE(at(CCPoint(quad(layer, 0).bl.vertices.x, quad(layer, 0).bl.vertices.y), 0, 288))
        << "the first quad is tile (0, 0), anchored at its bottom-left corner";

    MapDesc iso;
    iso.orientation = "isometric";
    iso.tileWidth = 64;
    iso.tileHeight = 32;
    layer = makeLayer(iso);
    ASSERT_NE(layer, nullptr);
    // On an isometric map a step in x moves 32 right and 16 down, a step in y 32 left and 16 down.
    // From (96, 96), three steps in x reach (192, 48), and three more in y reach (96, 0).
    EXPECT_TRUE(at(layer->positionAt(CCPoint(0, 0)), 96, 96));
    EXPECT_TRUE(at(layer->positionAt(CCPoint(3, 3)), 96, 0));
    EXPECT_TRUE(at(layer->positionAt(CCPoint(3, 0)), 192, 48));

    MapDesc hex;
    hex.orientation = "hexagonal";
    hex.tileWidth = hex.tileHeight = 32;
    layer = makeLayer(hex);
    ASSERT_NE(layer, nullptr);
    // Hexagonal columns overlap: they stand 24 apart, three quarters of the 32 pixel tile width.
    // Row 0 of four lies at (4 - 0 - 1) x 32 = 96, and column 1 half a tile lower at 80.
    EXPECT_TRUE(at(layer->positionAt(CCPoint(0, 0)), 0, 96));
    EXPECT_TRUE(at(layer->positionAt(CCPoint(1, 0)), 24, 80)) << "odd columns half a tile lower";
    EXPECT_TRUE(at(layer->positionAt(CCPoint(2, 0)), 48, 96));
}

TEST_F(TMXLayerTest, PositionsAreInPointsAtTheDirectorsScale)
{
    // Has to come before the layer is made, since the layer's content size and quads are worked
    // out with this factor.
    director->setContentScaleFactor(2);
    MapDesc ortho;
    ortho.tileWidth = ortho.tileHeight = 16;
    CCTMXLayer *layer = makeLayer(ortho);
    ASSERT_NE(layer, nullptr);
    // Tiles of 16 pixels are 8 points at scale 2, so tile (1, 0) has x = 8 and y = (4 - 0 - 1) x 8
    // = 24. Four such tiles give the content size of 32.
    EXPECT_TRUE(at(layer->positionAt(CCPoint(1, 0)), 8, 24));
    EXPECT_TRUE(layer->getContentSize().equals(CCSize(32, 32)));
    // The factor belongs to the director and not to the layer; the numbers in the other tests
    // count on 1.
    director->setContentScaleFactor(1);
}

TEST_F(TMXLayerTest, VertexZIsFixedOrAutomatic)
{
    struct Case
    {
        const char *orientation;
        const char *value;
        int rowZero; // vertex z of tile (0, 0)
        int last;    // vertex z of the last tile
    };
    // Automatic z puts tiles nearer the viewer the further down the map they are. Orthogonal: row
    // 0 of 10 gets -(10 - 0) = -10, row 9 gets -1. Isometric: -(10 + 10 - (x + y)), which is -20
    // for tile (0, 0) and -2 for (9, 9). Hexagonal layers stay at 0.
    const Case cases[] = {
        {"orthogonal", "", 0, 0},
        {"orthogonal", "-5", -5, -5},
        {"orthogonal", "automatic", -10, -1},
        {"isometric", "automatic", -20, -2},
        {"hexagonal", "automatic", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + c.value);
        MapDesc desc;
        desc.orientation = c.orientation;
        desc.width = desc.height = 10;
        // An empty value leaves the property out altogether, which is the default case and not a
        // property with empty text.
        if (*c.value)
            desc.layerProperties = std::string("<property name=\"cc_vertexz\" value=\"") + c.value +
                                   "\"/><property name=\"cc_alpha_func\" value=\"0.5\"/>";
        CCTMXLayer *layer = makeLayer(desc);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->usesAutomaticVertexZ(), std::string(c.value) == "automatic");
        EXPECT_FLOAT_EQ(quad(layer, 0).bl.vertices.z, static_cast<float>(c.rowZero));
        // All 100 tiles are filled, so quad 99 belongs to tile (9, 9).
        EXPECT_FLOAT_EQ(quad(layer, 99).tr.vertices.z, static_cast<float>(c.last));
        // Tiles at different depths need the alpha test: without it the transparent parts of a
        // near tile would still write depth and hide what is behind them. The program comes from
        // the shared cache, so comparing pointers is enough.
        if (layer->usesAutomaticVertexZ()) {
            EXPECT_EQ(layer->getShaderProgram(),
                      CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
        }
    }
}

TEST_F(TMXLayerTest, TheAtlasStartsAtAThirdOfTheTilesAndGrowsInTileOrder)
{
    struct Case
    {
        int width, height;
        unsigned int capacity;
    };
    // The capacity is 0.35 x tiles + 1: 100 tiles give 35 + 1 = 36, and 600 give 210 + 1 = 211.
    for (const Case &c : {Case{10, 10, 36}, Case{30, 20, 211}}) {
        MapDesc desc;
        desc.width = c.width;
        desc.height = c.height;
        CCTMXLayer *layer = makeLayer(desc, false);
        ASSERT_NE(layer, nullptr);
        // Read before setupTiles, because filling the layer makes the atlas grow: 100 quads do not
        // fit into 36 places.
        EXPECT_EQ(layer->getTextureAtlas()->getCapacity(), c.capacity) << c.width << " x " << c.height;
        layer->setupTiles();
        EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), static_cast<unsigned int>(c.width * c.height));
        EXPECT_EQ(layer->getChildrenCount(), 0u) << "tiles are quads, not sprites";
    }

    // Empty tiles get no quad; the rest are in z order.
    MapDesc sparse;
    // A tile's z is x + y x width. The filled ones have z 1, 6, 12 and 15, so they take quads 0 to
    // 3 in that order.
    sparse.gids = {0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 4, 0, 0, 1};
    CCTMXLayer *layer = makeLayer(sparse);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getTextureAtlas()->getTotalQuads(), 4u);
    // Quad 0 is z 1, tile (1, 0): x = 8, y = (4 - 0 - 1) x 8 = 24. Quad 3 is z 15, tile (3, 3), at
    // (24, 0).
    EXPECT_TRUE(at(CCPoint(quad(layer, 0).bl.vertices.x, quad(layer, 0).bl.vertices.y), 8, 24));
    EXPECT_TRUE(at(CCPoint(quad(layer, 3).bl.vertices.x, quad(layer, 3).bl.vertices.y), 24, 0));
    EXPECT_TRUE(layer->getTileSet()->m_tImageSize.equals(CCSize(32, 16))) << "read from the texture";
}

// ---- Flags -------------------------------------------------------------------------------------------------

TEST_F(TMXLayerTest, FlagsTurnAndFlipTheTile)
{
    struct Case
    {
        unsigned int flags;
        float rotation;
        bool flipX, flipY;
    };
    // The diagonal flag swaps x and y, which is a mirroring and a quarter turn in one. A second
    // mirroring cancels the first, so D with H or with V leaves a pure turn, while D alone and all
    // three together keep a flip.
    const Case cases[] = {
        {H, 0, true, false},     {V, 0, false, true},        {H | V, 0, true, true},
        {D | H, 90, false, false}, {D | V, 270, false, false}, {D | H | V, 90, true, false},
        {D, 270, true, false},
    };
    for (const Case &c : cases) {
        // Shifts the flags down to a small number from 1 to 7, which names the failing case.
        SCOPED_TRACE(c.flags >> 29);
        MapDesc desc;
        desc.tileWidth = desc.tileHeight = 8;
        CCTMXLayer *layer = makeLayer(desc);
        ASSERT_NE(layer, nullptr);
        // The sprite is fetched before the change, so setTileGID has to work through the sprite.
        // That makes rotation, flips and anchor readable here, which a bare quad would not allow.
        CCSprite *tile = layer->tileAt(CCPoint(1, 1));
        ASSERT_NE(tile, nullptr);
        layer->setTileGID(2, CCPoint(1, 1), static_cast<ccTMXTileFlags>(c.flags));
        // Index 5 is 1 + 1 x 4. The array keeps the flags together with the gid, while tileGIDAt
        // strips them.
        EXPECT_EQ(layer->getTiles()[5], 2u | c.flags);
        EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 1)), 2u) << "without its flags";
        EXPECT_FLOAT_EQ(tile->getRotation(), c.rotation);
        EXPECT_EQ(tile->isFlipX(), c.flipX);
        EXPECT_EQ(tile->isFlipY(), c.flipY);
        // A quarter turn about the bottom-left corner would move the tile out of its cell. The
        // anchor therefore goes to the middle and the position moves by half a tile, from (8, 16)
        // to (12, 20).
        if (c.flags & D) {
            EXPECT_TRUE(tile->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
            EXPECT_TRUE(at(tile->getPosition(), 12, 20)) << "turned about the tile's centre";
        } else {
            EXPECT_TRUE(tile->getAnchorPoint().equals(CCPointZero));
            EXPECT_TRUE(at(tile->getPosition(), 8, 16));
        }
    }
}

TEST_F(TMXLayerTest, ASpriteFetchedForAFlippedTileIsUnflipped)
{
    MapDesc desc;
    desc.gids = std::vector<uint32_t>(16, 1);
    // gid 3 is column 2 of the tile image, pixels 16 to 24 of 32. Unflipped its left coordinate is
    // 16 / 32, mirrored it is 24 / 32.
    desc.gids[0] = 3 | H;
    CCTMXLayer *layer = makeLayer(desc);
    ASSERT_NE(layer, nullptr);
    // The quad written at set-up is mirrored: its left texture coordinate is the tile's right edge.
    EXPECT_FLOAT_EQ(quad(layer, 0).bl.texCoords.u, 24.0f / 32);

    CCSprite *tile = layer->tileAt(CCPoint(0, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->tileAt(CCPoint(0, 0)), tile) << "the same sprite the second time";
    // The tag is the tile's z, x + y x width, and tells which tile a sprite stands for.
    EXPECT_EQ(tile->getTag(), 0);
    EXPECT_EQ(tile->getAtlasIndex(), 0u);
    EXPECT_FALSE(tile->isFlipX());
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 0)), 3u);
    // Called directly so that the sprite writes its quad into the atlas without a frame being
    // drawn.
    tile->updateTransform();
    EXPECT_FLOAT_EQ(quad(layer, 0).bl.texCoords.u, 16.0f / 32) << "once it writes its quad, drawn unflipped";
}

// ---- Editing -----------------------------------------------------------------------------------------------

TEST_F(TMXLayerTest, SetTileGIDInsertsUpdatesAndRemovesQuadsInOrder)
{
    MapDesc desc;
    // Filled tiles at z 0, 3, 10 and 15 hold quads 0 to 3. The steps below build on one another,
    // so their order and the running quad count matter.
    desc.gids = {1, 0, 0, 2, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4};
    CCTMXLayer *layer = makeLayer(desc);
    ASSERT_NE(layer, nullptr);
    CCTextureAtlas *atlas = layer->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 4u);

    CCSprite *later = layer->tileAt(CCPoint(2, 2)); // z 10, quad 2
    ASSERT_NE(later, nullptr);
    ASSERT_EQ(later->getAtlasIndex(), 2u);

    // Already there: nothing changes, not even the quad.
    const ccV3F_C4B_T2F_Quad before = quad(layer, 1);
    layer->setTileGID(2, CCPoint(3, 0));
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    // The saved quad is a copy. A reference would follow the array and be compared with itself.
    EXPECT_EQ(std::memcmp(&before, &quad(layer, 1), sizeof before), 0);

    // An empty tile gets a quad in z order; later tile sprites move up one place.
    layer->setTileGID(5, CCPoint(1, 1)); // z 5, between quads 1 and 2
    EXPECT_EQ(atlas->getTotalQuads(), 5u);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 1)), 5u);
    // Tile (1, 1) of four rows: x = 8, y = (4 - 1 - 1) x 8 = 16.
    EXPECT_TRUE(at(CCPoint(quad(layer, 2).bl.vertices.x, quad(layer, 2).bl.vertices.y), 8, 16));
    // The sprite's index has to follow its quad from 2 to 3; with the old index it would write
    // over the quad just inserted.
    EXPECT_EQ(later->getAtlasIndex(), 3u);
    EXPECT_FLOAT_EQ(quad(layer, 2).bl.texCoords.u, 0.0f) << "gid 5: first column of the second row";
    EXPECT_FLOAT_EQ(quad(layer, 2).tl.texCoords.v, 0.5f);

    // A tile without a sprite has its quad rewritten in place.
    layer->setTileGID(8, CCPoint(0, 0));
    EXPECT_EQ(atlas->getTotalQuads(), 5u);
    // gid 8 is the eighth tile, column 3 of the second row, so u starts at 24 / 32.
    EXPECT_FLOAT_EQ(quad(layer, 0).bl.texCoords.u, 24.0f / 32);
    EXPECT_EQ(layer->getTiles()[0], 8u);

    // A tile with a sprite changes the sprite's rectangle.
    layer->setTileGID(6, CCPoint(2, 2));
    // gid 6 has index 5 in the tileset: column 1, row 1, hence the rectangle at (8, 8).
    EXPECT_TRUE(later->getTextureRect().equals(CCRect(8, 8, 8, 8)));

    // gid 0 removes the tile; later sprites move down.
    layer->setTileGID(0, CCPoint(1, 1));
    EXPECT_EQ(atlas->getTotalQuads(), 4u);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 1)), 0u);
    EXPECT_EQ(later->getAtlasIndex(), 2u);

    // Removing a tile that has a sprite removes the sprite and its quad.
    layer->removeTileAt(CCPoint(2, 2));
    EXPECT_EQ(atlas->getTotalQuads(), 3u);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    // Asking for an empty tile must not create a sprite, as there is no quad it could stand for.
    EXPECT_EQ(layer->tileAt(CCPoint(2, 2)), nullptr);
    layer->removeTileAt(CCPoint(2, 2));
    EXPECT_EQ(atlas->getTotalQuads(), 3u) << "an empty tile: nothing";
}

TEST_F(TMXLayerTest, ChildrenComeOnlyFromTileAt)
{
    CCTMXLayer *layer = makeLayer(MapDesc());
    ASSERT_NE(layer, nullptr);
    CCSprite *stranger = CCSprite::createWithTexture(layer->getTexture());
    // Quads and tiles are matched by position in the atlas, so a foreign child with a quad of its
    // own would shift that match. Both addChild calls are ignored.
    layer->addChild(stranger);
    layer->addChild(CCNode::create(), 3, 7);
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 16u);
    layer->removeChild(stranger, true); // not a child: ignored
    layer->removeChild(nullptr, true);

    // Removing a tile sprite empties its tile.
    CCSprite *tile = layer->tileAt(CCPoint(3, 1));
    ASSERT_NE(tile, nullptr);
    layer->removeChild(tile, true);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(3, 1)), 0u);
    // 16 - 1 = 15 also shows that the two removeChild calls for a stranger and for null took
    // nothing away.
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 15u);
    EXPECT_EQ(layer->tileAt(CCPoint(3, 1)), nullptr);
}

TEST_F(TMXLayerTest, TileOperationsOutsideTheLayerOrWithoutATilesetDoNothing)
{
    CCTMXLayer *layer = makeLayer(MapDesc());
    ASSERT_NE(layer, nullptr);
    // The points lie just past each edge. (-0.5, 1) would become column 0 if it were cut to a
    // whole number before the check, and x = 4.0 is the first value past the last column.
    for (const CCPoint &p : {CCPoint(-1, 0), CCPoint(4, 0), CCPoint(0, 4), CCPoint(-0.5f, 1), CCPoint(4.0f, 3.9f),
                             CCPoint(NAN, 0)}) {
        EXPECT_EQ(layer->tileAt(p), nullptr);
        EXPECT_EQ(layer->tileGIDAt(p), 0u);
        layer->setTileGID(2, p);
        layer->removeTileAt(p);
    }
    // Still 16, so neither the setting nor the removing of tiles outside had any effect.
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 16u);
    layer->setTileGID(H, CCPoint(0, 0)); // flag bits only: no tile
    // With the flags masked off the gid is 0, so the call counts as a removal and takes one quad
    // away.
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 0)), 0u);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 15u);

    // A layer whose tiles are all empty has no tileset and no texture.
    MapDesc empty;
    empty.gids = std::vector<uint32_t>(16, 0);
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithXML(mapText(empty).c_str(), "");
    ASSERT_NE(info, nullptr);
    // Without a tileset there is no image to load, which is why the empty directory given above
    // does no harm.
    CCTMXLayer *bare = CCTMXLayer::create(nullptr, static_cast<CCTMXLayerInfo *>(info->getLayers()->objectAtIndex(0)), info);
    ASSERT_NE(bare, nullptr);
    bare->setupTiles();
    EXPECT_EQ(bare->getTexture(), nullptr);
    // Without a tileset there is no rectangle for a gid, so the tile stays empty.
    bare->setTileGID(1, CCPoint(0, 0));
    EXPECT_EQ(bare->tileGIDAt(CCPoint(0, 0)), 0u);
    EXPECT_EQ(bare->tileAt(CCPoint(0, 0)), nullptr);
    // Positions come from the map and layer sizes alone and work without a tileset: y = (4 - 0 -
    // 1) x 8 = 24.
    EXPECT_TRUE(at(bare->positionAt(CCPoint(0, 0)), 0, 24));

    // A gid below the tileset's range is refused.
    MapDesc high;
    high.firstGid = 10;
    high.gids = std::vector<uint32_t>(16, 10);
    CCTMXLayer *offset = makeLayer(high);
    ASSERT_NE(offset, nullptr);
    // gid 3 minus first gid 10 would wrap round to a huge number in unsigned arithmetic, far
    // outside the tileset.
    offset->setTileGID(3, CCPoint(0, 0));
    EXPECT_EQ(offset->tileGIDAt(CCPoint(0, 0)), 10u);

    // After releaseMap only drawing remains.
    layer->releaseMap();
    EXPECT_EQ(layer->tileAt(CCPoint(0, 0)), nullptr);
    layer->setTileGID(2, CCPoint(0, 0));
    layer->removeTileAt(CCPoint(0, 0));
    // 15 from the removal further up; the calls after releaseMap changed nothing.
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 15u);
}

TEST_F(TMXLayerTest, AFractionalCoordinateStandsForItsWholeTile)
{
    MapDesc desc;
    desc.gids = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8};
    CCTMXLayer *layer = makeLayer(desc);
    ASSERT_NE(layer, nullptr);
    // (1.5, 0.9) is tile (1, 0), not the tile at 1.5 + 0.9 x 4 = 5.1 (tile (1, 1)).
    EXPECT_EQ(layer->tileGIDAt(CCPoint(1.5f, 0.9f)), 2u);
    // (3.5, 3.9) is tile (3, 3), index 15, which holds gid 8.
    EXPECT_EQ(layer->tileGIDAt(CCPoint(3.5f, 3.9f)), 8u);
    layer->setTileGID(7, CCPoint(0.99f, 2.5f));
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 2)), 7u);
    // The neighbours at indices 9 and 10 keep their gids, so the change went to index 0 + 2 x 4 =
    // 8 alone.
    EXPECT_EQ(layer->tileGIDAt(CCPoint(1, 2)), 2u);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(2, 2)), 3u) << "not tile 0.99 + 2.5 x 4 = 10.99";
    CCSprite *tile = layer->tileAt(CCPoint(2.7f, 0.2f));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile, layer->tileAt(CCPoint(2, 0)));
    EXPECT_TRUE(at(tile->getPosition(), 16, 24));
    // Stands for tile (3, 1), so one of the 16 quads goes.
    layer->removeTileAt(CCPoint(3.1f, 1.9f));
    EXPECT_EQ(layer->tileGIDAt(CCPoint(3, 1)), 0u);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 15u);
}

TEST_F(TMXLayerTest, AResizedLayerNeverReachesPastItsGids)
{
    // Left without quads, because the size has to be changed before setupTiles walks over the
    // tiles.
    CCTMXLayer *layer = makeLayer(MapDesc(), false);
    ASSERT_NE(layer, nullptr);
    // Larger than the 16 gids read: only those are set up, and tiles past them are refused.
    layer->setLayerSize(CCSize(8, 8));
    layer->setupTiles();
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 16u);
    // With eight columns tile (7, 7) has index 63 and (0, 5) index 40, both past the 16 gids. Tile
    // (0, 1), index 8, is still inside and answers normally.
    EXPECT_EQ(layer->tileGIDAt(CCPoint(7, 7)), 0u);
    layer->setTileGID(2, CCPoint(0, 5));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 16u);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 1)), 1u);
    // Sizes that are no count of tiles set nothing up.
    for (const CCSize &size : {CCSize(-3, 4), CCSize(NAN, 4), CCSize(4, 1e30f), CCSize(0.5f, 4)}) {
        CCTMXLayer *other = makeLayer(MapDesc(), false);
        ASSERT_NE(other, nullptr);
        // The sizes are negative, not a number, too large for any integer type, and less than one
        // tile. Converting NaN or 1e30 to an integer is undefined in C++, so such values have to
        // be caught before the conversion.
        other->setLayerSize(size);
        other->setupTiles();
        EXPECT_LE(other->getTextureAtlas()->getTotalQuads(), 16u);
        // The result does not matter here; the call only has to return without reading outside the
        // array.
        other->tileGIDAt(CCPoint(1, 1));
    }
}

TEST_F(TMXLayerTest, AGidArrayHasOneOwner)
{
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithXML(mapText(MapDesc()).c_str(), testsupport::fixturePath("tmx").c_str());
    ASSERT_NE(info, nullptr);
    CCTMXLayerInfo *record = static_cast<CCTMXLayerInfo *>(info->getLayers()->objectAtIndex(0));
    CCTMXTilesetInfo *tileset = static_cast<CCTMXTilesetInfo *>(info->getTilesets()->objectAtIndex(0));
    // Kept from before the layer is made, to compare with what the layer holds afterwards.
    unsigned int *gids = record->m_pTiles;
    CCTMXLayer *layer = CCTMXLayer::create(tileset, record, info);
    ASSERT_NE(layer, nullptr);
    // The same pointer means the layer took over the array itself and no copy. The record
    // therefore gives up its ownership flag, so that one side alone frees the gids.
    EXPECT_EQ(layer->getTiles(), gids);
    EXPECT_FALSE(record->m_bOwnTiles);
    EXPECT_EQ(CCTMXLayer::create(tileset, record, info), nullptr) << "a second layer would free it twice";
}

// ---- Drawing -----------------------------------------------------------------------------------------------

class TMXLargeLayerTest : public TMXLayerTest
{
protected:
    // One pixel for each tile of the 128 x 128 layer, so every tile can be checked on its own.
    std::pair<int, int> surfaceSize() const override { return {128, 128}; }
};

// 16,384 one-pixel tiles: the batch grows past what 16-bit indices address and still draws every tile.
TEST_F(TMXLargeLayerTest, AFullyFilled128x128LayerDrawsEveryTile)
{
    MapDesc desc;
    desc.width = desc.height = 128;
    desc.tileWidth = desc.tileHeight = 1;
    desc.gids.resize(128 * 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            desc.gids[x + y * 128] = 1 + ((x / 4 + y / 4) % 2) * 2; // red and blue 4 x 4 squares
    // One-pixel tiles, margin 4 and spacing 7, three to a row: gid 1 is pixel (4, 4) of the red tile, gid 3
    // pixel (20, 4) of the blue one, both below the white bars.
    std::string xml = mapText(desc);
    const std::string from = "name=\"t\" tilewidth=\"8\" tileheight=\"8\"";
    // The text searched for must match what mapText writes for the tileset, letter for letter;
    // otherwise find returns npos and replace throws. Including the name keeps the map's own
    // tilewidth out of the match.
    xml.replace(xml.find(from), from.size(), "name=\"t\" tilewidth=\"1\" tileheight=\"1\" margin=\"4\" spacing=\"7\"");
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithXML(xml.c_str(), testsupport::fixturePath("tmx").c_str());
    ASSERT_NE(info, nullptr);
    CCTMXTilesetInfo *tileset = static_cast<CCTMXTilesetInfo *>(info->getTilesets()->objectAtIndex(0));
    CCTMXLayer *layer =
        CCTMXLayer::create(tileset, static_cast<CCTMXLayerInfo *>(info->getLayers()->objectAtIndex(0)), info);
    ASSERT_NE(layer, nullptr);
    layer->setupTiles();
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 16384u);
    // 16,384 quads have 65,536 vertices, numbered 0 to 65,535, so the filled quads alone would
    // still fit 16-bit indices. It is the capacity, grown beyond the quads in use, that calls for
    // the 4-byte indices checked next.
    EXPECT_GT(layer->getTextureAtlas()->getCapacity(), CCTextureAtlas::kMaxQuadsWith16BitIndices);
    EXPECT_EQ(layer->getTextureAtlas()->getIndexSize(), 4u);

    CCScene *scene = CCScene::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    frame();

    const host::RgbaImage image = capture();
    // The pixel offset below takes 128 pixels to a row, so another width has to stop the test
    // here.
    ASSERT_EQ(image.width, 128);
    int wrong = 0;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            // Tile row 0 is the top row of the picture, as is image row 0.
            const bool blue = ((x / 4 + y / 4) % 2) == 1;
            // Four bytes per pixel, red first; alpha is not compared.
            const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * 128 + x) * 4];
            const int expected[3] = {blue ? 50 : 220, blue ? 80 : 40, blue ? 230 : 40};
            bool ok = true;
            for (int c = 0; c < 3; ++c)
                ok = ok && std::abs(p[c] - expected[c]) <= 2;
            // Counts each wrong pixel but reports the first three at most, so a layer that fails
            // altogether does not print 16,384 messages.
            if (!ok && ++wrong <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << "," << int(p[1]) << ","
                              << int(p[2]);
        }
    }
    EXPECT_EQ(wrong, 0);
}
