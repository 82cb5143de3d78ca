/*
 * Turns a grid of tile gids into quads of one batch-node atlas, and makes separate sprites only
 * for tiles asked for through tileAt. create takes the gid array over from the layer record;
 * setupTiles, a separate later call, appends quads for the cells that are not empty, and
 * setTileGID and removeTileAt edit cells afterwards. m_vAtlasIndexArray holds the cell index, x +
 * y * width, of each quad in ascending order, so entry i describes atlas quad i. An edit has to
 * keep the gid array, this table, the atlas and the atlas indices of child sprites in step.
 */
#include "tilemap_parallax_nodes/CCTMXLayer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "shaders/CCGLProgram.h"
#include "shaders/CCShaderCache.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureAtlas.h"
#include "textures/CCTextureCache.h"

namespace tern2d {

namespace {

float directorScale() { return CCDirector::sharedDirector()->getContentScaleFactor(); }

// A layer dimension as a whole count of tiles: its whole part, 0 for a negative size or NaN.
unsigned int wholeTiles(float size)
{
    if (!(size >= 1))
        return 0;
    // As a float the literal rounds up to 4294967296, so whatever passes on to the cast is below
    // that and fits an unsigned int.
    return size >= 4294967295.0f ? 4294967295u : static_cast<unsigned int>(size);
}

// Converts pixels to points: a 32 pixel wide tile at scale 2 becomes 16 points wide.
CCRect scaledRect(const CCRect &rect, float scale)
{
    return CCRect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale, rect.size.height / scale);
}

} // namespace

CCTMXLayer::CCTMXLayer()
    : m_tLayerSize(CCSizeZero)
    , m_tMapTileSize(CCSizeZero)
    , m_pTiles(nullptr)
    , m_uTileCount(0)
    , m_pTileSet(nullptr)
    , m_uLayerOrientation(CCTMXOrientationOrtho)
    , m_pProperties(nullptr)
    , m_cOpacity(255)
    , m_nVertexZvalue(0)
    , m_bUseAutomaticVertexZ(false)
    , m_fAlphaFuncValue(0)
    , m_pReusedTile(nullptr)
    , m_fContentScaleFactor(1)
{
}

CCTMXLayer::~CCTMXLayer()
{
    CC_SAFE_RELEASE(m_pTileSet);
    CC_SAFE_RELEASE(m_pReusedTile);
    CC_SAFE_RELEASE(m_pProperties);
    // The array is released with free, so one given to setTiles or taken from a layer record must
    // come from malloc or its relatives.
    std::free(m_pTiles);
}

CCTMXLayer *CCTMXLayer::create(CCTMXTilesetInfo *tilesetInfo, CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo)
{
    CCTMXLayer *layer = new CCTMXLayer();
    if (layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo *tilesetInfo, CCTMXLayerInfo *layerInfo,
                                     CCTMXMapInfo *mapInfo)
{
    if (!layerInfo || !mapInfo) {
        CCLog("CCTMXLayer: needs a layer record and a map record");
        return false;
    }
    bool sizeValid = false;
    const unsigned int count = CCTMXLayerInfo::tileCountForSize(layerInfo->m_tLayerSize, &sizeValid);
    // The gid array changes hands once: a second layer from the same record would free it twice.
    if (!sizeValid || !layerInfo->m_pTiles || !layerInfo->m_bOwnTiles) {
        CCLog("CCTMXLayer: layer \"%s\" has no gid array of its own to take over", layerInfo->m_sName.c_str());
        return false;
    }

    const CCSize layerSize = layerInfo->m_tLayerSize;
    // Starts the atlas with room for about 35 percent of the cells; a 20 x 10 layer gets 71 quads.
    // Adding 1 keeps the capacity above zero for very small layers.
    const unsigned int capacity = static_cast<unsigned int>(layerSize.width * layerSize.height * 0.35f + 1);

    CCTexture2D *texture = nullptr;
    if (tilesetInfo) {
        texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->m_sSourceImage.c_str());
        if (!texture) {
            CCLog("CCTMXLayer: the tileset image \"%s\" of layer \"%s\" cannot be loaded",
                  tilesetInfo->m_sSourceImage.c_str(), layerInfo->m_sName.c_str());
            return false;
        }
    }
    if (!CCSpriteBatchNode::initWithTexture(texture, capacity))
        return false;

    m_sLayerName = layerInfo->m_sName;
    m_tLayerSize = layerSize;
    m_pTiles = layerInfo->m_pTiles;
    m_uTileCount = count;
    // Ownership moves only here, after the last step that can fail. On an earlier return the
    // record still owns the array, and deleting the half-made layer frees nothing of it.
    layerInfo->m_bOwnTiles = false;
    m_cOpacity = layerInfo->m_cOpacity;
    setProperties(CCDictionary::createWithDictionary(layerInfo->getProperties()));

    m_fContentScaleFactor = directorScale();
    setTileSet(tilesetInfo);
    m_tMapTileSize = mapInfo->getTileSize();
    m_uLayerOrientation = static_cast<unsigned int>(mapInfo->getOrientation());

    // The tile size and the orientation must be set by now, because the offset is computed from
    // both. An orthogonal offset of (2, 3) with 32 x 32 tiles gives (64, -96) pixels, or (32, -48)
    // points at scale 2.
    const CCPoint offset = calculateLayerOffset(layerInfo->m_tOffset);
    setPosition(CCPoint(offset.x / m_fContentScaleFactor, offset.y / m_fContentScaleFactor));

    m_vAtlasIndexArray.clear();
    // Room for a quad in each cell, so that filling the table during setupTiles does not
    // reallocate it.
    m_vAtlasIndexArray.reserve(count);

    setContentSize(CCSize(m_tLayerSize.width * m_tMapTileSize.width / m_fContentScaleFactor,
                          m_tLayerSize.height * m_tMapTileSize.height / m_fContentScaleFactor));

    m_bUseAutomaticVertexZ = false;
    m_nVertexZvalue = 0;
    return true;
}

void CCTMXLayer::setTiles(unsigned int *tiles)
{
    // Without this check, setting the same array again would free it and then keep the dangling
    // pointer.
    if (tiles == m_pTiles)
        return;
    std::free(m_pTiles);
    m_pTiles = tiles;
    // The count comes from the layer size and not from the array, so the caller must supply at
    // least that many entries.
    m_uTileCount = tiles ? CCTMXLayerInfo::tileCountForSize(m_tLayerSize, nullptr) : 0;
}

void CCTMXLayer::setTileSet(CCTMXTilesetInfo *tileSet)
{
    // Retaining before releasing keeps the object alive when the same tileset is set again and
    // this layer holds its only reference.
    CC_SAFE_RETAIN(tileSet);
    CC_SAFE_RELEASE(m_pTileSet);
    m_pTileSet = tileSet;
}

void CCTMXLayer::setProperties(CCDictionary *properties)
{
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

// Gives up the memory needed for editing while leaving the atlas alone, so the quads stay. From
// then on tileIndex returns -1, which makes the tile operations do nothing, and removeChild leaves
// out its bookkeeping.
void CCTMXLayer::releaseMap()
{
    std::free(m_pTiles);
    m_pTiles = nullptr;
    m_uTileCount = 0;
    m_vAtlasIndexArray.clear();
    m_vAtlasIndexArray.shrink_to_fit();
}

// ---- Set-up --------------------------------------------------------------------------------------------------

void CCTMXLayer::setupTiles()
{
    CCTexture2D *texture = getTexture();
    if (m_pTileSet && texture) {
        m_pTileSet->m_tImageSize = texture->getContentSizeInPixels();
        // Neighbouring tiles in the image must not bleed into each other.
        texture->setAliasTexParameters();
    }
    // Has to come before tiles are appended, since vertexZForPos reads the values found here for
    // each of them.
    parseInternalProperties();
    if (!m_pTiles)
        return;
    if (!m_pTileSet || !texture) {
        // Only a layer whose tiles are all empty (or below every tileset) comes without a tileset.
        CCLog("CCTMXLayer: layer \"%s\" has no tileset; its tiles are not drawn", m_sLayerName.c_str());
        return;
    }

    // The size may have been changed since the gids were read: only tiles inside the gid array are set up.
    const unsigned int width = wholeTiles(m_tLayerSize.width);
    const unsigned int height = wholeTiles(m_tLayerSize.height);
    // Dividing the count by the width limits the loop to complete rows: 25 gids at width 10 give
    // rows 0 and 1, and the remaining 5 are left out. The test for a width above 0 comes first and
    // prevents a division by zero.
    for (unsigned int y = 0; width > 0 && y < height && y < m_uTileCount / width; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            const unsigned int z = x + y * width;
            // Cells are visited in ascending z, which appendTileForGID relies on to keep the index
            // table sorted. A gid of 0 marks an empty cell and gets no quad.
            if (m_pTiles[z] != 0)
                appendTileForGID(m_pTiles[z], CCPoint(static_cast<float>(x), static_cast<float>(y)));
        }
    }
}

void CCTMXLayer::parseInternalProperties()
{
    CCString *vertexZ = propertyNamed("cc_vertexz");
    if (!vertexZ)
        return;
    // The word "automatic" asks for a depth computed per tile and for alpha testing; other text is
    // read as one integer depth shared by the whole layer.
    if (vertexZ->compare("automatic") == 0) {
        m_bUseAutomaticVertexZ = true;
        CCString *alphaFunc = propertyNamed("cc_alpha_func");
        m_fAlphaFuncValue = alphaFunc ? alphaFunc->floatValue() : 0.0f;
        CCGLProgram *program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        setShaderProgram(program);
        if (program) {
            // The shader compares with a fixed "greater than"; only the reference value is ours to set.
            program->use();
            program->setUniformLocationWith1f(glGetUniformLocation(program->getProgram(), kCCUniformAlphaTestValue),
                                              m_fAlphaFuncValue);
        }
    } else {
        m_nVertexZvalue = vertexZ->intValue();
    }
}

void CCTMXLayer::draw()
{
    // The alpha-test program is shared: another layer may have left a different reference value in it.
    if (m_bUseAutomaticVertexZ && m_pShaderProgram) {
        // A uniform is written to the program currently in use, so this one must be made current
        // first.
        m_pShaderProgram->use();
        m_pShaderProgram->setUniformLocationWith1f(
            glGetUniformLocation(m_pShaderProgram->getProgram(), kCCUniformAlphaTestValue), m_fAlphaFuncValue);
    }
    CCSpriteBatchNode::draw();
}

CCPoint CCTMXLayer::calculateLayerOffset(const CCPoint &pos)
{
    // The y part is negative because map rows count downwards while node positions count upwards.
    // With 64 x 32 isometric tiles an offset of (1, 0) gives (32, -16) and (0, 1) gives (-32,
    // -16). Hexagonal layers ignore their offset.
    switch (m_uLayerOrientation) {
    case CCTMXOrientationIso:
        return CCPoint((m_tMapTileSize.width / 2) * (pos.x - pos.y), (m_tMapTileSize.height / 2) * (-pos.x - pos.y));
    case CCTMXOrientationHex:
        return CCPointZero;
    default:
        return CCPoint(pos.x * m_tMapTileSize.width, -pos.y * m_tMapTileSize.height);
    }
}

// ---- Positions -----------------------------------------------------------------------------------------------

CCPoint CCTMXLayer::positionAt(const CCPoint &pos)
{
    CCPoint ret;
    switch (m_uLayerOrientation) {
    case CCTMXOrientationIso:
        ret = positionForIsoAt(pos);
        break;
    case CCTMXOrientationHex:
        ret = positionForHexAt(pos);
        break;
    default:
        ret = positionForOrthoAt(pos);
        break;
    }
    // The three helpers work in pixels; the division brings the result to points.
    const float scale = directorScale();
    return CCPoint(ret.x / scale, ret.y / scale);
}

CCPoint CCTMXLayer::positionForOrthoAt(const CCPoint &pos)
{
    // Row 0 is the top row. In a layer 10 tiles high with 32 pixel tiles it lies at y = 288, and
    // row 9 lies at y = 0.
    return CCPoint(pos.x * m_tMapTileSize.width, (m_tLayerSize.height - pos.y - 1) * m_tMapTileSize.height);
}

CCPoint CCTMXLayer::positionForIsoAt(const CCPoint &pos)
{
    // A step in x goes right and down by half a tile, a step in y goes left and down. In a 10 x 10
    // layer of 64 x 32 tiles, (0, 0) is the top corner at (288, 288), (9, 0) the right one at
    // (576, 144) and (9, 9) the bottom one at (288, 0).
    return CCPoint(m_tMapTileSize.width / 2 * (m_tLayerSize.width + pos.x - pos.y - 1),
                   m_tMapTileSize.height / 2 * ((m_tLayerSize.height * 2 - pos.x - pos.y) - 2));
}

CCPoint CCTMXLayer::positionForHexAt(const CCPoint &pos)
{
    // Odd columns sit half a tile lower; the column is truncated as an int would be (any float is safe).
    const bool odd = std::fabs(pos.x) < 2147483648.0f && static_cast<long long>(pos.x) % 2 == 1;
    const float diffY = odd ? -m_tMapTileSize.height / 2 : 0;
    // Columns advance by three quarters of the tile width so that neighbouring hexagons interlock:
    // with 64 pixel tiles column 1 starts at 48.
    return CCPoint(pos.x * m_tMapTileSize.width * 3 / 4,
                   (m_tLayerSize.height - pos.y - 1) * m_tMapTileSize.height + diffY);
}

// In automatic mode tiles lower on the screen get a larger z and so come in front. With 10 rows,
// an orthogonal tile in row 0 gets -10 and one in row 9 gets -1; in a 10 x 10 isometric layer (0,
// 0) gets -20 and (9, 9) gets -2. Hexagonal tiles all share depth 0.
int CCTMXLayer::vertexZForPos(const CCPoint &pos)
{
    if (!m_bUseAutomaticVertexZ)
        return m_nVertexZvalue;
    switch (m_uLayerOrientation) {
    case CCTMXOrientationIso: {
        const float maxVal = static_cast<float>(static_cast<unsigned int>(m_tLayerSize.width + m_tLayerSize.height));
        return static_cast<int>(-(maxVal - (pos.x + pos.y)));
    }
    case CCTMXOrientationHex:
        return 0;
    default:
        return static_cast<int>(-(m_tLayerSize.height - pos.y));
    }
}

// ---- Tile sprites --------------------------------------------------------------------------------------------

CCRect CCTMXLayer::tileRectForGID(unsigned int gid, float contentScaleFactor)
{
    // The tileset is used unchecked, so callers must make sure there is one before asking for a
    // rectangle.
    return scaledRect(m_pTileSet->rectForGID(gid), contentScaleFactor);
}

// One sprite, owned by the layer, serves as a stamp for writing quads. The append, insert and
// update methods return this same sprite, so what it shows lasts only until the next tile is
// processed.
CCSprite *CCTMXLayer::reusedTileWithRect(const CCRect &rect)
{
    if (!m_pReusedTile) {
        m_pReusedTile = new CCSprite();
        m_pReusedTile->initWithTexture(m_pobTextureAtlas->getTexture(), rect, false);
    } else {
        // Detached first, so that the new rectangle does not write a quad into the atlas.
        m_pReusedTile->setBatchNode(nullptr);
        m_pReusedTile->setTextureRect(rect, false, rect.size);
    }
    m_pReusedTile->setBatchNode(this);
    return m_pReusedTile;
}

void CCTMXLayer::setupTileSprite(CCSprite *sprite, const CCPoint &pos, unsigned int gid)
{
    sprite->setPosition(positionAt(pos));
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setAnchorPoint(CCPointZero);
    sprite->setOpacity(m_cOpacity);
    // Flips and rotation are reset because the shared sprite still carries those of the tile it
    // stamped before.
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0.0f);

    if (gid & kCCTMXTileDiagonalFlag) {
        // Turned about the tile's centre: width and height trade places.
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        const CCPoint corner = positionAt(pos);
        const CCSize size = sprite->getContentSize();
        // A quarter turn makes the tile's box as wide as it was high. A 32 x 48 tile with its
        // corner at (0, 0) therefore has its centre at (24, 16).
        sprite->setPosition(CCPoint(corner.x + size.height / 2, corner.y + size.width / 2));

        // The diagonal flag swaps the tile's axes, which amounts to a quarter turn plus a mirror.
        // Exactly one further flip cancels the mirror and leaves a plain turn; with none or both
        // the mirror remains, hence the extra setFlipX.
        const unsigned int flag = gid & (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag);
        if (flag == kCCTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flag == kCCTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flag == (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlipX(true);
        }
    } else {
        if (gid & kCCTMXTileHorizontalFlag)
            sprite->setFlipX(true);
        if (gid & kCCTMXTileVerticalFlag)
            sprite->setFlipY(true);
    }
}

// Puts the quad last, which is right only if the cell index is higher than those already in the
// table. The gid array is not written, as setupTiles reads the gid from it.
CCSprite *CCTMXLayer::appendTileForGID(unsigned int gid, const CCPoint &pos)
{
    CCSprite *tile = reusedTileWithRect(tileRectForGID(gid, directorScale()));
    setupTileSprite(tile, pos, gid);

    const int z = static_cast<int>(indexOfTile(pos));
    const unsigned int index = static_cast<unsigned int>(m_vAtlasIndexArray.size());
    insertQuadFromSprite(tile, index);
    m_vAtlasIndexArray.insert(m_vAtlasIndexArray.begin() + index, z);
    return tile;
}

CCSprite *CCTMXLayer::insertTileForGID(unsigned int gid, const CCPoint &pos)
{
    CCSprite *tile = reusedTileWithRect(tileRectForGID(gid, directorScale()));
    setupTileSprite(tile, pos, gid);

    const int z = static_cast<int>(indexOfTile(pos));
    // Unlike appending, this works for a cell anywhere in the layer: the place is searched so that
    // the table stays sorted.
    const unsigned int index = atlasIndexForNewZ(z);
    insertQuadFromSprite(tile, index);
    m_vAtlasIndexArray.insert(m_vAtlasIndexArray.begin() + index, z);

    // Tile sprites at or after the new quad moved up one place in the atlas.
    if (m_pChildren) {
        for (CCObject *object : *m_pChildren) {
            CCSprite *child = dynamic_cast<CCSprite *>(object);
            if (child && child->getAtlasIndex() >= index)
                child->setAtlasIndex(child->getAtlasIndex() + 1);
        }
    }
    // The stored gid keeps its flip flags, so later readers mask them off to get the tile number.
    m_pTiles[z] = gid;
    return tile;
}

CCSprite *CCTMXLayer::updateTileForGID(unsigned int gid, const CCPoint &pos)
{
    const int z = static_cast<int>(indexOfTile(pos));
    const int index = atlasIndexForExistantZ(z);
    if (index < 0)
        return nullptr;
    CCSprite *tile = reusedTileWithRect(tileRectForGID(gid, m_fContentScaleFactor));
    setupTileSprite(tile, pos, gid);
    // The stamp is pointed at the quad the cell already has and marked dirty, so that
    // updateTransform writes the new contents over it. No quad is added or removed, so the index
    // table stays as it is.
    tile->setAtlasIndex(static_cast<unsigned int>(index));
    tile->setDirty(true);
    tile->updateTransform();
    m_pTiles[z] = gid;
    return tile;
}

// ---- Atlas index ---------------------------------------------------------------------------------------------

int CCTMXLayer::atlasIndexForExistantZ(int z)
{
    // A binary search, valid because the table is sorted. With entries 0, 3 and 7, cell 3 gives
    // quad 1, while cell 5 stops at 7, does not match and gives -1.
    auto it = std::lower_bound(m_vAtlasIndexArray.begin(), m_vAtlasIndexArray.end(), z);
    if (it == m_vAtlasIndexArray.end() || *it != z) {
        CCLog("CCTMXLayer: tile %d of layer \"%s\" has no quad", z, m_sLayerName.c_str());
        return -1;
    }
    return static_cast<int>(it - m_vAtlasIndexArray.begin());
}

unsigned int CCTMXLayer::atlasIndexForNewZ(int z)
{
    // Finds the first entry greater than z: with entries 0, 3 and 7, a new cell 5 gets place 2,
    // before 7.
    return static_cast<unsigned int>(std::upper_bound(m_vAtlasIndexArray.begin(), m_vAtlasIndexArray.end(), z) -
                                     m_vAtlasIndexArray.begin());
}

// The shared gate of the tile operations: it returns the index into m_pTiles, or -1 when the cell
// cannot be used. The whole-number coordinates are written to tile only once the range check has
// passed, so callers must look at the result first.
int CCTMXLayer::tileIndex(const CCPoint &pos, const char *operation, CCPoint *tile)
{
    if (!m_pTiles) {
        CCLog("CCTMXLayer::%s: layer \"%s\" has no tiles (released)", operation, m_sLayerName.c_str());
        return -1;
    }
    // Written as a negated test so that NaN coordinates, for which each comparison is false, are
    // refused too.
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < m_tLayerSize.width && pos.y < m_tLayerSize.height)) {
        CCLog("CCTMXLayer::%s: (%g, %g) is outside the %g x %g layer \"%s\"", operation, pos.x, pos.y,
              m_tLayerSize.width, m_tLayerSize.height, m_sLayerName.c_str());
        return -1;
    }
    // Each coordinate's whole part: a fractional x must not move the index into another row's tiles.
    *tile = CCPoint(std::floor(pos.x), std::floor(pos.y));
    const int64_t z = indexOfTile(*tile);
    // The layer size can have grown since the gids were read, so a cell inside the size may still
    // lie beyond the array.
    if (z >= static_cast<int64_t>(m_uTileCount))
        return -1;
    return static_cast<int>(z);
}

// Cell (3, 2) in a layer 10 wide is 3 + 2 * 10 = 23. The 64-bit sum lets tileIndex compare a large
// result with the tile count before narrowing it to int.
int64_t CCTMXLayer::indexOfTile(const CCPoint &tile)
{
    const int64_t width = wholeTiles(m_tLayerSize.width);
    return static_cast<int64_t>(tile.x) + static_cast<int64_t>(tile.y) * width;
}

// ---- Tile operations -----------------------------------------------------------------------------------------

CCSprite *CCTMXLayer::tileAt(const CCPoint &coordinate)
{
    CCPoint pos;
    const int z = tileIndex(coordinate, "tileAt", &pos);
    if (z < 0)
        return nullptr;
    const unsigned int gid = m_pTiles[z] & kCCFlippedMask;
    if (gid == 0 || !m_pTileSet)
        return nullptr;

    // A sprite made by an earlier call carries the cell index as its tag, so repeated calls for a
    // cell return the same one.
    CCSprite *tile = dynamic_cast<CCSprite *>(getChildByTag(z));
    if (tile)
        return tile;

    const int index = atlasIndexForExistantZ(z);
    if (index < 0)
        return nullptr;
    tile = new CCSprite();
    tile->initWithTexture(getTexture(), tileRectForGID(gid, directorScale()));
    tile->setBatchNode(this);
    tile->setPosition(positionAt(pos));
    tile->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    tile->setAnchorPoint(CCPointZero);
    tile->setOpacity(m_cOpacity);
    // The tile already has its quad in the atlas, so the sprite is tied to that place and no
    // second quad is added.
    addSpriteWithoutQuad(tile, static_cast<unsigned int>(index), z);
    // Drops the reference from new; the layer's child list keeps the sprite, and the caller gets a
    // pointer it does not own.
    tile->release();
    return tile;
}

unsigned int CCTMXLayer::tileGIDAt(const CCPoint &coordinate)
{
    CCPoint pos;
    const int z = tileIndex(coordinate, "tileGIDAt", &pos);
    // A result of 0 stands for an empty cell as well as for one outside the layer or a released
    // map.
    return z < 0 ? 0 : (m_pTiles[z] & kCCFlippedMask);
}

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint &pos)
{
    setTileGID(gid, pos, static_cast<ccTMXTileFlags>(0));
}

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint &coordinate, ccTMXTileFlags flags)
{
    CCPoint pos;
    const int z = tileIndex(coordinate, "setTileGID", &pos);
    if (z < 0)
        return;
    if (!m_pTileSet || !getTexture()) {
        CCLog("CCTMXLayer::setTileGID: layer \"%s\" has no tileset", m_sLayerName.c_str());
        return;
    }

    const unsigned int current = m_pTiles[z] & kCCFlippedMask;
    const unsigned int currentFlags = m_pTiles[z] & kCCFlipedAll;
    // Nothing is rewritten when both the tile number and the flags already match. A gid that
    // carries flag bits itself never equals the masked value, so it goes on to the code below.
    if (current == gid && currentFlags == static_cast<unsigned int>(flags))
        return;

    const unsigned int combined = gid | flags;
    // A gid of flag bits only names no tile.
    if ((gid & kCCFlippedMask) == 0) {
        removeTileAt(pos);
        return;
    }
    if ((gid & kCCFlippedMask) < m_pTileSet->m_uFirstGid) {
        CCLog("CCTMXLayer::setTileGID: gid %u is below the first gid %u of layer \"%s\"'s tileset",
              gid & kCCFlippedMask, m_pTileSet->m_uFirstGid, m_sLayerName.c_str());
        return;
    }

    // Three cases follow: an empty cell needs a new quad, a tile with its own sprite is changed
    // through that sprite, and any other tile has its existing quad overwritten.
    if (current == 0) {
        insertTileForGID(combined, pos);
        return;
    }
    CCSprite *sprite = dynamic_cast<CCSprite *>(getChildByTag(z));
    if (sprite) {
        const CCRect rect = tileRectForGID(gid, directorScale());
        sprite->setTextureRect(rect, false, rect.size);
        if (flags)
            setupTileSprite(sprite, pos, combined);
        m_pTiles[z] = combined;
    } else {
        updateTileForGID(combined, pos);
    }
}

void CCTMXLayer::removeTileAt(const CCPoint &coordinate)
{
    CCPoint pos;
    const int z = tileIndex(coordinate, "removeTileAt", &pos);
    if (z < 0)
        return;
    if ((m_pTiles[z] & kCCFlippedMask) == 0)
        return;
    // The table is searched before anything changes. The cell is then emptied even if no quad is
    // found for it.
    const int index = atlasIndexForExistantZ(z);
    m_pTiles[z] = 0;
    if (index < 0)
        return;
    // The entry must go along with the quad, or later entries would describe the wrong ones:
    // removing cell 3 from 0, 3, 7 leaves 0, 7, and cell 7 is now quad 1.
    m_vAtlasIndexArray.erase(m_vAtlasIndexArray.begin() + index);

    CCSprite *sprite = dynamic_cast<CCSprite *>(getChildByTag(z));
    // The call goes to the base class because this class's own removeChild would erase a second
    // table entry.
    if (sprite && sprite->getParent() == this) {
        // The batch node's own removal: it also takes the quad out.
        CCSpriteBatchNode::removeChild(sprite, true);
        return;
    }
    m_pobTextureAtlas->removeQuadAtIndex(static_cast<unsigned int>(index));
    // Tile sprites after the removed quad moved down one place.
    if (m_pChildren) {
        for (CCObject *object : *m_pChildren) {
            CCSprite *child = dynamic_cast<CCSprite *>(object);
            // A sprite that has no place in the atlas holds a marker value instead of an index,
            // which must not be shifted.
            if (child && child->getAtlasIndex() != kCCSpriteIndexNotInitialized &&
                child->getAtlasIndex() >= static_cast<unsigned int>(index))
                child->setAtlasIndex(child->getAtlasIndex() - 1);
        }
    }
}

CCString *CCTMXLayer::propertyNamed(const char *propertyName)
{
    if (!m_pProperties || !propertyName)
        return nullptr;
    // The cast also gives null for a value that is not a string, so callers treat it like a
    // missing property. The dictionary keeps ownership of the string.
    return dynamic_cast<CCString *>(m_pProperties->objectForKey(std::string(propertyName)));
}

// ---- Children ------------------------------------------------------------------------------------------------

void CCTMXLayer::addChild(CCNode *child, int zOrder, int tag)
{
    (void)child;
    (void)zOrder;
    (void)tag;
    CCLog("CCTMXLayer::addChild: not supported; tile sprites come from tileAt");
}

void CCTMXLayer::removeChild(CCNode *child, bool cleanup)
{
    CCSprite *sprite = dynamic_cast<CCSprite *>(child);
    if (!sprite || sprite->getParent() != this)
        return;
    // The atlas index leads back to the cell and is read before the base call takes the sprite
    // out. With table 0, 3, 7, a sprite at index 1 empties cell 3 and leaves 0, 7.
    const unsigned int atlasIndex = sprite->getAtlasIndex();
    if (m_pTiles && atlasIndex < m_vAtlasIndexArray.size()) {
        const int z = m_vAtlasIndexArray[atlasIndex];
        if (z >= 0 && static_cast<unsigned int>(z) < m_uTileCount)
            m_pTiles[z] = 0;
        m_vAtlasIndexArray.erase(m_vAtlasIndexArray.begin() + atlasIndex);
    }
    CCSpriteBatchNode::removeChild(sprite, cleanup);
}

} // namespace tern2d
