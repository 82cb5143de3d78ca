#include "CCBReader/CCNodeLoaderLibrary.h"

#include "CCBReader/CCBFileLoader.h"
#include "CCBReader/CCLayerLoader.h"
#include "CCBReader/CCNodeLoader.h"
#include "CCBReader/CCSpriteLoader.h"

namespace tern2d {
namespace extension {

namespace {
CCNodeLoaderLibrary *sharedLibrary = nullptr;
}

CCNodeLoaderLibrary::~CCNodeLoaderLibrary()
{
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
        sharedLibrary = nullptr;
        library->release();
    }
}

// Class loaders register here, in the order the editor's class list names them.
void CCNodeLoaderLibrary::registerDefaultCCNodeLoaders()
{
    registerCCNodeLoader("CCNode", CCNodeLoader::loader());
    registerCCNodeLoader("CCLayer", CCLayerLoader::loader());
    registerCCNodeLoader("CCSprite", CCSpriteLoader::loader());
    registerCCNodeLoader("CCBFile", CCBFileLoader::loader());
}

void CCNodeLoaderLibrary::registerCCNodeLoader(const char *className, CCNodeLoader *loader)
{
    if (!className || !loader)
        return;
    if (loaders.count(className))
        return;
    loader->retain();
    loaders[className] = loader;
}

CCNodeLoader *CCNodeLoaderLibrary::getCCNodeLoader(const char *className)
{
    if (!className)
        return nullptr;
    auto found = loaders.find(className);
    return found == loaders.end() ? nullptr : found->second;
}

void CCNodeLoaderLibrary::purge(bool releaseLoaders)
{
    std::map<std::string, CCNodeLoader *> old;
    old.swap(loaders);
    if (releaseLoaders) {
        for (auto &entry : old)
            entry.second->release();
    }
}

} // namespace extension
} // namespace tern2d
