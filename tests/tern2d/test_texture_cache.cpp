// CCTextureCache: synchronous loading, the loading thread and its per-frame callback, removal, the dump,
// and the cache's life across purges while requests are pending.
#include "textures/CCTextureCache.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CCConfiguration.h"
#include "CCDirector.h"
#include "CCScheduler.h"
#include "cocoa/CCAutoreleasePool.h"
#include "fs/AppPaths.h"
#include "image/PngFile.h"
#include "platform/CCFileUtils.h"
#include "platform/CCImage.h"
#include "shaders/CCShaderCache.h"
#include "shaders/ccGLStateCache.h"
#include "support/HeadlessGL.h"
#include "textures/CCTexture2D.h"

using namespace tern2d;

namespace {

// Records the textures it is called back with, and can run extra work inside the callback.
class Target : public CCObject
{
public:
    void loaded(CCObject *texture)
    {
        textures.push_back(static_cast<CCTexture2D *>(texture));
        if (onLoaded)
            onLoaded();
    }

    std::vector<CCTexture2D *> textures;
    std::function<void()> onLoaded;
};

const SEL_CallFuncO kLoaded = static_cast<SEL_CallFuncO>(&Target::loaded);

// Tells when a file of a directory is opened, by any thread. The loading thread takes its requests in
// order, so its opening one file says that the files requested before it are decoded.
class OpenWatch
{
public:
    explicit OpenWatch(const std::string &directory) : fd(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd >= 0 && inotify_add_watch(fd, directory.c_str(), IN_OPEN) < 0) {
            close(fd);
            fd = -1;
        }
    }
    ~OpenWatch()
    {
        if (fd >= 0)
            close(fd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    // Waits until the file `name` of the directory is opened; false after 20 s or without inotify.
    bool waitForOpen(const std::string &name)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (fd >= 0) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait{fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0)
                return false;
            alignas(inotify_event) char buffer[4096];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && name == event->name)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd;
};

// A GL context, a private bundle directory with small pictures, a fresh cache and file utilities.
class TextureCacheTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        ccGLInvalidateStateCache();
        CCConfiguration::sharedConfiguration()->gatherGPUInfo();

        char pattern[] = "/tmp/vantor-texcache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        bundle = root + "/bundle/";
        std::filesystem::create_directories(bundle);
        host::AppPaths::set(bundle, root + "/home/");
        CCFileUtils::purgeFileUtils();
        CCDirector::sharedDirector()->setNeedEncrypt(false);
        CCPoolManager::sharedPoolManager()->push();
        CCTextureCache::purgeSharedTextureCache();
        cache = CCTextureCache::sharedTextureCache();
    }

    void TearDown() override
    {
        CCTextureCache::purgeSharedTextureCache();
        CCPoolManager::sharedPoolManager()->pop();
        CCFileUtils::purgeFileUtils();
        // The programs and textures belong to this test's context, which dies with the surface.
        CCShaderCache::purgeSharedShaderCache();
        CCConfiguration::purgeConfiguration();
        ccGLInvalidateStateCache();
        std::filesystem::remove_all(root);
        HeadlessGLTest::TearDown();
    }

    // A `width` x `height` PNG of one colour in the bundle; returns its full path.
    std::string putPng(const std::string &name, int width = 4, int height = 2, uint8_t red = 200)
    {
        host::RgbaImage image;
        image.width = width;
        image.height = height;
        for (int i = 0; i < width * height; ++i)
            image.pixels.insert(image.pixels.end(), {red, 20, 30, 255});
        const std::string path = bundle + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_TRUE(host::writePng(path, image));
        return path;
    }

    std::string putFile(const std::string &name, const std::string &content)
    {
        const std::string path = bundle + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // One frame of the scheduler, as the director's loop would run it.
    static void step() { CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60); }

    // Steps frames until `done` holds, giving the loading thread time between them; false on timeout.
    static bool stepUntil(const std::function<bool()> &done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step();
        }
        return true;
    }

    // The scheduler retains a target while it has timers, so the cache's count tells whether its
    // per-frame callback is scheduled.
    bool callbackScheduled() const { return cache->retainCount() > 1; }

    std::string root, bundle;
    CCTextureCache *cache = nullptr;
};

// ---- Synchronous loading ----------------------------------------------------------------------------------

TEST_F(TextureCacheTest, OneFileGivesOneTextureWhateverNameReachesIt)
{
    const std::string full = putPng("ui/bg.png", 4, 2);
    CCTexture2D *texture = cache->addImage("ui/bg.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 4u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    EXPECT_EQ(texture->retainCount(), 1u) << "only the cache holds it";

    EXPECT_EQ(cache->addImage("ui/bg.png"), texture);
    EXPECT_EQ(cache->addImage(full.c_str()), texture) << "the same full path";
    EXPECT_EQ(cache->textureForKey("ui/bg.png"), texture);
    EXPECT_EQ(cache->textureForKey(full.c_str()), texture);

    // The extension test is on the lower-cased path.
    putPng("shout.PNG");
    EXPECT_NE(cache->addImage("shout.PNG"), nullptr);
}

TEST_F(TextureCacheTest, FilesThatCannotBeLoadedGiveNullAndStoreNothing)
{
    putFile("broken.png", "not a picture");
    putFile("empty.png", "");
    putFile("atlas.pkm", "PKM 10");
    for (const char *name : {"missing.png", "broken.png", "empty.png", "atlas.pkm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cache->addImage(name), nullptr);
        EXPECT_EQ(cache->textureForKey(name), nullptr);
    }
    EXPECT_EQ(cache->addImage(nullptr), nullptr);
    EXPECT_EQ(cache->textureForKey(nullptr), nullptr);
}

TEST_F(TextureCacheTest, UIImagesAreStoredUnderAKeyOrHandedToTheCaller)
{
    CCImage *image = new CCImage();
    unsigned char pixels[2 * 2 * 4] = {};
    ASSERT_TRUE(image->initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 2, 2));

    CCTexture2D *keyed = cache->addUIImage(image, "shot");
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(cache->textureForKey("shot"), keyed);
    EXPECT_EQ(cache->addUIImage(image, "shot"), keyed) << "an existing key is reused";

    CCTexture2D *owned = cache->addUIImage(image, nullptr);
    ASSERT_NE(owned, nullptr);
    EXPECT_NE(owned, keyed);
    EXPECT_EQ(owned->retainCount(), 1u);
    owned->release();

    // A texture whose initialisation fails is neither cached nor returned.
    CCImage *empty = new CCImage();
    EXPECT_EQ(cache->addUIImage(empty, "empty"), nullptr);
    EXPECT_EQ(cache->textureForKey("empty"), nullptr);
    EXPECT_EQ(cache->addUIImage(nullptr, "none"), nullptr);
    empty->release();
    image->release();
}

// ---- Removal ----------------------------------------------------------------------------------------------

TEST_F(TextureCacheTest, RemovingTexturesByObjectKeyAndAll)
{
    putPng("a.png");
    putPng("b.png");
    putPng("c.png");
    CCTexture2D *a = cache->addImage("a.png");
    CCTexture2D *b = cache->addImage("b.png");
    ASSERT_NE(cache->addImage("c.png"), nullptr);

    a->retain();
    cache->removeTexture(a);
    EXPECT_EQ(cache->textureForKey("a.png"), nullptr);
    EXPECT_EQ(a->retainCount(), 1u) << "the cache let go of it";
    a->release();

    cache->removeTextureForKey("b.png");
    EXPECT_EQ(cache->textureForKey("b.png"), nullptr);
    (void)b;
    cache->removeTexture(nullptr);
    cache->removeTextureForKey(nullptr);

    cache->removeAllTextures();
    EXPECT_EQ(cache->textureForKey("c.png"), nullptr);
}

TEST_F(TextureCacheTest, RemoveUnusedTexturesKeepsWhatOthersHold)
{
    putPng("used.png");
    putPng("unused.png");
    CCTexture2D *used = cache->addImage("used.png");
    ASSERT_NE(cache->addImage("unused.png"), nullptr);
    used->retain(); // as a sprite would

    // A keyed UI image is autoreleased: it counts as used until the pool drains.
    CCImage *image = new CCImage();
    unsigned char pixels[4] = {1, 2, 3, 4};
    ASSERT_TRUE(image->initWithImageData(pixels, sizeof pixels, CCImage::kFmtRawData, 1, 1));
    CCPoolManager::sharedPoolManager()->push();
    ASSERT_NE(cache->addUIImage(image, "fresh"), nullptr);
    image->release();

    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("used.png"), used);
    EXPECT_EQ(cache->textureForKey("unused.png"), nullptr);
    EXPECT_NE(cache->textureForKey("fresh"), nullptr) << "still in the autorelease pool";

    CCPoolManager::sharedPoolManager()->pop();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("fresh"), nullptr);
    EXPECT_EQ(cache->textureForKey("used.png"), used);
    used->release();
}

TEST_F(TextureCacheTest, DumpListsEveryTextureAndTheTotal)
{
    putPng("a.png", 8, 4);
    putPng("b.png", 2, 2);
    ASSERT_NE(cache->addImage("a.png"), nullptr);
    ASSERT_NE(cache->addImage("b.png"), nullptr);

    testing::internal::CaptureStdout();
    cache->dumpCachedTextureInfo();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Tern2d: CCTextureCache: \"" + bundle + "a.png\" references 1"), std::string::npos) << log;
    EXPECT_NE(log.find("8 x 4, 32 bpp"), std::string::npos) << log;
    EXPECT_NE(log.find("2 x 2, 32 bpp"), std::string::npos) << log;
    EXPECT_NE(log.find("Tern2d: CCTextureCache: 2 textures, 0 KB (0.00 MB)"), std::string::npos) << log;

    cache->removeAllTextures();
    testing::internal::CaptureStdout();
    cache->dumpCachedTextureInfo();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Tern2d: CCTextureCache: 0 textures, 0 KB (0.00 MB)\n");
}

TEST_F(TextureCacheTest, ReloadAllTexturesChangesNothing)
{
    putPng("a.png");
    CCTexture2D *texture = cache->addImage("a.png");
    CCTextureCache::reloadAllTextures();
    EXPECT_EQ(cache->textureForKey("a.png"), texture);
    EXPECT_EQ(texture->retainCount(), 1u);
}

// ---- Asynchronous loading ---------------------------------------------------------------------------------

TEST_F(TextureCacheTest, ThreeRequestsCompleteOnePerFrameThenTheCallbackIsUnscheduled)
{
    putPng("one.png", 1, 1);
    putPng("two.png", 2, 2);
    putPng("three.jpg", 3, 3); // a PNG by content: the decoder goes by the bytes
    putPng("after.png");
    OpenWatch opens(bundle);
    Target *target = new Target();
    cache->addImageAsync("one.png", target, kLoaded);
    cache->addImageAsync("two.png", target, kLoaded);
    cache->addImageAsync("three.jpg", target, kLoaded);
    EXPECT_EQ(target->retainCount(), 4u) << "each pending request holds the target";
    EXPECT_TRUE(callbackScheduled());
    EXPECT_TRUE(target->textures.empty()) << "nothing completes before a frame runs";
    // A quiet request after them: once the thread opens its file, all three are decoded.
    cache->addImageAsync("after.png", nullptr, nullptr);
    step(); // the scheduler's first frame only starts the callback's timer
    ASSERT_TRUE(opens.waitForOpen("after.png"));

    // Each frame uploads exactly one.
    for (size_t frame = 1; frame <= 3; ++frame) {
        step();
        ASSERT_EQ(target->textures.size(), frame) << "one upload per frame";
    }
    EXPECT_TRUE(callbackScheduled()) << "the quiet request is still pending";
    ASSERT_TRUE(stepUntil([&] { return cache->textureForKey("after.png") != nullptr; }));
    EXPECT_EQ(target->textures[0], cache->textureForKey("one.png"));
    EXPECT_EQ(target->textures[1], cache->textureForKey("two.png"));
    EXPECT_EQ(target->textures[2], cache->textureForKey("three.jpg"));
    EXPECT_EQ(target->textures[1]->getPixelsWide(), 2u);
    EXPECT_EQ(target->retainCount(), 1u);
    EXPECT_FALSE(callbackScheduled());

    // A cached file calls back at once, before returning, holding nothing.
    cache->addImageAsync("two.png", target, kLoaded);
    ASSERT_EQ(target->textures.size(), 4u);
    EXPECT_EQ(target->textures[3], target->textures[1]);
    EXPECT_EQ(target->retainCount(), 1u);
    EXPECT_FALSE(callbackScheduled());
    target->release();
}

TEST_F(TextureCacheTest, TwoRequestsForOneFileBothLoadAndTheLaterIsStored)
{
    putPng("twice.png");
    Target *target = new Target();
    cache->addImageAsync("twice.png", target, kLoaded);
    cache->addImageAsync("twice.png", target, kLoaded);
    ASSERT_TRUE(stepUntil([&] { return target->textures.size() == 2; }));
    EXPECT_NE(target->textures[0], target->textures[1]);
    EXPECT_EQ(cache->textureForKey("twice.png"), target->textures[1]);
    EXPECT_FALSE(callbackScheduled());
    target->release();
}

TEST_F(TextureCacheTest, RequestsThatCannotLoadAreSettledWithoutACall)
{
    putPng("good.png");
    putPng("legacy.tif");   // not a name the loading thread takes
    putPng("SHOUT.JPG");    // nor an upper-case JPEG extension
    putFile("broken.png", "not a picture");
    putFile("empty.png", "");
    const char *names[] = {"legacy.tif", "SHOUT.JPG", "broken.png", "empty.png", "missing.png",
                           "/nonexistent/dir/x.png", "sheet.pvr"};
    std::vector<Target *> failing;
    for (const char *name : names) {
        failing.push_back(new Target());
        cache->addImageAsync(name, failing.back(), kLoaded);
    }
    Target *good = new Target();
    cache->addImageAsync("good.png", good, kLoaded);
    cache->addImageAsync("good.png", nullptr, nullptr); // no target: loads quietly

    ASSERT_TRUE(stepUntil([&] { return !callbackScheduled(); })) << "every request must be settled";
    for (size_t i = 0; i < failing.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(failing[i]->textures.empty());
        EXPECT_EQ(failing[i]->retainCount(), 1u) << "the request gave its reference back";
        EXPECT_EQ(cache->textureForKey(names[i]), nullptr);
        failing[i]->release();
    }
    ASSERT_EQ(good->textures.size(), 1u);
    EXPECT_NE(cache->textureForKey("good.png"), nullptr);
    good->release();

    // The cache takes new requests afterwards, scheduling its callback again.
    putPng("later.png");
    Target *later = new Target();
    cache->addImageAsync("later.png", later, kLoaded);
    EXPECT_TRUE(callbackScheduled());
    ASSERT_TRUE(stepUntil([&] { return later->textures.size() == 1; }));
    EXPECT_FALSE(callbackScheduled());
    later->release();
}

TEST_F(TextureCacheTest, PurgeWhilePendingReleasesTargetsAndTheNextCacheStartsAfresh)
{
    for (int i = 0; i < 6; ++i)
        putPng("p" + std::to_string(i) + ".png", 16, 16);
    OpenWatch opens(bundle);
    std::vector<Target *> targets;
    for (int i = 0; i < 6; ++i) {
        targets.push_back(new Target());
        cache->addImageAsync(("p" + std::to_string(i) + ".png").c_str(), targets.back(), kLoaded);
    }
    // Two decoded (the thread has gone on to the third) and one of them uploaded, so every stage holds
    // something at the purge. The scheduler's first frame only starts the callback's timer.
    step();
    ASSERT_TRUE(opens.waitForOpen("p2.png"));
    step();
    ASSERT_EQ(targets[0]->textures.size(), 1u);

    CCTextureCache::purgeSharedTextureCache();
    for (Target *target : targets)
        EXPECT_EQ(target->retainCount(), 1u);
    for (int i = 0; i < 5; ++i)
        step(); // nothing of the old cache runs any more
    for (size_t i = 1; i < targets.size(); ++i)
        EXPECT_TRUE(targets[i]->textures.empty()) << i;

    cache = CCTextureCache::sharedTextureCache();
    EXPECT_EQ(cache->textureForKey("p0.png"), nullptr) << "a new cache starts empty";
    cache->addImageAsync("p5.png", targets[5], kLoaded);
    ASSERT_TRUE(stepUntil([&] { return targets[5]->textures.size() == 1; }));
    EXPECT_EQ(targets[5]->textures[0], cache->textureForKey("p5.png"));
    EXPECT_FALSE(callbackScheduled());
    for (Target *target : targets)
        target->release();
}

TEST_F(TextureCacheTest, ACallbackMayPurgeTheCacheOrAskForMore)
{
    putPng("a.png");
    putPng("b.png");
    putPng("c.png");
    Target *chained = new Target();
    Target *purging = new Target();
    Target *dropped = new Target();
    // The first callback queues another request on the same cache.
    chained->onLoaded = [&] {
        if (chained->textures.size() == 1)
            cache->addImageAsync("c.png", chained, kLoaded);
    };
    cache->addImageAsync("a.png", chained, kLoaded);
    ASSERT_TRUE(stepUntil([&] { return chained->textures.size() == 2; }));
    EXPECT_FALSE(callbackScheduled());

    // A callback that purges the cache while another request is still pending.
    purging->onLoaded = [] { CCTextureCache::purgeSharedTextureCache(); };
    cache->addImageAsync("b.png", purging, kLoaded);
    cache->addImageAsync("missing-forever.png", dropped, kLoaded);
    cache->addImageAsync("a.png", dropped, kLoaded); // cached: called at once
    ASSERT_EQ(dropped->textures.size(), 1u);
    ASSERT_TRUE(stepUntil([&] { return purging->textures.size() == 1; }));
    EXPECT_EQ(purging->retainCount(), 1u);
    EXPECT_EQ(dropped->retainCount(), 1u);
    EXPECT_EQ(dropped->textures.size(), 1u);
    for (int i = 0; i < 3; ++i)
        step();

    cache = CCTextureCache::sharedTextureCache();
    chained->release();
    purging->release();
    dropped->release();
}

TEST_F(TextureCacheTest, EndingTheDirectorPurgesTheCache)
{
    putPng("kept.png");
    CCTexture2D *texture = cache->addImage("kept.png");
    texture->retain();
    Target *target = new Target();
    putPng("slow.png", 64, 64);
    cache->addImageAsync("slow.png", target, kLoaded);

    CCDirector *director = CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    EXPECT_EQ(texture->retainCount(), 1u) << "the cache let go of its textures";
    EXPECT_EQ(target->retainCount(), 1u) << "and of its pending requests";
    EXPECT_TRUE(target->textures.empty());
    texture->release();
    target->release();

    // The next director and cache work as new; the fixture's state is rebuilt for TearDown.
    CCConfiguration::sharedConfiguration()->gatherGPUInfo();
    host::AppPaths::set(bundle, root + "/home/");
    CCPoolManager::sharedPoolManager()->push();
    cache = CCTextureCache::sharedTextureCache();
    EXPECT_NE(cache->addImage("kept.png"), nullptr);
}

} // namespace
