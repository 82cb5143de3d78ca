// One tile layer of a TMX map, drawn as a sprite batch node whose texture is the tileset image: every
// non-empty tile is one quad of the batch's atlas, written through a single reused sprite, so a layer of
// thousands of tiles is one texture and one draw call. A tile becomes a sprite child only when asked for
// with tileAt. Tile coordinates count x from the left and y from the top row, as in the file; a tile's
// index z = x + y x width is its place in the gid array and the tag of its sprite. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sprite_nodes/CCSpriteBatchNode.h"
#include "tilemap_parallax_nodes/CCTMXXMLParser.h"

namespace tern2d {

class CCDictionary;
class CCSprite;
class CCString;

class CCTMXLayer : public CCSpriteBatchNode
{
public:
    CCTMXLayer();
    // Releases the tileset, the reused tile and the properties; frees the gids.
    virtual ~CCTMXLayer();

    // Autoreleased, or null (logged) when the record has no gids of its own to give, or the tileset's image
    // cannot be loaded. A null tileset makes a layer without texture whose tiles cannot be set.
    static CCTMXLayer *create(CCTMXTilesetInfo *tilesetInfo, CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo);
    // Takes the record's gid array over (the record stops owning it).
    bool initWithTilesetInfo(CCTMXTilesetInfo *tilesetInfo, CCTMXLayerInfo *layerInfo, CCTMXMapInfo *mapInfo);

    // Writes the quads of all tiles; run once after creation.
    void setupTiles();
    // Frees the gids and the atlas index; afterwards only drawing remains (tile operations do nothing).
    void releaseMap();

    // The tile's sprite (made on first request, then the same one); null for an empty tile or a coordinate
    // outside the layer.
    CCSprite *tileAt(const CCPoint &tileCoordinate);
    // The gid without its flags; 0 for an empty tile or outside the layer.
    unsigned int tileGIDAt(const CCPoint &tileCoordinate);
    // gid 0 removes the tile. Ignored (logged) outside the layer, without a tileset, or for a gid below the
    // tileset's first gid.
    void setTileGID(unsigned int gid, const CCPoint &tileCoordinate);
    void setTileGID(unsigned int gid, const CCPoint &tileCoordinate, ccTMXTileFlags flags);
    void removeTileAt(const CCPoint &tileCoordinate);
    // The tile's bottom-left corner in points.
    CCPoint positionAt(const CCPoint &tileCoordinate);
    CCString *propertyNamed(const char *propertyName);

    // Children only come from tileAt: anything else is refused (logged).
    virtual void addChild(CCNode *child, int zOrder, int tag) override;
    using CCSpriteBatchNode::addChild;
    // A tile sprite of this layer: its tile becomes empty. Other nodes are ignored.
    virtual void removeChild(CCNode *child, bool cleanup) override;
    using CCSpriteBatchNode::removeChild;
    virtual void draw() override;

    const char *getLayerName() { return m_sLayerName.c_str(); }
    void setLayerName(const char *layerName) { m_sLayerName = layerName ? layerName : ""; }

    virtual const CCSize &getLayerSize() { return m_tLayerSize; }
    virtual void setLayerSize(const CCSize &size) { m_tLayerSize = size; }
    virtual const CCSize &getMapTileSize() { return m_tMapTileSize; }
    virtual void setMapTileSize(const CCSize &size) { m_tMapTileSize = size; }
    virtual unsigned int *getTiles() { return m_pTiles; }
    // Takes over an array (C allocator) of layer width x height gids; the old one is freed.
    virtual void setTiles(unsigned int *tiles);
    virtual CCTMXTilesetInfo *getTileSet() { return m_pTileSet; }
    // Retains the new tileset, releases the old one.
    virtual void setTileSet(CCTMXTilesetInfo *tileSet);
    virtual unsigned int getLayerOrientation() { return m_uLayerOrientation; }
    virtual void setLayerOrientation(unsigned int orientation) { m_uLayerOrientation = orientation; }
    virtual CCDictionary *getProperties() { return m_pProperties; }
    // Retains the new dictionary, releases the old one.
    virtual void setProperties(CCDictionary *properties);

    unsigned char getOpacity() const { return m_cOpacity; }
    bool usesAutomaticVertexZ() const { return m_bUseAutomaticVertexZ; }
    int getVertexZValue() const { return m_nVertexZvalue; }

protected:
    CCPoint calculateLayerOffset(const CCPoint &offset);
    void parseInternalProperties();
    CCPoint positionForIsoAt(const CCPoint &pos);
    CCPoint positionForOrthoAt(const CCPoint &pos);
    CCPoint positionForHexAt(const CCPoint &pos);
    int vertexZForPos(const CCPoint &pos);

    CCSprite *appendTileForGID(unsigned int gid, const CCPoint &pos);
    CCSprite *insertTileForGID(unsigned int gid, const CCPoint &pos);
    CCSprite *updateTileForGID(unsigned int gid, const CCPoint &pos);
    void setupTileSprite(CCSprite *sprite, const CCPoint &pos, unsigned int gid);
    CCSprite *reusedTileWithRect(const CCRect &rect);
    // The tileset rectangle of a gid in points.
    CCRect tileRectForGID(unsigned int gid, float contentScaleFactor);

    // The quad index of the existing tile z (binary search), or -1 when it has none.
    int atlasIndexForExistantZ(int z);
    // Where a new tile z goes: before the first tile with a greater z.
    unsigned int atlasIndexForNewZ(int z);
    // The index of a tile coordinate, or -1 (logged with `operation`) outside the layer or after releaseMap;
    // `tile` gets the whole coordinate the index stands for.
    int tileIndex(const CCPoint &tileCoordinate, const char *operation, CCPoint *tile);
    // The index of a whole tile coordinate, x + y x the layer's whole width.
    int64_t indexOfTile(const CCPoint &tile);

    std::string m_sLayerName;
    CCSize m_tLayerSize;
    CCSize m_tMapTileSize;
    unsigned int *m_pTiles; // owned (C allocator)
    unsigned int m_uTileCount;
    CCTMXTilesetInfo *m_pTileSet; // retained, may be null
    unsigned int m_uLayerOrientation;
    CCDictionary *m_pProperties; // retained
    unsigned char m_cOpacity;
    int m_nVertexZvalue;
    bool m_bUseAutomaticVertexZ;
    float m_fAlphaFuncValue;
    CCSprite *m_pReusedTile; // retained, never a child
    // For each quad in atlas order, the z of its tile; always ascending.
    std::vector<int> m_vAtlasIndexArray;
    float m_fContentScaleFactor;

private:
    CCTMXLayer(const CCTMXLayer &) = delete;
    CCTMXLayer &operator=(const CCTMXLayer &) = delete;
};

} // namespace tern2d
