// The front object of the developer layer: it owns the application window on the layer's behalf and
// shows every native screen, alert, embedded web view, share sheet and progress display of the layer.
// Its Start runs the start-up: common data, the statistics and platform delegates, the network test,
// then the business manager. Main thread, except SetProgressNum, UpdateZipNum and StartZipUpdate.
#pragma once

#include "common/utils/CVLog.h"

#include <atomic>
#include <memory>
#include <string>

namespace host {
class Timer;
namespace ui {
class ActionSheet;
class AlertView;
class ViewController;
class WebView;
class Window;
} // namespace ui
} // namespace host

class Login_Frame;

class Platform_Manager
{
public:
    // Alert tags.
    static constexpr int kNetAlertTag = 1;
    static constexpr int kCloseAlertTag = 2;
    static constexpr int kAppForceUpdateTipViewTag = 4;
    static constexpr int kAppNonForceUpdateTipViewTag = 5;
    static constexpr int kShareSheetTag = 11;
    // Seconds the splash delays the initialisation; the polls' interval; the tips' interval.
    static constexpr double kSplashSeconds = 2.0;
    static constexpr double kPollSeconds = 0.1;
    static constexpr double kTipSeconds = 15.0;

    static Platform_Manager *sharePlatformManager();

    host::ui::Window *rootwindow() const { return _rootwindow; }
    void setRootwindow(host::ui::Window *window) { _rootwindow = window; }

    // The start-up; Init runs now, or kSplashSeconds later when "Show Corvel Splash" is set.
    void Start();
    // The network test and the hand-over to the business manager. An initialisation error of the
    // business manager shows the close alert with its reason.
    void Init();

    void alertNetTip();
    // The message with one button "确定", which ends the process.
    void alertApplicationCloseTip(const std::string &message);
    // The message with one button "确定".
    void alertTip(const std::string &message);
    // The application update alert: "稍后更新" and "立即更新", answered by the tag (4 required, 5 optional).
    void alertAppUpdate(const std::string &message, int tag);
    // Ends the process with status 0.
    void ExitAppliaction();

    // The full-screen web page of the address with the player's parameters appended (each escaped).
    void openWebpage(const std::string &url);
    // A web view over the current screen; the numbers are pixels. A second replaces the first.
    void ShowWebView(const char *url, int x, int y, int width, int height, bool showVB, bool showHB);
    void CloseWebView();
    // Stores the share and opens the share sheet.
    void onShareType(int type, const std::string &url, const std::string &icon, const std::string &title,
                     const std::string &content);
    // Reports a completed share to the developer server, off the main thread.
    void onShareSuccess();

    // The start screen's progress: the percentage (any thread, waits until it shows), the combined
    // unpack percentage of the current archive (any thread), the download panel with its polls, and the
    // unpack title (any thread, does not wait).
    void SetProgressNum(int percent);
    void UpdateZipNum(int percent);
    void NetThreadStart();
    void StartZipUpdate();
    // The element of "Text_Set"; null past its end.
    CVText GetInfoTextByIndex(int index) const;

    // The unpack-only and patch-only polling variants.
    void ThreadStart();
    void Threadloop();
    void NetUpdate();
    void SetIsInThread(bool inThread) { _Is_InTread = inThread; }

    // Alert and share-sheet answers.
    void alertViewClickedButtonAtIndex(const host::ui::AlertView &alert, int index);
    void actionSheetClickedButtonAtIndex(const host::ui::ActionSheet &sheet, int index);

    int ZipNum() const { return _ZipNum; }
    void setZipNum(int count) { _ZipNum = count; }
    int NowNum() const { return _NowNum; }
    void setNowNum(int count) { _NowNum = count; }
    int shareType() const { return _shareType; }
    bool isInit() const { return Is_init; }
    bool isInThread() const { return _Is_InTread; }
    const std::shared_ptr<host::ui::WebView> &webView() const { return _webView; }

    // The window's root screen, and the start screen (the root when it is one, otherwise the last made).
    host::ui::ViewController *rootViewController() const;
    std::shared_ptr<Login_Frame> startScreen() const;
    // The scale ShowWebView divides the game's pixels by: the screen's, whatever its size (a list of the
    // doubled phones' and tablets' sizes would take a taller phone's pixels for points).
    static float webViewScale();

    // Stops the polls and forgets the web view, the share and the window (a test's clean slate).
    void reset();

private:
    Platform_Manager() = default;
    // Shows an alert whose answer comes back here.
    void showAlert(const CVText &message, const std::string &cancel, const std::string &other, int tag);
    void stopTimer(std::shared_ptr<host::Timer> &timer);

    std::shared_ptr<host::ui::WebView> _webView;
    std::atomic<bool> _Is_InTread{false};
    std::atomic<int> _ZipNum{0};
    std::atomic<int> _NowNum{0};
    bool Is_init = false;
    host::ui::Window *_rootwindow = nullptr;
    int _shareType = 0;
    std::string _shareUrl, _shareIcon, _shareTitle, _shareContent;

    std::shared_ptr<host::Timer> m_splashTimer;
    std::shared_ptr<host::Timer> m_pollTimer;
    std::shared_ptr<host::Timer> m_tipTimer;
};

// The shared platform manager, set before main runs.
extern Platform_Manager *platformManager;
