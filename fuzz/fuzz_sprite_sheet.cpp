// The sprite-sheet reader over hostile property-list text: the text is parsed from memory and its frames
// added to the sprite-frame cache. Every frame entry of a supported format must then be found by name,
// every format-3 alias must lead to a frame, and removing the sheet's frames must leave none of its names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/linux/CCPlistFile.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;

namespace {

void checkSheet(CCSpriteFrameCache *cache, CCDictionary *sheet)
{
    CCDictionary *frames = dynamic_cast<CCDictionary *>(sheet->objectForKey("frames"));
    if (!frames || frames->getKeyKind() != CCDictionary::kKeyKindString)
        return;
    CCDictionary *metadata = dynamic_cast<CCDictionary *>(sheet->objectForKey("metadata"));
    const int format = metadata ? metadata->valueForKey("format")->intValue() : 0;
    const bool supported = format >= 0 && format <= 3;

    CCDICT_FOREACH(frames, element)
    {
        CCDictionary *entry = dynamic_cast<CCDictionary *>(element->getObject());
        if (!entry || !supported)
            continue;
        CCSpriteFrame *frame = cache->spriteFrameByName(element->getStrKey().c_str());
        if (!frame)
            std::abort(); // a readable frame went missing
        CCSpriteFrame *copy = static_cast<CCSpriteFrame *>(frame->copy());
        copy->release();
        if (format != 3)
            continue;
        if (CCArray *aliases = dynamic_cast<CCArray *>(entry->objectForKey("aliases"))) {
            for (CCObject *object : *aliases) {
                CCString *alias = dynamic_cast<CCString *>(object);
                if (alias && !cache->spriteFrameByName(alias->getCString()))
                    std::abort(); // an alias that leads nowhere
            }
        }
    }

    cache->removeSpriteFramesFromDictionary(sheet);
    CCDICT_FOREACH(frames, element)
    {
        if (cache->spriteFrameByName(element->getStrKey().c_str()))
            std::abort(); // the sheet's own frames must all be gone
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CCPoolManager::sharedPoolManager()->push();
    CCObject *root = ccPlistParse(reinterpret_cast<const char *>(data), size);
    if (CCDictionary *sheet = dynamic_cast<CCDictionary *>(root)) {
        CCSpriteFrameCache *cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        // No texture: the reader is what is under test, and it needs no GL.
        cache->addSpriteFramesWithDictionary(sheet, nullptr);
        checkSheet(cache, sheet);
        cache->removeSpriteFrames();
    }
    if (root)
        root->release();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
