// The TMX reader: map, tileset, layer and object records, properties at every level, encoded layer data,
// external tilesets, and hostile input.
#include "tilemap_parallax_nodes/CCTMXXMLParser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "support/ImageCompare.h"
#include "tilemap_parallax_nodes/CCTMXObjectGroup.h"

using namespace tern2d;

namespace {

// Each gid is written as four bytes, lowest first, and every three bytes then become four
// characters. The single gid 1 gives the bytes 01 00 00 00 and so the text AQAAAA==, the same
// string that some tests below write out by hand.
std::string base64Of(const std::vector<uint32_t> &gids)
{
    static const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    for (uint32_t g : gids)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((g >> (8 * i)) & 0xFF));
    std::string out;
    // The last group may hold one or two bytes. The missing ones stay zero in n, and the third and
    // fourth characters turn into padding. Four gids are 16 bytes, which leaves one byte over and
    // ends the text in two equals signs.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // char may be signed, so the byte goes through uint8_t first. Without that, a byte of 0x80
        // or more, as in a gid with flag bits, would be sign-extended and overwrite the other bits
        // of n.
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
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

// A base64 layer (uncompressed unless `compression` is given) of the given size and gids.
std::string layerXml(const std::string &name, const std::string &size, const std::string &data,
                     const std::string &compression = "")
{
    // The size is passed in as raw attribute text so that tests can supply sizes that are not
    // valid. The line breaks and spaces around the data mean that each layer built here also
    // requires the reader to cope with white space around the base64 text. An empty compression
    // leaves the attribute out altogether.
    return "<layer name=\"" + name + "\" " + size + "><data encoding=\"base64\"" +
           (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">\n  " + data +
           "\n </data></layer>";
}

// The map is always 2 x 2 tiles of 8 pixels, but a layer in the body states its own size and need
// not match. Passing an empty mapAttributes gives a map with no orientation attribute.
std::string mapXml(const std::string &body, const std::string &mapAttributes = "orientation=\"orthogonal\"")
{
    return "<?xml version=\"1.0\"?><map version=\"1.0\" " + mapAttributes +
           " width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">" + body + "</map>";
}

// Returns null when the text cannot be read, so tests that go on to use the map assert on the
// pointer first. The default empty resource directory leaves file names in the map without a
// prefix.
CCTMXMapInfo *parse(const std::string &xml, const std::string &resources = "")
{
    return CCTMXMapInfo::formatWithXML(xml.c_str(), resources.c_str());
}

// The cast is unchecked, here and in the two helpers that follow: the index must exist and the
// array must hold records of that kind. Tests that put other things into the arrays don't go
// through these helpers.
CCTMXLayerInfo *layerAt(CCTMXMapInfo *info, unsigned int i)
{
    return static_cast<CCTMXLayerInfo *>(info->getLayers()->objectAtIndex(i));
}

CCTMXTilesetInfo *tilesetAt(CCTMXMapInfo *info, unsigned int i)
{
    return static_cast<CCTMXTilesetInfo *>(info->getTilesets()->objectAtIndex(i));
}

CCTMXObjectGroup *groupAt(CCTMXMapInfo *info, unsigned int i)
{
    return static_cast<CCTMXObjectGroup *>(info->getObjectGroups()->objectAtIndex(i));
}

// Tells a missing entry from an empty one, which matters because the reader stores an empty text
// for some absent object attributes. A null dictionary, an unknown key and a value that is not a
// CCString all give "<absent>".
std::string text(CCDictionary *dict, const char *key)
{
    CCString *value = dict ? dynamic_cast<CCString *>(dict->objectForKey(std::string(key))) : nullptr;
    return value ? value->getCString() : "<absent>";
}

// Copies as many gids as the layer's size calls for, or none if the layer has no tiles. The size
// is converted to a count before the null check, so the product must fit an unsigned int even for
// a layer without tiles; tests with extreme sizes look at m_pTiles directly.
std::vector<uint32_t> tilesOf(CCTMXLayerInfo *layer)
{
    const unsigned int count = static_cast<unsigned int>(layer->m_tLayerSize.width * layer->m_tLayerSize.height);
    return layer->m_pTiles ? std::vector<uint32_t>(layer->m_pTiles, layer->m_pTiles + count)
                           : std::vector<uint32_t>();
}

// Shared by all tests here. The tests don't release the maps they get back, so the autorelease
// pool is popped after each one, and no pointer to a map or its records may be kept from one test
// to the next.
class TMXParserTest : public ::testing::Test
{
protected:
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

} // namespace

// ---- Fixture maps ------------------------------------------------------------------------------------------

TEST_F(TMXParserTest, AnOrthogonalMapBecomesMapTilesetAndLayerRecords)
{
    const std::string path = testsupport::fixturePath("tmx/ortho.tmx");
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithTMXFile(path.c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTMXFileName(), path);
    EXPECT_EQ(info->getOrientation(), CCTMXOrientationOrtho);
    // Ten tiles of 32 pixels make the map 320 pixels high, the figure from which the object test
    // below flips its y values.
    EXPECT_TRUE(info->getMapSize().equals(CCSize(10, 10)));
    EXPECT_TRUE(info->getTileSize().equals(CCSize(32, 32)));

    ASSERT_EQ(info->getTilesets()->count(), 2u);
    CCTMXTilesetInfo *first = tilesetAt(info, 0), *second = tilesetAt(info, 1);
    EXPECT_EQ(first->m_sName, "first");
    EXPECT_EQ(first->m_uFirstGid, 1u);
    EXPECT_TRUE(first->m_tTileSize.equals(CCSize(32, 32)));
    EXPECT_EQ(first->m_sSourceImage, testsupport::fixturePath("tmx/tiles32.png")) << "beside the map, unresolved";
    EXPECT_TRUE(first->m_tImageSize.equals(CCSizeZero)) << "not read from the file";
    // With first gids 1 and 101, gid 120 in the third layer belongs to this second tileset, as its
    // tile 19.
    EXPECT_EQ(second->m_uFirstGid, 101u);

    ASSERT_EQ(info->getLayers()->count(), 4u);
    CCTMXLayerInfo *ground = layerAt(info, 0), *hidden = layerAt(info, 1), *top = layerAt(info, 2),
                   *plain = layerAt(info, 3);
    EXPECT_EQ(ground->m_sName, "ground");
    std::vector<uint32_t> groundTiles = tilesOf(ground);
    ASSERT_EQ(groundTiles.size(), 100u) << "zlib data";
    EXPECT_EQ(groundTiles[0], 1u);
    // Index 11 is the second tile of the second row, as the layer is 10 tiles wide.
    EXPECT_EQ(groundTiles[11], 3u) << "row by row from the top";
    EXPECT_EQ(groundTiles[99], 3u);
    EXPECT_TRUE(ground->m_bVisible);
    EXPECT_EQ(ground->m_cOpacity, 255) << "no opacity attribute";

    EXPECT_FALSE(hidden->m_bVisible);
    EXPECT_EQ(tilesOf(hidden), std::vector<uint32_t>(100, 2u)) << "gzip data";

    EXPECT_TRUE(top->m_bVisible) << "only the text 0 hides a layer";
    EXPECT_EQ(top->m_cOpacity, 127);
    // 20 x 5 differs from the map's 10 x 10 yet also makes 100 gids, so the tile count alone could
    // not show which size was used. At this width, index 21 is the second tile of the second row.
    EXPECT_TRUE(top->m_tLayerSize.equals(CCSize(20, 5)));
    std::vector<uint32_t> topTiles = tilesOf(top);
    ASSERT_EQ(topTiles.size(), 100u);
    EXPECT_EQ(topTiles[0], 5u);
    EXPECT_EQ(topTiles[21], 120u);

    // Compressed layers before it must not make the plain base64 layer look compressed.
    EXPECT_EQ(tilesOf(plain), std::vector<uint32_t>(100, 3u));
    EXPECT_TRUE(plain->m_bOwnTiles);
}

TEST_F(TMXParserTest, PropertiesLandOnTheRecordTheParserIsIn)
{
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/ortho.tmx").c_str());
    ASSERT_NE(info, nullptr);

    CCDictionary *map = info->getProperties();
    EXPECT_EQ(text(map, "title"), "Ortho") << "a later property of the same name replaces the earlier";
    EXPECT_EQ(text(map, "loose"), "in the map") << "inside a tileset before any tile, the map is still the parent";
    EXPECT_EQ(text(map, "dropped"), "<absent>");

    // Tile properties are keyed by gid, not by the id within the tileset: first gid 1 plus id 3
    // gives 4. The key is an integer, unlike the text keys of the other dictionaries.
    CCDictionary *tile = dynamic_cast<CCDictionary *>(info->getTileProperties()->objectForKey(4L));
    ASSERT_NE(tile, nullptr) << "tile id 3 of first gid 1";
    EXPECT_EQ(text(tile, "solid"), "1");
    EXPECT_EQ(text(tile, "after"), "still the tile") << "the end of a tile leaves the tile the parent";

    EXPECT_EQ(text(layerAt(info, 0)->getProperties(), "kind"), "floor");

    ASSERT_EQ(info->getObjectGroups()->count(), 2u);
    CCTMXObjectGroup *spawns = groupAt(info, 0);
    EXPECT_STREQ(spawns->getGroupName(), "spawns");
    EXPECT_STREQ(spawns->propertyNamed("team")->getCString(), "red");
    EXPECT_EQ(spawns->propertyNamed("dropped"), nullptr) << "after an object has ended the property is dropped";
    EXPECT_EQ(spawns->propertyNamed("missing"), nullptr);
}

TEST_F(TMXParserTest, ObjectsAreFlippedToBottomUpAndShiftedByTheGroupOffset)
{
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/ortho.tmx").c_str());
    ASSERT_NE(info, nullptr);
    CCTMXObjectGroup *spawns = groupAt(info, 0);
    EXPECT_TRUE(spawns->getPositionOffset().equals(CCPoint(64, 0))) << "x 2 tiles of 32";
    ASSERT_EQ(spawns->getObjects()->count(), 4u);

    CCDictionary *hero = spawns->objectNamed("hero");
    // Compares pointers, so this proves which of the two objects was found and not just that their
    // contents agree.
    ASSERT_EQ(hero, spawns->getObjects()->objectAtIndex(0)) << "the earlier of two alike";
    EXPECT_EQ(text(hero, "type"), "player");
    // The group's offset of 64 is already included, which leaves 10 as the object's own x.
    EXPECT_EQ(text(hero, "x"), "74");
    EXPECT_EQ(text(hero, "y"), "256") << "320 - (0 + 32) - 32";
    EXPECT_EQ(text(hero, "width"), "32");
    // An object without a gid still has the key, holding an empty text; "<absent>" here would mean
    // the key was never stored.
    EXPECT_EQ(text(hero, "gid"), "");
    EXPECT_EQ(text(hero, "hp"), "10") << "object property";

    CCDictionary *nameless = static_cast<CCDictionary *>(spawns->getObjects()->objectAtIndex(2));
    EXPECT_EQ(text(nameless, "name"), "");
    EXPECT_EQ(text(nameless, "width"), "") << "absent attributes are empty texts";
    EXPECT_EQ(text(nameless, "x"), "69");
    // 320 - 64 = 256, with nothing taken off for a height.
    EXPECT_EQ(text(nameless, "y"), "256") << "no height counts as 0";
    // An object without a name is stored under the empty name, so looking up the empty text finds
    // it instead of returning null.
    EXPECT_EQ(spawns->objectNamed(""), nameless);
    EXPECT_EQ(spawns->objectNamed("nobody"), nullptr);

    CCDictionary *fence = spawns->objectNamed("fence");
    ASSERT_NE(fence, nullptr);
    // This entry holds an array and not a text, so the text helper would report it as absent.
    CCArray *points = dynamic_cast<CCArray *>(fence->objectForKey(std::string("points")));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->count(), 3u);
    // Point coordinates are stored as text, hence the strings. Flipping against the 320 pixel
    // height would have turned a y of 0 into 320 and could not have left -16.
    const char *expected[3][2] = {{"64", "0"}, {"96", "0"}, {"96", "-16"}};
    for (unsigned int i = 0; i < 3; ++i) {
        CCDictionary *point = static_cast<CCDictionary *>(points->objectAtIndex(i));
        EXPECT_EQ(text(point, "x"), expected[i][0]) << i;
        EXPECT_EQ(text(point, "y"), expected[i][1]) << i << ": polygon y is not flipped";
    }
}

TEST_F(TMXParserTest, AnExternalTilesetTakesTheFirstGidOfItsReference)
{
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/iso.tmx").c_str());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getOrientation(), CCTMXOrientationIso);
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    CCTMXTilesetInfo *iso = tilesetAt(info, 0);
    EXPECT_EQ(iso->m_sName, "iso");
    // The gid comes from the map's reference to the tileset file, and the keys of tile properties
    // follow it: key 6 below is tile id 1 counted from first gid 5.
    EXPECT_EQ(iso->m_uFirstGid, 5u);
    EXPECT_TRUE(iso->m_tTileSize.equals(CCSize(64, 32)));
    EXPECT_EQ(iso->m_sSourceImage, testsupport::fixturePath("tmx/iso_tiles.png"));
    CCDictionary *water = dynamic_cast<CCDictionary *>(info->getTileProperties()->objectForKey(6L));
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(text(water, "water"), "yes");
    EXPECT_TRUE(layerAt(info, 0)->m_tOffset.equals(CCPoint(1, 2)));

    CCTMXMapInfo *hex = CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/hex.tmx").c_str());
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->getOrientation(), CCTMXOrientationHex);
}

TEST_F(TMXParserTest, AMapReadFromTextFindsExternalTilesetsUnderItsResourceDirectory)
{
    // The source is a bare file name. Text has no path of its own to search beside, so the
    // resource directory given to parse is the only clue to where the file lies.
    const std::string xml = mapXml("<tileset firstgid=\"9\" source=\"iso.tsx\"/>");
    CCTMXMapInfo *info = parse(xml, testsupport::fixturePath("tmx"));
    ASSERT_NE(info, nullptr);
    // A map read from text reports an empty file name, not a null one; EXPECT_STREQ would fail on
    // null.
    EXPECT_STREQ(info->getTMXFileName(), "");
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    EXPECT_EQ(tilesetAt(info, 0)->m_uFirstGid, 9u);
    // The directory was given without a trailing slash, so the reader has to add one when it joins
    // the two.
    EXPECT_EQ(tilesetAt(info, 0)->m_sSourceImage, testsupport::fixturePath("tmx") + "/iso_tiles.png");

    CCTMXMapInfo *bare = parse(mapXml("<tileset firstgid=\"1\" name=\"t\"><image source=\"a.png\"/></tileset>"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(tilesetAt(bare, 0)->m_sSourceImage, "a.png") << "no resource directory, no leading slash";
}

TEST_F(TMXParserTest, TilesetFilesThatNameThemselvesOrEachOtherEnd)
{
    // Getting past this call is already part of the test, as a reader that followed the references
    // without limit would not return.
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/cycle.tmx").c_str());
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    EXPECT_EQ(tilesetAt(info, 0)->m_sName, "inline");
    EXPECT_EQ(tilesetAt(info, 0)->m_uFirstGid, 50u) << "an unread tileset file passes its first gid to nobody";
    // The layer after the tilesets is still read in full, so the skipped files cost the map only
    // their own tilesets.
    EXPECT_EQ(tilesOf(layerAt(info, 0)), (std::vector<uint32_t>{50, 51, 52, 53}));
}

// ---- Layer data --------------------------------------------------------------------------------------------

TEST_F(TMXParserTest, ShortOrUnsupportedLayerDataLeavesTheLayerWithoutTiles)
{
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/short.tmx").c_str());
    ASSERT_NE(info, nullptr);
    // 4 x 4 needs 16 gids. The layer gets no tiles at all instead of a partly filled buffer, and
    // the next layer of the same map is not affected.
    EXPECT_EQ(layerAt(info, 0)->m_pTiles, nullptr) << "10 gids for a 4 x 4 layer";
    EXPECT_EQ(tilesOf(layerAt(info, 1)), (std::vector<uint32_t>{1, 2, 3, 4}));

    struct Case
    {
        const char *what;
        std::string layer;
    };
    // Four gids are just enough for a 2 x 2 layer, so a row below that uses them fails for its
    // compression or its size and not for lack of data.
    const std::string four = base64Of({1, 2, 3, 4});
    // Some sizes are picked so that a check on the amount of data alone would let them through:
    // 1.5 x 2 asks for 3 gids, and -2 x -2 multiplies to 4, which matches the data exactly. 100000
    // x 100000 is ten thousand million tiles, more than 32 bits can count, and NaN makes ordinary
    // range comparisons false.
    const Case cases[] = {
        {"csv", "<layer name=\"l\" width=\"2\" height=\"2\"><data encoding=\"csv\">1,2,3,4</data></layer>"},
        {"xml tiles", "<layer name=\"l\" width=\"2\" height=\"2\"><data><tile gid=\"1\"/></data></layer>"},
        {"bad base64", layerXml("l", "width=\"2\" height=\"2\"", "T===")},
        {"short plain", layerXml("l", "width=\"2\" height=\"2\"", base64Of({1, 2, 3}))},
        {"not zlib", layerXml("l", "width=\"2\" height=\"2\"", four, "zlib")},
        {"fractional size", layerXml("l", "width=\"1.5\" height=\"2\"", four)},
        {"negative size", layerXml("l", "width=\"-2\" height=\"-2\"", four)},
        {"huge size", layerXml("l", "width=\"100000\" height=\"100000\"", four)},
        {"nan size", layerXml("l", "width=\"nan\" height=\"2\"", four)},
    };
    for (const Case &c : cases) {
        CCTMXMapInfo *bad = parse(mapXml(c.layer));
        ASSERT_NE(bad, nullptr) << c.what;
        // Bad data costs only the tiles: the map is still returned and the layer record is still
        // in it.
        ASSERT_EQ(bad->getLayers()->count(), 1u) << c.what;
        EXPECT_EQ(layerAt(bad, 0)->m_pTiles, nullptr) << c.what;
    }
}

TEST_F(TMXParserTest, EachLayersEncodingAndTextStandAlone)
{
    // A layer whose compressed data fails leaves neither its compression nor its text to the next layer.
    const std::string xml =
        mapXml(layerXml("broken", "width=\"2\" height=\"2\"", base64Of({9, 9, 9, 9}), "gzip") +
               layerXml("plain", "width=\"2\" height=\"2\"", base64Of({1, 2, 3, 4})) +
               layerXml("longer", "width=\"1\" height=\"1\"", base64Of({7, 8})));
    CCTMXMapInfo *info = parse(xml);
    ASSERT_NE(info, nullptr);
    // The data claims gzip but is just 16 plain bytes of gids, so unpacking fails.
    EXPECT_EQ(layerAt(info, 0)->m_pTiles, nullptr);
    EXPECT_EQ(tilesOf(layerAt(info, 1)), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(tilesOf(layerAt(info, 2)), (std::vector<uint32_t>{7})) << "extra gids are ignored";
    // Text is gathered in a buffer held by the map info, so it has to be empty after the last
    // layer. Leftovers would run into the data of the next one.
    EXPECT_STREQ(info->getCurrentString(), "");
    EXPECT_FALSE(info->getStoringCharacters());
    // The flags are those of the last layer, which named no compression. A gzip flag still set
    // here would have come from the first layer.
    EXPECT_EQ(info->getLayerAttribs(), TMXLayerAttribNone | TMXLayerAttribBase64);
}

TEST_F(TMXParserTest, FlagBitsStayInTheGids)
{
    // The flags sit in the top three bits of the gid, so the layer must keep all 32 bits as they
    // were read. Masking is left to whoever needs the plain gid, here 3.
    const uint32_t flipped = 3u | kCCTMXTileHorizontalFlag | kCCTMXTileDiagonalFlag;
    CCTMXMapInfo *info = parse(mapXml(layerXml("l", "width=\"2\" height=\"1\"", base64Of({flipped, 0}))));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(tilesOf(layerAt(info, 0)), (std::vector<uint32_t>{flipped, 0}));
    EXPECT_EQ(flipped & kCCFlippedMask, 3u);
    EXPECT_EQ(static_cast<unsigned int>(kCCFlipedAll), 0xE0000000u);
}

// ---- Attributes and elements -------------------------------------------------------------------------------

TEST_F(TMXParserTest, MapAndLayerAttributes)
{
    struct Case
    {
        const char *mapAttributes;
        int orientation;
    };
    // An unknown orientation, or none, falls back to orthogonal; the map is not refused.
    const Case orientations[] = {
        {"orientation=\"isometric\"", CCTMXOrientationIso},
        {"orientation=\"hexagonal\"", CCTMXOrientationHex},
        {"orientation=\"orthogonal\"", CCTMXOrientationOrtho},
        {"orientation=\"staggered\"", CCTMXOrientationOrtho},
        {"", CCTMXOrientationOrtho},
    };
    for (const Case &c : orientations) {
        CCTMXMapInfo *info = parse(mapXml("", c.mapAttributes));
        ASSERT_NE(info, nullptr) << c.mapAttributes;
        EXPECT_EQ(info->getOrientation(), c.orientation) << c.mapAttributes;
        EXPECT_EQ(info->getParentElement(), TMXPropertyNone) << "the end of the map";
    }

    struct Layer
    {
        const char *attributes;
        bool visible;
        int opacity;
    };
    // Opacity is scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and is stored as 127.
    // Visibility compares the text, so "false" does not hide a layer.
    const Layer layers[] = {
        {"", true, 255},
        {"opacity=\"0.5\"", true, 127},
        {"opacity=\"1\" visible=\"1\"", true, 255},
        {"opacity=\"0\" visible=\"0\"", false, 0},
        {"visible=\"false\"", true, 255},
        {"opacity=\"1e30\"", true, 255}, // beyond any integer: clamped, then its low 8 bits
    };
    for (const Layer &l : layers) {
        CCTMXMapInfo *info =
            parse(mapXml(std::string("<layer name=\"l\" width=\"2\" height=\"2\" ") + l.attributes + "/>"));
        ASSERT_NE(info, nullptr) << l.attributes;
        EXPECT_EQ(layerAt(info, 0)->m_bVisible, l.visible) << l.attributes;
        EXPECT_EQ(layerAt(info, 0)->m_cOpacity, l.opacity) << l.attributes;
    }
}

TEST_F(TMXParserTest, TilesAndPropertiesFollowTheLastRecordOfTheirKind)
{
    // The order of the elements matters, as a property goes to whichever record the reader entered
    // last. The first one comes before any other record and lands on the map; the last one follows
    // an object that has ended and lands nowhere.
    const std::string xml = mapXml(
        "<property name=\"m\" value=\"1\"/>"
        "<tileset firstgid=\"10\" name=\"t\"><tile id=\"3\"><property name=\"p\" value=\"tile\"/></tile></tileset>"
        "<layer name=\"l\" width=\"1\" height=\"1\"><data><tile gid=\"1\"/>"
        "<property name=\"q\" value=\"to the tile of the data\"/></data></layer>"
        "<objectgroup name=\"g\"><object name=\"o\"/></objectgroup>"
        "<property name=\"late\" value=\"dropped\"/>");
    CCTMXMapInfo *info = parse(xml);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text(info->getProperties(), "m"), "1");
    CCDictionary *tiles = info->getTileProperties();
    ASSERT_NE(tiles->objectForKey(13L), nullptr) << "id 3 of first gid 10";
    EXPECT_EQ(text(static_cast<CCDictionary *>(tiles->objectForKey(13L)), "p"), "tile");
    // This tile element has a gid attribute but no id. The id counts as 0, and first gid 10 plus 0
    // makes the key 10.
    CCDictionary *dataTile = dynamic_cast<CCDictionary *>(tiles->objectForKey(10L));
    ASSERT_NE(dataTile, nullptr) << "a tile element in XML layer data counts as tile 0 of the last tileset";
    EXPECT_EQ(text(dataTile, "q"), "to the tile of the data");
    EXPECT_EQ(text(info->getProperties(), "late"), "<absent>");
    EXPECT_EQ(text(groupAt(info, 0)->getProperties(), "late"), "<absent>");
}

TEST_F(TMXParserTest, ElementsWithoutTheirRecordAreIgnored)
{
    // Each of these names a record (tileset, layer, group, object) that does not exist yet.
    const std::string xml = mapXml(
        "<tile id=\"1\"><property name=\"a\" value=\"1\"/></tile>"
        "<image source=\"x.png\"/>"
        "<data encoding=\"base64\">AAAA</data>"
        "<object name=\"o\" x=\"1\"/><property name=\"b\" value=\"2\"/>"
        "<polygon points=\"1,2 3,4\"/>"
        "<objectgroup name=\"g\"><polygon points=\"1,1\"/><object><polygon points=\"5  7, 8,\"/></object>"
        "</objectgroup>");
    CCTMXMapInfo *info = parse(xml);
    ASSERT_NE(info, nullptr);
    // Elements that find no record are skipped without failing the map, and they create no empty
    // entries. The properties a and b must not fall back to the map either.
    EXPECT_EQ(info->getTilesets()->count(), 0u);
    EXPECT_EQ(info->getTileProperties()->count(), 0u);
    EXPECT_EQ(info->getProperties()->count(), 0u);
    // The polygon placed straight in the group came before this object and had none to attach to,
    // so its point 1,1 must not turn up among the points checked here.
    CCDictionary *object = static_cast<CCDictionary *>(groupAt(info, 0)->getObjects()->objectAtIndex(0));
    CCArray *points = dynamic_cast<CCArray *>(object->objectForKey(std::string("points")));
    ASSERT_NE(points, nullptr);
    // "5", "", "7,", "8," : a missing part leaves its key out.
    ASSERT_EQ(points->count(), 4u);
    // Points are split at spaces and then at the comma. "5" has no comma, so it gives an x and no
    // y.
    EXPECT_EQ(text(static_cast<CCDictionary *>(points->objectAtIndex(0)), "x"), "5");
    EXPECT_EQ(text(static_cast<CCDictionary *>(points->objectAtIndex(0)), "y"), "<absent>");
    // The double space produces this empty point. It is kept, so later points move up one index.
    EXPECT_EQ(static_cast<CCDictionary *>(points->objectAtIndex(1))->count(), 0u);
    EXPECT_EQ(text(static_cast<CCDictionary *>(points->objectAtIndex(2)), "x"), "7");
}

// The record arrays and dictionaries can be replaced from outside (scripts): elements read afterwards find
// no array, or something else in it, and are dropped.
TEST_F(TMXParserTest, ReplacedRecordArraysDropTheElementsThatNeedThem)
{
    // The map is read normally first. After that the test calls the reader's element handlers
    // directly, which lets it change the records between two elements.
    CCTMXMapInfo *info = parse(mapXml(""));
    ASSERT_NE(info, nullptr);
    // Attributes are passed as one flat array of names and values in turn, ended by a null
    // pointer. An array holding only the null means no attributes.
    const char *layerAtts[] = {"name", "l", "width", "1", "height", "1", nullptr};
    const char *none[] = {nullptr};
    info->setLayers(nullptr);
    info->setTilesets(nullptr);
    info->setObjectGroups(nullptr);
    info->setTileProperties(nullptr);
    info->setProperties(nullptr);
    // Nothing is checked inside this loop; it passes if each element, the property within it and
    // its end can be handled with no array or dictionary in place.
    for (const char *element : {"tileset", "tile", "layer", "objectgroup", "object", "image", "polygon", "data"}) {
        // The std::string makes this a comparison of the text. Two plain character pointers would
        // be compared by address.
        info->startElement(nullptr, element, element == std::string("layer") ? layerAtts : none);
        info->startElement(nullptr, "property", none);
        info->endElement(nullptr, element);
    }

    // Arrays holding things of another kind: no record of the expected kind is the last one.
    CCArray *strings = CCArray::create();
    strings->addObject(CCString::create("not a record"));
    // The same array stands in for layers, tilesets and groups, so the single count of 1 at the
    // end shows that nothing was added to any of the three.
    info->setLayers(strings);
    info->setTilesets(strings);
    info->setObjectGroups(strings);
    CCDictionary *tiles = CCDictionary::create();
    tiles->setObject(CCString::create("not properties"), 7);
    info->setTileProperties(tiles);
    // Together with the parent element, this steers the next property to entry 7, which exists but
    // is a string and cannot take properties.
    info->setParentGID(7);
    info->setParentElement(TMXPropertyTile);
    const char *property[] = {"name", "n", "value", "v", nullptr};
    info->startElement(nullptr, "property", property);
    // Sets the parent by hand to each remaining kind of record, while the last entry of every
    // array is only a string.
    for (int parent : {TMXPropertyLayer, TMXPropertyObjectGroup, TMXPropertyObject}) {
        info->setParentElement(parent);
        info->startElement(nullptr, "property", property);
    }
    const char *data[] = {"encoding", "base64", nullptr};
    info->startElement(nullptr, "data", data);
    // Valid data for one tile with gid 1, so decoding has no reason to fail and the only thing
    // lacking is a layer to receive it.
    info->textHandler(nullptr, "AQAAAA==", 8);
    info->endElement(nullptr, "data");
    for (const char *element : {"tile", "image", "object", "polygon"})
        info->startElement(nullptr, element, property);
    EXPECT_EQ(strings->count(), 1u);
    EXPECT_EQ(tiles->count(), 1u);

    // A group whose objects were taken away takes no object.
    CCTMXObjectGroup *group = new CCTMXObjectGroup();
    group->setObjects(nullptr);
    CCArray *groups = CCArray::createWithObject(group);
    // The array holds its own reference, so the one from new is given up here. The pointer stays
    // usable to the end of the test because the array keeps the group alive.
    group->release();
    info->setObjectGroups(groups);
    info->startElement(nullptr, "object", property);
    info->startElement(nullptr, "polygon", property);
    // Still null: an object element must not create the missing array.
    EXPECT_EQ(group->getObjects(), nullptr);
}

TEST_F(TMXParserTest, MalformedOrMissingInputGivesNoRecords)
{
    EXPECT_EQ(parse(""), nullptr);
    // Called directly because parse takes a std::string, which cannot be made from a null pointer.
    EXPECT_EQ(CCTMXMapInfo::formatWithXML(nullptr, ""), nullptr);
    EXPECT_EQ(parse("<map><layer name=\"a\"></map>"), nullptr) << "not well-formed";
    // The data and layer elements are never closed. The gid itself is complete, yet the whole map
    // is refused and no partial result is returned.
    EXPECT_EQ(parse(mapXml("<layer name=\"l\" width=\"1\" height=\"1\"><data encoding=\"base64\">AQAAAA==")),
              nullptr) << "cut short";
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(testsupport::fixturePath("tmx/nothing.tmx").c_str()), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(""), nullptr);
}

// ---- Tileset rectangles ------------------------------------------------------------------------------------

TEST_F(TMXParserTest, RectForGIDStepsThroughTheImageWithMarginAndSpacing)
{
    // Built on the stack and filled in by hand, as rectForGID needs only these fields and no map.
    CCTMXTilesetInfo tileset;
    tileset.m_uFirstGid = 10;
    tileset.m_tTileSize = CCSize(32, 32);
    tileset.m_uMargin = 2;
    tileset.m_uSpacing = 2;
    tileset.m_tImageSize = CCSize(256, 128);

    struct Case
    {
        unsigned int gid;
        CCPoint origin;
    };
    // The tile's place is its gid, without flags, less the first gid. Gid 18 is tile 8, which at 7
    // per row is column 1 of row 1. Each step is 32 + 2 = 34 pixels from the margin of 2, so both
    // coordinates are 36.
    const Case cases[] = {
        {10, CCPoint(2, 2)},
        {16, CCPoint(206, 2)}, // the seventh and last of the row: (256 - 4 + 2) / 34 = 7 per row
        {17, CCPoint(2, 36)},
        {18, CCPoint(36, 36)},
        {18 | kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag, CCPoint(36, 36)},
    };
    for (const Case &c : cases) {
        const CCRect rect = tileset.rectForGID(c.gid);
        EXPECT_TRUE(rect.origin.equals(c.origin)) << c.gid << ": " << rect.origin.x << ", " << rect.origin.y;
        EXPECT_TRUE(rect.size.equals(CCSize(32, 32)));
    }

    // An image narrower than one tile (or not yet known) counts as one column instead of dividing by zero.
    tileset.m_tImageSize = CCSizeZero;
    // Gid 12 is tile 2. With a single column that is the third row, so y is 2 + 2 * 34 = 70 and x
    // stays at the margin.
    EXPECT_TRUE(tileset.rectForGID(12).origin.equals(CCPoint(2, 70)));
}
