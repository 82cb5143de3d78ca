/*
 * Chooses between an automatic login and the login screen. startLogin arms a one-shot timer; when
 * it fires, delay reads the saved session and either gives the host's delegate a record or falls
 * back to the screen. The wait is bracketed by beginLoginHandOver and endLoginHandOver, so delay,
 * changeAcount and the test reset each close it.
 */
#include "Business/AllChannel/TZMGAccountChannelSingleton.h"

#include "Business/Account/LoginHandOver.h"
#include "Business/AllChannel/ChannelScreens.h"
#include "Business/AllChannel/SdkEventText.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/NotificationCenter.h"
#include "fs/AppPaths.h"
#include "log/LogLevel.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

#include <cstdio>

void TZMGAccountChannelSingleton::startLogin(bool autoLogin)
{
    if (announcesAutoLogin())
        host::debugLog("%s(%d): %s", __func__, __LINE__, host::AppPaths::homeDir().c_str());
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    if (!autoLogin || vesk::isNilOrEmpty(info->userID())) {
        presentLoginScreen();
        return;
    }
    if (announcesAutoLogin())
        Tzlib::onEvent(vesk::flowEventText("110022", "使用保存的uid、token发起自动登录请求"));
    // Without a delegate there is nobody to take the record, so neither the timer nor the login
    // screen is started.
    if (!info->delegate())
        return;
    // One observation for the adapter's life, however many logins start.
    if (m_changeAccountObserver == 0) {
        // Both account channels may have observed in a process whose host changed its channel: only the
        // current channel's adapter answers.
        m_changeAccountObserver = host::NotificationCenter::defaultCenter().addObserver(kChangeAccountNotification, [this] {
            if (TZMGGlobleChannelFunction::adapterForChannel(TZMGGameInfo::sharedInstance()->channelID()) == this)
                changeAcount();
        });
    }
    // A second start replaces the pending one, so the host gets one record.
    if (delayTime)
        delayTime->invalidate();
    vesk::beginLoginHandOver();
    // The session is not captured here: delay reads token and uid when the timer fires, so a
    // change during the four seconds counts.
    delayTime = host::Timer::schedule(kAutoLoginSeconds, false, [this](host::Timer &) { delay(); });
}

void TZMGAccountChannelSingleton::delay()
{
    // Comes before the early return below, so the hand-over is closed on both outcomes.
    vesk::endLoginHandOver();
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    const vesk::Text token = info->token();
    const vesk::Text uid = info->uid();
    // Without a saved session the record would carry "(null)" for the player: sign in on the screen.
    if (vesk::isNilOrEmpty(token) || vesk::isNilOrEmpty(uid)) {
        host::debugLog("%s(%d): no saved session; the login screen instead", __func__, __LINE__);
        presentLoginScreen();
        return;
    }
    const Json::Value record = packageJsonDataWithToken(token, uid, info->loginType());
    // Fetched again, because the delegate seen by startLogin may have been replaced or unset
    // during the wait; with none, the record goes nowhere.
    if (auto delegate = info->delegate())
        delegate->userLoginSuccessWithVerifyData(record);
    host::debugLog("%s(%d): %s", __func__, __LINE__, vesk::textOrNull(info->userAccount()).c_str());
}

void TZMGAccountChannelSingleton::changeAcount()
{
    if (delayTime)
        delayTime->invalidate();
    // Runs whether or not a timer was pending, since the notice can also arrive after the
    // automatic login has finished.
    vesk::endLoginHandOver();
    Tzlib::onEvent(vesk::pageActionText("PB07", "MQH"));
    presentLoginScreen();
}

void TZMGAccountChannelSingleton::presentLoginScreen()
{
    host::ui::ViewController *presenter = host::ui::Window::main().rootViewController();
    if (!presenter) {
        std::fprintf(stderr, "vesk: no root screen to present the login screen over\n");
        return;
    }
    std::shared_ptr<host::ui::ViewController> screen = vesk::makeLoginScreen();
    if (!screen)
        return;
    auto navigation = host::ui::NavigationController::create(screen);
    navigation->setModalPresentationStyle(host::ui::ViewController::PresentationStyle::FormSheet);
    navigation->setModalTransitionStyle(host::ui::ViewController::TransitionStyle::FlipHorizontal);
    presenter->presentViewController(navigation, true);
}

void TZMGAccountChannelSingleton::resetLoginForTesting()
{
    if (delayTime)
        delayTime->invalidate();
    vesk::endLoginHandOver();
    // Puts delayTime back to null, as before the first login; the notification observer stays
    // registered.
    delayTime.reset();
}
