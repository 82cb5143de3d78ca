// The program as a person meets it: `vantor` in a window on a virtual display, seen only through what
// the X server shows and driven only through synthetic X input, with the developer's server on loopback.
#include "DeveloperServer.h"
#include "DeveloperStandIn.h"
#include "GameServerStandIn.h"
#include "SampleReplies.h"
#include "WindowGameTest.h"
#include "http/HttpClient.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace windowgame;

class PersonAtTheWindowTest : public WindowGameTest
{
protected:
    // An account of the stand-in registered as the game registers one (its password has a space).
    void SetUp() override
    {
        WindowGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        host::HttpRequest request;
        request.method = "POST";
        request.url = server.baseUrl() + "/user/create";
        request.setFormBody({{"authValue", host::formEscape(kAccount)}, {"passwd", host::formEscape(kPassword)}});
        const host::HttpResponse made = host::HttpClient::shared().send(request);
        ASSERT_NE(made.body.find("\"returnStatus\":0"), std::string::npos) << made.status << " " << made.body;
    }

    // Starts the sample game in a window, with an empty home and the developer server on loopback, and
    // `more` options.
    void launch(std::vector<std::string> more = {})
    {
        more.insert(more.begin(), {"--developer-server", "127.0.0.1:" + std::to_string(server.port())});
        WindowGameTest::launch(more);
    }

    // Waits for the login form and clicks at the height `row` picks from it.
    bool clickLoginForm(int LoginForm::*row)
    {
        const std::optional<LoginForm> form = settledLoginForm();
        if (!form)
            return false;
        input.click(place->x + kWidth / 2, place->y + (*form).*row);
        return true;
    }

    // The pets' table, window points 22 to 282 across and 368 to 468 down: all but it is left out.
    ::testing::AssertionResult showsPets(const std::string &golden)
    {
        return showsGolden("app/window_person/" + golden + ".png",
                           {{0, 0, kWidth, 368}, {0, 468, kWidth, 12}, {0, 368, 22, 100}, {282, 368, 38, 100}});
    }

    static constexpr const char *kAccount = "player";
    static constexpr const char *kPassword = "Secret 9";
    devserver::DeveloperServer server;
    devserver::DeveloperStandIn standIn{server};
};

TEST_F(PersonAtTheWindowTest, TypesALoginIntoTheLoginScreenAndPlaysWithoutABlackFrame)
{
    launch();
    ASSERT_TRUE(clickLoginForm(&LoginForm::accountY)) << "no login screen\n" << readAll(log);
    input.type(kAccount);
    ASSERT_TRUE(clickLoginForm(&LoginForm::passwordY));
    input.type(kPassword);
    ASSERT_TRUE(clickLoginForm(&LoginForm::buttonY));

    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/user/login").empty(); }, 60))
        << "the login never reached the server\n" << readAll(log);
    const loopbackhttp::RecordedRequest login = server.requestsTo("/user/login").front();
    EXPECT_EQ(devserver::DeveloperServer::formField(login, "authValue"), kAccount);
    EXPECT_EQ(devserver::DeveloperServer::formField(login, "passwd"), kPassword);

    // The game replaces the login screen and draws its own frames.
    ASSERT_TRUE(waitFor([&] {
        const host::RgbaImage frame = capture();
        return !findLoginForm(frame) && !allBlack(frame);
    }, 60)) << "the game did not start\n" << readAll(log);

    // What the display shows from then on, over sixty captures and until the game's frames have moved on:
    // never a black frame.
    std::set<std::vector<uint8_t>> distinct;
    int captures = 0;
    bool black = false;
    EXPECT_TRUE(waitFor([&] {
        const host::RgbaImage frame = capture();
        black = frame.empty() || allBlack(frame);
        distinct.insert(frame.pixels);
        return black || (++captures >= 60 && distinct.size() > 1);
    }, 60)) << "the game's frames do not advance";
    EXPECT_FALSE(black) << "capture " << captures << " is black";

    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The developer's login with the keys: the keyboard panel is drawn while a field is edited, and Escape
// hides it and puts the form back where it stood; Tab moves from the account to the password, and Return
// there logs in. Then the pets' table and the wheel: its seven rows of 20 points in a view of 100 are one
// notch (40 points) from its top to its end, so a burst of 200 notches and one back shows its top again
// only when the burst stopped at the end, and the same the other way.
TEST_F(PersonAtTheWindowTest, TypesWithTabAndEscapeAndScrollsThePetsWithTheWheel)
{
    // The game server: the game chooses its area there, and the table lists the area's products too.
    gameserver::GameServerStandIn gameServer;
    installSampleReplies(gameServer);
    ASSERT_TRUE(gameServer.Start("127.0.0.1", 0));
    launch({"--server", "127.0.0.1:" + std::to_string(gameServer.Port())});
    const std::optional<LoginForm> resting = settledLoginForm();
    ASSERT_TRUE(resting) << "no login screen\n" << readAll(log);
    tap(kWidth / 2, resting->accountY);
    ASSERT_TRUE(waitFor([&] { return showsKeyboardPanel(capture(), 1); }, 30)) << "no keyboard panel";
    const std::optional<LoginForm> lifted = settledLoginForm();
    ASSERT_TRUE(lifted);
    EXPECT_LT(lifted->accountY, resting->accountY) << "the form moves up out of the keyboard's way";
    press(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !showsKeyboardPanel(capture(), 1); }, 30)) << "Escape did not hide it";
    const std::optional<LoginForm> back = settledLoginForm();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accountY, resting->accountY) << "the form came back down";

    tap(kWidth / 2, resting->accountY);
    input.type(kAccount);
    press(XK_Tab);
    input.type(kPassword);
    press(XK_Return);
    // Turns and keys while the login screen gives way to the game go to whatever is up then.
    turnWheel(160, 300, 20);
    press(XK_Tab);
    press(XK_Escape);
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/user/login").empty(); }, 60))
        << "the login never reached the server\n" << readAll(log);
    const loopbackhttp::RecordedRequest login = server.requestsTo("/user/login").front();
    EXPECT_EQ(devserver::DeveloperServer::formField(login, "authValue"), kAccount);
    EXPECT_EQ(devserver::DeveloperServer::formField(login, "passwd"), kPassword) << "typed after Tab";

    // The menu once the area's price list was read and its tutorial mask went by itself, then "Pets &
    // gallery".
    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/bill/gameprices").empty(); }, 60))
        << "the game never chose its area\n" << readAll(log);
    ASSERT_TRUE(logSays("sample: the tutorial mask went", 60)) << readAll(log);
    tap(160, 245);
    ASSERT_TRUE(showsPets("pets-top"));
    turnWheel(160, 420, 1);
    ASSERT_TRUE(showsPets("pets-end")) << "the wheel did not move the table";
    turnWheel(160, 420, 200);
    turnWheel(160, 420, -1);
    EXPECT_TRUE(showsPets("pets-top")) << "the burst went past the table's end";
    turnWheel(160, 420, -200);
    turnWheel(160, 420, 1);
    EXPECT_TRUE(showsPets("pets-end")) << "the burst went past the table's top";

    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The login screen, where nothing moves by itself, after what hid part of its window went: another
// program's window over the form taken off the screen, the window moved half off the screen and back,
// iconified and restored. The X server keeps no copy of what was hidden, so the window shows its picture
// again only when it is drawn again; nothing is being edited, so no caret blinks and the picture comes
// back pixel for pixel. A smaller window shows the form's corner at its own size, and the whole form again
// once its size is back; a window closed as it is exposed ends as any closed window does.
TEST_F(PersonAtTheWindowTest, TheLoginScreenUncoveredMovedBackOrRestoredIsDrawnAgainAndClosingItIsANormalEnd)
{
    launch();
    const std::optional<LoginForm> form = settledLoginForm();
    ASSERT_TRUE(form) << "no login screen\n" << readAll(log);
    const host::RgbaImage before = settledCapture();
    ASSERT_TRUE(findLoginForm(before)) << "the login screen went";
    ASSERT_FALSE(showsCaret(before, 1, {0, 0, kWidth, kHeight})) << "a field is being edited";
    const auto coverShows = [](const host::RgbaImage &image) {
        for (size_t i = 0; i < image.pixels.size(); i += 4)
            if (image.pixels[i] == 255 && image.pixels[i + 1] == 0 && image.pixels[i + 2] == 255)
                return true;
        return false;
    };
    ASSERT_FALSE(coverShows(before)) << "the login screen has the other window's colour";
    // The top-left `width` x `height` pixels of `image`.
    const auto corner = [](const host::RgbaImage &image, int width, int height) {
        host::RgbaImage part;
        part.width = width;
        part.height = height;
        for (int y = 0; y < height; ++y) {
            const auto row = image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width * 4;
            part.pixels.insert(part.pixels.end(), row, row + width * 4);
        }
        return part;
    };
    // Within 2 s, what the window showed before; how many pixels differ otherwise.
    std::size_t differing = 0;
    const auto drawnAgain = [&] {
        return waitFor([&] {
            const host::RgbaImage shot = capture();
            differing = before.pixels.size() / 4;
            if (shot.pixels.size() != before.pixels.size())
                return false;
            differing = 0;
            for (size_t i = 0; i < shot.pixels.size(); i += 4)
                differing += !std::equal(&shot.pixels[i], &shot.pixels[i] + 3, &before.pixels[i]);
            return differing == 0;
        }, 2);
    };

    const unsigned long other = input.cover(place->x + 10, place->y + form->accountY - 40, 200,
                                            form->buttonY - form->accountY + 80, 0xFF00FF);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(waitFor([&] { return coverShows(capture()); }, 10)) << "the other window does not show";
    input.unmap(other);
    ASSERT_TRUE(drawnAgain()) << differing << " pixels differ from before the other window came";

    // Half off the screen's left edge: the half still on it shows the form's right half at once.
    const int half = before.width / 2;
    input.moveWindow(place->id, -half, place->y);
    ASSERT_TRUE(waitFor([&] {
        const host::RgbaImage shown = input.capture(0, place->y, half, before.height);
        for (int y = 0; y < shown.height; ++y)
            if (!std::equal(shown.pixels.begin() + y * half * 4, shown.pixels.begin() + (y + 1) * half * 4,
                            before.pixels.begin() + (y * before.width + half) * 4))
                return false;
        return !shown.empty();
    }, 10)) << "the window did not move half off the screen";
    input.moveWindow(place->id, place->x, place->y);
    ASSERT_TRUE(drawnAgain()) << differing << " pixels differ from before the window went half off the screen";

    input.setIconified(place->id, true);
    ASSERT_TRUE(waitFor([&] { return !input.findWindow("Vantor"); }, 10)) << "the window was not iconified";
    input.setIconified(place->id, false);
    ASSERT_TRUE(drawnAgain()) << differing << " pixels differ from before the window was iconified";

    input.resizeWindow(place->id, half, before.height / 2);
    ASSERT_TRUE(waitFor([&] {
        return input.capture(place->x, place->y, half, before.height / 2).pixels ==
               corner(before, half, before.height / 2).pixels;
    }, 10)) << "the smaller window does not show the form's corner";
    input.resizeWindow(place->id, before.width, before.height);
    ASSERT_TRUE(drawnAgain()) << differing << " pixels differ from before the window was made smaller";

    // Exposed just as it is closed: an end like any other.
    input.destroy(other);
    input.moveWindow(place->id, -half, place->y);
    input.moveWindow(place->id, place->x, place->y);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    EXPECT_EQ(readAll(log).find("did not start"), std::string::npos) << readAll(log);
    EXPECT_EQ(readAll(log).find("Sanitizer"), std::string::npos) << readAll(log);
    EXPECT_TRUE(server.requestsTo("/user/login").empty());
}

} // namespace
