// The application and its frame driver on the main run loop, the log functions, the message box, the
// language and platform answers, the screen density and the worker-thread pool holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "CCDirector.h"
#include "cocoa/CCAutoreleasePool.h"
#include "defaults/UserDefaultsStore.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "fs/AppPaths.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCCommon.h"
#include "platform/CCDevice.h"
#include "platform/CCThread.h"
#include "platform/CCTime.h"
#include "platform/linux/CCApplication.h"
#include "platform/linux/CCDirectorCaller.h"
#include "support/HeadlessDirector.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Screen.h"
#include "ui/Window.h"

using namespace tern2d;

namespace {

// The smallest application that can start: it runs an empty scene and reports success, after which
// run() leaves the main loop running. The background hooks are pure overrides with nothing to do
// here.
class TestApp : public CCApplication
{
public:
    bool applicationDidFinishLaunching() override
    {
        CCDirector::sharedDirector()->runWithScene(CCScene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

using testsupport::purgeDirector;

// Frames drawn by the director over `refreshes` display refreshes of the main run loop.
unsigned framesOver(int refreshes)
{
    CCDirector *director = CCDirector::sharedDirector();
    // The result is a difference, so frames drawn earlier in the test do not matter.
    const unsigned before = director->getTotalFrames();
    for (int i = 0; i < refreshes; ++i) {
        // Refreshes are driven by hand, so the tests do not wait for a real display and their
        // frame counts are exact.
        host::RunLoop::main().refresh();
    }
    return director->getTotalFrames() - before;
}

// Gives each test a manual clock and a fresh director, whose frame count starts at 0. The
// director, the director caller and the time source are shared by the process, so TearDown has to
// undo all three.
class FrameDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before the test creates its director, so that director's times come from this
        // clock from the start.
        CCTime::setTimeSource(&clock);
        purgeDirector();
    }
    void TearDown() override
    {
        // The caller goes before the director, so that no display link is left driving a director
        // that has been purged.
        CCDirectorCaller::destroy();
        purgeDirector();
        // The clock is a member of the fixture, so the pointer to it must not outlive the test.
        CCTime::setTimeSource(nullptr);
    }
    CCManualTimeSource clock;
};

TEST_F(FrameDriverTest, AFrameEveryIntervalRefreshesOnlyAfterASuccessfulStart)
{
    TestApp app;
    CCDirector::sharedDirector()->setAnimationInterval(1.0 / 30);
    // The interval is already set, but setting it does not start the drawing; that takes run().
    EXPECT_EQ(framesOver(4), 0u) << "no frame before run()";

    ASSERT_EQ(app.run(), 0);
    ASSERT_TRUE(app.isMainLoopRunning());
    // The interval is counted in display refreshes: 60 / 30 = 2.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 2);
    EXPECT_EQ(host::RunLoop::main().displayLinkCount(), 1u);
    // 1/30 s at 60 refreshes a second: a frame every second refresh, the first at the first refresh.
    EXPECT_EQ(framesOver(1), 1u);
    EXPECT_EQ(framesOver(1), 0u);
    // The two refreshes before were one drawn and one skipped. Of the next six, the first, third
    // and fifth draw, which makes 3.
    EXPECT_EQ(framesOver(6), 3u);

    // A new rate replaces the display link at once.
    CCDirector::sharedDirector()->setAnimationInterval(1.0 / 60);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 1);
    EXPECT_EQ(host::RunLoop::main().displayLinkCount(), 1u) << "the old link is gone";
    EXPECT_EQ(framesOver(6), 6u);

    // Pausing drops to 4 frames a second.
    CCDirector::sharedDirector()->pause();
    // A quarter of a second at 60 refreshes a second is 15 refreshes.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 15);
    // The replaced link draws at its first refresh and again at the 16th; the next frame would
    // come at the 31st, so 30 refreshes give 2.
    EXPECT_EQ(framesOver(30), 2u);
}

TEST_F(FrameDriverTest, IntervalsAreRefreshCountsClampedToOne)
{
    struct Case
    {
        double seconds;
        int interval;
    };
    // The interval is seconds x 60 with the fraction dropped: 1/40 s is 1.5 refreshes and gives 1,
    // 0.25 s gives 15. Results below 1 become 1, as with 1/120 s, which is half a refresh, and so
    // do zero, negative and NaN values. A value too large for an int stops at the int maximum.
    const Case cases[] = {
        {1.0 / 60, 1}, {1.0 / 30, 2}, {1.0 / 40, 1}, {0.25, 15}, {1.0 / 120, 1}, {0.0, 1}, {-1.0, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1}, {1e300, std::numeric_limits<int>::max()},
    };
    TestApp app;
    app.run();
    for (const Case &c : cases) {
        app.setAnimationInterval(c.seconds);
        EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), c.interval) << c.seconds;
    }
    // Shorter than one refresh still draws once per refresh, never more.
    app.setAnimationInterval(1.0 / 240);
    EXPECT_EQ(framesOver(5), 5u);
}

TEST_F(FrameDriverTest, TheRunLoopDrainsTheMainQueueBeforeTheFrame)
{
    TestApp app;
    app.run();
    std::vector<std::string> order;
    // The task notes whether a frame has been drawn by the time it runs. The count starts at 0
    // because SetUp purged the director, so a task run after the drawing would report "task late".
    host::MainQueue::shared().post([&order] {
        order.push_back(CCDirector::sharedDirector()->getTotalFrames() == 0 ? "task before frame" : "task late");
    });
    host::RunLoop::main().refresh();
    // Comparing the whole list also shows that the task ran exactly once.
    EXPECT_EQ(order, std::vector<std::string>{"task before frame"});
    EXPECT_EQ(CCDirector::sharedDirector()->getTotalFrames(), 1u);
}

// ---- Log output ---------------------------------------------------------------------------------------

TEST(CCLogTest, LinesCarryThePrefixAndAreCutAtTheLimit)
{
    const std::string longMessage(20000, 'x');
    // A message of exactly the limit must come out whole, while the longer one above is cut.
    const std::string exact(kMaxLogLength, 'y');
    testing::internal::CaptureStdout();
    CCLog("%d apples and %s", 3, "pears");
    CCLog("%s", longMessage.c_str());
    CCLog("%s", exact.c_str());
    // A null format prints nothing, not even the prefix or an empty line, and the expected text
    // has no entry for it. The same goes for the null script line below.
    CCLog(nullptr);
    CCLuaLog("from a script");
    CCLuaLog(nullptr);
    const std::string out = testing::internal::GetCapturedStdout();

    // Of the 20000 characters 16383 remain. The prefix and the line end are added on top of the
    // limit, so the cut line still ends properly. Script lines get the line end but no prefix.
    const std::string expected = "Tern2d: 3 apples and pears\n"
                                 "Tern2d: " + std::string(16383, 'x') + "\n"
                                 "Tern2d: " + exact + "\n"
                                 "from a script\n";
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected) << "first difference at " << std::mismatch(out.begin(), out.end(), expected.begin()).first - out.begin();
}

// ---- Message box --------------------------------------------------------------------------------------

class MessageBoxTest : public ::testing::Test
{
protected:
    // Binding the queue makes the test's thread the main one. A message box opened here then
    // appears at once, while one from another thread is queued. The window is shared by the
    // process and gets a known size.
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
    }
    void TearDown() override
    {
        // Each removal changes the list of subviews, so the last one is looked up anew every time.
        // Alerts left behind would otherwise be found by the next test.
        while (!host::ui::Window::main().subviews().empty()) {
            host::ui::Window::main().subviews().back()->removeFromSuperview();
        }
    }
    // The last subview is the one in front. Returns null when the window is empty or when the
    // front view is not an alert.
    static std::shared_ptr<host::ui::AlertView> frontAlert()
    {
        const auto &views = host::ui::Window::main().subviews();
        return views.empty() ? nullptr : std::dynamic_pointer_cast<host::ui::AlertView>(views.back());
    }
};

TEST_F(MessageBoxTest, AnAlertWithAnOKButtonAndOnlyTheTextsGiven)
{
    struct Case
    {
        const char *message;
        const char *title;
    };
    // All four combinations of given and missing texts, including a box with neither.
    const Case cases[] = {{"Saved", nullptr}, {"Saved", "Progress"}, {nullptr, "Progress"}, {nullptr, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.message ? c.message : "(nil)") + " / " + (c.title ? c.title : "(nil)"));
        CCMessageBox(c.message, c.title);
        std::shared_ptr<host::ui::AlertView> alert = frontAlert();
        ASSERT_NE(alert, nullptr);
        // A null text must arrive as an absent value, which is not the same as an empty string.
        EXPECT_EQ(alert->title(), c.title ? std::optional<std::string>(c.title) : std::nullopt);
        EXPECT_EQ(alert->message(), c.message ? std::optional<std::string>(c.message) : std::nullopt);
        ASSERT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        // Absent texts have no label: only the OK button and the texts given are subviews.
        EXPECT_EQ(alert->subviews().size(), 1u + (c.title ? 1 : 0) + (c.message ? 1 : 0));

        std::shared_ptr<host::ui::View> ok = host::ui::Window::main().findViewByText("OK");
        ASSERT_NE(ok, nullptr);
        // The text search covers the whole window, so this makes sure that the button found
        // belongs to this alert.
        EXPECT_TRUE(ok->isDescendantOf(alert.get()));
        if (c.message) {
            EXPECT_NE(host::ui::Window::main().findViewByText(c.message), nullptr);
        }
        // The call did not wait: the alert stays until its button is tapped.
        EXPECT_TRUE(alert->isVisible());
        // The tap also clears the window for the next case, whose search for "OK" must not find an
        // old button.
        ASSERT_TRUE(std::static_pointer_cast<host::ui::Button>(ok)->tap());
        EXPECT_FALSE(alert->isVisible());
        EXPECT_EQ(host::ui::Window::main().findViewByText("OK"), nullptr);
    }
}

TEST_F(MessageBoxTest, FromAWorkerThreadTheAlertWaitsForTheMainQueue)
{
    std::thread worker([] { CCMessageBox("Downloaded", "Update"); });
    // Once the worker has been joined its call has certainly returned, so a missing alert means
    // that it was queued and not merely late.
    worker.join();
    EXPECT_EQ(host::ui::Window::main().findViewByText("Downloaded"), nullptr) << "not touched from the worker";
    // Draining on the bound thread runs the queued task, and only then is the alert in the window.
    host::MainQueue::shared().drain();
    EXPECT_NE(host::ui::Window::main().findViewByText("Downloaded"), nullptr);
}

// ---- Language and platform ----------------------------------------------------------------------------

// Keeps the locale variables and the defaults store as they were; the store reads from a scratch home.
class LanguageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *name : kNames) {
            const char *value = std::getenv(name);
            // An unset variable is kept as nullopt and an empty one as an empty string, so
            // TearDown can restore either state exactly.
            saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        // The process id keeps test processes running side by side from sharing a home.
        home = std::string(::testing::TempDir()) + "language-home-" + std::to_string(getpid());
        host::AppPaths::set("", home);
        // The store must be reloaded after the path is set; otherwise it would keep the values
        // read from the earlier home.
        host::UserDefaultsStore::standard().reload();
    }
    void TearDown() override
    {
        // The saved values have the same order as kNames, so one index serves both.
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i]) {
                setenv(kNames[i], saved[i]->c_str(), 1);
            } else {
                unsetenv(kNames[i]);
            }
        }
        // Reloaded while the scratch home is still in place, then the path is put back.
        host::UserDefaultsStore::standard().reload();
        host::AppPaths::set("", "");
        // With an error code remove_all does not throw, so a failed clean-up cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // Listed from the strongest to the weakest: LC_ALL beats LC_MESSAGES, which beats LANG.
    static constexpr const char *kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    std::string home;
};

TEST_F(LanguageTest, LangValuesGiveTheLanguageCodes)
{
    struct Case
    {
        const char *lang;
        ccLanguageType expected;
    };
    // Only the language part before the territory, encoding or modifier decides, and its letter
    // case does not matter: "ZH_cn" is still Chinese. A language outside the supported set, such
    // as "sv_SE.UTF-8", the "C" and "POSIX" locales and an empty value all give English.
    const Case cases[] = {
        {"zh_CN.UTF-8", kLanguageChinese}, {"zh_TW", kLanguageChinese},     {"en_US.UTF-8", kLanguageEnglish},
        {"fr_FR", kLanguageFrench},        {"it_IT.UTF-8", kLanguageItalian}, {"de_DE@euro", kLanguageGerman},
        {"es_ES", kLanguageSpanish},       {"nl_NL", kLanguageDutch},       {"ru_RU.KOI8-R", kLanguageRussian},
        {"ko_KR", kLanguageKorean},        {"ja_JP.eucJP", kLanguageJapanese}, {"hu_HU", kLanguageHungarian},
        {"pt_BR.UTF-8", kLanguagePortuguese}, {"ar_EG", kLanguageArabic},   {"sv_SE.UTF-8", kLanguageEnglish},
        {"C", kLanguageEnglish},           {"POSIX", kLanguageEnglish},     {"", kLanguageEnglish},
        {"ZH_cn", kLanguageChinese},
    };
    TestApp app;
    for (const Case &c : cases) {
        // LANG has an effect here because SetUp has unset the two stronger variables. The same
        // application object is asked each time, so the answer must not be cached.
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(app.getCurrentLanguage(), c.expected) << '"' << c.lang << '"';
    }
}

TEST_F(LanguageTest, MessagesLocaleAndDefaultsComeFirst)
{
    TestApp app;
    // The sources are added from weak to strong and stay set, so each new answer shows that the
    // stronger one wins over all those before it.
    setenv("LANG", "de_DE.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageJapanese);
    setenv("LC_ALL", "ko_KR.UTF-8", 1);
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageKorean);

    // The defaults write the language with a hyphen, "pt-BR" or "zh-Hans", where the locale
    // variables use an underscore; both forms must be understood.
    host::UserDefaultsStore::standard().setString("AppleLanguages", "pt-BR");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguagePortuguese) << "the defaults' preferred language wins";
    host::UserDefaultsStore::standard().setString("AppleLanguages", "zh-Hans");
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageChinese);
    host::UserDefaultsStore::standard().removeObjectForKey("AppleLanguages");
    // With the preferred language gone the answer falls back to LC_ALL, which is still set.
    EXPECT_EQ(app.getCurrentLanguage(), kLanguageKorean);
}

TEST(ApplicationTest, PlaysThePhone)
{
    TestApp app;
    EXPECT_EQ(app.getTargetPlatform(), kTargetIphone);
    // Pins the number as well as the name, so reordering the enumeration would be noticed.
    EXPECT_EQ(static_cast<int>(app.getTargetPlatform()), 4);
    // Constructing an application is enough to make it the shared one.
    EXPECT_EQ(CCApplication::sharedApplication(), &app);
}

TEST(DeviceTest, DensityIsThePhonesTimesTheScreenScaleComputedOnce)
{
    host::ui::Screen::setMainScale(2.0f);
    // 163 x 2 = 326. The first call in the process fixes the value, so the scale has to be set
    // before anything asks for the density.
    EXPECT_EQ(CCDevice::getDPI(), 326);
    host::ui::Screen::setMainScale(1.0f);
    // Computing it again at scale 1 would give 163.
    EXPECT_EQ(CCDevice::getDPI(), 326) << "kept for the process";
}

// ---- Worker-thread pools ------------------------------------------------------------------------------

class Tracked : public CCObject
{
public:
    // Keeps a reference to the caller's flag, so the flag must outlive the object.
    explicit Tracked(bool &destroyed) : destroyed(destroyed) {}
    ~Tracked() override { destroyed = true; }
    bool &destroyed;
};

TEST(CCThreadTest, AWorkersAutoreleasedObjectsGoWithItsPool)
{
    bool drainedWithHolder = false;
    bool destroyed = false;
    // Noted so that the end of the test can show that the worker's pools left the main thread's
    // pool alone.
    CCAutoreleasePool *mainPool = CCPoolManager::sharedPoolManager()->getCurrentPool();
    std::thread worker([&] {
        {
            CCThread holder;
            holder.createAutoreleasePool();
            holder.createAutoreleasePool(); // one pool per holder
            (new Tracked(destroyed))->autorelease();
            // Autoreleasing only postpones the release; the object lives as long as the holder's
            // pool.
            EXPECT_FALSE(destroyed);
        }
        // Copied after the holder's scope has closed but while the thread is still running.
        // Looking at destroyed after the join could not tell the two moments apart.
        drainedWithHolder = destroyed;
    });
    worker.join();
    EXPECT_TRUE(drainedWithHolder) << "released when the holder went, not when the thread ended";
    EXPECT_EQ(CCPoolManager::sharedPoolManager()->getCurrentPool(), mainPool);
}

TEST(CCTimeTest, FillsFromTheInstalledClock)
{
    CCManualTimeSource clock;
    CCTime::setTimeSource(&clock);
    clock.advance(1.5);
    cc_timeval tv{};
    EXPECT_EQ(CCTime::gettimeofdayTern2d(&tv, nullptr), 0);
    // The manual clock starts at 1000 s, so advancing it by 1.5 s gives 1001.5 s: 1001 seconds and
    // 500000 microseconds.
    EXPECT_EQ(tv.tv_sec, 1001);
    EXPECT_EQ(tv.tv_usec, 500000);
    // A null result pointer is accepted and still reports success.
    EXPECT_EQ(CCTime::gettimeofdayTern2d(nullptr, nullptr), 0);
    // The clock is a local variable, so it is uninstalled before it goes out of scope.
    CCTime::setTimeSource(nullptr);
}

} // namespace
