// The program as a person meets it: `vantor` in a window on a virtual display, seen only through what
// the X server shows and driven only through synthetic X input, with the developer's server on loopback.
#include "DemoAccount.h"
#include "WindowGameTest.h"
#include "DeveloperServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace windowgame;

class PersonAtTheWindowTest : public WindowGameTest
{
protected:
    void SetUp() override
    {
        WindowGameTest::SetUp();
        demoaccount::installReplies(server);
    }

    // Starts the sample game in a window, with an empty home and the developer server on loopback.
    void launch() { WindowGameTest::launch({"--developer-server", "127.0.0.1:" + std::to_string(server.port())}); }

    // Waits for the login form and clicks at the height `row` picks from it.
    bool clickLoginForm(int LoginForm::*row)
    {
        std::optional<LoginForm> form;
        if (!waitFor([&] { return (form = findLoginForm(settledCapture())).has_value(); }, 60))
            return false;
        input.click(place->x + kWidth / 2, place->y + (*form).*row);
        return true;
    }

    testsupport::DeveloperServer server;
};

TEST_F(PersonAtTheWindowTest, TypesALoginIntoTheLoginScreenAndPlaysWithoutABlackFrame)
{
    launch();
    ASSERT_TRUE(clickLoginForm(&LoginForm::accountY)) << "no login screen\n" << readAll(log);
    input.type("demo");
    ASSERT_TRUE(clickLoginForm(&LoginForm::passwordY));
    input.type("Secret 9");
    ASSERT_TRUE(clickLoginForm(&LoginForm::buttonY));

    ASSERT_TRUE(waitFor([&] { return !server.requestsTo("/user/login").empty(); }, 60))
        << "the login never reached the server\n" << readAll(log);
    const testsupport::RecordedRequest login = server.requestsTo("/user/login").front();
    EXPECT_EQ(testsupport::DeveloperServer::formField(login, "authValue"), "demo");
    EXPECT_EQ(testsupport::DeveloperServer::formField(login, "passwd"), "Secret 9");

    // The game replaces the login screen and draws its own frames.
    ASSERT_TRUE(waitFor([&] {
        const host::RgbaImage frame = capture();
        return !findLoginForm(frame) && !allBlack(frame);
    }, 60)) << "the game did not start\n" << readAll(log);

    // What the display shows from then on: never a black frame, and the game's frames move on.
    std::set<std::vector<uint8_t>> distinct;
    for (int i = 0; i < 60; ++i) {
        const host::RgbaImage frame = capture();
        ASSERT_FALSE(frame.empty());
        ASSERT_FALSE(allBlack(frame)) << "capture " << i << " is black";
        distinct.insert(frame.pixels);
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_GT(distinct.size(), 1u) << "the game's frames do not advance";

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
