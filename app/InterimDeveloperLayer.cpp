/*
 * Starts the game directly, with no login or update before it: the game's GL view is put in the
 * window and the engine is run. Statistics steps go to the current statistics delegate, while
 * share and background calls are only logged.
 */
#include "InterimDeveloperLayer.h"

#include "device/DeviceProfile.h"
#include "operation/StatisticsDelegate.h"
#include "platform/CCCommon.h"
#include "platform/linux/OCPlatform_Delegate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

using tern2d::CCLog;

void InterimDeveloperLayer::start()
{
    // Counts calls, not game starts: a second call makes starts() 2 but returns below.
    ++m_starts;
    if (m_gameScreen) {
        return; // the game starts once
    }
    std::shared_ptr<host::ui::View> gameView = OCPlatform_Delegate::GetView();
    // m_gameScreen is still null here, so a later start() can try again.
    if (!gameView || m_window == nullptr) {
        CCLog("developer layer: no game view or no window, the game does not start");
        return;
    }
    m_gameScreen = host::ui::ViewController::create();
    m_gameScreen->setView(gameView);
    // Version 5.1 takes this branch, 6.0 itself the other. Here the window receives only the view,
    // and m_gameScreen keeps its controller alive.
    if (host::DeviceProfile::current().systemVersionNumber() < 6.0) {
        if (m_startScreen && m_startScreen->isViewLoaded()) {
            m_startScreen->view()->removeFromSuperview();
        }
        m_window->addSubview(gameView);
    } else {
        m_window->setRootViewController(m_gameScreen);
    }
    // Comes last, so the game view is already in the window when the engine starts.
    OCPlatform_Delegate::run();
}

void InterimDeveloperLayer::onShareSuccess()
{
    CCLog("developer layer: onShareSuccess has no developer server behind it yet; nothing reported");
}

std::shared_ptr<host::ui::ViewController> InterimDeveloperLayer::createStartScreen()
{
    // Kept so that start() can take its view out of the window below version 6.0.
    m_startScreen = host::ui::ViewController::create();
    return m_startScreen;
}

void InterimDeveloperLayer::changeStartScreenBackground(const std::string &image)
{
    CCLog("developer layer: the start screen's background \"%s\" has no start screen behind it yet", image.c_str());
}

void InterimDeveloperLayer::statisticsWillResignActive()
{
    StatisticsDelegate::GetNowDelegate()->applicationWillResignActive();
}

void InterimDeveloperLayer::statisticsDidBecomeActive()
{
    StatisticsDelegate::GetNowDelegate()->applicationDidBecomeActive();
}

void InterimDeveloperLayer::statisticsDidEnterBackground()
{
    StatisticsDelegate::GetNowDelegate()->applicationDidEnterBackground();
}

void InterimDeveloperLayer::statisticsWillTerminate()
{
    StatisticsDelegate::GetNowDelegate()->applicationWillTerminate();
}
