#include "Runner.h"

#include "AppDelegate.h"
#include "CCDirector.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "platform/linux/CCEGLView.h"

#include <cstdio>

namespace {

// The host surface as the engine sees it, keeping a copy of each frame just before it is presented when
// a screenshot is wanted: a window's back buffer is undefined after the swap.
class CapturingSurface : public host::GLSurface {
public:
    CapturingSurface(host::GLSurface& inner, bool capture) : inner_(inner), capture_(capture) {}

    bool makeCurrent() override { return inner_.makeCurrent(); }
    void swapBuffers() override
    {
        if (capture_) {
            lastFrame.width = inner_.width();
            lastFrame.height = inner_.height();
            lastFrame.pixels = inner_.readPixels();
        }
        inner_.swapBuffers();
    }
    bool pollEvents() override { return inner_.pollEvents(); }
    int width() const override { return inner_.width(); }
    int height() const override { return inner_.height(); }
    bool isHeadless() const override { return inner_.isHeadless(); }

    host::RgbaImage lastFrame;

private:
    host::GLSurface& inner_;
    bool capture_;
};

// Purges the director (scenes, caches, the view) while its GL context is still there.
void shutDownEngine(host::GLSurface& surface)
{
    surface.makeCurrent();
    tern2d::CCDirector* director = tern2d::CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    tern2d::CCEGLView::setSharedSurface(nullptr);
}

} // namespace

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

    CapturingSurface drawn(*surface, !options.screenshot.empty());
    // The surface comes first: the application's start-up takes its GL view from it.
    tern2d::CCEGLView::setSharedSurface(&drawn);

    bool started = false;
    {
        AppDelegate app;
        app.run();
        started = app.isMainLoopRunning();
        for (int frame = 0; started && (options.frames < 0 || frame < options.frames); ++frame) {
            if (!surface->pollEvents() || !app.isMainLoopRunning())
                break;
            app.doCaller();
        }
        shutDownEngine(*surface);
    }
    if (!started) {
        std::fprintf(stderr, "vantor: the application did not start\n");
        return 1;
    }

    if (!options.screenshot.empty()) {
        std::string error;
        if (drawn.lastFrame.empty()) {
            std::fprintf(stderr, "vantor: no frame was drawn, no screenshot written\n");
            return 1;
        }
        if (!host::writePng(options.screenshot, drawn.lastFrame, &error)) {
            std::fprintf(stderr, "vantor: screenshot not written: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
