// A binary UI layout container from hostile bytes, loaded through the layout entry as a game screen is: it must give
// a widget tree or null, never crash, and a tree it gives must survive entering, one visit and being let go.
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
            std::fprintf(stderr, "fuzz_ui_layout_binary: no headless GL context\n");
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
        char pattern[] = "/tmp/fuzz_ui_layout_binary-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(pattern);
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

} // namespace

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    makeContext();
    std::FILE *file = std::fopen(scratchFile().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CCPoolManager::sharedPoolManager()->push();
    ui::Widget *root = GUIReader::shareReader()->widgetFromBinaryFile(scratchFile().c_str());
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
