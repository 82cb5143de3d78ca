// The registry of class loaders by class name, with one shared library holding the default loaders.
#pragma once

#include <map>
#include <string>

#include "cocoa/CCObject.h"

namespace tern2d {
namespace extension {

class CCNodeLoader;

// Main thread only.
class CCNodeLoaderLibrary : public CCObject
{
public:
    CCNodeLoaderLibrary() = default;
    virtual ~CCNodeLoaderLibrary();

    // Made with the default loaders on first use; lives until purged.
    static CCNodeLoaderLibrary *sharedCCNodeLoaderLibrary();
    static void purgeSharedCCNodeLoaderLibrary();

    void registerDefaultCCNodeLoaders();
    // The first loader registered under a name stays; a later one is not taken (nor retained).
    void registerCCNodeLoader(const char *className, CCNodeLoader *loader);
    CCNodeLoader *getCCNodeLoader(const char *className);
    // Empties the map, releasing the loaders when asked to.
    void purge(bool releaseLoaders);

    size_t size() const { return loaders.size(); }

private:
    CCNodeLoaderLibrary(const CCNodeLoaderLibrary &) = delete;
    CCNodeLoaderLibrary &operator=(const CCNodeLoaderLibrary &) = delete;

    std::map<std::string, CCNodeLoader *> loaders;
};

} // namespace extension
} // namespace tern2d
