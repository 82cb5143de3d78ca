// The program as a person meets it: `vantor` in a window on a virtual display, seen only through what
// the X server shows and driven only through synthetic X input, with the developer's server on loopback.
#include "DeveloperServer.h"
#include "DeveloperStandIn.h"
#include "WindowGameTest.h"
#include "http/HttpClient.h"

#include <gtest/gtest.h>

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

    // Starts the sample game in a window, with an empty home and the developer server on loopback.
    void launch() { WindowGameTest::launch({"--developer-server", "127.0.0.1:" + std::to_string(server.port())}); }

    // Waits for the login form and clicks at the height `row` picks from it.
    bool clickLoginForm(int LoginForm::*row)
    {
        const std::optional<LoginForm> form = settledLoginForm();
        if (!form)
            return false;
        input.click(place->x + kWidth / 2, place->y + (*form).*row);
        return true;
    }

    static constexpr const char *kAccount = "player";
    static constexpr const char *kPassword = "Secret 9";
    testsupport::DeveloperServer server;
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
    const testsupport::RecordedRequest login = server.requestsTo("/user/login").front();
    EXPECT_EQ(testsupport::DeveloperServer::formField(login, "authValue"), kAccount);
    EXPECT_EQ(testsupport::DeveloperServer::formField(login, "passwd"), kPassword);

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

TEST_F(PersonAtTheWindowTest, ClosingTheWindowOnTheLoginScreenIsANormalEnd)
{
    launch();
    ASSERT_TRUE(waitFor([&] { return findLoginForm(capture()).has_value(); }, 60))
        << "no login screen\n" << readAll(log);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    EXPECT_EQ(readAll(log).find("did not start"), std::string::npos) << readAll(log);
    EXPECT_TRUE(server.requestsTo("/user/login").empty());
}

} // namespace
