/*
 * Extends the layer's test base to start-up runs, with a clock owned by the fixture and delegates
 * that record what they are told. The delegates and the exit hook append to one shared list in
 * order of arrival, which takeCalls hands over and empties. A test moves main-queue blocks and
 * timers along on its own thread through pump, runUntil or settle, while workers run beside it.
 * Teardown lets the workers finish first, then takes down the screens and hooks, and leaves the
 * directories to the base class.
 */
#include "StartupTestBase.h"

#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "image/PngFile.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayInfo.h"
#include "operation/Platform_Manager.h"
#include "process/ProcessExit.h"
#include "ui/AlertView.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::mutex &callsMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

std::vector<std::string> &startupCalls()
{
    // The reference comes back without the lock, so while workers may still record, takeCalls is
    // the way to read the list.
    static std::vector<std::string> calls;
    return calls;
}

RecordingPlatformDelegate *RecordingPlatformDelegate::instance()
{
    // One object, never deleted, serves all tests in the process: a test reaches the same delegate
    // that the registered factory hands out, and its state carries over from test to test.
    static RecordingPlatformDelegate *delegate = new RecordingPlatformDelegate();
    return delegate;
}

RecordingStartupStatistics *RecordingStartupStatistics::instance()
{
    static RecordingStartupStatistics *delegate = new RecordingStartupStatistics();
    return delegate;
}

void recordStartupCall(const std::string &call)
{
    // Some calls come from the layer's background work.
    std::lock_guard<std::mutex> lock(callsMutex());
    startupCalls().push_back(call);
}

void RecordingStartupStatistics::record(const std::string &call)
{
    recordStartupCall("statistics " + call);
}

void RecordingStartupStatistics::onCharge(double amount, const std::string &productId, const std::string &productName,
                                          const std::string &payId, const std::string &payName)
{
    // Two fixed decimals keep the recorded text predictable: an amount of 6 is recorded as "charge
    // 6.00" and then the ids and names.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", amount);
    record("charge " + std::string(text) + " " + productId + " " + productName + " " + payId + " " + payName);
}

void RecordingPayDelegate::buy(const PayInfo *pay)
{
    // A null payment gets its own entry, so a test can tell it from no call at all.
    if (pay == nullptr) {
        recordStartupCall("buy null");
        return;
    }
    recordStartupCall("buy " + pay->orderNO + " " + pay->srcNO + " " + pay->productId + " " +
                      std::to_string(pay->priceFen));
}

void StartupTestBase::SetUp()
{
    CorvelTestBase::SetUp();
    host::Clock::setCurrent(&clock);
    clearWindow();
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
    // The platform and statistics factories return the shared instances, while the pay factory
    // makes a new object at each call. The first and third names are the ones configureStartup
    // writes into the property list.
    CorvelDelegate::registerClass("RecordingPlatformDelegate", [] { return RecordingPlatformDelegate::instance(); });
    CorvelPayDelegate::registerClass("RecordingPayDelegate", [] { return new RecordingPayDelegate(); });
    StatisticsDelegate::registerClass("RecordingStartupStatistics",
                                      [] { return RecordingStartupStatistics::instance(); });
    // The result is dropped on purpose: this empties the list of calls left by an earlier test.
    takeCalls();
    Platform_Manager::sharePlatformManager()->reset();
    Platform_Manager::sharePlatformManager()->setRootwindow(&host::ui::Window::main());
    Corvel_Singleton<BusinessManager>::GetInstancePtr()->reset();
    _CorvelDelegate = nullptr;
    // `exits` keeps the bare status, and the shared list shows where the exit fell among the other
    // calls. The hook captures `this`, so TearDown has to remove it.
    host::ProcessExit::setHook([this](int status) {
        exits.push_back(status);
        recordStartupCall("exit " + std::to_string(status));
    });
}

void StartupTestBase::TearDown()
{
    // Background work may still be about to wait for the clock (a tip's second): the clock moves on
    // until the workers are idle.
    std::atomic<bool> idle{false};
    // The clock needs a thread of its own because waitUntilIdle blocks this one.
    std::thread ticker([&] {
        while (!idle) {
            clock.advance(1.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    host::GlobalQueue::shared().waitUntilIdle();
    idle = true;
    // The join must come before this function returns: the ticker uses the local `idle`, and
    // destroying a thread that is still joinable ends the process.
    ticker.join();
    // Blocks the workers queued are run here, not dropped, while the window, the managers and the
    // exit hook are still in place.
    host::MainQueue::shared().drain();
    if (host::ui::ViewController *root = host::ui::Window::main().rootViewController()) {
        if (root->presentedViewController())
            root->dismissViewController(false);
    }
    Platform_Manager::sharePlatformManager()->reset();
    Corvel_Singleton<BusinessManager>::GetInstancePtr()->reset();
    _CorvelDelegate = nullptr;
    host::ui::Window::main().setRootViewController(nullptr);
    clearWindow();
    host::Timer::invalidateAll();
    host::ProcessExit::setHook(nullptr);
    host::ui::Screen::setStatusBarOrientation(1);
    // `clock` dies with the fixture, so the global pointer to it is cleared, after the timers have
    // been invalidated.
    host::Clock::setCurrent(nullptr);
    CorvelTestBase::TearDown();
}

void StartupTestBase::configureStartup(const std::string &extra)
{
    configure("<key>Platform_Type</key><string>RecordingPlatformDelegate</string>\n"
              "<key>Statistics_Delegate</key><string>RecordingStartupStatistics</string>\n" +
              extra);
    // Written after configure, so initData has already run by then. A test that wants another
    // version calls writeBundleFile again, which overwrites this one.
    writeBundleFile("res/version", "13\n");
}

std::shared_ptr<Login_Frame> StartupTestBase::installStartScreen()
{
    std::shared_ptr<Login_Frame> screen = Login_Frame::init();
    host::ui::Window::main().setRootViewController(screen);
    return screen;
}

void StartupTestBase::writePicture(const std::string &fileName, uint32_t rgba, int width, int height)
{
    host::RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        // The colour is packed as 0xRRGGBBAA: 0xFF000080 gives the bytes 255, 0, 0, 128.
        image.pixels[i] = static_cast<uint8_t>(rgba >> 24);
        image.pixels[i + 1] = static_cast<uint8_t>(rgba >> 16);
        image.pixels[i + 2] = static_cast<uint8_t>(rgba >> 8);
        image.pixels[i + 3] = static_cast<uint8_t>(rgba);
    }
    const std::string path = Login_Frame::picturePath(fileName);
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(host::writePng(path, image));
}

void StartupTestBase::writeBundleFile(const std::string &relative, const std::string &content)
{
    const fs::path path = fs::path(bundleDir) / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void StartupTestBase::pump()
{
    // Blocks run before timers, so a block that a timer puts on the queue waits for the next pump.
    host::MainQueue::shared().drain();
    host::Timer::fireDueTimers();
}

bool StartupTestBase::runUntil(const std::function<bool()> &done)
{
    // The limit is 20 seconds of real time, not of the test's clock, so a clock that stands still
    // cannot keep the loop going. `done` is asked first: if it already holds, nothing is pumped.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void StartupTestBase::settle()
{
    // Nothing advances the test's clock here, so a worker waiting for it would hold this call up.
    // Work that the pumped blocks hand to the workers is not waited for either.
    host::GlobalQueue::shared().waitUntilIdle();
    pump();
}

std::shared_ptr<host::ui::AlertView> StartupTestBase::frontAlert() const
{
    const auto &views = host::ui::Window::main().subviews();
    // Searched from the back, so of several alerts the one added last is returned; null when there
    // is none.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->isKindOfClass("AlertView"))
            return std::static_pointer_cast<host::ui::AlertView>(*it);
    }
    return nullptr;
}

void StartupTestBase::clearWindow()
{
    // The list is fetched anew on each turn, because removing a view changes it.
    while (!host::ui::Window::main().subviews().empty())
        host::ui::Window::main().subviews().back()->removeFromSuperview();
}

std::vector<std::string> StartupTestBase::takeCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex());
    std::vector<std::string> out;
    // Swapping under the lock means no call is lost or returned twice: each result holds what was
    // recorded since the previous take.
    out.swap(startupCalls());
    return out;
}
