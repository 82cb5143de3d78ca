/*
 * Turns TMX text into plain records: layers with their gid arrays, tilesets, object groups and
 * property dictionaries. A SAX parser drives it, so startElement, textHandler and endElement run
 * in document order and share state: m_nParentElement says who receives the next property, and
 * m_sCurrentString collects layer text until endLayerData decodes it. Nested elements attach to
 * the last record of the matching array, so a record is added before its children are read. An
 * external tileset is read by a nested parser with the same delegate, which puts its records into
 * the same arrays.
 */
#include "tilemap_parallax_nodes/CCTMXXMLParser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCPlatformMacros.h"
#include "support/base64.h"
#include "support/zip_support/ZipUtils.h"
#include "tilemap_parallax_nodes/CCTMXObjectGroup.h"

namespace tern2d {

namespace {

// An element's attributes by name; the first of two equal names wins, an absent one reads as "".
class Attributes
{
public:
    explicit Attributes(const char **atts)
    {
        // The parser passes names and values alternately with a null at the end, hence the step of
        // two; a null array simply gives no attributes.
        for (int i = 0; atts && atts[i] && atts[i + 1]; i += 2)
            values.emplace(atts[i], atts[i + 1]);
    }

    // The reference points into this object or to the static empty string, so callers may keep it
    // as long as the Attributes object lives.
    const std::string &text(const char *name) const
    {
        static const std::string empty;
        auto it = values.find(name);
        return it == values.end() ? empty : it->second;
    }
    // A missing or non-numeric attribute reads as 0, because atoi finds no digits in it.
    int integer(const char *name) const { return std::atoi(text(name).c_str()); }
    float number(const char *name) const { return static_cast<float>(std::atof(text(name).c_str())); }

private:
    std::map<std::string, std::string> values;
};

// Truncation toward zero that stays defined for values an int cannot hold: NaN gives 0, the rest clamps.
int64_t truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // Casting a double beyond the int64_t range is undefined, so the limit sits just under 2^63,
    // which is about 9.22e18.
    if (value >= 9.2e18)
        return INT64_MAX;
    if (value <= -9.2e18)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

// Object coordinates are stored as int texts; sums of hostile attributes wrap like 32-bit ints.
int wrapped(int64_t value) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

CCString *intText(int value) { return CCString::createWithFormat("%d", value); }

// The last element of a record array when it is of the kind the reader stored there; null otherwise (the
// arrays can be replaced from outside the reader, with anything in them).
template <class T> T *lastOf(CCArray *array)
{
    return array && array->count() ? dynamic_cast<T *>(array->lastObject()) : nullptr;
}

// Adds a record the reader made to one of its arrays; without the array (replaced by null) it is dropped.
void addRecord(CCArray *array, CCObject *record, const char *element)
{
    if (array)
        array->addObject(record);
    else
        CCLog("CCTMXMapInfo: no array for the \"%s\" records; the element is dropped", element);
    // The array holds its own reference now, so the one from new is given up. Without an array
    // this destroys the record, so callers must finish filling it in before the call and not touch
    // it afterwards.
    record->release();
}

} // namespace

// ---- CCTMXLayerInfo ----------------------------------------------------------------------------------------

CCTMXLayerInfo::CCTMXLayerInfo()
    : m_tLayerSize(CCSizeZero)
    , m_pTiles(nullptr)
    , m_bVisible(true)
    , m_cOpacity(255)
    , m_bOwnTiles(true)
    , m_tOffset(CCPointZero)
    , m_pProperties(new CCDictionary())
{
}

CCTMXLayerInfo::~CCTMXLayerInfo()
{
    CC_SAFE_RELEASE(m_pProperties);
    // Once a layer node has taken the array over, the flag is false and the node frees it; freeing
    // it here as well would be a double free.
    if (m_bOwnTiles)
        CC_SAFE_FREE(m_pTiles);
}

void CCTMXLayerInfo::setProperties(CCDictionary *properties)
{
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

unsigned int CCTMXLayerInfo::tileCountForSize(const CCSize &layerSize, bool *valid)
{
    const float w = layerSize.width, h = layerSize.height;
    // The product is formed in double and checked before the cast, so a huge size can neither
    // overflow nor lose precision. A size of 10 x 10.5, a negative one or NaN is refused.
    const bool whole = std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0 && std::floor(w) == w &&
                       std::floor(h) == h && static_cast<double>(w) * h <= kCCTMXMaxLayerTiles;
    if (valid)
        *valid = whole;
    // A 0 x 5 layer and an unusable size both give 0; callers tell them apart through the valid
    // flag.
    return whole ? static_cast<unsigned int>(static_cast<double>(w) * h) : 0;
}

// ---- CCTMXTilesetInfo --------------------------------------------------------------------------------------

CCTMXTilesetInfo::CCTMXTilesetInfo()
    : m_uFirstGid(0)
    , m_tTileSize(CCSizeZero)
    , m_uSpacing(0)
    , m_uMargin(0)
    , m_tImageSize(CCSizeZero)
{
}

CCTMXTilesetInfo::~CCTMXTilesetInfo() {}

CCRect CCTMXTilesetInfo::rectForGID(unsigned int gid)
{
    CCRect rect;
    rect.size = m_tTileSize;
    // The local id counts tiles from 0 within this tileset, after the flip flags are stripped.
    const unsigned int id = (gid & kCCFlippedMask) - m_uFirstGid;
    const float spacing = static_cast<float>(m_uSpacing), margin = static_cast<float>(m_uMargin);
    // An image narrower than one tile (or a zero step) would divide by zero: it counts as one column.
    const float step = m_tTileSize.width + spacing;
    // One spacing is added because n tiles have only n - 1 gaps between them. An image 256 wide
    // with tiles of 32, spacing 2 and margin 1 gives (256 - 2 + 2) / 34 = 7.5, so 7 columns.
    const float perRow = step > 0 ? (m_tImageSize.width - 2 * margin + spacing) / step : 0;
    // The upper bound keeps the cast to unsigned int defined for very large images; the fraction
    // of a partial column is cut off.
    const unsigned int tilesPerRow = perRow >= 1 && perRow < 4294967296.0f ? static_cast<unsigned int>(perRow) : 1;
    // With those 7 columns and first gid 1, gid 10 has id 9: column 2, row 1. Its x is 2 x 34 + 1
    // = 69 and, for tiles 32 high, its y is 34 + 1 = 35.
    rect.origin.x = static_cast<float>(id % tilesPerRow) * (m_tTileSize.width + spacing) + margin;
    rect.origin.y = static_cast<float>(id / tilesPerRow) * (m_tTileSize.height + spacing) + margin;
    return rect;
}

// ---- CCTMXMapInfo: creation --------------------------------------------------------------------------------

CCTMXMapInfo::CCTMXMapInfo()
    : m_nOrientation(CCTMXOrientationOrtho)
    , m_tMapSize(CCSizeZero)
    , m_tTileSize(CCSizeZero)
    , m_pLayers(nullptr)
    , m_pTilesets(nullptr)
    , m_pObjectGroups(nullptr)
    , m_nParentElement(TMXPropertyNone)
    , m_uParentGID(0)
    , m_nLayerAttribs(TMXLayerAttribNone)
    , m_bStoringCharacters(false)
    , m_pProperties(nullptr)
    , m_pTileProperties(nullptr)
    , m_uCurrentFirstGID(0)
{
}

CCTMXMapInfo::~CCTMXMapInfo()
{
    CC_SAFE_RELEASE(m_pTilesets);
    CC_SAFE_RELEASE(m_pLayers);
    CC_SAFE_RELEASE(m_pProperties);
    CC_SAFE_RELEASE(m_pTileProperties);
    CC_SAFE_RELEASE(m_pObjectGroups);
}

CCTMXMapInfo *CCTMXMapInfo::formatWithTMXFile(const char *tmxFile)
{
    CCTMXMapInfo *info = new CCTMXMapInfo();
    if (info->initWithTMXFile(tmxFile)) {
        info->autorelease();
        return info;
    }
    // Nothing else holds a record whose parse failed, so it is deleted along with whatever it had
    // read so far.
    delete info;
    return nullptr;
}

CCTMXMapInfo *CCTMXMapInfo::formatWithXML(const char *tmxString, const char *resourcePath)
{
    CCTMXMapInfo *info = new CCTMXMapInfo();
    if (info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

bool CCTMXMapInfo::initWithTMXFile(const char *tmxFile)
{
    if (!tmxFile || !*tmxFile)
        return false;
    internalInit(tmxFile, nullptr);
    return parseXMLFile(m_sTMXFileName.c_str());
}

bool CCTMXMapInfo::initWithXML(const char *tmxString, const char *resourcePath)
{
    internalInit(nullptr, resourcePath);
    return parseXMLString(tmxString);
}

void CCTMXMapInfo::internalInit(const char *tmxFileName, const char *resourcePath)
{
    // The collections come autoreleased from create and are retained by the setters. They must
    // exist before parsing starts, since addRecord drops records that have no array.
    setTilesets(CCArray::create());
    setLayers(CCArray::create());
    // The full path is stored because its directory part is later the base for external tilesets
    // and images.
    if (tmxFileName)
        m_sTMXFileName = CCFileUtils::sharedFileUtils()->fullPathForFilename(tmxFileName);
    if (resourcePath)
        m_sResources = resourcePath;
    setObjectGroups(CCArray::createWithCapacity(4));
    setProperties(CCDictionary::create());
    setTileProperties(CCDictionary::create());

    m_sCurrentString.clear();
    m_bStoringCharacters = false;
    m_nLayerAttribs = TMXLayerAttribNone;
    m_nParentElement = TMXPropertyNone;
    m_uCurrentFirstGID = 0;
}

void CCTMXMapInfo::setLayers(CCArray *layers)
{
    // Retaining before releasing keeps an array alive when it is set again while this is its last
    // owner; the other setters follow the same order.
    CC_SAFE_RETAIN(layers);
    CC_SAFE_RELEASE(m_pLayers);
    m_pLayers = layers;
}

void CCTMXMapInfo::setTilesets(CCArray *tilesets)
{
    CC_SAFE_RETAIN(tilesets);
    CC_SAFE_RELEASE(m_pTilesets);
    m_pTilesets = tilesets;
}

void CCTMXMapInfo::setObjectGroups(CCArray *groups)
{
    CC_SAFE_RETAIN(groups);
    CC_SAFE_RELEASE(m_pObjectGroups);
    m_pObjectGroups = groups;
}

void CCTMXMapInfo::setProperties(CCDictionary *properties)
{
    CC_SAFE_RETAIN(properties);
    CC_SAFE_RELEASE(m_pProperties);
    m_pProperties = properties;
}

void CCTMXMapInfo::setTileProperties(CCDictionary *tileProperties)
{
    CC_SAFE_RETAIN(tileProperties);
    CC_SAFE_RELEASE(m_pTileProperties);
    m_pTileProperties = tileProperties;
}

// ---- Parsing -----------------------------------------------------------------------------------------------

bool CCTMXMapInfo::parseXMLFile(const char *xmlFilename)
{
    if (!xmlFilename)
        return false;
    // Comparison uses resolved paths, so two spellings that resolve to the same file are
    // recognised as one.
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename);
    if (std::find(m_vParsingFiles.begin(), m_vParsingFiles.end(), path) != m_vParsingFiles.end()) {
        CCLog("CCTMXMapInfo: \"%s\" names itself as a tileset source (directly or in a cycle); not read again",
              path.c_str());
        return false;
    }
    // The list holds the files being read right now, outermost first, so its size is the current
    // nesting depth. This bounds the recursion through startElement for long chains of different
    // files, which the cycle check does not catch.
    if (m_vParsingFiles.size() > kMaxNestedFiles) {
        CCLog("CCTMXMapInfo: tileset files nest deeper than %u at \"%s\"; not read", kMaxNestedFiles, path.c_str());
        return false;
    }

    CCSAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    // The path stays listed only while its parse runs. Popping it afterwards lets two tileset
    // elements of one map name the same file one after the other.
    m_vParsingFiles.push_back(path);
    const bool ok = parser.parse(path.c_str());
    m_vParsingFiles.pop_back();
    return ok;
}

bool CCTMXMapInfo::parseXMLString(const char *xmlString)
{
    // Text input has no path to list, so m_vParsingFiles starts out empty when a map comes from a
    // string.
    if (!xmlString || !*xmlString)
        return false;
    CCSAXParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    return parser.parse(xmlString, static_cast<unsigned int>(std::strlen(xmlString)));
}

std::string CCTMXMapInfo::externalTilesetPath(const std::string &source) const
{
    // For a map at "maps/a.tmx" the source "t.tsx" becomes "maps/t.tsx"; the slash itself is kept
    // by the + 1.
    const size_t slash = m_sTMXFileName.rfind('/');
    // A map read from text looks under its resource directory; with none, the name is looked up as it
    // stands (through the search paths) rather than at the root of the file system.
    std::string path = slash == std::string::npos
                           ? (m_sResources.empty() ? source : m_sResources + "/" + source)
                           : m_sTMXFileName.substr(0, slash + 1) + source;
    return CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str());
}

std::string CCTMXMapInfo::tilesetImagePath(const std::string &source) const
{
    const size_t slash = m_sTMXFileName.rfind('/');
    // No slash means the map came from text or its path has no directory, so the resource
    // directory is used when one was given.
    if (slash == std::string::npos)
        return m_sResources.empty() ? source : m_sResources + "/" + source;
    return m_sTMXFileName.substr(0, slash + 1) + source;
}

void CCTMXMapInfo::startElement(void *, const char *name, const char **atts)
{
    if (!name)
        return;
    // Attribute texts are copied here, so the references taken from them below stay valid for the
    // whole call, including a nested parse.
    const Attributes a(atts);
    const std::string element = name;

    if (element == "map") {
        const std::string &orientation = a.text("orientation");
        if (orientation == "orthogonal")
            m_nOrientation = CCTMXOrientationOrtho;
        else if (orientation == "isometric")
            m_nOrientation = CCTMXOrientationIso;
        else if (orientation == "hexagonal")
            m_nOrientation = CCTMXOrientationHex;
        else
            CCLog("CCTMXMapInfo: unsupported orientation \"%s\"; the map stays %s", orientation.c_str(),
                  m_nOrientation == CCTMXOrientationIso ? "isometric"
                  : m_nOrientation == CCTMXOrientationHex ? "hexagonal"
                                                           : "orthogonal");
        // Objects and object groups further down compute their positions from these two sizes, so
        // the map element has to come before them, as it does in TMX.
        m_tMapSize = CCSize(a.number("width"), a.number("height"));
        m_tTileSize = CCSize(a.number("tilewidth"), a.number("tileheight"));
        m_nParentElement = TMXPropertyMap;
    } else if (element == "tileset") {
        const std::string &source = a.text("source");
        if (!source.empty()) {
            const std::string path = externalTilesetPath(source);
            // The first gid stands in the map's element, not in the tileset file, so it is passed
            // to the nested parse through this member; 0 means that none is pending.
            m_uCurrentFirstGID = static_cast<unsigned int>(a.integer("firstgid"));
            parseXMLFile(path.c_str());
            // Meant for the tileset of that file only: when the file could not be read, the next tileset
            // of this map must not inherit it.
            m_uCurrentFirstGID = 0;
        } else {
            CCTMXTilesetInfo *tileset = new CCTMXTilesetInfo();
            tileset->m_sName = a.text("name");
            // A pending value means this element is the root of an external file, and it takes
            // precedence over a firstgid of its own. It is cleared at once so that it serves a
            // single tileset.
            if (m_uCurrentFirstGID != 0) {
                tileset->m_uFirstGid = m_uCurrentFirstGID;
                m_uCurrentFirstGID = 0;
            } else {
                tileset->m_uFirstGid = static_cast<unsigned int>(a.integer("firstgid"));
            }
            tileset->m_uSpacing = static_cast<unsigned int>(a.integer("spacing"));
            tileset->m_uMargin = static_cast<unsigned int>(a.integer("margin"));
            tileset->m_tTileSize = CCSize(a.number("tilewidth"), a.number("tileheight"));
            addRecord(m_pTilesets, tileset, "tileset");
        }
    } else if (element == "tile") {
        CCTMXTilesetInfo *tileset = lastOf<CCTMXTilesetInfo>(m_pTilesets);
        if (!tileset || !m_pTileProperties) {
            // No tileset to own the tile: its properties have nowhere to go.
            m_nParentElement = TMXPropertyNone;
            return;
        }
        // Tile ids are local to their tileset: id 4 under first gid 101 is stored under key 105,
        // which is the key that propertiesForGID looks up.
        m_uParentGID = tileset->m_uFirstGid + static_cast<unsigned int>(a.integer("id"));
        CCDictionary *properties = new CCDictionary();
        m_pTileProperties->setObject(properties, static_cast<long>(m_uParentGID));
        properties->release();
        m_nParentElement = TMXPropertyTile;
    } else if (element == "layer") {
        CCTMXLayerInfo *layer = new CCTMXLayerInfo();
        layer->m_sName = a.text("name");
        layer->m_tLayerSize = CCSize(a.number("width"), a.number("height"));
        // Only the exact text "0" hides a layer; a missing attribute leaves it visible.
        layer->m_bVisible = a.text("visible") != "0";
        const std::string &opacity = a.text("opacity");
        // A missing opacity means opaque rather than 0, which is what the numeric readers would
        // give. The fraction is cut off, so 0.5 becomes 127.
        layer->m_cOpacity = opacity.empty()
                                ? 255
                                : static_cast<unsigned char>(truncated(std::atof(opacity.c_str()) * 255.0) & 0xFF);
        layer->m_tOffset = CCPoint(a.number("x"), a.number("y"));
        addRecord(m_pLayers, layer, "layer");
        m_nParentElement = TMXPropertyLayer;
    } else if (element == "objectgroup") {
        CCTMXObjectGroup *group = new CCTMXObjectGroup();
        group->setGroupName(a.text("name").c_str());
        // The group's x and y count tiles and are stored as pixels: x 2 with tiles 32 wide gives
        // 64.
        group->setPositionOffset(
            CCPoint(a.number("x") * m_tTileSize.width, a.number("y") * m_tTileSize.height));
        addRecord(m_pObjectGroups, group, "objectgroup");
        m_nParentElement = TMXPropertyObjectGroup;
    } else if (element == "image") {
        // An image element belongs to the tileset opened last, which also holds inside an external
        // file because its tileset was added to the same array.
        CCTMXTilesetInfo *tileset = lastOf<CCTMXTilesetInfo>(m_pTilesets);
        if (tileset)
            tileset->m_sSourceImage = tilesetImagePath(a.text("source"));
    } else if (element == "data") {
        // Each layer's data stands alone: the encoding of one layer, or text left behind by a layer that
        // failed to decode, must not carry over to the next.
        m_nLayerAttribs = TMXLayerAttribNone;
        m_sCurrentString.clear();
        m_bStoringCharacters = false;
        // Characters are collected only for base64, and endElement tests the same flag, so data in
        // another encoding is never decoded and the layer keeps a null array.
        if (a.text("encoding") == "base64") {
            m_nLayerAttribs |= TMXLayerAttribBase64;
            m_bStoringCharacters = true;
            const std::string &compression = a.text("compression");
            if (compression == "gzip")
                m_nLayerAttribs |= TMXLayerAttribGzip;
            else if (compression == "zlib")
                m_nLayerAttribs |= TMXLayerAttribZlib;
        } else {
            const std::string &encoding = a.text("encoding");
            CCLog("CCTMXMapInfo: layer data %s%s%s is not supported (only base64); the layer gets no tiles",
                  encoding.empty() ? "as XML tiles" : "encoded as \"", encoding.c_str(), encoding.empty() ? "" : "\"");
        }
    } else if (element == "object") {
        CCTMXObjectGroup *group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
        if (!group || !group->getObjects()) {
            m_nParentElement = TMXPropertyNone;
            return;
        }
        CCDictionary *object = new CCDictionary();
        // Attributes that are absent are stored as empty strings, so these five keys exist for
        // every object read.
        for (const char *key : {"name", "type", "width", "height", "gid"})
            object->setObject(CCString::create(a.text(key)), std::string(key));

        const CCPoint offset = group->getPositionOffset();
        // The sum is made in 64 bits and then wrapped, because adding two ints near their limit
        // would be undefined behaviour.
        const int x = wrapped(static_cast<int64_t>(a.integer("x")) + wrapped(truncated(offset.x)));
        object->setObject(intText(x), std::string("x"));
        // The file's y is the top edge counted from the top; the engine's is the bottom edge from the bottom.
        const int mapHeight = wrapped(truncated(m_tMapSize.height * m_tTileSize.height));
        // On a map 10 tiles high with tiles of 32, an object at y 64 with height 32 and no group
        // offset gets 320 - 64 - 32 = 224.
        const int y = wrapped(static_cast<int64_t>(mapHeight) -
                              (static_cast<int64_t>(wrapped(truncated(offset.y))) + a.integer("y")) -
                              a.integer("height"));
        object->setObject(intText(y), std::string("y"));

        group->getObjects()->addObject(object);
        object->release();
        m_nParentElement = TMXPropertyObject;
    } else if (element == "property") {
        // The target stays null when its owner is missing or the property stands outside a known
        // element, and the property is then skipped.
        CCDictionary *target = nullptr;
        switch (m_nParentElement) {
        case TMXPropertyMap:
            target = m_pProperties;
            break;
        case TMXPropertyLayer: {
            CCTMXLayerInfo *layer = lastOf<CCTMXLayerInfo>(m_pLayers);
            target = layer ? layer->getProperties() : nullptr;
            break;
        }
        case TMXPropertyObjectGroup: {
            CCTMXObjectGroup *group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
            target = group ? group->getProperties() : nullptr;
            break;
        }
        case TMXPropertyObject: {
            CCTMXObjectGroup *group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
            // The object was added to its group when its element opened, so the last entry is the
            // one this property is nested in.
            target = group ? lastOf<CCDictionary>(group->getObjects()) : nullptr;
            break;
        }
        case TMXPropertyTile:
            if (m_pTileProperties)
                target = dynamic_cast<CCDictionary *>(m_pTileProperties->objectForKey(static_cast<long>(m_uParentGID)));
            break;
        default:
            break;
        }
        if (target)
            target->setObject(CCString::create(a.text("value")), a.text("name"));
    } else if (element == "polygon") {
        // A polygon is nested in its object, so the points go to the last object of the last
        // group.
        CCTMXObjectGroup *group = lastOf<CCTMXObjectGroup>(m_pObjectGroups);
        CCDictionary *object = group ? lastOf<CCDictionary>(group->getObjects()) : nullptr;
        const std::string &points = a.text("points");
        if (!object || points.empty())
            return;
        const CCPoint offset = group->getPositionOffset();
        const int64_t dx = wrapped(truncated(offset.x)), dy = wrapped(truncated(offset.y));
        CCArray *pointList = CCArray::create();
        size_t start = 0;
        // Points are separated by single spaces; a trailing space ends the list without an empty point.
        while (start < points.size()) {
            // With no further space the last pair runs to the end of the text, and the start then
            // moves past the size and ends the loop.
            size_t end = points.find(' ', start);
            if (end == std::string::npos)
                end = points.size();
            const std::string pair = points.substr(start, end - start);
            start = end + 1;

            CCDictionary *point = CCDictionary::create();
            const size_t comma = pair.find(',');
            // Without a comma the whole text is taken as x and the y key is left out. For "32,-16"
            // and a group offset of 64,0 the point becomes 96,-16.
            const std::string xPart = pair.substr(0, comma);
            const std::string yPart = comma == std::string::npos ? std::string() : pair.substr(comma + 1);
            if (!xPart.empty())
                point->setObject(intText(wrapped(std::atoi(xPart.c_str()) + dx)), std::string("x"));
            if (!yPart.empty())
                point->setObject(intText(wrapped(std::atoi(yPart.c_str()) + dy)), std::string("y"));
            pointList->addObject(point);
        }
        object->setObject(pointList, std::string("points"));
    }
    // "polyline" and every other element: nothing.
}

void CCTMXMapInfo::endElement(void *, const char *name)
{
    if (!name)
        return;
    const std::string element = name;
    if (element == "data") {
        if (m_nLayerAttribs & TMXLayerAttribBase64)
            endLayerData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        // Clearing the parent keeps a later stray property from being added to an element that has
        // already closed.
        m_nParentElement = TMXPropertyNone;
    }
}

void CCTMXMapInfo::textHandler(void *, const char *ch, int len)
{
    // A parser may deliver one text in several pieces that are not null-terminated, so they are
    // appended by length until the data element ends.
    if (m_bStoringCharacters && ch && len > 0)
        m_sCurrentString.append(ch, static_cast<size_t>(len));
}

void CCTMXMapInfo::endLayerData()
{
    m_bStoringCharacters = false;
    const std::string text = std::move(m_sCurrentString);
    // A moved-from string has an unspecified value, so it is cleared explicitly before the next
    // layer collects text.
    m_sCurrentString.clear();

    CCTMXLayerInfo *layer = lastOf<CCTMXLayerInfo>(m_pLayers);
    if (!layer)
        return;

    bool sizeValid = false;
    const unsigned int count = CCTMXLayerInfo::tileCountForSize(layer->m_tLayerSize, &sizeValid);
    if (!sizeValid) {
        CCLog("CCTMXMapInfo: layer \"%s\" has an unusable size %g x %g; it gets no tiles", layer->m_sName.c_str(),
              layer->m_tLayerSize.width, layer->m_tLayerSize.height);
        return;
    }

    // The decoder allocates this buffer, and from here each exit has to free it with delete[].
    unsigned char *decoded = nullptr;
    const int decodedLength =
        base64Decode(reinterpret_cast<const unsigned char *>(text.data()), static_cast<unsigned int>(text.size()),
                     &decoded);
    if (!decoded) {
        CCLog("CCTMXMapInfo: layer \"%s\" data is not base64; it gets no tiles", layer->m_sName.c_str());
        return;
    }

    // The gid bytes, from the C allocator when inflated, from new[] when only decoded.
    unsigned char *inflated = nullptr;
    const unsigned char *bytes = decoded;
    size_t length = decodedLength > 0 ? static_cast<size_t>(decodedLength) : 0;
    if (m_nLayerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
        // The expected output is 4 bytes per gid, and at least 4 so the hint is not 0 for an empty
        // layer.
        const unsigned int hint = std::max(count, 1u) * 4u;
        const int inflatedLength =
            ZipUtils::ccInflateMemoryWithHint(decoded, static_cast<unsigned int>(length), &inflated, hint);
        // The compressed bytes are no longer needed. Setting the pointer to null makes the common
        // delete[] at the end harmless on this path.
        delete[] decoded;
        decoded = nullptr;
        if (!inflated) {
            CCLog("CCTMXMapInfo: layer \"%s\" data does not inflate; it gets no tiles", layer->m_sName.c_str());
            return;
        }
        bytes = inflated;
        length = inflatedLength > 0 ? static_cast<size_t>(inflatedLength) : 0;
    }

    // A short array would be read past its end by every tile operation: refuse it whole.
    if (length / 4 < count) {
        CCLog("CCTMXMapInfo: layer \"%s\" data holds %zu gids, %u x %u needs %u; it gets no tiles",
              layer->m_sName.c_str(), length / 4, static_cast<unsigned int>(layer->m_tLayerSize.width),
              static_cast<unsigned int>(layer->m_tLayerSize.height), count);
    } else {
        // One allocator for every gid array (freed with free), little-endian whatever the host.
        unsigned int *tiles = static_cast<unsigned int *>(std::malloc(std::max<size_t>(count, 1) * 4));
        if (tiles) {
            for (unsigned int i = 0; i < count; ++i) {
                const unsigned char *p = bytes + 4 * static_cast<size_t>(i);
                // The first byte is the lowest, so the bytes 05 01 00 00 give 5 + 256 = 261.
                // Building the value by shifts also avoids reading an unaligned int.
                tiles[i] = static_cast<unsigned int>(p[0]) | (static_cast<unsigned int>(p[1]) << 8) |
                           (static_cast<unsigned int>(p[2]) << 16) | (static_cast<unsigned int>(p[3]) << 24);
            }
            // A second data element in the same layer replaces the first array, which is freed
            // only while the record still owns it.
            if (layer->m_bOwnTiles)
                std::free(layer->m_pTiles);
            layer->m_pTiles = tiles;
            layer->m_bOwnTiles = true;
        } else {
            CCLog("CCTMXMapInfo: no memory for the %u gids of layer \"%s\"", count, layer->m_sName.c_str());
        }
    }
    // One of these two is null when the data was not compressed or has been inflated, and both
    // calls accept null.
    delete[] decoded;
    std::free(inflated);
}

} // namespace tern2d
