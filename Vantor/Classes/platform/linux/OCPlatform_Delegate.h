// How the developer layer and the application controller reach the engine: the game view, the start of
// the engine, the life-cycle steps and the touch switch. Class functions only; main thread.
#pragma once

#include <memory>

namespace host {
namespace ui {
class View;
}
} // namespace host

class OCPlatform_Delegate
{
public:
    OCPlatform_Delegate() = delete;

    // The game's GL view in the native view tree: the view of the engine's shared GL view on the host's
    // surface (RGBA8, depth 24 with stencil 8, no multisampling, several touches). Null without a surface.
    static std::shared_ptr<host::ui::View> GetView();
    // Runs the shared application: its launch, then the frame driver.
    static void run();
    // The director pauses (slow loop, no updates) and resumes.
    static void pause();
    static void resume();
    // The shared application stops and restarts drawing.
    static void applicationDidEnterBackground();
    static void applicationWillEnterForeground();
    static void purgeCachedData();
    // While false, touches reach no node.
    static void SetRootViewTouchEnable(bool enable);
};
