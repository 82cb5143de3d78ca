#include "Runner.h"

#include "GameManager.h"
#include "GameSession.h"
#include "CorvelDeveloperLayer.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Core/TZMGDebugGloble.h"
#include "InAppStoreConfiguration.h"
#include "InterimDeveloperLayer.h"
#include "common/utils/CVCommonData.h"
#include "CCDirector.h"
#include "device/DeviceProfile.h"
#include "dispatch/Clock.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "fs/AppPaths.h"
#include "fs/HomeHold.h"
#include "gl/GLSurface.h"
#include "image/PngFile.h"
#include "log/LogLevel.h"
#include "net/OutsideService.h"
#include "openal/CDAudioDevice.h"
#include "platform/linux/CCEGLView.h"
#include "platform/linux/CCInfoPlist.h"
#include "ui/Screen.h"
#include "ui/UrlOpener.h"
#include "ui/WebEngine.h"
#include "ui/Window.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

unsigned VantorFrame::drawn() const
{
    return tern2d::CCDirector::sharedDirector()->getTotalFrames();
}

const host::RgbaImage& VantorFrame::image() const
{
    return m_surface.lastFrame();
}

void VantorFrame::tap(float x, float y)
{
    m_surface.mouseButton(0, true, x, y);
    m_surface.mouseButton(0, false, x, y);
}

namespace {

// Stepped passes a counted run waits for the game to start: a minute of its clock.
constexpr unsigned kStepsBeforeStart = 60 * 60;

// A counted run's stepped clock, once the run is over: ended, so that no wait on it lasts or begins, and
// kept until the process ends, since another thread may still read it (a deadline taken on the upload
// thread, a worker's delayed main-queue task). Held from a pointer that nothing frees, so the leak check
// finds it reachable.
void keepEndedClock(std::unique_ptr<host::ManualClock> clock)
{
    static auto* const kept = new std::vector<std::unique_ptr<host::ManualClock>>;
    clock->end();
    kept->push_back(std::move(clock));
}

} // namespace

void prepareProcess(const Options& options)
{
    if (options.verbose)
        host::setLogLevel(host::LogLevel::Debug);
    else
        host::logLevel(); // fixed from the environment now
    TernAudio::CDSetAudioEnvironment();
    host::HomeHold::readHandedDown();
    // The web pages are drawn on the display the game started on, DISPLAY as read now, and what the engine
    // takes from the environment is set before any thread reads it (DECISIONS D53).
    const char *display = std::getenv("DISPLAY");
    host::ui::WebEngine::setDisplay(display ? display : "");
    host::AppPaths::set(options.bundleDir, options.homeDir);
    host::ui::WebEngine::prepareEnvironment(host::AppPaths::homeDir() + "Library/Caches/");
}

int runVantor(const Options& options, const FrameHook& hook)
{
    // The log's level comes first: start-up already writes lines of both levels. Without --verbose the
    // level stays as the environment (VANTOR_LOG) or the host's caller set it.
    if (options.verbose)
        host::setLogLevel(host::LogLevel::Debug);
    // Everything the engine reads or writes is found from these, so they come before anything starts.
    host::AppPaths::set(options.bundleDir, options.homeDir);
    host::AppPaths::setInfoPlist(options.infoPlist);
    tern2d::CCInfoPlist::reload();
    host::MainQueue::shared().bindToCurrentThread();

    // A publisher server root, or the root of its web pages, that is no server root is refused here,
    // before anything could use it.
    std::string rootError;
    if (!TZMGDebugGloble::sharedInstance()->configureRoots(options.publisherRoots, &rootError) ||
        !vesk::WebScreenAddresses::configure(options.publisherWebPages, &rootError)) {
        std::fprintf(stderr, "vantor: %s\n", rootError.c_str());
        return 1;
    }
    configureInAppStore();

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
    surface->setKeepsLastFrame(!options.screenshot.empty() || hook);
    // Native screens are drawn over every frame, and so are in the screenshot.
    surface->setComposesOverlay(true);
    host::ui::UrlOpener::setLaunchesDesktopOpener(!surface->isHeadless());

    // The native window spans the surface; alerts are centred on it.
    const float scale = host::ui::Screen::mainScale();
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, surface->width() / scale, surface->height() / scale});

    // Counted runs step a clock of their own: one display refresh per pass, no waiting.
    const bool stepped = surface->isHeadless() && (options.frames > 0 || hook);
    std::unique_ptr<host::ManualClock> clock;
    if (stepped) {
        clock = std::make_unique<host::ManualClock>();
        host::Clock::setCurrent(clock.get());
    }

    GameManager& game = GameManager::GetSingleton();
    if (options.serverPort > 0)
        game.setServerData(options.serverHost.c_str(), options.serverPort);
    // Named where the game will look for it, given or not: a run without one says how to give it.
    host::nameOutsideService(game.getHost() + ":" + std::to_string(game.getPort()),
                             "the game server (--server, VANTOR_SERVER)");
    CVCommonData::setServerOverride(options.developerPort > 0 ? CVText(options.developerHost + ":" +
                                                                       std::to_string(options.developerPort))
                                                              : std::nullopt);

    bool started = false;
    // Why a run that was not simply ended by the person (closing the window) or by the hook failed.
    std::string failure;
    {
        // A bundle configured for the developer layer (it names its platform delegate) goes through the
        // layer's start-up, login and update; one without that configuration starts the game directly.
        std::unique_ptr<DeveloperLayer> layer;
        if (tern2d::CCInfoPlist::hasKey("Platform_Type"))
            layer = std::make_unique<CorvelDeveloperLayer>();
        else
            layer = std::make_unique<InterimDeveloperLayer>();
        GameSession session(*surface, *layer);
        session.launch();
        tern2d::CCDirector* director = tern2d::CCDirector::sharedDirector();
        VantorFrame frame(*surface);
        unsigned passesBeforeStart = 0;
        bool ended = false;
        while (session.isRunning()) {
            if (options.frames > 0 && director->getTotalFrames() >= static_cast<unsigned>(options.frames))
                break;
            // A counted run that never reaches the game (a login nobody answers) ends instead of
            // stepping forever.
            if (clock && !session.hasStarted() && ++passesBeforeStart > kStepsBeforeStart) {
                failure = "the game did not start within " +
                          std::to_string(kStepsBeforeStart / static_cast<unsigned>(host::RunLoop::kRefreshRate)) +
                          " stepped seconds";
                break;
            }
            // The person closed the window: a normal end, whatever screen was up.
            if (!surface->pollEvents()) {
                ended = true;
                break;
            }
            if (clock)
                clock->advance(1.0 / host::RunLoop::kRefreshRate);
            else
                host::RunLoop::main().waitForNextRefresh();
            if (session.refresh() && hook && !hook(frame)) {
                ended = true;
                break;
            }
        }
        started = session.hasStarted();
        if (!started && !ended && failure.empty())
            failure = "the application did not start";
    }
    if (clock)
        keepEndedClock(std::move(clock));

    // The picture of what was shown last, whatever happened: a run that failed shows why on screen (an
    // alert, a login) as often as on standard error.
    bool shotMissing = false;
    if (!options.screenshot.empty()) {
        std::string error;
        if (surface->lastFrame().empty()) {
            std::fprintf(stderr, "vantor: nothing was presented, no screenshot written\n");
            shotMissing = true;
        } else {
            // The window shows the frame opaque whatever alpha the scene left in the framebuffer; so does
            // the picture of it.
            host::RgbaImage shot = surface->lastFrame();
            for (size_t i = 3; i < shot.pixels.size(); i += 4)
                shot.pixels[i] = 255;
            if (!host::writePng(options.screenshot, shot, &error)) {
                std::fprintf(stderr, "vantor: screenshot not written: %s\n", error.c_str());
                shotMissing = true;
            }
        }
    }
    if (!failure.empty())
        std::fprintf(stderr, "vantor: %s\n", failure.c_str());
    return failure.empty() && !shotMissing ? 0 : 1;
}
