// What the fuzz targets that build nodes share: a current headless GL context for the whole run (sprites,
// labels and particle systems make textures), and scratch files for the readers that take a file name,
// removed when the process ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "gl/GLSurface.h"
#include "shaders/ccGLStateCache.h"

namespace fuzzsupport {

inline void makeContext(const char *fuzzName)
{
    static std::unique_ptr<host::GLSurface> surface = [fuzzName] {
        host::SurfaceConfig config;
        config.width = 64;
        config.height = 64;
        std::unique_ptr<host::GLSurface> made = host::createSurface(config, /*headless=*/true);
        if (!made || !made->makeCurrent()) {
            std::fprintf(stderr, "%s: no headless GL context\n", fuzzName);
            std::abort();
        }
        tern2d::ccGLInvalidateStateCache();
        return made;
    }();
}

struct ScratchDir
{
    std::string dir;
    std::vector<std::string> files;
};

inline ScratchDir &scratchDir(const char *fuzzName)
{
    static ScratchDir scratch = [fuzzName] {
        std::string pattern = std::string("/tmp/") + fuzzName + "-XXXXXX";
        if (!mkdtemp(&pattern[0]))
            std::abort();
        return ScratchDir{pattern, {}};
    }();
    // Registered once the directory exists, so the removal runs before it is destroyed.
    static const bool removedAtExit = std::atexit([] {
        ScratchDir &made = scratchDir(nullptr);
        for (const std::string &file : made.files)
            std::remove(file.c_str());
        rmdir(made.dir.c_str());
    }) == 0;
    (void)removedAtExit;
    return scratch;
}

// Writes the bytes as `name` in the process's scratch directory; its path.
inline std::string writeScratch(const char *fuzzName, const std::string &name, const uint8_t *data, size_t size)
{
    ScratchDir &scratch = scratchDir(fuzzName);
    const std::string path = scratch.dir + "/" + name;
    bool known = false;
    for (const std::string &file : scratch.files)
        known = known || file == path;
    if (!known)
        scratch.files.push_back(path);
    if (std::FILE *file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace fuzzsupport
