// The base of tests that run the sample's publisher build in this process: the sample bundle with one of
// its publisher settings files, behind the developer layer on a headless phone of 320 x 480 points, the
// loopback gateway with the sample's publisher world, and the developer-server, game-server and analytics
// collector stand-ins that `make run-publisher` starts beside the game.
// The screens are driven as a person drives them: buttons found by their titles and tapped, text typed
// through the keyboard.
#pragma once

#include "AnalyticsCollector.h"
#include "DeveloperServer.h"
#include "DeveloperStandIn.h"
#include "GameServerStandIn.h"
#include "LayerLaunchTest.h"
#include "PublisherDemo.h"
#include "PublisherGateway.h"

#include "ui/Button.h"
#include "ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PublisherLaunchTest : public LayerLaunchTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {320, 480}; }

    void SetUp() override;
    void TearDown() override;

    // Launches the sample with `infoPlist` ("Info-publisher.plist", "Info-appstore.plist") on the home
    // `home` (empty: a fresh one), its publisher roots on the gateway.
    void launch(const std::string &infoPlist, const std::string &home = std::string());
    // Ends the run as a killed process would leave it: nothing more is written, the home stays.
    void endRun();
    // The gateway stopped and started afresh (on another port) with the world it kept in `dataDirectory`,
    // as the gateway program finds it when it starts again; the next launch is pointed at it.
    void restartGateway(const std::string &dataDirectory);
    const std::string &home() const { return m_home; }

    // What the run writes to standard output and standard error (the game's log and the host's
    // diagnostics) is kept from here on; logOutput() ends the capture and answers both. A test that fails
    // with the capture running shows it on standard error. VANTOR_TEST_SHOW_LOG=1 leaves both alone.
    void captureLog();
    std::string logOutput();

    // A whole payment road takes longer than the base's default: up to 60 s of real time.
    bool runUntil(const std::function<bool()> &done) { return LayerLaunchTest::runUntil(done, 60); }

    // The screen of type T shown now anywhere in the window (presented, pushed or a child), or null.
    template <class T> std::shared_ptr<T> screen() const
    {
        std::shared_ptr<T> found;
        forEachScreen([&](host::ui::ViewController &vc) {
            if (!found)
                found = std::dynamic_pointer_cast<T>(vc.shared_from_this());
        });
        return found;
    }
    void forEachScreen(const std::function<void(host::ui::ViewController &)> &visit) const;

    // The first visible, enabled button with that title in the window (or in `root`); null if none.
    static std::shared_ptr<host::ui::Button> button(const std::string &title, host::ui::View *root = nullptr);
    // Taps it as a finger would; false when there is no such button.
    static bool tap(const std::string &title, host::ui::View *root = nullptr);
    // The field takes the keyboard and the text is typed into it.
    static void type(host::ui::View &field, const std::string &text);
    // The native screens as drawn now, written to the test output directory as <name>.png.
    void snapshot(const std::string &name);
    // The texts of the messages and loading indicators shown on the window now.
    static std::vector<std::string> shownMessages();
    static bool messageShown(const std::string &text);

    // The developer's server as the run scripts start it, in this process.
    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
    publishergateway::PublisherGateway gateway;
    std::unique_ptr<publishergateway::PublisherDemo> world;
    analyticscollector::AnalyticsCollector collector;
    gameserver::GameServerStandIn gameServer;

private:
    std::string m_home;
    bool m_capturing = false;
};
