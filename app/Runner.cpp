#include "Runner.h"

#include "AppDelegate.h"
#include "LifeCycle.h"
#include "CCDirector.h"
#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "fs/AppPaths.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "platform/linux/CCEGLView.h"
#include "ui/Compositor.h"
#include "ui/Screen.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

#include <cstdio>

namespace {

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
    // Everything the engine reads or writes is found from these, so they come before anything starts.
    host::AppPaths::set(options.bundleDir, options.homeDir);
    host::MainQueue::shared().bindToCurrentThread();

    // The device every layer reads: the surface's size is the screen's current mode.
    host::DeviceProfile profile = options.pad ? host::DeviceProfile::pad() : host::DeviceProfile::phone();
    profile.pixelWidth = options.width;
    profile.pixelHeight = options.height;
    profile.scale = options.scale;
    profile.systemVersion = options.systemVersion;
    if (!host::DeviceProfile::set(profile)) {
        std::fprintf(stderr, "vantor: the device profile was refused\n");
        return 1;
    }

    host::SurfaceConfig config;
    config.width = options.width;
    config.height = options.height;
    auto surface = host::createSurface(config, options.headless);
    if (!surface) {
        std::fprintf(stderr, "vantor: no GL context could be created (neither a window nor an offscreen "
                             "surface), so there is no view to draw into\n");
        return 1;
    }
    if (!options.headless && surface->isHeadless())
        std::fprintf(stderr, "vantor: no display, rendering offscreen\n");
    surface->setKeepsLastFrame(!options.screenshot.empty());
    // Native screens are drawn over every frame, and so are in the screenshot.
    surface->setComposesOverlay(true);
    host::ui::UrlOpener::setLaunchesDesktopOpener(!surface->isHeadless());

    // The native window spans the surface; alerts are centred on it.
    const float scale = host::ui::Screen::mainScale();
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, surface->width() / scale, surface->height() / scale});
    // The surface comes first: the application's start-up takes its GL view from it.
    tern2d::CCEGLView::setSharedSurface(surface.get());

    bool started = false;
    {
        AppDelegate app;
        app.run();
        started = app.isMainLoopRunning();
        if (started)
            postLaunchNotifications();
        host::RunLoop& loop = host::RunLoop::main();
        // The frame driver fires from the run loop; a director that ends itself stops the driver.
        while (started && app.isMainLoopRunning()) {
            if (options.frames > 0 &&
                tern2d::CCDirector::sharedDirector()->getTotalFrames() >= static_cast<unsigned>(options.frames))
                break;
            if (!surface->pollEvents())
                break;
            loop.waitForNextRefresh();
            const unsigned framesBefore = tern2d::CCDirector::sharedDirector()->getTotalFrames();
            loop.refresh();
            // A refresh in which the engine drew nothing (paused, or not yet running) still shows a
            // changed native screen.
            if (tern2d::CCDirector::sharedDirector()->getTotalFrames() == framesBefore)
                host::ui::Compositor::shared().presentAlone(*surface);
        }
        if (started)
            postQuitNotifications();
        shutDownEngine(*surface);
        host::ui::Compositor::shared().reset(surface->makeCurrent());
    }
    if (!started) {
        std::fprintf(stderr, "vantor: the application did not start\n");
        return 1;
    }

    if (!options.screenshot.empty()) {
        std::string error;
        if (surface->lastFrame().empty()) {
            std::fprintf(stderr, "vantor: no frame was drawn, no screenshot written\n");
            return 1;
        }
        if (!host::writePng(options.screenshot, surface->lastFrame(), &error)) {
            std::fprintf(stderr, "vantor: screenshot not written: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
