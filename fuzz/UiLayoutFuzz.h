// The body shared by the UI layout fuzz targets: hostile bytes loaded through the layout entry as a game
// screen is must give a widget tree or null, never crash, and a tree must survive entering, one visit and
// being let go. The including target defines kFuzzName before including this header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Studio/Action/CCActionManager.h"
#include "Studio/GUI/BaseClasses/Widget.h"
#include "Studio/Reader/GUIReader.h"
#include "cocoa/CCAutoreleasePool.h"
#include "gl/GLSurface.h"
#include "shaders/ccGLStateCache.h"
#include "sprite_nodes/CCSpriteFrameCache.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// Widgets make sprites, labels and nine-slice sprites: they need a current context for the whole run.
void makeContext()
{
    static std::unique_ptr<host::GLSurface> surface = [] {
        host::SurfaceConfig config;
        config.width = 64;
        config.height = 64;
        std::unique_ptr<host::GLSurface> made = host::createSurface(config, /*headless=*/true);
        if (!made || !made->makeCurrent()) {
            std::fprintf(stderr, "%s: no headless GL context\n", kFuzzName);
            std::abort();
        }
        ccGLInvalidateStateCache();
        return made;
    }();
}

void removeScratchFile();

// The layout entry reads files: each input is written to one scratch file of this process, removed
// when the process ends.
const std::string &scratchFile()
{
    static const std::string path = [] {
        std::string pattern = std::string("/tmp/") + kFuzzName + "-XXXXXX";
        const int fd = mkstemp(&pattern[0]);
        if (fd < 0)
            std::abort();
        close(fd);
        return pattern;
    }();
    // Registered once the path exists, so the removal runs before the path is destroyed.
    static const bool removedAtExit = std::atexit(removeScratchFile) == 0;
    (void)removedAtExit;
    return path;
}

void removeScratchFile()
{
    std::remove(scratchFile().c_str());
}

// Writes the input to the scratch file and loads it with the given entry of the layout reader.
inline int loadLayout(const uint8_t *data, size_t size,
                      ui::Widget *(GUIReader::*entry)(const char *))
{
    makeContext();
    std::FILE *file = std::fopen(scratchFile().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CCPoolManager::sharedPoolManager()->push();
    ui::Widget *root = (GUIReader::shareReader()->*entry)(scratchFile().c_str());
    if (root) {
        root->onEnter();
        root->visit();
        root->onExit();
        root->cleanup();
    }
    CCPoolManager::sharedPoolManager()->pop();
    ActionManager::shareManager()->releaseActions();
    CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
    return 0;
}

} // namespace
