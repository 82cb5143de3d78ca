// The login steps the two publisher-account channels ("2001" and "4001") share: an automatic login
// 4 seconds after the start from the saved session, or the account login screen as a form sheet; the
// change-account notice "CLOSEHUG" cancels a pending automatic login and opens the screen. Logout
// forgets the account. Main thread.
#pragma once

#include "Business/AllChannel/TZMGBaseChannelSingleton.h"

#include "dispatch/Timer.h"

#include <memory>

class TZMGAccountChannelSingleton : public TZMGBaseChannelSingleton
{
public:
    static constexpr double kAutoLoginSeconds = 4.0;
    static constexpr const char *kChangeAccountNotification = "CLOSEHUG";

    // Auto-login when allowed and the host has a user id; otherwise the login screen at once.
    void startLogin(bool autoLogin) override;
    // The timer's target: hands the saved session's record to the host.
    void delay();
    // On "CLOSEHUG": cancels a pending auto-login and shows the login screen.
    void changeAcount();
    void startLogout() override { clearAccount(); }
    // These channels have no user centre.
    void enterUserCenter() override {}

    // The account login screen in a new navigation controller, presented as a form sheet that flips in
    // over the window's root screen.
    static void presentLoginScreen();

    // The last auto-login timer scheduled; it stays set after firing.
    std::shared_ptr<host::Timer> delayTime;

    // Cancels a pending auto-login (tests).
    void resetLoginForTesting();

protected:
    TZMGAccountChannelSingleton() = default;
    // The App Store channel logs the home directory at each login start and records the auto-login
    // event "110022"; the own channel does neither.
    virtual bool announcesAutoLogin() const = 0;

private:
    int m_changeAccountObserver = 0;
};
