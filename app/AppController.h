// The application delegate: the native launch (window, start screen, outside SDKs, the developer layer's
// start) and the application's life cycle, each step passed to the engine, the developer layer's
// delegates and the observers of its application notification. It also receives the messaging app's
// requests and responses. Main thread only.
#pragma once

#include "DeveloperLayer.h"
#include "gl/GLSurface.h"
#include "sdk/MessagingSdk.h"

#include <memory>
#include <string>

namespace host {
class Timer;
namespace ui {
class ViewController;
class Window;
} // namespace ui
} // namespace host

class AppController : public host::MessagingSdkDelegate
{
public:
    // Seconds the developer layer's start waits while the start screen shows the logo.
    static constexpr double kLogoSeconds = 2.0;

    explicit AppController(DeveloperLayer &layer);
    // A start still waiting for its time does not happen.
    ~AppController() override;
    AppController(const AppController &) = delete;
    AppController &operator=(const AppController &) = delete;

    // The native launch: the window and the start screen, the messaging and analytics SDKs configured by
    // Info.plist, then the developer layer's start, at once or kLogoSeconds later when "Login Logo" is
    // true. Always true.
    bool didFinishLaunchingWithOptions();

    // The life-cycle table. Each step reaches the engine, then the developer layer's delegates, then
    // posts its application notification.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    // Ends with the HTTP client closed (HttpClient::closeForTermination); the launch opens it again.
    void applicationWillTerminate();
    void applicationDidReceiveMemoryWarning();

    // The desktop window's activity in terms of the table: losing the focus resigns active, gaining it
    // becomes active again; iconifying enters the background (resigning first), restoring comes back to
    // the foreground and becomes active. Steps that would repeat the current state are left out.
    void windowActivity(host::GLSurface::Activity activity);
    // The app quits: resigns active when it is active, then terminates.
    void quit();

    // URLs the app is opened with: the developer layer's platform delegate sees them, and the answer is
    // whether the messaging SDK took them.
    bool handleOpenURL(const std::string &url);
    bool openURL(const std::string &url, const std::string &sourceApplication, const std::string &annotation);

    // The messaging app's callbacks. A send-message response raises native event 7 with {"result":1}
    // for error code 0 (after telling the developer layer), {"result":0} for any other code.
    void onReq(const host::MessagingRequest &request) override;
    void onResp(const host::MessagingResponse &response) override;

    host::ui::Window *window() const { return m_window; }
    const std::shared_ptr<host::ui::ViewController> &rootView() const { return m_rootView; }
    bool isActive() const { return m_active; }
    // The developer layer's start is waiting for its time.
    bool isStartPending() const { return m_startTimer != nullptr; }
    bool isInBackground() const { return m_background; }

private:
    DeveloperLayer &m_layer;
    host::ui::Window *m_window = nullptr;
    std::shared_ptr<host::ui::ViewController> m_rootView;
    std::shared_ptr<host::Timer> m_startTimer;
    bool m_active = false;
    bool m_background = false;
};
