// An alert holds the window, as a person meets it: `vantor` of the developer build in a window on a
// virtual display, driven through synthetic X input, with the developer's server on loopback. The demo
// account with a wrong password brings up the alert 账号或密码错误; a click on the login form beside it, a
// typed letter, Tab, Return, the wheel, Escape and Backspace then change nothing and log nobody in, and
// the alert's 确定 still takes it away. A press on 登录 held while the alert comes ends in nothing, and so
// does a quick second click there once the alert came under the pointer, or once a click on the alert's
// 确定 took it away from over 登录.
#include "DeveloperServer.h"
#include "DeveloperStandIn.h"
#include "WindowGameTest.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {

using namespace windowgame;

class AlertHoldsTheWindowTest : public WindowGameTest
{
protected:
    ::testing::AssertionResult showing(const std::string &screen)
    {
        return showsGolden("app/alert_holds/" + screen + ".png");
    }

    // Starts the game on the developer server and types the demo account and a wrong password into its
    // login form, which it answers as it stood before the keys came (none when no login screen came).
    std::optional<LoginForm> typeAWrongLogin()
    {
        launch({"--developer-server", "127.0.0.1:" + std::to_string(server.port())});
        const std::optional<LoginForm> form = settledLoginForm();
        if (form) {
            tap(kWidth / 2, form->accountY);
            input.type(kAccount);
            press(XK_Tab);
            input.type("abc");
        }
        return form;
    }

    // Escape: the keyboard goes and the form, answered in `form`, comes back down to where it stood before
    // the keys came (`start`).
    void hideTheKeyboard(const LoginForm &start, std::optional<LoginForm> &form)
    {
        press(XK_Escape);
        ASSERT_TRUE(waitFor([&] { return !showsKeyboardPanel(capture(), scale); }, 30)) << "the keyboard stays";
        form = settledLoginForm();
        ASSERT_TRUE(form && place) << "no login form";
        ASSERT_EQ(form->buttonY, start.buttonY) << "the form is not back down";
    }

    // With the alert gone, the password field's "abc" replaced by the right password and Return: the
    // second login the server hears is that one, so nothing went out from behind the alert before it.
    void logInRightAfterTheWrongOne(const LoginForm &form)
    {
        tap(kWidth / 2, form.passwordY);
        for (int i = 0; i < 3; ++i)
            press(XK_BackSpace);
        input.type(kPassword);
        press(XK_Return);
        ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user/login").size() >= 2; }, 60)) << readAll(log);
        const loopbackhttp::RecordedRequest login = server.requestsTo("/user/login")[1];
        EXPECT_EQ(devserver::DeveloperServer::formField(login, "authValue"), kAccount);
        EXPECT_EQ(devserver::DeveloperServer::formField(login, "passwd"), kPassword);
    }

    static constexpr const char *kAccount = devserver::DeveloperStandIn::kDemoAccount;
    static constexpr const char *kPassword = devserver::DeveloperStandIn::kDemoPassword;
    devserver::DeveloperServer server;
    devserver::DeveloperStandIn standIn{server};
};

TEST_F(AlertHoldsTheWindowTest, ClicksKeysAndTheWheelBesideTheAlertChangeNothingAndItsButtonStillAnswers)
{
    const std::optional<LoginForm> form = typeAWrongLogin();
    ASSERT_TRUE(form) << "no login screen\n" << readAll(log);
    press(XK_Return);
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user/login").size() == 1; }, 60))
        << "the login never reached the server\n" << readAll(log);
    ASSERT_TRUE(showing("alert")) << "no alert for the wrong password\n" << readAll(log);

    // The account field lies just above the alert: a click on it, a letter, Tab to the password, Return
    // to log in, and the wheel over the form.
    tap(kWidth / 2, form->accountY);
    input.type("x");
    press(XK_Tab);
    press(XK_Return);
    turnWheel(kWidth / 2, form->accountY, 3);
    ASSERT_TRUE(showing("alert")) << "the window under the alert changed";
    // Escape and Backspace neither: the alert goes only by its button.
    press(XK_Escape);
    press(XK_BackSpace);
    ASSERT_TRUE(showing("alert")) << "the alert went without its button";

    // 确定, the alert's one button, across the middle of its lower edge: the form as it was, nothing
    // edited (the keyboard panel would have covered 确定).
    tap(kWidth / 2, 274);
    ASSERT_TRUE(showing("after-alert")) << "the alert did not go, or the form changed under it";
    EXPECT_EQ(server.requestsTo("/user/login").size(), 1u) << "a login went out from behind the alert";

    // The form takes the keys again: the right password logs in, and it is the next login sent.
    ASSERT_NO_FATAL_FAILURE(logInRightAfterTheWrongOne(*form));
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

TEST_F(AlertHoldsTheWindowTest, APressOnTheLoginButtonWhenTheAlertComesEndsInNothing)
{
    const std::optional<LoginForm> start = typeAWrongLogin();
    ASSERT_TRUE(start) << "no login screen\n" << readAll(log);
    // The form stands lifted over the keyboard: the button is pressed there and held while Return sends the
    // wrong password. The alert comes, the form goes back down, and the pointer follows the button there
    // (under the alert's 确定) before it is let go.
    const std::optional<LoginForm> lifted = settledLoginForm();
    ASSERT_TRUE(lifted && place) << "no login form over the keyboard";
    input.moveTo(place->x + kWidth / 2 * scale, place->y + lifted->buttonY * scale);
    input.button(1, true);
    input.sync();
    press(XK_Return);
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user/login").size() == 1; }, 60))
        << "the login never reached the server\n" << readAll(log);
    EXPECT_TRUE(showing("alert")) << "no alert for the wrong password, or the button still looks pressed";
    input.moveTo(place->x + kWidth / 2 * scale, place->y + start->buttonY * scale);
    input.button(1, false);
    input.sync();
    ASSERT_TRUE(showing("alert")) << "the release took the alert away, or the window under it changed";

    // Had the release logged in behind the alert, its login would come before the right one.
    tap(kWidth / 2, 274);
    ASSERT_TRUE(showing("after-alert")) << "the alert did not go, or the form changed under it";
    ASSERT_NO_FATAL_FAILURE(logInRightAfterTheWrongOne(*start));
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// A double click on 登录 with the keyboard hidden: the alert its first click brings up lies over 登录 (its
// 确定 there), and the second click, a moment after the alert showed, reaches nothing, neither 确定 nor
// the button under it. A click on 确定 elsewhere then closes the alert.
TEST_F(AlertHoldsTheWindowTest, AQuickSecondClickWhereTheAlertCameReachesNothing)
{
    const std::optional<LoginForm> start = typeAWrongLogin();
    ASSERT_TRUE(start) << "no login screen\n" << readAll(log);
    std::optional<LoginForm> form;
    ASSERT_NO_FATAL_FAILURE(hideTheKeyboard(*start, form));
    // The alert's box across the button: light where the button is blue.
    const auto alertShows = [&](const host::RgbaImage &image) {
        if (image.width < kWidth * scale || image.height < kHeight * scale)
            return false;
        for (const int x : {40, kWidth - 40})
            for (const int y : {form->buttonY - 16, form->buttonY + 4}) {
                const uint8_t *p = image.pixels.data() + (static_cast<size_t>(y * scale) * image.width + x * scale) * 4;
                if (p[0] < 220 || p[1] < 220 || p[2] < 220)
                    return false;
            }
        return true;
    };
    ASSERT_FALSE(alertShows(capture()));

    using SteadyClock = std::chrono::steady_clock;
    input.moveTo(place->x + kWidth / 2 * scale, place->y + form->buttonY * scale);
    input.sync();
    const SteadyClock::time_point firstPressed = SteadyClock::now();
    input.button(1, true);
    input.sync();
    input.button(1, false);
    input.sync();
    // Watched as closely as captures go: the second click follows the alert's coming at once.
    const SteadyClock::time_point limit = SteadyClock::now() + std::chrono::seconds(30);
    bool came = false;
    while (!(came = alertShows(capture())) && SteadyClock::now() < limit && running())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(came) << "no alert for the wrong password\n" << readAll(log);
    input.button(1, true);
    input.sync();
    const SteadyClock::time_point secondPressed = SteadyClock::now();
    input.button(1, false);
    input.sync();
    // Measured from before the first press went out to after the second one had: at least the time
    // between the first release and the second press. The game times them as it reads them, so 0.1 s of
    // the 0.4 s is left for its own delay in reading the second.
    const double apart = std::chrono::duration<double>(secondPressed - firstPressed).count();
    if (apart >= 0.3)
        GTEST_SKIP() << "the second click went out " << apart << " s after the first (the alert came late, or the "
                     << "machine is loaded): not surely within 0.4 s of its release as the game reads it, so not "
                     << "surely a double click";

    ASSERT_TRUE(showing("alert")) << "the second click took the alert away, or the window under it changed";
    EXPECT_EQ(server.requestsTo("/user/login").size(), 1u);

    // A click on 确定 away from where the double click went, so no part of it: the alert goes.
    tap(kWidth / 2 + 40, form->buttonY);
    ASSERT_TRUE(showing("after-alert")) << "the alert did not go, or the form changed under it";
    EXPECT_EQ(server.requestsTo("/user/login").size(), 1u) << "a login went out from behind the alert";
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// A double click on the alert's 确定, which lies over 登录, with the keyboard hidden: the first click closes
// the alert, and the second reaches nothing, not the 登录 it uncovered (which would send the wrong password
// again and bring the alert back). The form then takes the right password, and that is the next login.
TEST_F(AlertHoldsTheWindowTest, ADoubleClickOnTheAlertsButtonClosesItAndPressesNothingUnderIt)
{
    const std::optional<LoginForm> start = typeAWrongLogin();
    ASSERT_TRUE(start) << "no login screen\n" << readAll(log);
    std::optional<LoginForm> form;
    ASSERT_NO_FATAL_FAILURE(hideTheKeyboard(*start, form));
    tap(kWidth / 2, form->buttonY);
    ASSERT_TRUE(waitFor([&] { return server.requestsTo("/user/login").size() == 1; }, 60))
        << "the login never reached the server\n" << readAll(log);
    ASSERT_TRUE(showing("alert")) << "no alert for the wrong password\n" << readAll(log);

    // Both clicks where 确定 crosses 登录, one straight after the other.
    using SteadyClock = std::chrono::steady_clock;
    input.moveTo(place->x + kWidth / 2 * scale, place->y + form->buttonY * scale);
    input.sync();
    const SteadyClock::time_point firstPressed = SteadyClock::now();
    SteadyClock::time_point secondPressed;
    for (int click = 0; click < 2; ++click) {
        input.button(1, true);
        input.sync();
        secondPressed = SteadyClock::now();
        input.button(1, false);
        input.sync();
    }
    // From before the first press went out to after the second had, as the other quick-click test counts.
    const double apart = std::chrono::duration<double>(secondPressed - firstPressed).count();
    if (apart >= 0.3)
        GTEST_SKIP() << "the second click went out " << apart << " s after the first (the machine is loaded): "
                     << "not surely within 0.4 s of its release as the game reads it, so not surely a double click";

    ASSERT_TRUE(showing("after-alert")) << "the alert stayed or came back, or the form changed under it";
    EXPECT_EQ(server.requestsTo("/user/login").size(), 1u) << "the second click pressed 登录 under the alert";
    ASSERT_NO_FATAL_FAILURE(logInRightAfterTheWrongOne(*form));
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

} // namespace
