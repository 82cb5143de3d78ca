// The editor-document reader over hostile bytes, with every default class loader and the game's three
// (multi-colour label, scrolling menu, sound item), owned by the scripts' proxy as the game reads them: it
// must answer a tree or null, never crash, and a tree it answers must survive having its timelines stepped,
// its members released and being let go.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "CCBReader/CCBReader.h"
#include "CCBReader/CCNodeLoaderLibrary.h"
#include "CCDirector.h"
#include "CCMultiColorLabelTTFLoader.h"
#include "CCScrollMenuLoader.h"
#include "CCSoundMenuItemImageLoader.h"
#include "LuaProxy/tolua/CCBProxy.h"
#include "actions/CCActionManager.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "shaders/ccGLStateCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Sprites, labels, particles and controls compile shaders and upload textures when they are made: they
// need a current context, which lives for the whole run.
void makeContext()
{
    static std::unique_ptr<host::GLSurface> surface = [] {
        host::SurfaceConfig config;
        config.width = 64;
        config.height = 64;
        std::unique_ptr<host::GLSurface> made = host::createSurface(config, /*headless=*/true);
        if (!made || !made->makeCurrent()) {
            std::fprintf(stderr, "fuzz_ccb_reader: no headless GL context\n");
            std::abort();
        }
        ccGLInvalidateStateCache();
        return made;
    }();
}

// The proxy that owns every document; the game's loaders join the shared library once.
CCBProxy *owner()
{
    static CCBProxy *proxy = [] {
        CCNodeLoaderLibrary *library = CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary();
        library->registerCCNodeLoader("CCMultiColorLabelTTF", CCMultiColorLabelTTFLoader::loader());
        library->registerCCNodeLoader("CCScrollMenu", CCScrollMenuLoader::loader());
        library->registerCCNodeLoader("CCSoundMenuItemImage", CCSoundMenuItemImageLoader::loader());
        CCPoolManager::sharedPoolManager()->push();
        CCBProxy *made = CCBProxy::create();
        made->retain();
        CCPoolManager::sharedPoolManager()->pop();
        return made;
    }();
    return proxy;
}

} // namespace

// Text labels go through fontconfig, which keeps its patterns behind offsets rather than pointers: the
// leak checker cannot see that they are still held.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    makeContext();
    CCBProxy *proxy = owner();
    CCPoolManager::sharedPoolManager()->push();
    CCBReader *reader = new CCBReader(CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary());
    CCData *bytes = new CCData(data, size);
    CCNode *root = reader->readNodeGraphFromData(bytes, proxy, CCSize(320, 480));
    bytes->release();
    if (root) {
        // Step whatever the auto-play timelines started.
        root->onEnter();
        CCActionManager *actions = CCDirector::sharedDirector()->getActionManager();
        for (int i = 0; i < 8; ++i)
            actions->update(0.25f);
        root->onExit();
        root->cleanup();
    }
    proxy->releaseMembers();
    reader->release();
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
