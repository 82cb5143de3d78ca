/*
 * Keeps a map from class name to node loader and holds one reference to each loader in it. The
 * shared instance is built on first request and filled with the default loaders; lookups then hand
 * out borrowed pointers, not retained for the caller. Registering takes a reference and purging
 * with release gives it back, so the two have to stay balanced.
 */
#include "CCBReader/CCNodeLoaderLibrary.h"

#include "CCBReader/CCBFileLoader.h"
#include "CCBReader/CCControlButtonLoader.h"
#include "CCBReader/CCLabelBMFontLoader.h"
#include "CCBReader/CCLabelTTFLoader.h"
#include "CCBReader/CCLayerColorLoader.h"
#include "CCBReader/CCLayerGradientLoader.h"
#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCMenuItemImageLoader.h"
#include "CCBReader/CCMenuLoader.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCParticleSystemQuadLoader.h"
#include "CCBReader/CCScale9SpriteLoader.h"
#include "CCBReader/CCScrollViewLoader.h"
#include "CCBReader/CCSpriteLoader.h"

namespace tern2d {
namespace extension {

namespace {
CCNodeLoaderLibrary *sharedLibrary = nullptr;
}

CCNodeLoaderLibrary::~CCNodeLoaderLibrary()
{
    // After an earlier purge the map is already empty, so nothing is released twice.
    purge(true);
}

CCNodeLoaderLibrary *CCNodeLoaderLibrary::sharedCCNodeLoaderLibrary()
{
    if (!sharedLibrary) {
        sharedLibrary = new CCNodeLoaderLibrary();
        sharedLibrary->registerDefaultCCNodeLoaders();
    }
    return sharedLibrary;
}

void CCNodeLoaderLibrary::purgeSharedCCNodeLoaderLibrary()
{
    if (sharedLibrary) {
        CCNodeLoaderLibrary *library = sharedLibrary;
        // Cleared before the release, so that code reached from the destructor cannot pick up the
        // library that is being destroyed.
        sharedLibrary = nullptr;
        library->release();
    }
}

// Class loaders register here, in the order the editor's class list names them.
void CCNodeLoaderLibrary::registerDefaultCCNodeLoaders()
{
    registerCCNodeLoader("CCNode", CCNodeLoader::loader());
    registerCCNodeLoader("CCLayer", CCLayerLoader::loader());
    registerCCNodeLoader("CCLayerColor", CCLayerColorLoader::loader());
    registerCCNodeLoader("CCLayerGradient", CCLayerGradientLoader::loader());
    registerCCNodeLoader("CCSprite", CCSpriteLoader::loader());
    registerCCNodeLoader("CCLabelBMFont", CCLabelBMFontLoader::loader());
    registerCCNodeLoader("CCLabelTTF", CCLabelTTFLoader::loader());
    registerCCNodeLoader("CCScale9Sprite", CCScale9SpriteLoader::loader());
    registerCCNodeLoader("CCScrollView", CCScrollViewLoader::loader());
    registerCCNodeLoader("CCBFile", CCBFileLoader::loader());
    registerCCNodeLoader("CCMenu", CCMenuLoader::loader());
    registerCCNodeLoader("CCMenuItemImage", CCMenuItemImageLoader::loader());
    registerCCNodeLoader("CCControlButton", CCControlButtonLoader::loader());
    registerCCNodeLoader("CCParticleSystemQuad", CCParticleSystemQuadLoader::loader());
}

void CCNodeLoaderLibrary::registerCCNodeLoader(const char *className, CCNodeLoader *loader)
{
    if (!className || !loader)
        return;
    // Tested before the retain, so a refused duplicate gains no reference here and the stored
    // loader is untouched.
    if (loaders.count(className))
        return;
    loader->retain();
    loaders[className] = loader;
}

CCNodeLoader *CCNodeLoaderLibrary::getCCNodeLoader(const char *className)
{
    if (!className)
        return nullptr;
    // operator[] would insert a null loader for an unknown name, which would block a later
    // registration and be dereferenced by purge(true).
    auto found = loaders.find(className);
    return found == loaders.end() ? nullptr : found->second;
}

void CCNodeLoaderLibrary::purge(bool releaseLoaders)
{
    std::map<std::string, CCNodeLoader *> old;
    // The swap empties the library before any loader is released, so a destructor that reached
    // back here could not disturb the loop. With releaseLoaders false, the references taken at
    // registration stay outstanding.
    old.swap(loaders);
    if (releaseLoaders) {
        for (auto &entry : old)
            entry.second->release();
    }
}

} // namespace extension
} // namespace tern2d
