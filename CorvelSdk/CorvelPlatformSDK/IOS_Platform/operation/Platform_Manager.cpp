/*
 * Drives the application from launch to the start of the game and handles the alerts, web view,
 * share sheet and progress texts shown on the way. Start() leads to Init(), which checks the
 * network and hands over to the BusinessManager; alert answers come back through one handler that
 * goes by the alert's tag and may retry, update, exit or run Init() again. Download and unpacking
 * are followed by repeating timers that share one poll slot, so starting a stage ends the poll of
 * the one before. Progress updates reach the start screen through the main queue.
 */
#include "operation/Platform_Manager.h"

#include "Download/DownLoadManager.h"
#include "UI/CVWebViewController.h"
#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/NetUtils.h"
#include "common/utils/PlatformException.h"
#include "device/DeviceProfile.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "operation/BusinessManager.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/StatisticsDelegate.h"
#include "operation/WechatManager.h"
#include "platform/linux/CCInfoPlist.h"
#include "process/ProcessExit.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"
#include "webApi/http/CVHttpMethod.h"

#include <cstdio>

using host::ui::Rect;

namespace {

const char *const kSplashKey = "Show Corvel Splash";
const char *const kTextSetKey = "Text_Set";

BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

DownLoadManager *downloads()
{
    return Corvel_Singleton<DownLoadManager>::GetInstancePtr();
}

void runStartGame()
{
    business()->StartGame();
}

// A value for the address: percent-escaped, so that "&", "#", spaces or Chinese in it cannot break the
// query. A value never set is sent empty.
std::string queryValue(const CVText &value)
{
    return CVHttpMethod::encodeToPercentEscapeString(value.value_or(std::string()));
}

} // namespace

Platform_Manager *Platform_Manager::sharePlatformManager()
{
    // Allocated once and not deleted here, so the `this` captured by the timers, alerts and queued
    // tasks below stays valid after the call that made them returns.
    static Platform_Manager *instance = new Platform_Manager();
    return instance;
}

host::ui::ViewController *Platform_Manager::rootViewController() const
{
    return _rootwindow ? _rootwindow->rootViewController() : nullptr;
}

std::shared_ptr<Login_Frame> Platform_Manager::startScreen() const
{
    // Below system version 6.0 the start screen's view hangs in the window without being its root.
    if (host::ui::ViewController *root = rootViewController()) {
        if (auto *screen = dynamic_cast<Login_Frame *>(root))
            return std::static_pointer_cast<Login_Frame>(screen->shared_from_this());
        // Another screen is the root, so there is no start screen to update; callers test for null
        // and skip the step.
        return nullptr;
    }
    return Login_Frame::current();
}

void Platform_Manager::Start()
{
    CVCommonData::sharedInstance()->initData();
    StatisticsDelegate::GetNowDelegate()->didFinishLaunchingWithOptions();
    CorvelDelegate::GetNowDelegate()->didFinishLaunchingWithOptions();
    StatisticsDelegate::GetNowDelegate()->onEventActionID("1");
    StatisticsDelegate::GetNowDelegate()->onEventActionID("2");
    // Only the key's presence counts, not its value. With it Init() waits kSplashSeconds; a second
    // Start() during the wait replaces the pending timer, so Init() runs once for the two.
    if (tern2d::CCInfoPlist::hasKey(kSplashKey)) {
        stopTimer(m_splashTimer);
        m_splashTimer = host::Timer::schedule(kSplashSeconds, false, [this](host::Timer &) {
            m_splashTimer.reset();
            Init();
        });
    } else {
        Init();
    }
}

void Platform_Manager::Init()
{
    // Cleared on entry, so that when the network check below fails, the retry button finds it
    // false and runs Init() again.
    Is_init = false;
    if (std::shared_ptr<Login_Frame> screen = startScreen()) {
        screen->ChangeBgFrame("Login_Bg");
        screen->enableLoginBtn();
    }
    if (!NetUtils::isConnectedToNetwork()) {
        alertNetTip();
        return;
    }
    _webView.reset();
    // Set before the BusinessManager runs: from here on, dismissing an alert no longer restarts
    // the start-up through the last lines of alertViewClickedButtonAtIndex().
    Is_init = true;
    // An unreadable version file or a resource folder that cannot be made stops the start-up; the
    // player is told why and can only close the app.
    try {
        business()->Init();
    } catch (const PlatformException &error) {
        CVCommonUtils::LogException(error);
        alertApplicationCloseTip(error.reason());
    } catch (const std::exception &error) {
        CVCommonUtils::LogException(error);
        alertApplicationCloseTip(error.what());
    }
}

// The handler reads index 0 as `cancel` and 1 as `other`; an empty `other` leaves a single button.
// The tag decides what an answer does.
void Platform_Manager::showAlert(const CVText &message, const std::string &cancel, const std::string &other, int tag)
{
    std::vector<std::string> others;
    if (!other.empty())
        others.push_back(other);
    std::shared_ptr<host::ui::AlertView> alert = host::ui::AlertView::create(std::nullopt, message, cancel, others);
    alert->setTag(tag);
    // A raw pointer, because an alert whose own handler held a shared_ptr to it would keep itself
    // alive.
    host::ui::AlertView *raw = alert.get();
    // The alert is alive while it reports its own dismissal.
    alert->setDismissHandler([this, raw](int index) { alertViewClickedButtonAtIndex(*raw, index); });
    alert->show();
}

void Platform_Manager::alertNetTip()
{
    showAlert(std::string("网络连接错误"), "退出", "重试", kNetAlertTag);
}

void Platform_Manager::alertApplicationCloseTip(const std::string &message)
{
    showAlert(message, "确定", std::string(), kCloseAlertTag);
}

void Platform_Manager::alertTip(const std::string &message)
{
    showAlert(message, "确定", std::string(), 0);
}

// The tag chooses between the forced and the optional update: index 1 updates in both, while index
// 0 exits for the forced one and goes on to the game update check for the other.
void Platform_Manager::alertAppUpdate(const std::string &message, int tag)
{
    showAlert(message, "稍后更新", "立即更新", tag);
}

void Platform_Manager::ExitAppliaction()
{
    host::ProcessExit::exit(0);
}

// Cases that end in `break` reach the Is_init check at the bottom; those that exit return first,
// so nothing more runs here even if the exit call comes back.
void Platform_Manager::alertViewClickedButtonAtIndex(const host::ui::AlertView &alert, int index)
{
    switch (alert.tag()) {
    case kNetAlertTag:
        if (index == 0) {
            ExitAppliaction();
            return;
        }
        if (!NetUtils::isConnectedToNetwork()) {
            alertNetTip();
            return;
        }
        break;
    case kCloseAlertTag:
        if (index == 0) {
            ExitAppliaction();
            return;
        }
        break;
    case kAppForceUpdateTipViewTag:
    case kAppNonForceUpdateTipViewTag:
        if (index == 1) {
            downloads()->updateAPP();
            ExitAppliaction();
            return;
        }
        if (alert.tag() == kAppForceUpdateTipViewTag) {
            ExitAppliaction();
            return;
        }
        downloads()->checkGameUpdate(&runStartGame);
        break;
    default:
        break;
    }
    if (!Is_init)
        Init();
}

void Platform_Manager::openWebpage(const std::string &url)
{
    CVUserSession *session = CVUserSession::sharedInstance();
    CVCommonData *common = CVCommonData::sharedInstance();
    // The url may already carry a query: "page" becomes "page?accessToken=..." and "page?id=1"
    // becomes "page?id=1&accessToken=...".
    std::string address = url + (url.find('?') == std::string::npos ? "?" : "&");
    address += "accessToken=" + queryValue(session->accessToken()) + "&roleId=" + queryValue(session->roleId()) +
               "&roleName=" + queryValue(session->roleName()) + "&gameCode=" + queryValue(common->gameCode()) +
               "&area=" + std::to_string(session->areaId()) + "&site=" + queryValue(common->site()) +
               "&channel=" + queryValue(common->channel());
    host::ui::ViewController *root = rootViewController();
    if (!root) {
        CVLog("openWebpage: no screen to show the page over");
        return;
    }
    std::shared_ptr<CVWebViewController> page = CVWebViewController::create(address);
    page->setModalPresentationStyle(host::ui::ViewController::PresentationStyle::FullScreen);
    root->presentViewController(page, true);
}

float Platform_Manager::webViewScale()
{
    return host::DeviceProfile::current().scale;
}

// The rectangle is divided by the screen scale before use: at scale 2, an x of 100 and a width of
// 640 become 50 and 320.
void Platform_Manager::ShowWebView(const char *url, int x, int y, int width, int height, bool showVB, bool showHB)
{
    const float scale = webViewScale();
    std::shared_ptr<host::ui::WebView> view =
        host::ui::WebView::create(Rect{x / scale, y / scale, width / scale, height / scale});
    view->setBackgroundColor(host::ui::Color::clear());
    // Each flag hides its own indicator only: the page scrolls either way.
    view->setShowsScrollIndicators(showVB, showHB);
    // Closes the page shown before, so at most one web view is held. It must come before the
    // assignment, which would otherwise drop the reference needed to take the old view off the
    // screen.
    CloseWebView();
    _webView = view;
    if (host::ui::ViewController *root = rootViewController())
        root->view()->addSubview(view);
    else if (_rootwindow)
        _rootwindow->addSubview(view);
    view->loadRequest(url ? url : "");
}

void Platform_Manager::CloseWebView()
{
    if (!_webView)
        return;
    _webView->stopLoading();
    _webView->removeFromSuperview();
    _webView.reset();
}

void Platform_Manager::onShareType(int type, const std::string &url, const std::string &icon,
                                   const std::string &title, const std::string &content)
{
    // Kept until the sheet is answered, since its handler gets only the button index; a later call
    // overwrites them.
    _shareType = type;
    _shareUrl = url;
    _shareIcon = icon;
    _shareTitle = title;
    _shareContent = content;
    std::shared_ptr<host::ui::ActionSheet> sheet =
        host::ui::ActionSheet::create(std::string("分享到："), {"会话", "朋友圈", "收藏"}, std::string("取消"));
    sheet->setTag(kShareSheetTag);
    host::ui::ActionSheet *raw = sheet.get();
    sheet->setDismissHandler([this, raw](int index) { actionSheetClickedButtonAtIndex(*raw, index); });
    sheet->show();
}

void Platform_Manager::actionSheetClickedButtonAtIndex(const host::ui::ActionSheet &sheet, int index)
{
    // Cancel and negative indexes share nothing. Other indexes go on unchanged, so the order of
    // the labels in onShareType() decides what shareForType() receives.
    if (sheet.tag() != kShareSheetTag || index < 0 || index == sheet.cancelButtonIndex())
        return;
    WechatManager::sharedInstance()->shareForType(_shareType, _shareUrl, _shareIcon, _shareTitle, _shareContent,
                                                  index);
}

void Platform_Manager::onShareSuccess()
{
    // The exception is caught inside the task, because the task runs on a background queue, where
    // the caller of this method could not catch it.
    host::GlobalQueue::shared().post([] {
        try {
            CVWebApi().shareSuccess();
        } catch (const std::exception &error) {
            CVCommonUtils::LogException(error);
        }
    });
}

void Platform_Manager::SetProgressNum(int percent)
{
    const std::string text = Login_Frame::percentText(percent);
    // The screen is looked up on the main thread, which owns the view tree; on the main thread this runs
    // at once.
    host::MainQueue::shared().runSync([this, text] {
        if (std::shared_ptr<Login_Frame> screen = startScreen())
            screen->realUpdate(text);
    });
}

void Platform_Manager::UpdateZipNum(int percent)
{
    const int archives = _ZipNum;
    // Without a count of archives the current one's percentage is all there is to show.
    if (archives <= 0) {
        SetProgressNum(percent);
        return;
    }
    // Each archive is an equal share of 100, and _NowNum counts the shares already complete: with
    // 4 archives, _NowNum 1 and percent 50 the sum is 25 + 12.5, passed on as 37 after the cast.
    const float combined = 100.0f / archives * _NowNum + static_cast<float>(percent) / archives;
    SetProgressNum(static_cast<int>(combined));
}

void Platform_Manager::StartZipUpdate()
{
    host::MainQueue::shared().post([this] {
        if (std::shared_ptr<Login_Frame> screen = startScreen())
            screen->ShowUpdateUnZip();
    });
}

CVText Platform_Manager::GetInfoTextByIndex(int index) const
{
    const std::vector<std::string> texts = tern2d::CCInfoPlist::stringArrayForKey(kTextSetKey);
    // The negative test comes before the cast, which would turn -1 into a huge size. Three texts
    // accept 0 to 2; an empty list gives null for every index.
    if (index < 0 || static_cast<size_t>(index) >= texts.size())
        return std::nullopt;
    return texts[static_cast<size_t>(index)];
}

void Platform_Manager::stopTimer(std::shared_ptr<host::Timer> &timer)
{
    if (timer)
        timer->invalidate();
    timer.reset();
}

void Platform_Manager::NetThreadStart()
{
    if (std::shared_ptr<Login_Frame> screen = startScreen())
        screen->ShowDownLoad();
    stopTimer(m_pollTimer);
    stopTimer(m_tipTimer);
    m_pollTimer = host::Timer::schedule(kPollSeconds, true, [this](host::Timer &) {
        if (downloads()->UpdteFinish()) {
            stopTimer(m_pollTimer);
            stopTimer(m_tipTimer);
        }
    });
    auto showTip = [this] {
        if (std::shared_ptr<Login_Frame> screen = startScreen())
            screen->SetDownTips(downloads()->Getromdomstr());
    };
    // Shown at once, as the repeating timer first fires only after kTipSeconds.
    showTip();
    m_tipTimer = host::Timer::schedule(kTipSeconds, true, [showTip](host::Timer &) { showTip(); });
}

void Platform_Manager::ThreadStart()
{
    if (std::shared_ptr<Login_Frame> screen = startScreen())
        screen->ShowUnZipRes();
    // Set before the poll starts: a tick that found it false would take the unpacking as finished
    // and run the callback.
    _Is_InTread = true;
    stopTimer(m_pollTimer);
    m_pollTimer = host::Timer::schedule(kPollSeconds, true, [this](host::Timer &) { Threadloop(); });
}

void Platform_Manager::Threadloop()
{
    if (_Is_InTread)
        return;
    // Stopped before RunCallBack(), so later ticks cannot run the callback again and a poll that
    // it starts in the same slot is not cancelled here.
    stopTimer(m_pollTimer);
    if (std::shared_ptr<Login_Frame> screen = startScreen())
        screen->HideUpdateView();
    business()->RunCallBack();
}

void Platform_Manager::NetUpdate()
{
    stopTimer(m_pollTimer);
    m_pollTimer = host::Timer::schedule(kPollSeconds, true, [this](host::Timer &) {
        if (downloads()->downloadsDone()) {
            // Stopped before StartUnZip(), so a later tick cannot start the unpacking twice and a
            // poll begun during that call survives.
            stopTimer(m_pollTimer);
            downloads()->StartUnZip();
        }
    });
}

void Platform_Manager::reset()
{
    stopTimer(m_splashTimer);
    stopTimer(m_pollTimer);
    stopTimer(m_tipTimer);
    CloseWebView();
    Is_init = false;
    _Is_InTread = false;
    _ZipNum = 0;
    _NowNum = 0;
    _rootwindow = nullptr;
    _shareType = 0;
    _shareUrl.clear();
    _shareIcon.clear();
    _shareTitle.clear();
    _shareContent.clear();
}
