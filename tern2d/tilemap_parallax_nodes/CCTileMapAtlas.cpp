/*
 * Draws a grid of tiles laid out by a 24-bit image: each pixel is a cell, and a nonzero red byte
 * selects its picture in the tile image. Initialisation loads the map, counts the nonzero cells
 * for the atlas, then writes one quad per such cell and records which quad belongs to which cell.
 * Later edits look the quad up in that record and rewrite it in place. Releasing the map leaves
 * the quads alone, but cells can no longer be read or changed.
 */
#include "tilemap_parallax_nodes/CCTileMapAtlas.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "CCDirector.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCInteger.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"
#include "support/image_support/TGAlib.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"

namespace tern2d {

namespace {

// Both the writer and the reader of the index build their keys here, so they match: column 3, row
// 7 gives "3,7".
std::string cellKey(int x, int y)
{
    char key[32];
    std::snprintf(key, sizeof key, "%d,%d", x, y);
    return key;
}

// A view of the image bytes, not a copy: writing through it changes the map. It relies on three
// bytes per pixel, which initWithTileFile checks.
ccColor3B *cells(sImageTGA *info) { return reinterpret_cast<ccColor3B *>(info->imageData); }

} // namespace

CCTileMapAtlas::CCTileMapAtlas() : m_pTGAInfo(nullptr), m_pPosToAtlasIndex(nullptr), m_nItemsToRender(0) {}

CCTileMapAtlas::~CCTileMapAtlas()
{
    if (m_pTGAInfo)
        tgaDestroy(m_pTGAInfo);
    CC_SAFE_RELEASE(m_pPosToAtlasIndex);
}

CCTileMapAtlas *CCTileMapAtlas::create(const char *tileFile, const char *mapFile, int tileWidth, int tileHeight)
{
    CCTileMapAtlas *atlas = new CCTileMapAtlas();
    if (atlas->initWithTileFile(tileFile, mapFile, tileWidth, tileHeight)) {
        atlas->autorelease();
        return atlas;
    }
    // The destructor copes with an init that stopped halfway, because both pointers start as null.
    delete atlas;
    return nullptr;
}

bool CCTileMapAtlas::initWithTileFile(const char *tileFile, const char *mapFile, int tileWidth, int tileHeight)
{
    // A negative size would turn into a huge unsigned value in the casts below.
    if (!tileFile || !mapFile || tileWidth <= 0 || tileHeight <= 0) {
        CCLog("CCTileMapAtlas: needs a tile image, a map image and a positive tile size");
        return false;
    }
    // The map comes before the base class init, which needs the number of nonzero cells.
    loadTGAfile(mapFile);
    // Cells are read as three bytes each: anything but a readable 24-bit image would be misread.
    if (!m_pTGAInfo || m_pTGAInfo->status != TGA_OK || !m_pTGAInfo->imageData || m_pTGAInfo->pixelDepth != 24) {
        CCLog("CCTileMapAtlas: \"%s\" is not a readable 24-bit TGA image (status %d, %d bits)", mapFile,
              m_pTGAInfo ? m_pTGAInfo->status : -1, m_pTGAInfo ? m_pTGAInfo->pixelDepth : 0);
        // A failed load can still leave a record carrying its status, so it is freed once the log
        // has read it.
        if (m_pTGAInfo) {
            tgaDestroy(m_pTGAInfo);
            m_pTGAInfo = nullptr;
        }
        return false;
    }

    calculateItemsToRender();
    if (!CCAtlasNode::initWithTileFile(tileFile, static_cast<unsigned int>(tileWidth),
                                       static_cast<unsigned int>(tileHeight),
                                       static_cast<unsigned int>(m_nItemsToRender)))
        return false;
    // Must precede updateAtlasValues: updateAtlasValueAt divides by the items per row.
    if (m_uItemsPerRow == 0) {
        CCLog("CCTileMapAtlas: the tile image \"%s\" is narrower than one %d-pixel tile", tileFile, tileWidth);
        return false;
    }

    // Has to exist before updateAtlasValues, which otherwise returns without writing a quad.
    m_pPosToAtlasIndex = new CCDictionary();
    updateAtlasValues();
    // Empty cells count too: a 20 x 10 map of 16 x 16 tiles measures 320 x 160.
    setContentSize(CCSize(static_cast<float>(m_pTGAInfo->width * m_uItemWidth),
                          static_cast<float>(m_pTGAInfo->height * m_uItemHeight)));
    return true;
}

// Replaces any earlier map. The result may be null or carry an error status, so the caller checks
// it before use.
void CCTileMapAtlas::loadTGAfile(const char *file)
{
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    if (m_pTGAInfo)
        tgaDestroy(m_pTGAInfo);
    m_pTGAInfo = tgaLoad(path.c_str());
}

void CCTileMapAtlas::calculateItemsToRender()
{
    m_nItemsToRender = 0;
    const size_t count = static_cast<size_t>(m_pTGAInfo->width) * m_pTGAInfo->height;
    const ccColor3B *cell = cells(m_pTGAInfo);
    for (size_t i = 0; i < count; ++i) {
        // The same test as in updateAtlasValues; the two must agree, or the count would not match
        // the quads written.
        if (cell[i].r)
            ++m_nItemsToRender;
    }
}

// Takes ownership of the record and frees the old one. Quads, index and item count are not rebuilt
// here.
void CCTileMapAtlas::setTGAInfo(sImageTGA *info)
{
    if (info == m_pTGAInfo)
        return;
    if (m_pTGAInfo)
        tgaDestroy(m_pTGAInfo);
    m_pTGAInfo = info;
}

bool CCTileMapAtlas::holdsCell(const CCPoint &position, const char *operation)
{
    if (!m_pTGAInfo || !m_pTGAInfo->imageData || !m_pPosToAtlasIndex) {
        CCLog("CCTileMapAtlas::%s: the map has been released", operation);
        return false;
    }
    // Stated as a negated range test so that NaN is refused too. Fractions inside the map pass and
    // callers truncate them: 2.9 means cell 2, while -0.5 is refused instead of becoming 0.
    if (!(position.x >= 0 && position.y >= 0 && position.x < m_pTGAInfo->width &&
          position.y < m_pTGAInfo->height)) {
        CCLog("CCTileMapAtlas::%s: (%g, %g) is outside the %d x %d map", operation, position.x, position.y,
              m_pTGAInfo->width, m_pTGAInfo->height);
        return false;
    }
    return true;
}

// A refused position gives black, which the caller cannot tell from a black cell.
ccColor3B CCTileMapAtlas::tileAt(const CCPoint &position)
{
    if (!holdsCell(position, "tileAt"))
        return ccc3(0, 0, 0);
    const int x = static_cast<int>(position.x), y = static_cast<int>(position.y);
    // Cells lie row by row: (3, 2) in a map 10 wide is entry 23.
    return cells(m_pTGAInfo)[x + y * m_pTGAInfo->width];
}

void CCTileMapAtlas::setTile(const ccColor3B &tile, const CCPoint &position)
{
    if (!holdsCell(position, "setTile"))
        return;
    const int x = static_cast<int>(position.x), y = static_cast<int>(position.y);
    ccColor3B &cell = cells(m_pTGAInfo)[x + y * m_pTGAInfo->width];
    // An empty cell has no quad to change.
    if (cell.r == 0)
        return;
    // The reference points into the image, so the map itself keeps the new value.
    cell = tile;
    const int index = atlasIndexAt(x, y);
    if (index >= 0)
        updateAtlasValueAt(position, tile, static_cast<unsigned int>(index));
}

// Gives -1 for a cell without a recorded quad, and for every cell after releaseMap.
int CCTileMapAtlas::atlasIndexAt(int x, int y)
{
    if (!m_pPosToAtlasIndex)
        return -1;
    CCInteger *index = dynamic_cast<CCInteger *>(m_pPosToAtlasIndex->objectForKey(cellKey(x, y)));
    return index ? index->getValue() : -1;
}

void CCTileMapAtlas::releaseMap()
{
    if (m_pTGAInfo)
        tgaDestroy(m_pTGAInfo);
    // Cleared so that the destructor does not free it again and holdsCell refuses later calls.
    m_pTGAInfo = nullptr;
    CC_SAFE_RELEASE_NULL(m_pPosToAtlasIndex);
}

void CCTileMapAtlas::updateAtlasValueAt(const CCPoint &pos, const ccColor3B &value, unsigned int index)
{
    CCTexture2D *texture = m_pTextureAtlas->getTexture();
    const float csf = CCDirector::sharedDirector()->getContentScaleFactor();
    const float pw = static_cast<float>(texture->getPixelsWide());
    const float ph = static_cast<float>(texture->getPixelsHigh());
    const float iw = static_cast<float>(m_uItemWidth), ih = static_cast<float>(m_uItemHeight);

    // Rows of the tile image count from its top.
    const unsigned int column = value.r % m_uItemsPerRow;
    // With 8 pictures per row, a red value of 19 means column 3, row 2.
    const unsigned int row = value.r / m_uItemsPerRow;
    // Item sizes times the scale factor are texture pixels. Column 3 of 16-wide items at factor 2
    // in a 512-pixel texture runs from 96 / 512 = 0.1875 to 0.25.
    const float left = column * iw * csf / pw;
    const float right = left + iw * csf / pw;
    const float top = row * ih * csf / ph;
    const float bottom = top + ih * csf / ph;

    // Truncating before multiplying keeps the quad on whole tiles. Map row 0 lies at y = 0 and
    // higher rows are drawn above it.
    const int x0 = static_cast<int>(pos.x) * static_cast<int>(m_uItemWidth);
    const int y0 = static_cast<int>(pos.y) * static_cast<int>(m_uItemHeight);
    const float fx0 = static_cast<float>(x0), fy0 = static_cast<float>(y0);

    ccV3F_C4B_T2F_Quad quad;
    quad.bl.vertices = vertex3(fx0, fy0, 0);
    quad.br.vertices = vertex3(fx0 + iw, fy0, 0);
    quad.tl.vertices = vertex3(fx0, fy0 + ih, 0);
    quad.tr.vertices = vertex3(fx0 + iw, fy0 + ih, 0);
    quad.tl.texCoords = tex2(left, top);
    quad.tr.texCoords = tex2(right, top);
    quad.bl.texCoords = tex2(left, bottom);
    quad.br.texCoords = tex2(right, bottom);

    const ccColor3B &color = getDisplayedColor();
    const ccColor4B c = ccc4(color.r, color.g, color.b, getDisplayedOpacity());
    quad.tl.colors = quad.tr.colors = quad.bl.colors = quad.br.colors = c;

    // updateQuad also counts the quad as in use when it lies beyond those so far.
    m_pTextureAtlas->updateQuad(&quad, index);
}

void CCTileMapAtlas::updateAtlasValues()
{
    if (!m_pTGAInfo || !m_pTGAInfo->imageData || !m_pPosToAtlasIndex || !m_pTextureAtlas)
        return;
    int total = 0;
    const ccColor3B *cell = cells(m_pTGAInfo);
    for (int x = 0; x < m_pTGAInfo->width; ++x) {
        // The bound on the total keeps indices within the count the atlas was initialised with.
        for (int y = 0; y < m_pTGAInfo->height && total < m_nItemsToRender; ++y) {
            const ccColor3B value = cell[x + y * m_pTGAInfo->width];
            if (value.r) {
                updateAtlasValueAt(CCPoint(static_cast<float>(x), static_cast<float>(y)), value,
                                   static_cast<unsigned int>(total));
                // Quads are numbered column by column, skipping empty cells: with only (0, 1) and
                // (1, 0) filled, they get 0 and 1. The position alone does not give the index,
                // hence this record.
                m_pPosToAtlasIndex->setObject(CCInteger::create(total), cellKey(x, y));
                ++total;
            }
        }
    }
}

} // namespace tern2d
