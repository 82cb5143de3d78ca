// The one seam through which the application controller reaches the developer platform layer: its
// platform manager, its start screen, and its current platform and statistics delegates.
#pragma once

#include <memory>
#include <string>

namespace host {
namespace ui {
class ViewController;
class Window;
} // namespace ui
} // namespace host

class DeveloperLayer
{
public:
    virtual ~DeveloperLayer() = default;

    // ---- Platform manager ----
    // The window the layer presents all its screens in.
    virtual void setRootWindow(host::ui::Window &window) = 0;
    // Begins the layer's start-up sequence, which ends in the game start (the engine runs).
    virtual void start() = 0;
    // A share completed.
    virtual void onShareSuccess() = 0;
    // The start-up was begun and the run must go on for it although the engine does not run yet.
    virtual bool isStarting() const { return false; }

    // ---- Start screen ----
    virtual std::shared_ptr<host::ui::ViewController> createStartScreen() = 0;
    // Shows the named background image on the start screen.
    virtual void changeStartScreenBackground(const std::string &image) = 0;

    // ---- Current platform delegate ----
    virtual void platformWillResignActive() = 0;
    virtual void platformDidBecomeActive() = 0;
    virtual void platformDidEnterBackground() = 0;
    virtual void platformWillEnterForeground() = 0;
    virtual void platformHandleUrl(const std::string &url) = 0;
    virtual void platformOpenUrl(const std::string &url, const std::string &sourceApplication,
                                 const std::string &annotation) = 0;

    // ---- Current statistics delegate ----
    virtual void statisticsWillResignActive() = 0;
    virtual void statisticsDidBecomeActive() = 0;
    virtual void statisticsDidEnterBackground() = 0;
    virtual void statisticsWillTerminate() = 0;
};
