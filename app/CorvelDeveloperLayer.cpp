/*
 * Passes the application controller's calls on to the developer layer's shared objects, which are
 * looked up on each call and not held here. The window, the start and a completed share go to the
 * platform manager, life-cycle steps and URLs to the platform delegate, and statistics steps to
 * the statistics delegate. Its own state is the start screen and the flag that the start was
 * begun.
 */
#include "CorvelDeveloperLayer.h"

#include "UI/Login_Frame.h"
#include "operation/BusinessManager.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayManager.h"
#include "operation/Platform_Manager.h"
#include "operation/StatisticsDelegate.h"

namespace {

// A delegate set in _CorvelDelegate takes precedence; while it is null, GetNowDelegate() supplies
// one. Choosing on each call lets a delegate set later receive the very next step.
CorvelDelegate *platformDelegate()
{
    return _CorvelDelegate ? _CorvelDelegate : CorvelDelegate::GetNowDelegate();
}

} // namespace

CorvelDeveloperLayer::~CorvelDeveloperLayer()
{
    Platform_Manager::sharePlatformManager()->reset();
    Corvel_Singleton<BusinessManager>::GetInstancePtr()->reset();
    PayManager::sharedPayManager()->reset();
    // This pointer outlives the layer: left set, it would still win in platformDelegate() for the
    // next one.
    _CorvelDelegate = nullptr;
}

void CorvelDeveloperLayer::setRootWindow(host::ui::Window &window)
{
    Platform_Manager::sharePlatformManager()->setRootwindow(&window);
}

void CorvelDeveloperLayer::start()
{
    // Set before Start(), so isStarting() is already true during that call. It is not cleared
    // afterwards; GameSession::isRunning() stops asking once it has seen the engine run.
    m_started = true;
    Platform_Manager::sharePlatformManager()->Start();
}

void CorvelDeveloperLayer::onShareSuccess()
{
    Platform_Manager::sharePlatformManager()->onShareSuccess();
}

std::shared_ptr<host::ui::ViewController> CorvelDeveloperLayer::createStartScreen()
{
    m_startScreen = Login_Frame::init();
    return m_startScreen;
}

void CorvelDeveloperLayer::changeStartScreenBackground(const std::string &image)
{
    // Before createStartScreen() the image name is dropped, not kept for later.
    if (m_startScreen)
        m_startScreen->ChangeBgFrame(image);
}

void CorvelDeveloperLayer::platformWillResignActive()
{
    platformDelegate()->applicationWillResignActive();
}

void CorvelDeveloperLayer::platformDidBecomeActive()
{
    platformDelegate()->applicationDidBecomeActive();
}

void CorvelDeveloperLayer::platformDidEnterBackground()
{
    platformDelegate()->applicationDidEnterBackground();
}

void CorvelDeveloperLayer::platformWillEnterForeground()
{
    platformDelegate()->applicationWillEnterForeground();
}

void CorvelDeveloperLayer::platformHandleUrl(const std::string &url)
{
    platformDelegate()->handleUrl(url);
}

void CorvelDeveloperLayer::platformOpenUrl(const std::string &url, const std::string &sourceApplication,
                                           const std::string &annotation)
{
    platformDelegate()->openURL(url, sourceApplication, annotation);
}

void CorvelDeveloperLayer::statisticsWillResignActive()
{
    StatisticsDelegate::GetNowDelegate()->applicationWillResignActive();
}

void CorvelDeveloperLayer::statisticsDidBecomeActive()
{
    StatisticsDelegate::GetNowDelegate()->applicationDidBecomeActive();
}

void CorvelDeveloperLayer::statisticsDidEnterBackground()
{
    StatisticsDelegate::GetNowDelegate()->applicationDidEnterBackground();
}

void CorvelDeveloperLayer::statisticsWillTerminate()
{
    StatisticsDelegate::GetNowDelegate()->applicationWillTerminate();
}
