#include "textures/CCTextureCache.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCSelectors.h"
#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "platform/CCPlatformMacros.h"
#include "platform/CCThread.h"
#include "textures/CCTexture2D.h"

namespace tern2d {

// One asynchronous request. The loading thread reads only `filename` and `readable`; the target is
// retained and released on the main thread.
struct CCTextureCache::AsyncRequest
{
    std::string filename; // the full path
    bool readable;        // an absolute path: the only kind the loading thread opens
    CCObject *target;     // retained, may be null
    SEL_CallFuncO selector;
};

// What the loading thread hands back for a request: the decoded image (owned, one reference), or null
// when the request could not be loaded, so that the main thread settles every request.
struct CCTextureCache::ImageResult
{
    AsyncRequest *request;
    CCImage *image;
    CCImage::EImageFormat imageType;
};

// The loading thread of one cache and the two queues it shares with the main thread.
struct CCTextureCache::Loader
{
    std::mutex requestMutex; // guards `requests` and `needQuit`; the thread sleeps on it
    std::condition_variable wake;
    std::deque<AsyncRequest *> requests;
    bool needQuit = false;

    std::mutex resultMutex;
    std::deque<ImageResult *> results;

    std::thread thread;

    void run();
    ImageResult *popResult();
};

namespace {

std::string lowerCased(const std::string &text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

// The format of a synchronous load, by the lower-cased path; the decoder goes by content anyway.
CCImage::EImageFormat formatOfLowerCasedPath(const std::string &lower)
{
    if (contains(lower, ".png"))
        return CCImage::kFmtPng;
    if (contains(lower, ".jpg") || contains(lower, ".jpeg"))
        return CCImage::kFmtJpg;
    if (contains(lower, ".tif") || contains(lower, ".tiff"))
        return CCImage::kFmtTiff;
    if (contains(lower, ".webp"))
        return CCImage::kFmtWebp;
    return CCImage::kFmtUnKnown;
}

// The format of an asynchronous load, by case-sensitive substring; kFmtUnKnown means the request is not
// loaded (".tif", ".pvr", ".JPG" and the like).
CCImage::EImageFormat formatOfAsyncPath(const std::string &path)
{
    if (contains(path, ".jpg") || contains(path, ".jpeg"))
        return CCImage::kFmtJpg;
    if (contains(path, ".png") || contains(path, ".PNG"))
        return CCImage::kFmtPng;
    if (contains(path, ".tiff") || contains(path, ".TIFF"))
        return CCImage::kFmtTiff;
    if (contains(path, ".webp") || contains(path, ".WEBP"))
        return CCImage::kFmtWebp;
    return CCImage::kFmtUnKnown;
}

} // namespace

// --- Loading thread ----------------------------------------------------------------------------------------

void CCTextureCache::Loader::run()
{
    for (;;) {
        // Whatever the decoders autorelease goes to this thread's own pool, drained after each item.
        CCThread pool;
        pool.createAutoreleasePool();

        AsyncRequest *request = nullptr;
        {
            std::unique_lock<std::mutex> lock(requestMutex);
            wake.wait(lock, [this] { return needQuit || !requests.empty(); });
            if (requests.empty())
                break; // asked to quit and nothing left
            request = requests.front();
            requests.pop_front();
        }

        ImageResult *result = new ImageResult{request, nullptr, formatOfAsyncPath(request->filename)};
        if (request->readable && result->imageType != CCImage::kFmtUnKnown) {
            CCImage *image = new CCImage();
            if (image->initWithImageFileThreadSafe(request->filename.c_str(), result->imageType))
                result->image = image; // reaches the main thread with its one reference
            else
                image->release();
        }
        std::lock_guard<std::mutex> lock(resultMutex);
        results.push_back(result);
    }
}

CCTextureCache::ImageResult *CCTextureCache::Loader::popResult()
{
    std::lock_guard<std::mutex> lock(resultMutex);
    if (results.empty())
        return nullptr;
    ImageResult *result = results.front();
    results.pop_front();
    return result;
}

// --- Instance ----------------------------------------------------------------------------------------------

CCTextureCache *CCTextureCache::s_sharedTextureCache = nullptr;

CCTextureCache::CCTextureCache()
    : m_pTextures(new CCDictionary())
    , m_pLoader(nullptr)
    , m_nAsyncRefCount(0)
    , m_pAsyncScheduler(nullptr)
{
}

CCTextureCache::~CCTextureCache()
{
    stopAsyncLoading();
    CC_SAFE_RELEASE(m_pTextures);
}

CCTextureCache *CCTextureCache::sharedTextureCache()
{
    if (!s_sharedTextureCache)
        s_sharedTextureCache = new CCTextureCache();
    return s_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache()
{
    CCTextureCache *cache = s_sharedTextureCache;
    s_sharedTextureCache = nullptr;
    if (!cache)
        return;
    // The scheduler keeps a cache with pending requests alive; stopping first lets this one go now, so
    // that no old thread or queue outlives the purge.
    cache->stopAsyncLoading();
    cache->release();
}

void CCTextureCache::reloadAllTextures()
{
}

void CCTextureCache::stopAsyncLoading()
{
    Loader *loader = m_pLoader;
    m_pLoader = nullptr;
    std::deque<AsyncRequest *> dropped;
    std::deque<ImageResult *> finished;
    if (loader) {
        {
            std::lock_guard<std::mutex> lock(loader->requestMutex);
            dropped.swap(loader->requests);
            loader->needQuit = true;
        }
        loader->wake.notify_all();
        if (loader->thread.joinable())
            loader->thread.join();
        finished.swap(loader->results);
        delete loader;
    }

    const int pending = m_nAsyncRefCount;
    m_nAsyncRefCount = 0;
    if (CCScheduler *scheduler = m_pAsyncScheduler) {
        m_pAsyncScheduler = nullptr;
        scheduler->unscheduleSelector(schedule_selector(CCTextureCache::addImageAsyncCallBack), this);
        scheduler->release();
    }
    if (pending > 0)
        CCLog("CCTextureCache: %d pending image load(s) dropped", pending);

    // Targets are released last, on this (the main) thread, once the cache's state no longer refers to them.
    for (ImageResult *result : finished) {
        CC_SAFE_RELEASE(result->image);
        dropped.push_back(result->request);
        delete result;
    }
    for (AsyncRequest *request : dropped) {
        CC_SAFE_RELEASE(request->target);
        delete request;
    }
}

void CCTextureCache::settleOne()
{
    if (m_nAsyncRefCount > 0)
        --m_nAsyncRefCount;
    if (m_nAsyncRefCount == 0 && m_pAsyncScheduler) {
        CCScheduler *scheduler = m_pAsyncScheduler;
        m_pAsyncScheduler = nullptr;
        scheduler->unscheduleSelector(schedule_selector(CCTextureCache::addImageAsyncCallBack), this);
        scheduler->release();
    }
}

// --- Loading -----------------------------------------------------------------------------------------------

CCTexture2D *CCTextureCache::addImage(const char *path)
{
    if (!path) {
        CCLog("CCTextureCache::addImage: no path given");
        return nullptr;
    }
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    if (fullPath.empty())
        return nullptr;
    if (CCTexture2D *texture = static_cast<CCTexture2D *>(m_pTextures->objectForKey(fullPath)))
        return texture;

    const std::string lower = lowerCased(fullPath);
    if (contains(lower, ".pvr"))
        return addPVRImage(fullPath.c_str());
    if (contains(lower, ".pkm"))
        return addETCImage(fullPath.c_str());

    CCTexture2D *texture = nullptr;
    CCImage *image = new CCImage();
    if (image->initWithImageFile(fullPath.c_str(), formatOfLowerCasedPath(lower))) {
        texture = new CCTexture2D();
        if (texture->initWithImage(image)) {
            m_pTextures->setObject(texture, fullPath);
            texture->release(); // the dictionary keeps it
        } else {
            texture->release();
            texture = nullptr;
        }
    } else {
        CCLog("CCTextureCache::addImage: cannot load \"%s\"", path);
    }
    image->release();
    return texture;
}

CCTexture2D *CCTextureCache::addPVRImage(const char *path)
{
    if (!path) {
        CCLog("CCTextureCache::addPVRImage: no path given");
        return nullptr;
    }
    const std::string key(path);
    if (CCTexture2D *texture = static_cast<CCTexture2D *>(m_pTextures->objectForKey(key)))
        return texture;

    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    CCTexture2D *texture = new CCTexture2D();
    if (!texture->initWithPVRFile(fullPath.c_str())) {
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, key);
    texture->autorelease();
    return texture;
}

CCTexture2D *CCTextureCache::addETCImage(const char *path)
{
    if (!path) {
        CCLog("CCTextureCache::addETCImage: no path given");
        return nullptr;
    }
    const std::string key(path);
    if (CCTexture2D *texture = static_cast<CCTexture2D *>(m_pTextures->objectForKey(key)))
        return texture;

    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(path);
    CCTexture2D *texture = new CCTexture2D();
    if (!texture->initWithETCFile(fullPath.c_str())) {
        texture->release();
        return nullptr;
    }
    m_pTextures->setObject(texture, key);
    texture->autorelease();
    return texture;
}

CCTexture2D *CCTextureCache::addUIImage(CCImage *image, const char *key)
{
    if (!image) {
        CCLog("CCTextureCache::addUIImage: no image given");
        return nullptr;
    }
    std::string fullPath;
    if (key) {
        fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(key);
        if (CCTexture2D *texture = static_cast<CCTexture2D *>(m_pTextures->objectForKey(fullPath)))
            return texture;
    }

    CCTexture2D *texture = new CCTexture2D();
    if (!texture->initWithImage(image)) {
        // An empty texture must not be cached, nor handed out as if it held the image.
        texture->release();
        return nullptr;
    }
    if (key) {
        m_pTextures->setObject(texture, fullPath);
        texture->autorelease();
    }
    return texture;
}

void CCTextureCache::addImageAsync(const char *path, CCObject *target, SEL_CallFuncO selector)
{
    if (!path) {
        CCLog("CCTextureCache::addImageAsync: no path given");
        return;
    }
    CCFileUtils *fileUtils = CCFileUtils::sharedFileUtils();
    const std::string fullPath = fileUtils->fullPathForFilename(path);

    if (CCTexture2D *texture = static_cast<CCTexture2D *>(m_pTextures->objectForKey(fullPath))) {
        if (target && selector)
            (target->*selector)(texture);
        return;
    }

    if (!m_pLoader) {
        Loader *loader = new Loader();
        try {
            loader->thread = std::thread(&Loader::run, loader);
        } catch (const std::system_error &error) {
            CCLog("CCTextureCache::addImageAsync: cannot start the loading thread (%s); \"%s\" not loaded",
                  error.what(), path);
            delete loader;
            return;
        }
        m_pLoader = loader;
    }

    if (m_nAsyncRefCount == 0) {
        CCScheduler *scheduler = CCDirector::sharedDirector()->getScheduler();
        scheduler->scheduleSelector(schedule_selector(CCTextureCache::addImageAsyncCallBack), this, 0.0f, false);
        scheduler->retain();
        CC_SAFE_RELEASE(m_pAsyncScheduler);
        m_pAsyncScheduler = scheduler;
    }
    ++m_nAsyncRefCount;

    CC_SAFE_RETAIN(target);
    // A name that did not resolve stays relative; the loading thread never searches for it (the lookup
    // state belongs to the main thread), so such a request is settled as not loaded.
    AsyncRequest *request = new AsyncRequest{fullPath, fileUtils->isAbsolutePath(fullPath), target, selector};
    {
        std::lock_guard<std::mutex> lock(m_pLoader->requestMutex);
        m_pLoader->requests.push_back(request);
    }
    m_pLoader->wake.notify_one();
}

void CCTextureCache::addImageAsyncCallBack(float dt)
{
    (void)dt;
    if (!m_pLoader)
        return;
    ImageResult *result = m_pLoader->popResult();
    if (!result)
        return;

    // The target's callback may purge or release this cache; it stays alive until this call ends.
    retain();
    AsyncRequest *request = result->request;
    CCTexture2D *texture = nullptr;
    if (result->image) {
        texture = new CCTexture2D();
        if (texture->initWithImage(result->image)) {
            m_pTextures->setObject(texture, request->filename);
            texture->autorelease();
        } else {
            texture->release();
            texture = nullptr;
        }
        result->image->release();
    }
    if (!texture)
        CCLog("CCTextureCache::addImageAsync: cannot load \"%s\"", request->filename.c_str());
    delete result;

    // The bookkeeping is done before the target runs, so that whatever it does to the cache (new
    // requests, a purge) starts from a settled state.
    CCObject *target = request->target;
    SEL_CallFuncO selector = request->selector;
    delete request;
    settleOne();

    if (texture && target && selector)
        (target->*selector)(texture);
    CC_SAFE_RELEASE(target);
    release();
}

// --- Lookup and removal ------------------------------------------------------------------------------------

CCTexture2D *CCTextureCache::textureForKey(const char *key)
{
    if (!key)
        return nullptr;
    const std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(key);
    return static_cast<CCTexture2D *>(m_pTextures->objectForKey(fullPath));
}

void CCTextureCache::removeTexture(CCTexture2D *texture)
{
    if (!texture)
        return;
    if (CCArray *keys = m_pTextures->allKeysForObject(texture))
        m_pTextures->removeObjectsForKeys(keys);
}

void CCTextureCache::removeTextureForKey(const char *key)
{
    if (!key)
        return;
    m_pTextures->removeObjectForKey(CCFileUtils::sharedFileUtils()->fullPathForFilename(key));
}

void CCTextureCache::removeAllTextures()
{
    m_pTextures->removeAllObjects();
}

void CCTextureCache::removeUnusedTextures()
{
    if (m_pTextures->count() == 0)
        return;
    std::vector<CCDictElement *> unused;
    CCDICT_FOREACH(m_pTextures, element)
    {
        if (element->getObject()->retainCount() == 1)
            unused.push_back(element);
    }
    for (CCDictElement *element : unused)
        m_pTextures->removeObjectForElememt(element);
}

void CCTextureCache::dumpCachedTextureInfo()
{
    unsigned int count = 0;
    unsigned long long totalBytes = 0;
    CCDICT_FOREACH(m_pTextures, element)
    {
        CCTexture2D *texture = static_cast<CCTexture2D *>(element->getObject());
        const unsigned int bpp = texture->bitsPerPixelForFormat();
        const unsigned long long bytes =
            static_cast<unsigned long long>(texture->getPixelsWide()) * texture->getPixelsHigh() * bpp / 8;
        totalBytes += bytes;
        ++count;
        CCLog("CCTextureCache: \"%s\" references %u, name %u, %u x %u, %u bpp, %llu KB", element->getStrKey().c_str(),
              texture->retainCount(), texture->getName(), texture->getPixelsWide(), texture->getPixelsHigh(), bpp,
              bytes / 1024);
    }
    CCLog("CCTextureCache: %u textures, %llu KB (%.2f MB)", count, totalBytes / 1024,
          static_cast<double>(totalBytes) / (1024.0 * 1024.0));
}

} // namespace tern2d
