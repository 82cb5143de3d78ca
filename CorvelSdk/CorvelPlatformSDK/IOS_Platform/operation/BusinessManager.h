// The developer layer's coordinator: its initialisation after the network test (first-start activation,
// the documents resource reset), the login state, the login reply, the game start, and the game's
// requests through the callback table (area, role name, payment, announcements, web views, the server
// pipeline). Reached through Corvel_Singleton. Main thread, except where said.
#pragma once

#include "common/utils/CVLog.h"

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>

struct PayInfo;
class CVViewController;

namespace host {
namespace ui {
class ProgressIndicator;
}
} // namespace host

class BusinessManager
{
public:
    enum State
    {
        kStateNone = 0,
        kStateInit = 1,
        kStateRunning = 2,
        kStateLoggedOut = 3,
    };
    // The user-default key kept once the activation succeeded, and its value.
    static const char *const kFirstStartKey;
    // Seconds the auto-login waits before its request.
    static constexpr double kAutoLoginDelaySeconds = 2.0;
    // The name and the reasons of the initialisation error.
    static const char *const kInitError;
    static const char *const kVersionFileError;
    static const char *const kResCreateError;
    // The name and the reason (what the player is shown) of a login whose reply carries no access token.
    static const char *const kLoginError;
    static const char *const kNoAccessTokenReason;

    // state = 1, the activation once per install, then the documents resource check; raises the
    // initialisation error (a PlatformException named kInitError).
    void Init();
    // Undoes a patch swap cut short, then resets the documents resource copy when the bundle's version is
    // newer, when the documents hold none or one that cannot be read, or when the undo failed; then posts
    // `callback` to the main thread. Raises the initialisation error only for what the bundle holds or
    // a copy that cannot be made.
    void UnzipRes(std::function<void()> callback);
    // Replaces the documents' "res" with one holding only the bundle's version file, all or nothing
    // (PatchInstaller::resetToBundle). Any thread, while nothing reads the resources.
    void refreshDocRes();
    // Fills every entry of the game's callback table with the layer's own (a neutral fill is replaced).
    void Init_PlatformCallBack();

    void AsyncAutoLogin(const std::string &authValue, int authValueType, const std::string &accessToken,
                        const std::string &appId, bool showProgress, std::function<void()> success,
                        std::function<void()> fail);
    // Whether a login reply carries an access token (a non-empty text or number under "accessToken").
    static bool carriesAccessToken(const Json::Value &reply);
    // Raises the failed login (a PlatformException named kLoginError) for a reply without an access
    // token; every login path calls it on its reply before the reply reaches DealLoginInfo.
    static void requireAccessToken(const Json::Value &reply);
    // Takes a login reply into the session and goes on with the start-up. A reply without an access token
    // changes nothing (it is logged).
    void DealLoginInfo(const Json::Value &reply);
    // The game's view becomes the window's root and the engine runs.
    void StartGame();

    // The callback table's requests.
    const char *onAreaSelected(int area);
    int ChekcRoleName(const std::string &name);
    void exit();
    void openMemberCenter();
    void showAnnounce(int x, int y, int width, int height, bool showVB, bool showHB, int area, int announceType);
    void CloseWebView();
    void onPay(const std::string &productId);
    std::string serverPipeline(const std::string &path);

    // A finished payment: native event 6, statistics, then the order is recorded and every stored order
    // posted.
    void charge(const PayInfo &payInfo, const CVText &receipt);
    void RunCallBack();

    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    const std::string &gameAreas() const { return m_gameAreas; }

    // State 0, no areas, no indicator (a test's clean slate).
    void reset();

private:
    // The completion of Init, on the main thread.
    void initFinished();
    // The auto-login's indicator off the root view, which takes touches again.
    void closeLoginProgress();

    std::string m_gameAreas;
    void (BusinessManager::*m_completion)() = nullptr;
    int m_state = kStateNone;

    // The answer of onAreaSelected, valid until the next one.
    std::string m_areaAnswer;
    std::shared_ptr<host::ui::ProgressIndicator> m_loginProgress;
    // The screen that carries the game's view.
    std::shared_ptr<CVViewController> m_gameController;
};
