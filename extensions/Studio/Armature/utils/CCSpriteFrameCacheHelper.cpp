/*
 * Keeps one helper, made on first request, that passes sprite sheet loads on to the engine's
 * shared sprite-frame cache. It stores no frames itself, so purging it drops just the helper, and
 * the next request makes a new one.
 */
#include "Studio/Armature/utils/CCSpriteFrameCacheHelper.h"

#include "sprite_nodes/CCSpriteFrameCache.h"

namespace tern2d {
namespace extension {

namespace {
CCSpriteFrameCacheHelper *sharedHelper = nullptr;
}

CCSpriteFrameCacheHelper *CCSpriteFrameCacheHelper::sharedSpriteFrameCacheHelper()
{
    if (sharedHelper == nullptr) {
        sharedHelper = new CCSpriteFrameCacheHelper();
    }
    return sharedHelper;
}

void CCSpriteFrameCacheHelper::purge()
{
    delete sharedHelper;
    sharedHelper = nullptr;
}

void CCSpriteFrameCacheHelper::addSpriteFrameFromFile(const char *plistPath, const char *imagePath)
{
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plistPath, imagePath);
}

} // namespace extension
} // namespace tern2d
