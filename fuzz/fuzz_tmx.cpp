// The TMX reader over hostile map texts (inline tilesets, base64 layers plain, gzip and zlib, objects,
// polygons, properties): nothing may read past a gid array, and every record must be usable afterwards.
// External tilesets are looked up under a directory that does not exist, so they stay unresolved.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "tilemap_parallax_nodes/CCTMXXMLParser.h"

using namespace tern2d;

namespace {

void checkRecords(CCTMXMapInfo *info)
{
    volatile unsigned int sink = 0;
    volatile float where = 0;
    for (CCObject *object : *info->getLayers()) {
        CCTMXLayerInfo *layer = static_cast<CCTMXLayerInfo *>(object);
        bool valid = false;
        const unsigned int count = CCTMXLayerInfo::tileCountForSize(layer->m_tLayerSize, &valid);
        if (layer->m_pTiles) {
            if (!valid)
                std::abort(); // gids kept for a size that cannot describe them
            for (unsigned int i = 0; i < count; ++i) {
                sink = sink + layer->m_pTiles[i];
                for (CCObject *t : *info->getTilesets()) {
                    const CCRect rect = static_cast<CCTMXTilesetInfo *>(t)->rectForGID(layer->m_pTiles[i]);
                    where = where + rect.origin.x + rect.origin.y;
                }
            }
        }
        sink = sink + layer->getProperties()->count();
    }
    for (CCObject *object : *info->getObjectGroups()) {
        CCTMXObjectGroup *group = static_cast<CCTMXObjectGroup *>(object);
        group->objectNamed("");
        group->propertyNamed("");
        for (CCObject *o : *group->getObjects()) {
            CCDictionary *dict = static_cast<CCDictionary *>(o);
            if (!dict->objectForKey(std::string("x")) || !dict->objectForKey(std::string("y")))
                std::abort(); // every object has both coordinates
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    CCTMXMapInfo *info = CCTMXMapInfo::formatWithXML(text.c_str(), "/nonexistent-tmx-fuzz-resources");
    if (info)
        checkRecords(info);
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
