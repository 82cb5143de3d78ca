#include "Runner.h"

#include "gl/GLSurface.h"
#include "image/PngFile.h"

#include <GLES2/gl2.h>

#include <cstdio>

int runVantor(const Options& options)
{
    host::SurfaceConfig config;
    config.width = options.width;
    config.height = options.height;
    auto surface = host::createSurface(config, options.headless);
    if (!surface) {
        std::fprintf(stderr, "vantor: no GL surface could be opened\n");
        return 1;
    }
    if (!options.headless && surface->isHeadless())
        std::fprintf(stderr, "vantor: no display, rendering offscreen\n");

    host::RgbaImage lastFrame;
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (!surface->pollEvents())
            break;
        glViewport(0, 0, surface->width(), surface->height());
        glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], kClearColor[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Read before presenting: a window's back buffer is undefined after the swap.
        if (!options.screenshot.empty()) {
            lastFrame.width = surface->width();
            lastFrame.height = surface->height();
            lastFrame.pixels = surface->readPixels();
        }
        surface->swapBuffers();
    }

    if (!options.screenshot.empty()) {
        std::string error;
        if (lastFrame.empty()) {
            std::fprintf(stderr, "vantor: no frame was drawn, no screenshot written\n");
            return 1;
        }
        if (!host::writePng(options.screenshot, lastFrame, &error)) {
            std::fprintf(stderr, "vantor: screenshot not written: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
