// The process-wide registry of textures by file, with synchronous loading and a loading thread that
// reads and decodes images while the main thread uploads one result per frame.
#pragma once

#include <string>

#include "cocoa/CCObject.h"
#include "support/CCNotificationCenter.h" // SEL_CallFuncO

namespace tern2d {

class CCDictionary;
class CCImage;
class CCScheduler;
class CCTexture2D;

// Every public operation runs on the main thread with the GL context current. The loading thread only
// reads files by absolute path and decodes them; its state belongs to the cache that started it.
class CCTextureCache : public CCObject
{
public:
    CCTextureCache();
    // Stops the loading thread (joined) and gives back what pending requests hold, then the textures.
    virtual ~CCTextureCache();

    // Made on first use.
    static CCTextureCache *sharedTextureCache();
    // Stops the shared cache's loading (pending requests are dropped, their targets released without a
    // call), releases it and forgets it; the next sharedTextureCache() starts afresh.
    static void purgeSharedTextureCache();
    // Textures live in GL memory that this platform does not lose: nothing to do.
    static void reloadAllTextures();

    // The texture of the image file, loaded and stored under its full path on first use; the cache owns
    // it. Null when the file cannot be read, decoded or uploaded (nothing is stored then).
    CCTexture2D *addImage(const char *path);
    // Loads the image on the loading thread; a later frame uploads it, stores it and calls
    // (target->*selector)(texture). The target is retained until then. A file already cached calls back at
    // once. A request that cannot be loaded (unknown extension, missing or undecodable file, failed
    // upload) is settled without a call: its target is released and it stops counting as pending.
    void addImageAsync(const char *path, CCObject *target, SEL_CallFuncO selector);
    // The per-frame callback, scheduled on the director's scheduler while requests are pending: takes at
    // most one decoded image and turns it into a texture.
    void addImageAsyncCallBack(float dt);

    // With a key: the texture stored under the key's full path, else a new one made from the image and
    // stored there (owned by the cache). Without a key: a new texture owned by the caller, not stored.
    // Null when the texture cannot be made.
    CCTexture2D *addUIImage(CCImage *image, const char *key);
    // A texture from a PVR file, stored under `path` exactly as given; null when the file cannot be used.
    CCTexture2D *addPVRImage(const char *path);
    // ETC files cannot be used on this platform: always null.
    CCTexture2D *addETCImage(const char *path);

    // The texture stored under the key's full path, or null.
    CCTexture2D *textureForKey(const char *key);
    // Removes every key under which `texture` is stored.
    void removeTexture(CCTexture2D *texture);
    void removeTextureForKey(const char *key);
    void removeAllTextures();
    // Removes the textures that nothing but the cache refers to.
    void removeUnusedTextures();
    // Logs one line per cached texture (key, references, size, bits per pixel, memory) and the total.
    void dumpCachedTextureInfo();

private:
    struct AsyncRequest;
    struct ImageResult;
    struct Loader;

    CCTextureCache(const CCTextureCache &) = delete;
    CCTextureCache &operator=(const CCTextureCache &) = delete;

    // Ends the loading thread and settles every pending request without calling it back.
    void stopAsyncLoading();
    // One request fewer pending; the callback is unscheduled when none is left.
    void settleOne();

    CCDictionary *m_pTextures;    // full path -> CCTexture2D, retained
    Loader *m_pLoader;            // made by the first asynchronous request that needs the thread
    int m_nAsyncRefCount;         // requests queued and not yet settled; main thread only
    CCScheduler *m_pAsyncScheduler; // retained while the callback is scheduled on it

    static CCTextureCache *s_sharedTextureCache;
};

} // namespace tern2d
