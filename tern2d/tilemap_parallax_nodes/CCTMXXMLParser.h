// The TMX tile-map reader: a map file (and the external tileset files it names) becomes plain records,
// the map's size and orientation, its tilesets, tile layers with their decoded gids, object groups and
// the properties of map, layers, groups, objects and tiles. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "cocoa/CCGeometry.h"
#include "cocoa/CCObject.h"
#include "platform/CCSAXParser.h"

namespace tern2d {

class CCArray;
class CCDictionary;

enum
{
    CCTMXOrientationOrtho = 0,
    CCTMXOrientationHex = 1,
    CCTMXOrientationIso = 2,
};

enum
{
    TMXLayerAttribNone = 1 << 0,
    TMXLayerAttribBase64 = 1 << 1,
    TMXLayerAttribGzip = 1 << 2,
    TMXLayerAttribZlib = 1 << 3,
};

// Which record a "property" element belongs to.
enum
{
    TMXPropertyNone = 0,
    TMXPropertyMap,
    TMXPropertyLayer,
    TMXPropertyObjectGroup,
    TMXPropertyObject,
    TMXPropertyTile,
};

// The top three bits of a gid flip or turn its tile; the low 29 bits are the global tile id (0: no tile).
enum ccTMXTileFlags_ : unsigned int
{
    kCCTMXTileHorizontalFlag = 0x80000000u,
    kCCTMXTileVerticalFlag = 0x40000000u,
    kCCTMXTileDiagonalFlag = 0x20000000u,
    kCCFlipedAll = kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag | kCCTMXTileDiagonalFlag,
    kCCFlippedMask = 0x1FFFFFFFu,
};
typedef ccTMXTileFlags_ ccTMXTileFlags;

// The most tiles one layer may hold (4096 x 4096); larger layers are refused rather than allocated.
const unsigned int kCCTMXMaxLayerTiles = 1u << 24;

// One tile layer: its gids are width x height entries, row by row from the top row, flags included.
class CCTMXLayerInfo : public CCObject
{
public:
    CCTMXLayerInfo();
    // Frees the gids while the record owns them, releases the properties.
    virtual ~CCTMXLayerInfo();

    virtual CCDictionary *getProperties() { return m_pProperties; }
    // Retains the new dictionary, releases the old one.
    virtual void setProperties(CCDictionary *properties);

    // The number of gids a layer of this size holds; 0 when the size is not whole, is negative or is
    // larger than kCCTMXMaxLayerTiles (`valid` tells these apart from an empty layer).
    static unsigned int tileCountForSize(const CCSize &layerSize, bool *valid);

    std::string m_sName;
    CCSize m_tLayerSize; // in tiles
    // From the C allocator (malloc/free); null until the layer's data has been decoded.
    unsigned int *m_pTiles;
    bool m_bVisible;
    unsigned char m_cOpacity;
    // Whether the destructor frees m_pTiles; a layer node that takes the gids over clears it.
    bool m_bOwnTiles;
    CCPoint m_tOffset; // in tiles, as read

protected:
    CCDictionary *m_pProperties; // retained, string keys
};

// One tileset: which global ids it owns and where their pictures are in its image.
class CCTMXTilesetInfo : public CCObject
{
public:
    CCTMXTilesetInfo();
    virtual ~CCTMXTilesetInfo();

    // The pixel rectangle of the gid's picture inside the tileset image (flags ignored). An image
    // narrower than one tile counts as one tile wide.
    CCRect rectForGID(unsigned int gid);

    std::string m_sName;
    unsigned int m_uFirstGid;
    CCSize m_tTileSize; // pixels
    unsigned int m_uSpacing;
    unsigned int m_uMargin;
    // Relative to the map's directory, not yet resolved: the texture cache resolves it.
    std::string m_sSourceImage;
    // Pixels; not in the file: set from the texture when a layer is set up.
    CCSize m_tImageSize;
};

class CCTMXMapInfo : public CCObject, public CCSAXDelegator
{
public:
    CCTMXMapInfo();
    virtual ~CCTMXMapInfo();

    // Autoreleased records of the file, or null when it cannot be read or is not well-formed XML.
    static CCTMXMapInfo *formatWithTMXFile(const char *tmxFile);
    // The same for a TMX text; external tilesets and images are looked up under `resourcePath`.
    static CCTMXMapInfo *formatWithXML(const char *tmxString, const char *resourcePath);

    bool initWithTMXFile(const char *tmxFile);
    bool initWithXML(const char *tmxString, const char *resourcePath);
    bool parseXMLFile(const char *xmlFilename);
    // False for a null or empty text.
    bool parseXMLString(const char *xmlString);

    // The orientation is ortho until the file names one of the three orientations.
    virtual int getOrientation() { return m_nOrientation; }
    virtual void setOrientation(int orientation) { m_nOrientation = orientation; }
    virtual const CCSize &getMapSize() { return m_tMapSize; }
    virtual void setMapSize(const CCSize &size) { m_tMapSize = size; }
    virtual const CCSize &getTileSize() { return m_tTileSize; }
    virtual void setTileSize(const CCSize &size) { m_tTileSize = size; }
    // Array and dictionary setters retain the new object and release the old one.
    virtual CCArray *getLayers() { return m_pLayers; }
    virtual void setLayers(CCArray *layers);
    virtual CCArray *getTilesets() { return m_pTilesets; }
    virtual void setTilesets(CCArray *tilesets);
    virtual CCArray *getObjectGroups() { return m_pObjectGroups; }
    virtual void setObjectGroups(CCArray *groups);
    virtual int getParentElement() { return m_nParentElement; }
    virtual void setParentElement(int element) { m_nParentElement = element; }
    virtual unsigned int getParentGID() { return m_uParentGID; }
    virtual void setParentGID(unsigned int gid) { m_uParentGID = gid; }
    virtual int getLayerAttribs() { return m_nLayerAttribs; }
    virtual void setLayerAttribs(int attribs) { m_nLayerAttribs = attribs; }
    virtual bool getStoringCharacters() { return m_bStoringCharacters; }
    virtual void setStoringCharacters(bool storing) { m_bStoringCharacters = storing; }
    virtual CCDictionary *getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary *properties);

    // The parser's events.
    virtual void startElement(void *ctx, const char *name, const char **atts) override;
    virtual void endElement(void *ctx, const char *name) override;
    virtual void textHandler(void *ctx, const char *ch, int len) override;

    // Global tile id -> CCDictionary of that tile's properties.
    CCDictionary *getTileProperties() { return m_pTileProperties; }
    void setTileProperties(CCDictionary *tileProperties);
    const char *getCurrentString() { return m_sCurrentString.c_str(); }
    void setCurrentString(const char *currentString) { m_sCurrentString = currentString ? currentString : ""; }
    const char *getTMXFileName() { return m_sTMXFileName.c_str(); }
    void setTMXFileName(const char *fileName) { m_sTMXFileName = fileName ? fileName : ""; }

    // How deep external tilesets may name further external tilesets.
    static const unsigned int kMaxNestedFiles = 8;

protected:
    void internalInit(const char *tmxFileName, const char *resourcePath);
    // The end of a base64 "data": decodes the collected text into the last layer's gids.
    void endLayerData();
    // Where an external tileset file or a tileset image named `source` is looked for.
    std::string externalTilesetPath(const std::string &source) const;
    std::string tilesetImagePath(const std::string &source) const;

    int m_nOrientation;
    CCSize m_tMapSize;
    CCSize m_tTileSize;
    CCArray *m_pLayers;       // retained, of CCTMXLayerInfo
    CCArray *m_pTilesets;     // retained, of CCTMXTilesetInfo
    CCArray *m_pObjectGroups; // retained, of CCTMXObjectGroup
    int m_nParentElement;
    unsigned int m_uParentGID;
    int m_nLayerAttribs;
    bool m_bStoringCharacters;
    CCDictionary *m_pProperties; // retained, string keys

    std::string m_sTMXFileName;
    std::string m_sResources;
    std::string m_sCurrentString;
    CCDictionary *m_pTileProperties; // retained, integer keys
    unsigned int m_uCurrentFirstGID;
    // Full paths of the files being parsed, outermost first: a tileset file that names one of them
    // again would never end.
    std::vector<std::string> m_vParsingFiles;
};

} // namespace tern2d
