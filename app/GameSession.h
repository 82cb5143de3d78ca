// One run of the game on a surface the host opened: the application object, the application controller
// and the developer layer's seam, from the launch to the shutdown. The runner drives it frame by frame;
// tests drive it the same way with a clock of their own. Main thread only; the surface, the app paths
// and the device profile are set before it is made.
#pragma once

#include "AppController.h"
#include "AppDelegate.h"

#include <memory>

namespace host {
class GLSurface;
}

class GameSession
{
public:
    // Makes the surface the engine's GL view's and the application object (not launched yet).
    GameSession(host::GLSurface &surface, DeveloperLayer &layer);
    // The app quits (resigning active first), then the engine ends while its GL context and the Lua engine
    // exist, the GL objects the game keeps beyond its scenes (its programs, animation images and background
    // tiles) go, the application object goes, and last the Lua state and the view.
    ~GameSession();
    GameSession(const GameSession &) = delete;
    GameSession &operator=(const GameSession &) = delete;

    // The native launch and becoming active; the window's activity reaches the life-cycle table.
    void launch();
    // One run-loop pass (the caller waits for or steps to the refresh first). False when the engine drew
    // no frame in it: before the engine runs, the native screens alone are presented then. A window
    // exposed since its last frame is drawn again in the pass, by the engine once it runs.
    bool refresh();
    // Whether the run goes on: the engine runs, or the developer layer's start is still waiting or
    // under way. False once the engine stopped itself, or never started and nothing is under way.
    bool isRunning();
    // Whether the engine ran at some point.
    bool hasStarted() const { return m_started; }

    AppDelegate &app() { return *m_app; }
    AppController &controller() { return *m_controller; }

private:
    host::GLSurface &m_surface;
    DeveloperLayer &m_layer;
    // Held apart so that the shutdown ends them in its own order.
    std::unique_ptr<AppDelegate> m_app;
    std::unique_ptr<AppController> m_controller;
    bool m_started = false;
};
