// Forwards the sprite sheets armature exports list to the engine's sprite-frame cache.
#pragma once

namespace tern2d {
namespace extension {

class CCSpriteFrameCacheHelper
{
public:
    // Made on first use.
    static CCSpriteFrameCacheHelper *sharedSpriteFrameCacheHelper();
    static void purge();

    // Loads the sheet's frames with the image as their texture; a sheet the cache holds is not read again.
    void addSpriteFrameFromFile(const char *plistPath, const char *imagePath);

private:
    CCSpriteFrameCacheHelper() = default;
    CCSpriteFrameCacheHelper(const CCSpriteFrameCacheHelper &) = delete;
    CCSpriteFrameCacheHelper &operator=(const CCSpriteFrameCacheHelper &) = delete;
};

} // namespace extension
} // namespace tern2d
