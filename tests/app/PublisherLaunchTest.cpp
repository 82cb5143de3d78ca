/*
 * Runs the sample against servers living in the test process and finds its screens and buttons by
 * walking the live view tree. SetUp() starts the gateway and game server, launch() then writes
 * their addresses into process-wide settings before the layer starts, and TearDown() ends the run
 * before it resets those settings and stops the two servers. endRun() followed by launch() with
 * the same home gives a second run on the first one's data; restartGateway() can come between
 * them.
 */
#include "PublisherLaunchTest.h"

#include "GameManager.h"
#include "InAppStoreConfiguration.h"
#include "SampleReplies.h"
#include "common/utils/CVCommonData.h"
#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Core/TZMGDebugGloble.h"
#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "platform/linux/CCInfoPlist.h"
#include "sdk/InAppStore.h"
#include "support/ImageCompare.h"
#include "image/PngFile.h"
#include "log/LogLevel.h"
#include "ui/Compositor.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/ProgressIndicator.h"
#include "ui/Window.h"
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

void PublisherLaunchTest::SetUp()
{
    LayerLaunchTest::SetUp();
    world = std::make_unique<publishergateway::PublisherDemo>(gateway);
    ASSERT_TRUE(gateway.start());
    installSampleReplies(gameServer);
    // Port 0 lets the system pick a free port, so test processes running side by side do not
    // collide; launch() asks for the chosen one.
    ASSERT_TRUE(gameServer.Start("127.0.0.1", 0));
}

void PublisherLaunchTest::TearDown()
{
    // Taken first because this ends the capture: the text printed below then reaches the real
    // standard error. It is empty if the test has already collected the log itself.
    const std::string log = logOutput();
    if (HasFailure() && !log.empty())
        std::fprintf(stderr, "---- the run's log ----\n%s\n----\n", log.c_str());
    // The analytics' upload thread reads the run's clock, which goes with the test.
    TZFileUploadService::stopThread();
    // The session and layer go while the servers still answer, so background work that the base
    // class waits for can finish its requests.
    LayerLaunchTest::TearDown();
    TZMGDebugGloble::sharedInstance()->resetRoots();
    vesk::WebScreenAddresses::reset();
    host::InAppStore::shared().resetForTesting();
    CVCommonData::setServerOverride(std::nullopt);
    host::resetLogLevel();
    gateway.stop();
    gameServer.Stop();
}

void PublisherLaunchTest::launch(const std::string &infoPlist, const std::string &home)
{
    static int runs = 0;
    // The counter moves on only for a fresh home. A home passed in is used as it stands and is not
    // wiped below, which lets a relaunch find what the previous run saved.
    m_home = !home.empty() ? home
                           : testsupport::outputDir() + "/publisher-home-" + std::to_string(getpid()) + "-" +
                                 std::to_string(++runs);
    if (home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }
    host::AppPaths::set(VANTOR_SAMPLE_DIR, m_home);
    host::AppPaths::setInfoPlist(std::string(VANTOR_SAMPLE_DIR) + "/" + infoPlist);
    tern2d::CCInfoPlist::reload();
    host::DeviceProfile profile = host::DeviceProfile::phone();
    profile.pixelWidth = surface().width();
    profile.pixelHeight = surface().height();
    // At scale 1 a point is a pixel, so the 320 x 480 surface gives a window frame of the same
    // numbers.
    profile.scale = 1.0f;
    ASSERT_TRUE(host::DeviceProfile::set(profile));
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, float(surface().width()), float(surface().height())});

    // As the runner configures a run: the publisher's roots and its web pages on the gateway, the developer's
    // server, the in-app store's products; and, as the run script does, the analytics on the collector.
    std::string error;
    const std::string root = gateway.baseUrl() + "/";
    // A failed ASSERT leaves only launch(), not the calling test, and launchLayer() is then not
    // reached.
    ASSERT_TRUE(TZMGDebugGloble::sharedInstance()->configureRoots({root, root, root, root}, &error)) << error;
    ASSERT_TRUE(vesk::WebScreenAddresses::configure(root, &error)) << error;
    CVCommonData::setServerOverride("127.0.0.1:" + std::to_string(developer.port()));
    GameManager::GetSingleton().setServerData("127.0.0.1", gameServer.Port());
    TZFileASIUpload::setAdTrackingBaseUrl(collector.baseUrl());
    TZFileASIUpload::setUploadBaseUrls(collector.baseUrl(), collector.monitorBaseUrl());
    host::InAppStore::shared().resetForTesting();
    ASSERT_EQ(configureInAppStore(), 3);
    launchLayer();
}

void PublisherLaunchTest::endRun()
{
    // The session was built with a reference to the layer, so it goes first. The main queue is
    // cleared after the global queue is idle, to drop also what the last background work posted.
    // The clock, settings and servers stay for another launch.
    session.reset();
    layer.reset();
    host::GlobalQueue::shared().waitUntilIdle();
    host::MainQueue::shared().clear();
    host::Timer::invalidateAll();
}

void PublisherLaunchTest::restartGateway(const std::string &dataDirectory)
{
    gateway.stop();
    // The new world is constructed before the assignment destroys the old one, so for a moment
    // both exist on the stopped gateway.
    world = std::make_unique<publishergateway::PublisherDemo>(gateway, dataDirectory);
    ASSERT_EQ(world->loadProblem(), "");
    ASSERT_TRUE(gateway.start());
}

void PublisherLaunchTest::captureLog()
{
    if (std::getenv("VANTOR_TEST_SHOW_LOG"))
        return; // a person debugging reads the log as it goes
    // GoogleTest allows one capture per stream at a time, so logOutput() must be called before
    // another captureLog().
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m_capturing = true;
}

std::string PublisherLaunchTest::logOutput()
{
    if (!m_capturing)
        return std::string();
    m_capturing = false;
    // All of standard output comes before all of standard error, so the order of lines between the
    // two streams is lost.
    const std::string out = testing::internal::GetCapturedStdout();
    return out + testing::internal::GetCapturedStderr();
}

namespace {

bool shownOnScreen(const host::ui::View &view)
{
    // One hidden or fully transparent ancestor is enough to hide the view; a tree detached from
    // the main window fails the last check.
    for (const host::ui::View *v = &view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0)
            return false;
    return view.window() == &host::ui::Window::main();
}

} // namespace

void PublisherLaunchTest::forEachScreen(const std::function<void(host::ui::ViewController &)> &visit) const
{
    // Visits a controller before those it contains or presents, so screen() gets the outermost
    // match. A controller that is not shown is skipped, but the walk still goes on below it. One
    // reachable by two of the routes is visited twice.
    std::function<void(host::ui::ViewController *)> walk = [&](host::ui::ViewController *vc) {
        if (!vc)
            return;
        if (vc->isViewLoaded() && shownOnScreen(*vc->view()))
            visit(*vc);
        if (auto *navigation = dynamic_cast<host::ui::NavigationController *>(vc))
            for (const auto &pushed : navigation->viewControllers())
                walk(pushed.get());
        for (const auto &child : vc->childViewControllers())
            walk(child.get());
        walk(vc->presentedViewController());
    };
    walk(host::ui::Window::main().rootViewController());
}

namespace {

std::shared_ptr<host::ui::Button> findButton(host::ui::View &view, const std::string &title)
{
    // Front to back: the last subview is on top.
    const auto &subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = findButton(**it, title))
            return found;
    auto candidate = std::dynamic_pointer_cast<host::ui::Button>(view.shared_from_this());
    // A disabled or hidden match does not end the search, so a usable button with the same title
    // further back can still be found.
    if (candidate && candidate->text() == title && candidate->isEnabled() && shownOnScreen(*candidate))
        return candidate;
    return nullptr;
}

} // namespace

std::shared_ptr<host::ui::Button> PublisherLaunchTest::button(const std::string &title, host::ui::View *root)
{
    return findButton(root ? *root : host::ui::Window::main(), title);
}

bool PublisherLaunchTest::tap(const std::string &title, host::ui::View *root)
{
    const std::shared_ptr<host::ui::Button> found = button(title, root);
    // The shared pointer keeps the button alive during the tap, even if its action removes it from
    // the screen. The answer is also false when tap() itself answers false.
    return found && found->tap();
}

void PublisherLaunchTest::type(host::ui::View &field, const std::string &text)
{
    // The text goes to the shared keyboard, not to the field, so the field has to take the focus
    // first.
    field.becomeFirstResponder();
    host::ui::Keyboard::shared().insertText(text);
}

void PublisherLaunchTest::snapshot(const std::string &name)
{
    host::ui::Window &window = host::ui::Window::main();
    // Pending layout is settled first, so the picture does not show views at outdated positions.
    window.layoutIfNeeded();
    const host::RgbaImage picture =
        host::ui::Compositor::renderTree(window, surface().width(), surface().height(), 1.0f);
    host::writePng(testsupport::outputDir() + "/" + name + ".png", picture);
}

std::vector<std::string> PublisherLaunchTest::shownMessages()
{
    std::vector<std::string> out;
    for (const auto &indicator : host::ui::ProgressIndicator::allIndicators(host::ui::Window::main()))
        if (indicator->isVisible())
            out.push_back(indicator->text());
    return out;
}

bool PublisherLaunchTest::messageShown(const std::string &text)
{
    const std::vector<std::string> shown = shownMessages();
    // The whole text has to match; a part of a message is not found.
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}
