// The developer layer until its own start-up exists: it fills the entry table neutrally, its start runs
// the game start at once (the game view becomes the window's root and the engine runs), its start screen
// is a plain screen, and the statistics calls go to the statistics delegate the Info.plist names. Its
// platform delegate answers nothing, as the layer's base delegate does.
#pragma once

#include "DeveloperLayer.h"
#include "NeutralPlatformCallBack.h"

class InterimDeveloperLayer : public DeveloperLayer
{
public:
    InterimDeveloperLayer() = default;

    void setRootWindow(host::ui::Window &window) override { m_window = &window; }
    // The game start: a screen whose view is the game's GL view becomes the window's root (below system
    // version 6.0 its view replaces the start screen's view in the window instead), then the engine runs.
    void start() override;
    void onShareSuccess() override;

    std::shared_ptr<host::ui::ViewController> createStartScreen() override;
    void changeStartScreenBackground(const std::string &image) override;

    void platformWillResignActive() override {}
    void platformDidBecomeActive() override {}
    void platformDidEnterBackground() override {}
    void platformWillEnterForeground() override {}
    void platformHandleUrl(const std::string &) override {}
    void platformOpenUrl(const std::string &, const std::string &, const std::string &) override {}

    void statisticsWillResignActive() override;
    void statisticsDidBecomeActive() override;
    void statisticsDidEnterBackground() override;
    void statisticsWillTerminate() override;

    // How often start() ran (the game start happens once).
    int starts() const { return m_starts; }

private:
    NeutralPlatformCallBack m_platformTable;
    host::ui::Window *m_window = nullptr;
    std::shared_ptr<host::ui::ViewController> m_startScreen;
    std::shared_ptr<host::ui::ViewController> m_gameScreen;
    int m_starts = 0;
};
