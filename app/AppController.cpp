#include "AppController.h"

#include "device/DeviceProfile.h"
#include "dispatch/NotificationCenter.h"
#include "dispatch/Timer.h"
#include "http/HttpClient.h"
#include "openal/CDNotificationCenter.h"
#include "platform/linux/CCInfoPlist.h"
#include "platform/linux/Corvel_GameCallback.h"
#include "platform/linux/OCPlatform_Delegate.h"
#include "sdk/AnalyticsServiceSdk.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cstdio>

using tern2d::CCInfoPlist;

namespace {

// The report policy the analytics service is started with.
constexpr int kAnalyticsReportPolicy = 6;
// The native event of a share's outcome.
constexpr int kShareResultEvent = 7;

// On the platform's notification centre (the analytics observe it) and on the audio manager's own.
void postApplicationNotification(const char *name)
{
    host::NotificationCenter::defaultCenter().postNotification(name);
    TernAudio::CDNotificationCenter::defaultCenter()->postNotification(name);
}

// A setting read as a flag the way the property list's booleans and texts read: true, a number other
// than 0, or a text starting with Y, y, T, t or a digit 1 to 9 (after spaces and leading zeros).
bool readsAsTrue(const std::optional<std::string> &value)
{
    if (!value) {
        return false;
    }
    size_t i = value->find_first_not_of(" \t\n");
    if (i == std::string::npos) {
        return false;
    }
    if ((*value)[i] == '+' || (*value)[i] == '-') {
        ++i;
    }
    while (i < value->size() && (*value)[i] == '0') {
        ++i;
    }
    if (i >= value->size()) {
        return false;
    }
    const char c = (*value)[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<std::string> nonEmpty(std::optional<std::string> value)
{
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

AppController::AppController(DeveloperLayer &layer)
    : m_layer(layer)
{
}

AppController::~AppController()
{
    if (m_startTimer) {
        m_startTimer->invalidate();
    }
}

bool AppController::didFinishLaunchingWithOptions()
{
    // An earlier run in this process closed the HTTP client when it terminated.
    host::HttpClient::reopen();
    // The host opened the window over its surface, the main screen; there is no status bar to hide on
    // the desktop, and the one window is always the key window.
    m_window = &host::ui::Window::main();
    const host::DeviceProfile device = host::DeviceProfile::current();

    m_rootView = m_layer.createStartScreen();
    m_rootView->view()->setUserInteractionEnabled(false);
    if (device.systemVersionNumber() < 6.0) {
        m_window->addSubview(m_rootView->view());
    } else {
        m_window->setRootViewController(m_rootView);
    }

    if (const auto appId = nonEmpty(CCInfoPlist::stringForKey("wechatID"))) {
        host::MessagingSdk::shared().registerApp(*appId);
    }
    if (const auto appKey = nonEmpty(CCInfoPlist::stringForKey("YMKey"))) {
        host::AnalyticsServiceSdk::shared().startWithAppKey(*appKey, kAnalyticsReportPolicy,
                                                            CCInfoPlist::stringForKeyInDictionary("GameSet", "channel"));
    }

    m_layer.setRootWindow(*m_window);
    // Becoming active follows the launch.
    m_active = false;
    m_background = false;
    if (readsAsTrue(CCInfoPlist::stringForKey("Login Logo"))) {
        m_layer.changeStartScreenBackground("Login_Logo");
        m_startTimer = host::Timer::schedule(kLogoSeconds, false, [this](host::Timer &) {
            m_startTimer.reset();
            m_layer.start();
        });
    } else {
        m_layer.start();
    }
    postApplicationNotification(host::UIApplicationDidFinishLaunchingNotification);
    return true;
}

void AppController::applicationWillResignActive()
{
    m_active = false;
    OCPlatform_Delegate::pause();
    m_layer.platformWillResignActive();
    m_layer.statisticsWillResignActive();
    postApplicationNotification(host::UIApplicationWillResignActiveNotification);
}

void AppController::applicationDidBecomeActive()
{
    m_active = true;
    OCPlatform_Delegate::resume();
    m_layer.platformDidBecomeActive();
    m_layer.statisticsDidBecomeActive();
    postApplicationNotification(host::UIApplicationDidBecomeActiveNotification);
}

void AppController::applicationDidEnterBackground()
{
    m_background = true;
    OCPlatform_Delegate::applicationDidEnterBackground();
    m_layer.platformDidEnterBackground();
    m_layer.statisticsDidEnterBackground();
    postApplicationNotification(host::UIApplicationDidEnterBackgroundNotification);
}

void AppController::applicationWillEnterForeground()
{
    m_background = false;
    OCPlatform_Delegate::applicationWillEnterForeground();
    m_layer.platformWillEnterForeground();
    postApplicationNotification(host::UIApplicationWillEnterForegroundNotification);
}

void AppController::applicationWillTerminate()
{
    m_layer.statisticsWillTerminate();
    postApplicationNotification(host::UIApplicationWillTerminateNotification);
    // Last, once everyone was told: every request still waiting for a server ends now (a login on a
    // background queue too), so that no worker is still busy with one when the process ends.
    host::HttpClient::closeForTermination();
}

void AppController::applicationDidReceiveMemoryWarning()
{
    OCPlatform_Delegate::purgeCachedData();
    postApplicationNotification(host::UIApplicationDidReceiveMemoryWarningNotification);
}

void AppController::windowActivity(host::GLSurface::Activity activity)
{
    using Activity = host::GLSurface::Activity;
    switch (activity) {
    case Activity::FocusLost:
        if (m_active && !m_background) {
            applicationWillResignActive();
        }
        break;
    case Activity::FocusGained:
        if (!m_active && !m_background) {
            applicationDidBecomeActive();
        }
        break;
    case Activity::Iconified:
        if (!m_background) {
            if (m_active) {
                applicationWillResignActive();
            }
            applicationDidEnterBackground();
        }
        break;
    case Activity::Restored:
        if (m_background) {
            applicationWillEnterForeground();
            applicationDidBecomeActive();
        }
        break;
    }
}

void AppController::quit()
{
    if (m_active) {
        applicationWillResignActive();
    }
    applicationWillTerminate();
}

bool AppController::handleOpenURL(const std::string &url)
{
    m_layer.platformHandleUrl(url);
    return host::MessagingSdk::shared().handleOpenURL(url, this);
}

bool AppController::openURL(const std::string &url, const std::string &sourceApplication,
                            const std::string &annotation)
{
    m_layer.platformOpenUrl(url, sourceApplication, annotation);
    return host::MessagingSdk::shared().handleOpenURL(url, this);
}

void AppController::onReq(const host::MessagingRequest &request)
{
    if (request.kind == host::MessagingRequest::Kind::LaunchFromMessaging) {
        std::fprintf(stderr, "AppController: opened from the messaging app\n");
    }
}

void AppController::onResp(const host::MessagingResponse &response)
{
    if (response.kind != host::MessagingResponse::Kind::SendMessage) {
        return;
    }
    const int result = response.errorCode == 0 ? 1 : 0;
    if (result == 0) {
        std::fprintf(stderr, "分享失败， errorCode:%d, errorMsg: %s\n", response.errorCode, response.errorText.c_str());
    } else {
        m_layer.onShareSuccess();
    }
    char payload[32];
    std::snprintf(payload, sizeof payload, "{\"result\":%d}", result);
    Game_CallBack::Call_back(kShareResultEvent, payload);
}
