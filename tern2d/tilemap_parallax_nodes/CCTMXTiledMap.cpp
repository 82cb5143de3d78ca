/*
 * Builds a node tree from a parsed map: both init methods obtain a CCTMXMapInfo from a file or
 * from text and hand it to buildWithMapInfo, which keeps the shared collections and adds one child
 * per usable visible layer. For each such layer, parseLayer picks a tileset, creates the node and
 * takes the gid array away from the record. The name lookups afterwards read the children and the
 * retained collections, not the map record.
 */
#include "tilemap_parallax_nodes/CCTMXTiledMap.h"

#include <algorithm>
#include <string>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "tilemap_parallax_nodes/CCTMXLayer.h"

namespace tern2d {

CCTMXTiledMap::CCTMXTiledMap()
    : m_tMapSize(CCSizeZero)
    , m_tTileSize(CCSizeZero)
    , m_nMapOrientation(CCTMXOrientationOrtho)
    , m_pObjectGroups(nullptr)
    , m_pProperties(nullptr)
    , m_pTileProperties(nullptr)
{
}

CCTMXTiledMap::~CCTMXTiledMap()
{
    CC_SAFE_RELEASE(m_pProperties);
    CC_SAFE_RELEASE(m_pObjectGroups);
    CC_SAFE_RELEASE(m_pTileProperties);
}

CCTMXTiledMap *CCTMXTiledMap::create(const char *tmxFile)
{
    CCTMXTiledMap *map = new CCTMXTiledMap();
    if (map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    // A failed map was never autoreleased, so this method still holds the sole reference and
    // deletes it directly.
    delete map;
    return nullptr;
}

CCTMXTiledMap *CCTMXTiledMap::createWithXML(const char *tmxString, const char *resourcePath)
{
    CCTMXTiledMap *map = new CCTMXTiledMap();
    if (map->initWithXML(tmxString, resourcePath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool CCTMXTiledMap::initWithTMXFile(const char *tmxFile)
{
    // The size starts at zero because buildWithMapInfo only ever enlarges it, to the largest
    // layer.
    setContentSize(CCSizeZero);
    CCTMXMapInfo *mapInfo = CCTMXMapInfo::formatWithTMXFile(tmxFile);
    if (!mapInfo) {
        CCLog("CCTMXTiledMap: cannot read the map \"%s\"", tmxFile ? tmxFile : "(null)");
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

bool CCTMXTiledMap::initWithXML(const char *tmxString, const char *resourcePath)
{
    setContentSize(CCSizeZero);
    CCTMXMapInfo *mapInfo = CCTMXMapInfo::formatWithXML(tmxString, resourcePath);
    if (!mapInfo) {
        CCLog("CCTMXTiledMap: the map text does not parse");
        return false;
    }
    buildWithMapInfo(mapInfo);
    return true;
}

void CCTMXTiledMap::setObjectGroups(CCArray *groups)
{
    // Retain comes before release so that setting the group array already held does not destroy it
    // in between.
    CC_SAFE_RETAIN(groups);
    CC_SAFE_RELEASE(m_pObjectGroups);
    m_pObjectGroups = groups;
}

void CCTMXTiledMap::setProperties(CCDictionary *properties)
{
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

void CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo *mapInfo)
{
    m_tMapSize = mapInfo->getMapSize();
    m_tTileSize = mapInfo->getTileSize();
    m_nMapOrientation = mapInfo->getOrientation();
    // The map record is autoreleased and releases its collections when it goes, so this node has
    // to retain what its lookups use later.
    setObjectGroups(mapInfo->getObjectGroups());
    setProperties(mapInfo->getProperties());
    CCDictionary *tileProperties = mapInfo->getTileProperties();
    CC_SAFE_RETAIN(tileProperties);
    CC_SAFE_RELEASE(m_pTileProperties);
    m_pTileProperties = tileProperties;

    // Serves as both z order and tag, and advances only for layers that were added: with three
    // layers of which the second is invisible, the first gets 0 and the third gets 1.
    int index = 0;
    CCArray *layers = mapInfo->getLayers();
    if (!layers)
        return;
    for (CCObject *object : *layers) {
        CCTMXLayerInfo *layerInfo = static_cast<CCTMXLayerInfo *>(object);
        if (!layerInfo->m_bVisible)
            continue;
        CCTMXLayer *layer = parseLayer(layerInfo, mapInfo);
        // A layer that cannot be made is left out like an invisible one, so the others keep their places.
        if (!layer)
            continue;
        addChild(layer, index, index);

        const CCSize &childSize = layer->getContentSize();
        const CCSize &currentSize = getContentSize();
        // Width and height grow independently, so layers of 320 x 100 and 200 x 240 give a map of
        // 320 x 240.
        setContentSize(CCSize(std::max(currentSize.width, childSize.width),
                              std::max(currentSize.height, childSize.height)));
        ++index;
    }
}

CCTMXLayer *CCTMXTiledMap::parseLayer(CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo)
{
    // The reader leaves the array null when the data was missing, unsupported or too short, so the
    // layer is dropped here before a node is made.
    if (!layerInfo->m_pTiles) {
        CCLog("CCTMXTiledMap: layer \"%s\" has no usable tile data; left out", layerInfo->m_sName.c_str());
        return nullptr;
    }
    // This may be null for a layer without any tile; the layer is still created, and keeps its
    // place in the order.
    CCTMXTilesetInfo *tileset = tilesetForLayer(layerInfo, mapInfo);
    CCTMXLayer *layer = CCTMXLayer::create(tileset, layerInfo, mapInfo);
    if (!layer) {
        CCLog("CCTMXTiledMap: layer \"%s\" cannot be made; left out", layerInfo->m_sName.c_str());
        return nullptr;
    }
    // The gid array belongs to the layer now.
    layerInfo->m_bOwnTiles = false;
    layer->setupTiles();
    return layer;
}

CCTMXTilesetInfo *CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo)
{
    CCArray *tilesets = mapInfo->getTilesets();
    bool valid = false;
    const unsigned int count = CCTMXLayerInfo::tileCountForSize(layerInfo->m_tLayerSize, &valid);
    if (!tilesets || !layerInfo->m_pTiles || !valid)
        return nullptr;
    // Searching from the last tileset back finds the highest range in use when tilesets are listed
    // by ascending first gid. With first gids 1 and 101, a layer holding gids 5 and 120 gets the
    // second tileset, and one holding only 5 gets the first.
    for (unsigned int i = tilesets->count(); i-- > 0;) {
        CCTMXTilesetInfo *tileset = static_cast<CCTMXTilesetInfo *>(tilesets->objectAtIndex(i));
        for (unsigned int z = 0; z < count; ++z) {
            const unsigned int gid = layerInfo->m_pTiles[z];
            // The mask strips the flip flags; with them left in, a flipped tile would compare as a
            // huge gid and match any tileset. Gid 0 means an empty tile and says nothing about the
            // tileset.
            if (gid != 0 && (gid & kCCFlippedMask) >= tileset->m_uFirstGid)
                return tileset;
        }
    }
    CCLog("CCTMXTiledMap: layer \"%s\" has no tile of any tileset; it is drawn empty", layerInfo->m_sName.c_str());
    return nullptr;
}

CCTMXLayer *CCTMXTiledMap::layerNamed(const char *layerName)
{
    if (!layerName || !m_pChildren)
        return nullptr;
    // Other nodes may be children too, so the cast filters them out; the std::string makes the
    // comparison one of text rather than of pointers.
    for (CCObject *object : *m_pChildren) {
        CCTMXLayer *layer = dynamic_cast<CCTMXLayer *>(object);
        if (layer && std::string(layer->getLayerName()) == layerName)
            return layer;
    }
    return nullptr;
}

CCTMXObjectGroup *CCTMXTiledMap::objectGroupNamed(const char *groupName)
{
    if (!groupName || !m_pObjectGroups)
        return nullptr;
    for (CCObject *object : *m_pObjectGroups) {
        // The array can be replaced from outside with anything in it.
        CCTMXObjectGroup *group = dynamic_cast<CCTMXObjectGroup *>(object);
        if (group && std::string(group->getGroupName()) == groupName)
            return group;
    }
    return nullptr;
}

CCString *CCTMXTiledMap::propertyNamed(const char *propertyName)
{
    if (!propertyName || !m_pProperties)
        return nullptr;
    return dynamic_cast<CCString *>(m_pProperties->objectForKey(std::string(propertyName)));
}

CCDictionary *CCTMXTiledMap::propertiesForGID(int gid)
{
    // Expects a gid without flip flags, since the reader builds its keys as the tileset's first
    // gid plus the tile's local id.
    if (!m_pTileProperties)
        return nullptr;
    // Keys are the unsigned global ids the reader stored.
    return dynamic_cast<CCDictionary *>(
        m_pTileProperties->objectForKey(static_cast<long>(static_cast<unsigned int>(gid))));
}

} // namespace tern2d
