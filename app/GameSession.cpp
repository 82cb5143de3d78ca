#include "GameSession.h"

#include "BackgroundLayer.h"
#include "CCDirector.h"
#include "GameManager.h"
#include "LuaVM.h"
#include "dispatch/RunLoop.h"
#include "gl/GLSurface.h"
#include "platform/linux/CCEGLView.h"
#include "script_support/CCScriptSupport.h"
#include "ui/Compositor.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <memory>
#include <vector>

GameSession::GameSession(host::GLSurface &surface, DeveloperLayer &layer)
    : m_surface(surface), m_layer(layer)
{
    // The launch takes its GL view from the surface.
    tern2d::CCEGLView::setSharedSurface(&surface);
    m_app = std::make_unique<AppDelegate>();
    m_controller = std::make_unique<AppController>(layer);
}

GameSession::~GameSession()
{
    m_controller->quit();
    m_surface.setActivityHandler(nullptr);
    m_surface.setPointerHandler(nullptr);
    m_surface.setWheelHandler(nullptr);

    m_surface.makeCurrent();
    tern2d::CCDirector *director = tern2d::CCDirector::sharedDirector();
    director->end();
    director->mainLoop();
    GameManager &game = GameManager::GetSingleton();
    game.disConnect();
    // What the game keeps for more than a scene holds names of this GL context: it goes with it, so that a
    // later game in the process makes its own rather than drawing these in its context.
    game.releaseShaderPrograms();
    game.UnLoadAllSam();
    BackgroudLayer::purgeSharedTiles();
    if (m_controller->rootView() && m_controller->rootView()->isViewLoaded()) {
        m_controller->rootView()->view()->removeFromSuperview();
    }
    host::ui::Window &window = host::ui::Window::main();
    window.setRootViewController(nullptr);
    // The screens the game's layers put over it (a login shown again after a log-out) go with it too: their
    // screens do, and a later game in the process would find them on its window.
    // A copy, taken once: a view that puts another up as it leaves cannot keep the end going.
    const std::vector<std::shared_ptr<host::ui::View>> over = window.subviews();
    for (auto it = over.rbegin(); it != over.rend(); ++it) {
        (*it)->removeFromSuperview();
    }
    m_controller.reset();
    // While the GL context and the Lua engine still exist.
    m_app.reset();

    tern2d::CCScriptEngineManager::sharedManager()->removeScriptEngine();
    Singleton<ScriptVM>::GetSingleton().setLuaState(nullptr);
    tern2d::CCEGLView::setSharedSurface(nullptr);
    host::ui::Compositor::shared().reset(m_surface.makeCurrent());
}

void GameSession::launch()
{
    // The pointer and the wheel reach the native screens from the moment the window exists, before the
    // game's view does (which then takes the surface's pointer and wheel itself and routes them the same
    // way).
    m_surface.setPointerHandler([](const host::PointerEvent &event) {
        host::ui::Window::main().sendPointer(event, host::ui::Screen::mainScale());
    });
    m_surface.setWheelHandler([](const host::WheelEvent &event) {
        host::ui::Window::main().sendWheel(event, host::ui::Screen::mainScale());
    });
    m_controller->didFinishLaunchingWithOptions();
    m_controller->applicationDidBecomeActive();
    m_surface.setActivityHandler(
        [this](host::GLSurface::Activity activity) { m_controller->windowActivity(activity); });
}

bool GameSession::refresh()
{
    tern2d::CCDirector *director = tern2d::CCDirector::sharedDirector();
    const unsigned before = director->getTotalFrames();
    host::RunLoop::main().refresh();
    if (director->getTotalFrames() != before) {
        return true;
    }
    // Once the engine runs, the native screens go over each frame it draws (at its own rate, slower while
    // paused), so that what the window shows is always a frame of the game with the screens over it.
    // Presenting the screens alone between two of its frames would show them over a cleared window.
    if (m_app->isMainLoopRunning()) {
        // A window that lost part of its picture would wait for the next frame, a quarter of a second
        // away while paused: one is drawn now (none while the engine is stopped in the background).
        if (m_surface.exposed()) {
            m_app->doCaller();
        }
        return director->getTotalFrames() != before;
    }
    host::ui::Compositor::shared().presentAlone(m_surface);
    return false;
}

bool GameSession::isRunning()
{
    if (m_app->isMainLoopRunning()) {
        m_started = true;
        return true;
    }
    return !m_started && (m_controller->isStartPending() || m_layer.isStarting());
}
