// The node that shows a TMX map: one layer node per visible tile layer, each with the tileset its tiles
// come from, and the map's object groups and properties for lookups by name. Main thread only.
#pragma once

#include "base_nodes/CCNode.h"
#include "tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "tilemap_parallax_nodes/CCTMXXMLParser.h"

namespace tern2d {

class CCArray;
class CCDictionary;
class CCString;
class CCTMXLayer;

class CCTMXTiledMap : public CCNode
{
public:
    CCTMXTiledMap();
    // Releases the properties, object groups and tile properties.
    virtual ~CCTMXTiledMap();

    // Autoreleased, or null when the file cannot be read or is not well-formed XML.
    static CCTMXTiledMap *create(const char *tmxFile);
    // The same for TMX text, with external files looked up under `resourcePath`.
    static CCTMXTiledMap *createWithXML(const char *tmxString, const char *resourcePath);
    bool initWithTMXFile(const char *tmxFile);
    bool initWithXML(const char *tmxString, const char *resourcePath);

    // The first layer child of that name, in child order; null when none.
    CCTMXLayer *layerNamed(const char *layerName);
    // The first object group of that name, in file order; null when none.
    CCTMXObjectGroup *objectGroupNamed(const char *groupName);
    CCString *propertyNamed(const char *propertyName);
    // The properties of a global tile id, or null when the tile has none.
    CCDictionary *propertiesForGID(int gid);

    virtual const CCSize &getMapSize() { return m_tMapSize; }
    virtual void setMapSize(const CCSize &size) { m_tMapSize = size; }
    virtual const CCSize &getTileSize() { return m_tTileSize; }
    virtual void setTileSize(const CCSize &size) { m_tTileSize = size; }
    virtual int getMapOrientation() { return m_nMapOrientation; }
    virtual void setMapOrientation(int orientation) { m_nMapOrientation = orientation; }
    // The setters retain the new object and release the old one.
    virtual CCArray *getObjectGroups() { return m_pObjectGroups; }
    virtual void setObjectGroups(CCArray *groups);
    virtual CCDictionary *getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary *properties);

protected:
    void buildWithMapInfo(CCTMXMapInfo *mapInfo);
    // The layer node of a record, set up; null (logged) when it cannot be made.
    CCTMXLayer *parseLayer(CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo);
    // The last tileset, in file order, whose first gid is not above some tile of the layer; null when every
    // tile is empty.
    CCTMXTilesetInfo *tilesetForLayer(CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo);

    CCSize m_tMapSize;
    CCSize m_tTileSize;
    int m_nMapOrientation;
    CCArray *m_pObjectGroups;        // retained
    CCDictionary *m_pProperties;     // retained
    CCDictionary *m_pTileProperties; // retained, integer keys

private:
    CCTMXTiledMap(const CCTMXTiledMap &) = delete;
    CCTMXTiledMap &operator=(const CCTMXTiledMap &) = delete;
};

} // namespace tern2d
