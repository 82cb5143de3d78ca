// The developer layer behind the application controller's seam: its platform manager holds the window
// and runs the start-up (network test, initialisation, login, update) that ends in the game start; its
// start screen is the layer's own; the life cycle reaches the platform and statistics delegates the
// Info.plist names. Main thread.
#pragma once

#include "DeveloperLayer.h"

class Login_Frame;

class CorvelDeveloperLayer : public DeveloperLayer
{
public:
    CorvelDeveloperLayer() = default;
    // The layer's shared records (platform manager, business manager, current delegate, payments) are
    // put back, so a later run in the same process starts afresh.
    ~CorvelDeveloperLayer() override;
    CorvelDeveloperLayer(const CorvelDeveloperLayer &) = delete;
    CorvelDeveloperLayer &operator=(const CorvelDeveloperLayer &) = delete;

    void setRootWindow(host::ui::Window &window) override;
    void start() override;
    void onShareSuccess() override;
    // Until the engine runs, the run goes on for the start-up (and its login screen).
    bool isStarting() const override { return m_started; }

    std::shared_ptr<host::ui::ViewController> createStartScreen() override;
    void changeStartScreenBackground(const std::string &image) override;

    void platformWillResignActive() override;
    void platformDidBecomeActive() override;
    void platformDidEnterBackground() override;
    void platformWillEnterForeground() override;
    void platformHandleUrl(const std::string &url) override;
    void platformOpenUrl(const std::string &url, const std::string &sourceApplication,
                         const std::string &annotation) override;

    void statisticsWillResignActive() override;
    void statisticsDidBecomeActive() override;
    void statisticsDidEnterBackground() override;
    void statisticsWillTerminate() override;

    const std::shared_ptr<Login_Frame> &startScreen() const { return m_startScreen; }

private:
    std::shared_ptr<Login_Frame> m_startScreen;
    bool m_started = false;
};
