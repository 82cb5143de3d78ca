// The start-up and the start screen: the order of Start, the splash delay, the network alert's retry and
// exit, backgrounds by screen size, the progress panel (golden), the login button and the tap, web pages
// and embedded web views, the share sheet and the share report, and initialisation errors.
#include "StartupTestBase.h"

#include "support/ImageCompare.h"
#include "support/WaitUntil.h"
#include "support/WebPage.h"

#include "Download/DownLoadManager.h"
#include "UI/CVWebViewController.h"
#include "UI/Login_Frame.h"
#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "device/DeviceProfile.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "dispatch/Timer.h"
#include "net/NetworkState.h"
#include "operation/BusinessManager.h"
#include "operation/Corvel_Singleton.h"
#include "operation/Platform_Manager.h"
#include "sdk/MessagingSdk.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/ProgressIndicator.h"
#include "ui/Compositor.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "webApi/CVWebApi.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using host::ui::Window;

namespace {

// Asks for the shared instance at each use, so no test holds on to a pointer of its own, not even
// across the reset() in the update alert test.
Platform_Manager *manager()
{
    return Platform_Manager::sharePlatformManager();
}

BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

// Starts from the phone or pad preset and overrides only the pixel size, so the scale and the rest
// of the profile stay the preset's. ASSERT_TRUE needs a function returning void, and when it fails
// it leaves this helper alone: the calling test runs on.
void setScreen(int width, int height, host::DeviceIdiom idiom = host::DeviceIdiom::Phone)
{
    host::DeviceProfile profile = idiom == host::DeviceIdiom::Pad ? host::DeviceProfile::pad() : host::DeviceProfile::phone();
    profile.pixelWidth = width;
    profile.pixelHeight = height;
    ASSERT_TRUE(host::DeviceProfile::set(profile));
}

// The titles come in index order, so a title's position in the result is the number to pass to
// dismissWithClickedButtonIndex.
std::vector<std::string> buttonTitles(const host::ui::AlertView &alert)
{
    std::vector<std::string> titles;
    for (int i = 0; i < alert.numberOfButtons(); ++i)
        titles.push_back(alert.buttonTitleAtIndex(i));
    return titles;
}

class StartupTest : public StartupTestBase
{
};

} // namespace

TEST_F(StartupTest, StartFillsTheCommonDataStartsTheDelegatesAndInitialisesAtOnce)
{
    configureStartup();
    // Emptied after the configuration is written, so the game code checked below must have been
    // filled in again since.
    CVCommonData::sharedInstance()->reset();
    installStartScreen();
    manager()->Start();
    EXPECT_EQ(CVCommonData::sharedInstance()->gameCode(), "vt");
    EXPECT_TRUE(manager()->isInit());
    EXPECT_EQ(business()->state(), BusinessManager::kStateInit);
    // The whole list is compared, so the order counts as well as the content: both launch calls
    // come before events 1 and 2. takeCalls() also empties the record, which is why the list after
    // settle() holds only the later calls.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics didFinishLaunching", "platform didFinishLaunching",
                                                     "statistics event 1", "statistics event 2"}));
    settle();
    // The completion of the business manager's initialisation, on the main thread.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"statistics event 3", "platform initConnection"}));
    EXPECT_EQ(_CorvelDelegate, RecordingPlatformDelegate::instance());
}

TEST_F(StartupTest, TheSplashShowsAndDelaysTheInitialisationByTwoSeconds)
{
    configureStartup("<key>Show Corvel Splash</key><true/>");
    // The default phone screen takes the pictures ending in 640. The splash and the login
    // background both exist, so the file name tells which of them is up.
    writePicture("Corvel_Splash640.png", 0x204080ff);
    writePicture("Login_Bg640.png", 0x806040ff);
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    // Asking for the view brings up the splash before Start has run.
    screen->view();
    EXPECT_EQ(screen->backgroundFile(), "Corvel_Splash640.png");
    manager()->Start();
    EXPECT_FALSE(manager()->isInit());
    // The test moves the clock itself, and pump() then runs what has fallen due. 1.9 s stops just
    // short of the delay, and the further 0.1 s completes the two seconds.
    clock.advance(1.9);
    pump();
    EXPECT_FALSE(manager()->isInit());
    EXPECT_EQ(screen->backgroundFile(), "Corvel_Splash640.png");
    clock.advance(0.1);
    pump();
    EXPECT_TRUE(manager()->isInit());
    EXPECT_EQ(screen->backgroundFile(), "Login_Bg640.png");
}

TEST_F(StartupTest, NoNetworkAsksToRetryOrExit)
{
    configureStartup();
    installStartScreen();
    // The override stays until it is replaced, so Start and each retry see the same state until
    // the test changes it.
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    manager()->Start();
    std::shared_ptr<host::ui::AlertView> alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_FALSE(alert->title().has_value());
    EXPECT_EQ(alert->message(), "网络连接错误");
    // Position 0 is "退出" and position 1 is "重试"; the dismissals below rely on these numbers.
    EXPECT_EQ(buttonTitles(*alert), (std::vector<std::string>{"退出", "重试"}));
    EXPECT_EQ(alert->tag(), Platform_Manager::kNetAlertTag);
    // The network check comes before the initialisation: the business manager has not been touched
    // while the alert is up.
    EXPECT_EQ(business()->state(), BusinessManager::kStateNone);

    // Retrying while still down shows the alert again.
    alert->dismissWithClickedButtonIndex(1);
    std::shared_ptr<host::ui::AlertView> again = frontAlert();
    ASSERT_NE(again, nullptr);
    // `alert` still holds the first object, so the two pointers compare two living alerts and a
    // reused address cannot blur the result.
    EXPECT_NE(again, alert);
    EXPECT_FALSE(manager()->isInit());

    // Once the network is up, retrying goes on with the start-up.
    host::NetworkState::setOverride(host::NetworkStatus{true, true});
    again->dismissWithClickedButtonIndex(1);
    EXPECT_EQ(frontAlert(), nullptr);
    EXPECT_TRUE(manager()->isInit());
    EXPECT_EQ(business()->state(), BusinessManager::kStateInit);
    EXPECT_TRUE(exits.empty());

    // "退出" ends the process with status 0.
    host::NetworkState::setOverride(host::NetworkStatus{false, false});
    // The layer is already initialised at this point, yet Init still checks the network first and
    // puts the alert up again.
    manager()->Init();
    ASSERT_NE(frontAlert(), nullptr);
    frontAlert()->dismissWithClickedButtonIndex(0);
    // The exit status is recorded in `exits` instead of ending the process, so the test can go on
    // and check that the alert has gone.
    EXPECT_EQ(exits, std::vector<int>{0});
    EXPECT_EQ(frontAlert(), nullptr);
}

TEST_F(StartupTest, BackgroundsAreChosenByTheScreenSize)
{
    configureStartup();
    // All five pictures exist before the first case, so a wrong choice would load and show up as a
    // wrong file name instead of being hidden by a missing file.
    for (const char *suffix : {"640", "1136", "1024", "2048", "320"})
        writePicture(std::string("Login_Bg") + suffix + ".png", 0x336699ff);
    // The width alone does not decide: 640 goes with two pictures, told apart by the heights 960
    // and 1136. 768x1024 and 1024x768 share one picture, so turning the tablet changes nothing.
    // 750x1334 has no picture of its own and falls to the one ending in 320.
    const struct
    {
        int width, height;
        const char *file;
    } cases[] = {
        {640, 960, "Login_Bg640.png"},   {640, 1136, "Login_Bg1136.png"},  {768, 1024, "Login_Bg1024.png"},
        {1024, 768, "Login_Bg1024.png"}, {1536, 2048, "Login_Bg2048.png"}, {750, 1334, "Login_Bg320.png"},
    };
    for (const auto &each : cases) {
        setScreen(each.width, each.height);
        // A new screen for each size, so that a background left by the case before cannot pass for
        // this one's.
        std::shared_ptr<Login_Frame> screen = installStartScreen();
        screen->ChangeBgFrame("Login_Bg");
        EXPECT_EQ(screen->backgroundFile(), each.file) << each.width << "x" << each.height;
    }

    // A missing file keeps the picture shown.
    setScreen(750, 1334);
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    screen->ChangeBgFrame("Login_Bg");
    // The image itself is kept for comparison, since an unchanged file name alone would not show
    // that the picture stayed.
    const auto picture = screen->bgImgView()->image();
    ASSERT_NE(picture, nullptr);
    // Two ways for a file to be missing: one that was shown and is then deleted, and one that
    // never existed. Neither may clear the image or change the recorded name.
    fs::remove(Login_Frame::picturePath("Login_Bg320.png"));
    screen->ChangeBgFrame("Login_Bg");
    screen->ChangeBgFrame("No_Such_Bg");
    EXPECT_EQ(screen->bgImgView()->image(), picture);
    EXPECT_EQ(screen->backgroundFile(), "Login_Bg320.png");
}

TEST_F(StartupTest, PhoneAndTabletLayoutsAreChosenByIdiom)
{
    configureStartup();
    std::shared_ptr<Login_Frame> phone = Login_Frame::init();
    EXPECT_EQ(phone->nibName(), "Login_Frame-iPhone");
    // The view is asked for while the phone profile is still set. Its width is in points: 640
    // pixels at scale 2 give 320, and the pad's 1536 below give 768.
    EXPECT_EQ(phone->view()->frame().width, 320);
    setScreen(1536, 2048, host::DeviceIdiom::Pad);
    std::shared_ptr<Login_Frame> pad = Login_Frame::init();
    EXPECT_EQ(pad->nibName(), "Login_Frame-iPad");
    EXPECT_EQ(pad->view()->frame().width, 768);
    EXPECT_GT(pad->updateLabel()->fontSize(), phone->updateLabel()->fontSize());
    // The panel starts hidden, the spinner turns a half turn every 0.3 s.
    EXPECT_TRUE(pad->updateView()->isHidden());
    // The period is that of a full turn, so two half turns of 0.3 s make 0.6 s.
    EXPECT_DOUBLE_EQ(pad->updateImage()->repeatingRotationPeriod(), 0.6);
}

TEST_F(StartupTest, TheStartScreenWithTheDownloadPanel)
{
    // The panel picks its lines by position: ShowUnZipRes takes elements 0 and 1, ShowDownLoad
    // takes element 2. Changing the order here changes the texts expected below.
    configureStartup("<key>Text_Set</key><array><string>正在准备资源</string><string>请稍候</string>"
                     "<string>正在下载更新</string><string>正在解压更新</string></array>");
    // A picture of four bands, so that any misplacement shows.
    host::RgbaImage bands;
    bands.width = 4;
    bands.height = 4;
    // Each row is one opaque colour repeated four times, so the picture varies from top to bottom
    // only.
    for (int y = 0; y < 4; ++y) {
        const uint8_t row[4][4] = {{30, 60, 120, 255}, {60, 30, 90, 255}, {20, 90, 60, 255}, {90, 70, 20, 255}};
        for (int x = 0; x < 4; ++x)
            bands.pixels.insert(bands.pixels.end(), row[y], row[y] + 4);
    }
    // Only the folder of this path is used, so any file name will do. It has to exist before the
    // PNG is written into it.
    fs::create_directories(fs::path(Login_Frame::picturePath("x")).parent_path());
    ASSERT_TRUE(host::writePng(Login_Frame::picturePath("Login_Bg640.png"), bands));
    writePicture("Login_Loading.png", 0xffffffff, 12, 12);
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    manager()->Init();
    screen->ShowDownLoad();
    EXPECT_EQ(screen->updateText1()->text(), "正在下载更新");
    EXPECT_TRUE(screen->updateText2()->isHidden());
    screen->SetDownTips("每日登录可领奖励");
    manager()->SetProgressNum(75);
    // The percent sign is the full-width "％", not the ASCII one; a comparison with "%" would fail.
    EXPECT_EQ(screen->updateLabel()->text(), "75％");
    // A turning spinner would be drawn at an angle that depends on the moment, and the golden
    // picture could not be matched reliably.
    screen->updateImage()->setRepeatingRotation(0); // a still spinner for the picture
    // The window is drawn at one pixel a point, 320 by 480, and not at the phone's own scale of 2.
    EXPECT_TRUE(testsupport::matchesGolden(host::ui::Compositor::renderTree(Window::main(), 320, 480, 1.0f),
                                           "corvel/start_screen_download.png", 24));

    // The unpack variants of the panel, and a missing "Text_Set" element leaves its line empty.
    screen->ShowUnZipRes();
    EXPECT_EQ(screen->updateText1()->text(), "正在准备资源");
    EXPECT_EQ(screen->updateText2()->text(), "请稍候");
    // Showing the unpack panel also sets the number back: it was 75 from the download panel.
    EXPECT_EQ(screen->updateLabel()->text(), "0％");
    // "Text_Set" has four elements, 0 to 3, so 4 is the first index past the end. The answer is an
    // empty optional, not an empty string.
    EXPECT_EQ(manager()->GetInfoTextByIndex(4), std::nullopt);
    screen->HideUpdateView();
    EXPECT_TRUE(screen->updateView()->isHidden());
}

TEST_F(StartupTest, ProgressFromAWorkerWaitsForTheMainThread)
{
    configureStartup();
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    // On the main thread the text is set at once.
    manager()->SetProgressNum(7);
    EXPECT_EQ(screen->updateLabel()->text(), "7％");

    // Atomic, because the worker writes it while the main thread reads it.
    std::atomic<bool> returned{false};
    // Counted before the worker starts, so that whatever is already queued is not mistaken for the
    // worker's text.
    const size_t queued = host::MainQueue::shared().pendingCount();
    std::thread worker([&] {
        manager()->SetProgressNum(42);
        returned = true;
    });
    // The worker hands the text to the main queue and waits there until the main thread runs it.
    EXPECT_TRUE(testsupport::waitUntil([&] { return host::MainQueue::shared().pendingCount() > queued; }));
    EXPECT_FALSE(returned) << "the worker returned before the main thread set the text";
    // The main queue has not been run since the worker queued its text, so the old number proves
    // that the worker did not set the label itself.
    EXPECT_EQ(screen->updateLabel()->text(), "7％");
    // The main queue has to run before join(). Joining first would block both sides: the main
    // thread waiting for the worker, and the worker waiting for the main thread to set its text.
    ASSERT_TRUE(runUntil([&] { return returned.load(); }));
    worker.join();
    EXPECT_EQ(screen->updateLabel()->text(), "42％");

    // The combined unpack percentage: archive 2 of 4 at 50 % is 37 %; without archives, the archive's own.
    manager()->setZipNum(4);
    // The current archive is counted from 0, so 1 is the second one: (1 × 100 + 50) / 4 = 37.5,
    // shown without its fraction as 37.
    manager()->setNowNum(1);
    manager()->UpdateZipNum(50);
    EXPECT_EQ(screen->updateLabel()->text(), "37％");
    // No archives is a case of its own, as the combined formula would divide by zero; the 60
    // passed in is shown unchanged.
    manager()->setZipNum(0);
    manager()->UpdateZipNum(60);
    EXPECT_EQ(screen->updateLabel()->text(), "60％");

    // The same rule when a worker goes to the screen directly instead of through the manager. The
    // main thread keeps running its queue until the label shows 88, and only then joins.
    std::thread screenWorker([&] { screen->SetNumber(88); });
    ASSERT_TRUE(runUntil([&] { return screen->updateLabel()->text() == "88％"; }));
    screenWorker.join();

    // pump() lets the main thread do what is queued before the label is read; the 60 from the last
    // archive must be gone.
    manager()->StartZipUpdate();
    pump();
    EXPECT_EQ(screen->updateLabel()->text(), "0％");
}

TEST_F(StartupTest, TheLoginButtonOrATapAnywhereAsksForOneLogin)
{
    configureStartup("<key>Button Login</key><true/>");
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    EXPECT_TRUE(screen->beginLoginBtn()->isHidden());
    manager()->Init();
    ASSERT_FALSE(screen->beginLoginBtn()->isHidden());
    // Drops the calls recorded during the start-up, so that the lists below hold nothing but the
    // logins.
    takeCalls();
    ASSERT_TRUE(Window::main().tap(*screen->beginLoginBtn()));
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"platform login"});
    // A tap on a bare point of the window, given in points, asks for the login just as the button
    // does. Each tap is matched against a list of exactly one call, so a second login from the
    // same tap would fail.
    ASSERT_TRUE(Window::main().tapAt(host::ui::Point{20, 40}));
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"platform login"});
    screen->disableLoginBtn();
    EXPECT_TRUE(screen->beginLoginBtn()->isHidden());

    // Without "Button Login" the button stays hidden.
    configureStartup();
    std::shared_ptr<Login_Frame> plain = installStartScreen();
    plain->enableLoginBtn();
    EXPECT_TRUE(plain->beginLoginBtn()->isHidden());
}

// Whether `view` draws anything of its own when drawn alone.
bool drawsAnything(host::ui::View &view)
{
    const host::RgbaImage image = host::ui::Compositor::renderTree(view, static_cast<int>(view.frame().width),
                                                                   static_cast<int>(view.frame().height), 1.0f);
    // Index 3 is the alpha byte of the first RGBA pixel, and steps of 4 visit the alpha of each
    // following one. Any value but 0 means that something was painted there.
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 0)
            return true;
    return false;
}

TEST_F(StartupTest, TheTapHintShowsOnlyWhileATapOnTheLoginBackgroundLogsIn)
{
    // The first two elements are only fillers: ShowDownLoad, used at the end of the test, takes
    // the third.
    configureStartup("<key>Text_Set</key><array><string>a</string><string>b</string>"
                     "<string>正在下载更新</string></array>");
    writePicture("Corvel_Splash640.png", 0x203040ff);
    // Pure white, so that the hint's dark pixels can be picked out of the drawn window below.
    writePicture("Login_Bg640.png", 0xffffffff);
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    host::ui::Label &hint = *screen->tapHint();
    EXPECT_EQ(hint.text(), "点击屏幕登录");
    screen->ChangeBgFrame("Corvel_Splash");
    EXPECT_FALSE(screen->waitsForTap()) << "the splash";
    EXPECT_FALSE(drawsAnything(hint));

    // The login background, the layer's initialisation done: a tap logs in, and the hint says so, in
    // the slate ink where a login screen's group of fields would cover it.
    manager()->Init();
    // Init alone leaves work for the main thread; the hint is checked only after that has run.
    settle();
    ASSERT_EQ(screen->backgroundFile(), "Login_Bg640.png");
    ASSERT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(screen->waitsForTap());
    EXPECT_TRUE(drawsAnything(hint));
    const host::RgbaImage window = host::ui::Compositor::renderTree(Window::main(), 320, 480, 1.0f);
    int ink = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x) {
            const uint8_t *p = &window.pixels[(static_cast<size_t>(y) * 320 + x) * 4];
            // Ink is a pixel with red below 200 and blue above red. White, 255 in all channels,
            // fails both tests, and a neutral grey fails the second, so only bluish dark pixels
            // are counted.
            if (p[0] < 200 && p[2] > p[0]) {
                ++ink;
                // The allowed box is rows 150 to 179 and columns 101 to 219, centred on column 160
                // of the 320.
                EXPECT_TRUE(y >= 150 && y < 180 && x > 100 && x < 220) << x << ", " << y;
            }
        }
    // Without a minimum the loop would also pass on a window with no hint at all, since the place
    // is checked only for pixels that are ink.
    EXPECT_GT(ink, 50);

    // Not while a login runs by itself: the indicator it shows on the screen, or one over the window.
    auto waiting = host::ui::ProgressIndicator::create("获取用户信息");
    // Showing and hiding the indicator changes the answer with no refresh asked for by the test,
    // both on the screen's own view and over the window.
    ASSERT_TRUE(waiting->showInView(*screen->view(), false));
    EXPECT_FALSE(screen->waitsForTap());
    EXPECT_FALSE(drawsAnything(hint));
    waiting->hide(false);
    EXPECT_TRUE(screen->waitsForTap());
    ASSERT_TRUE(waiting->show(false));
    EXPECT_FALSE(screen->waitsForTap());
    waiting->hide(false);

    // Not while the screen takes no touches, nor during an update.
    screen->view()->setUserInteractionEnabled(false);
    // The flag was changed directly on the view, so here the test asks for the refresh itself.
    screen->refreshTapHint();
    EXPECT_FALSE(screen->waitsForTap());
    screen->view()->setUserInteractionEnabled(true);
    screen->ShowDownLoad();
    EXPECT_FALSE(screen->waitsForTap());
    EXPECT_FALSE(drawsAnything(hint));
    screen->HideUpdateView();
    EXPECT_TRUE(screen->waitsForTap());
}

TEST_F(StartupTest, WebPagesCarryThePlayersParametersEscaped)
{
    configureStartup();
    installStartScreen();
    CVUserSession *session = CVUserSession::sharedInstance();
    // Each value needs escaping for its own reason: "&" and "=" would split the query, "#" would
    // end it, the space has to become %20, and the Chinese name goes out as the bytes of its UTF-8
    // form, three for each character.
    session->setAccessToken(std::string("t&k=1"));
    session->setRoleId(std::string("r 7"));
    session->setRoleName(std::string("英雄#1"));
    session->setAreaId(3);
    const std::string params = "accessToken=t%26k%3D1&roleId=r%207&roleName=%E8%8B%B1%E9%9B%84%231&gameCode=vt"
                               "&area=3&site=cn01&channel=appstore";
    for (const std::string &base : {server.baseUrl() + "/page", server.baseUrl() + "/page?from=game"}) {
        manager()->openWebpage(base);
        host::ui::ViewController *presented = Window::main().rootViewController()->presentedViewController();
        // The cast gives null both when nothing is presented and when it is another kind of
        // controller, so the one assertion below covers both.
        auto *page = dynamic_cast<CVWebViewController *>(presented);
        ASSERT_NE(page, nullptr);
        // An address without a query gets "?" before the parameters; one that already has
        // "from=game" gets "&", which keeps its own query in front.
        const char joint = base.find('?') == std::string::npos ? '?' : '&';
        EXPECT_EQ(page->url(), base + joint + params);
        EXPECT_EQ(page->modalPresentationStyle(), host::ui::ViewController::PresentationStyle::FullScreen);
        // The page is taken down and its background work finished before the next round, so that
        // the second address is presented on a free root controller and not confused with the
        // first.
        Window::main().rootViewController()->dismissViewController(false);
        host::GlobalQueue::shared().waitUntilIdle();
        pump();
    }
}

TEST_F(StartupTest, EmbeddedWebViewsArePlacedInPointsAndReplaceEachOther)
{
    configureStartup();
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    const std::string page = server.baseUrl() + "/notice";
    // Position and size are passed in pixels, while frames are in points: at scale 2, 640 by 200
    // becomes 320 by 100.
    manager()->ShowWebView(page.c_str(), 0, 0, 640, 200, true, false);
    std::shared_ptr<host::ui::WebView> first = manager()->webView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->superview(), screen->view().get());
    EXPECT_EQ(first->frame().width, 320);
    EXPECT_EQ(first->frame().height, 100);
    EXPECT_EQ(first->frame().x, 0);
    EXPECT_EQ(first->frame().y, 0);
    EXPECT_TRUE(first->showsVerticalScrollIndicator());
    EXPECT_FALSE(first->showsHorizontalScrollIndicator());

    manager()->ShowWebView(page.c_str(), 20, 40, 200, 100, false, false);
    std::shared_ptr<host::ui::WebView> second = manager()->webView();
    EXPECT_NE(second, first);
    // There is one embedded view at a time: opening the second takes the first off the screen,
    // though `first` still keeps the object alive for this check.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->frame().x, 10);
    EXPECT_FALSE(second->showsVerticalScrollIndicator());
    EXPECT_FALSE(second->showsHorizontalScrollIndicator());

    manager()->CloseWebView();
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(manager()->webView(), nullptr);
    // Closing with nothing open must do nothing, so callers need not know whether a view is up.
    manager()->CloseWebView();

    // The pixels are the screen's, whatever its size: a taller phone's too, and a phone's size at scale 1.
    setScreen(640, 1472);
    EXPECT_EQ(Platform_Manager::webViewScale(), 2.0f);
    setScreen(1536, 2048, host::DeviceIdiom::Pad);
    EXPECT_EQ(Platform_Manager::webViewScale(), 2.0f);
    host::DeviceProfile single = host::DeviceProfile::phone();
    single.scale = 1.0f;
    ASSERT_TRUE(host::DeviceProfile::set(single));
    EXPECT_EQ(Platform_Manager::webViewScale(), 1.0f);

    // A scale between the whole ones divides the page's pixels as it is.
    single.scale = 1.5f;
    ASSERT_TRUE(host::DeviceProfile::set(single));
    // Divided by 1.5, the numbers 30, 60, 300 and 150 give 20, 40, 200 and 100. A scale rounded to
    // 1 or 2 would put the left edge at 30 or 15 instead.
    manager()->ShowWebView(page.c_str(), 30, 60, 300, 150, false, false);
    ASSERT_NE(manager()->webView(), nullptr);
    EXPECT_EQ(manager()->webView()->frame().x, 20);
    EXPECT_EQ(manager()->webView()->frame().y, 40);
    EXPECT_EQ(manager()->webView()->frame().width, 200);
    EXPECT_EQ(manager()->webView()->frame().height, 100);
    manager()->CloseWebView();
}

TEST_F(StartupTest, TheEmbeddedPanelShowsItsPageOverTheGameAndTheGameThroughItsClearParts)
{
    configureStartup();
    installStartScreen();
    // The page sets no background colour, so everything outside the red block is clear. The zero
    // margin puts the block exactly in the view's top left corner.
    loopbackhttp::ScriptedReply page(200, {},
                                     "<body style='margin:0'><div style='width:50px; height:50px; "
                                     "background:#ff0000'></div></body>");
    page.contentType = "text/html; charset=utf-8";
    server.http().route("GET", "/panel", page);
    const std::string url = server.baseUrl() + "/panel";
    // 100, 200 pixels at scale 2: the page's top left at 50, 100 points, its block over 50 points of it.
    manager()->ShowWebView(url.c_str(), 100, 200, 400, 300, false, false);
    std::shared_ptr<host::ui::WebView> view = manager()->webView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(testsupport::waitForLoad(*view));
    const auto pixel = [](const host::RgbaImage &image, int x, int y) {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // Declared outside the wait, so that the drawing which passed is the one compared with the
    // game below.
    host::RgbaImage shot;
    ASSERT_TRUE(runUntil([&] {
        shot = host::ui::Compositor::renderTree(Window::main(), 640, 960, 2);
        // The block covers 50 points, or 100 pixels, from 100, 200 on; 150, 250 is its middle. The
        // drawing is repeated because the page's content may reach the view later than the end of
        // its loading.
        return pixel(shot, 150, 250) == std::array<int, 4>{255, 0, 0, 255};
    })) << "the page's block at its place over the game";
    // With the view hidden, the same window at the same size gives the picture to compare with,
    // pixel for pixel.
    view->setHidden(true);
    const host::RgbaImage game = host::ui::Compositor::renderTree(Window::main(), 640, 960, 2);
    view->setHidden(false);
    // The page covers columns 100 to 499 and rows 200 to 499. The three points lie inside it but
    // off the block: to its right, near the lower right corner, and below it.
    for (const auto &[x, y] : {std::pair<int, int>{300, 250}, {450, 450}, {150, 400}})
        EXPECT_EQ(pixel(shot, x, y), pixel(game, x, y)) << "the game shows through the page at " << x << ", " << y;
    manager()->CloseWebView();
}

TEST_F(StartupTest, TheShareSheetPassesItsIndexAsSceneAndCancelSendsNothing)
{
    configureStartup();
    installStartScreen();
    // The SDK object is shared, so requests left in it would be counted as this test's.
    host::MessagingSdk::shared().clearSentRequests();
    // Searches the window's subviews anew on each call, so after the first sheet is dismissed it
    // finds the second. The class is checked before the static cast, which does no check of its
    // own.
    auto sheet = [] {
        for (const auto &view : Window::main().subviews()) {
            if (view->isKindOfClass("ActionSheet"))
                return std::static_pointer_cast<host::ui::ActionSheet>(view);
        }
        return std::shared_ptr<host::ui::ActionSheet>();
    };
    manager()->onShareType(3, "http://x", "", "标题", "一起来玩");
    ASSERT_NE(sheet(), nullptr);
    EXPECT_EQ(sheet()->title(), "分享到：");
    EXPECT_EQ(sheet()->tag(), Platform_Manager::kShareSheetTag);
    // Indices 0 to 2 are places to share to, and 3 is the cancel button.
    ASSERT_EQ(sheet()->numberOfButtons(), 4);
    EXPECT_EQ(sheet()->buttonTitleAtIndex(3), "取消");
    sheet()->dismissWithClickedButtonIndex(sheet()->cancelButtonIndex());
    EXPECT_TRUE(host::MessagingSdk::shared().sentRequests().empty());

    manager()->onShareType(3, "http://x", "", "标题", "一起来玩");
    sheet()->dismissWithClickedButtonIndex(1);
    const auto sent = host::MessagingSdk::shared().sentRequests();
    ASSERT_EQ(sent.size(), 1u);
    // The index of the button goes out unchanged as the scene. The request is a plain text one
    // although an address was passed too, and the first argument, 3, is kept as the share type.
    EXPECT_EQ(sent[0].scene, 1);
    EXPECT_TRUE(sent[0].isText);
    EXPECT_EQ(sent[0].text, "一起来玩");
    EXPECT_EQ(manager()->shareType(), 3);
    host::MessagingSdk::shared().clearSentRequests();
}

TEST_F(StartupTest, AShareReportIsPostedOffTheMainThread)
{
    configureStartup();
    CVUserSession::sharedInstance()->setRoleId(std::string("r1"));
    // The handler answers on another thread than the test, so `release` and `answered` are read
    // and written only under this mutex.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    bool answered = false;
    server.http().route("POST", CVWebApi::HTTP_SHARE_SUCCESS_URL, [&](const loopbackhttp::RecordedRequest &) {
        std::unique_lock<std::mutex> lock(mutex);
        // A report made on the calling thread would hold the test here; it fails instead of hanging.
        released.wait_for(lock, std::chrono::seconds(5), [&] { return release; });
        answered = true;
        return loopbackhttp::ScriptedReply(200, {}, "{\"returnStatus\":0}");
    });
    manager()->onShareSuccess();
    {
        // Had onShareSuccess waited for the reply, the handler would have given up after its 5 s
        // and set `answered` before this point. `release` is set under the lock so the handler
        // cannot miss it between testing it and going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_FALSE(answered) << "onShareSuccess waited for the server";
        release = true;
    }
    released.notify_all();
    // The handler refers to local variables of this test, so the request has to be over before
    // they go out of scope. It also makes the count below final.
    host::GlobalQueue::shared().waitUntilIdle();
    EXPECT_EQ(server.requestsTo(CVWebApi::HTTP_SHARE_SUCCESS_URL).size(), 1u);

    // A failed report is logged and dropped.
    server.setReply(CVWebApi::HTTP_SHARE_SUCCESS_URL, "{\"returnStatus\":1,\"errorCode\":7,\"errorMessage\":\"no\"}");
    manager()->onShareSuccess();
    host::GlobalQueue::shared().waitUntilIdle();
    // The code and the message come from the reply, 7 and "no", which shows that the server's
    // error reached the log.
    EXPECT_TRUE(logged("ServiceException Caught 7: no"));
}

TEST_F(StartupTest, AnUnreadableVersionFileShowsTheCloseAlertAndItsButtonExits)
{
    configureStartup();
    installStartScreen();
    // The documents hold a version file, the bundle none.
    fs::remove(bundleDir + "/res/version");
    writeDocument("res/version", "12");
    manager()->Start();
    std::shared_ptr<host::ui::AlertView> alert = frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "version文件错误");
    EXPECT_EQ(buttonTitles(*alert), std::vector<std::string>{"确定"});
    EXPECT_TRUE(logged("Exception Caught init error: version文件错误"));
    EXPECT_TRUE(exits.empty());
    // A single button, so index 0 is the only answer, and it ends the process with status 0.
    alert->dismissWithClickedButtonIndex(0);
    EXPECT_EQ(exits, std::vector<int>{0});
    // Runs whatever the start-up could still have queued; the exit must remain the last recorded
    // call.
    settle();
    EXPECT_EQ(takeCalls().back(), "exit 0") << "the start-up does not go on";
}

TEST_F(StartupTest, AResourceFolderThatCannotBeMadeShowsTheCloseAlert)
{
    configureStartup();
    installStartScreen();
    // A file where the documents directory should be: nothing can be made inside it.
    fs::remove_all(homeDir + "/Documents");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before Init tries to make a folder under that path.
    std::ofstream(homeDir + "/Documents") << "not a directory";
    manager()->Init();
    ASSERT_NE(frontAlert(), nullptr);
    EXPECT_EQ(frontAlert()->message(), "res创建失败");
    EXPECT_EQ(frontAlert()->tag(), Platform_Manager::kCloseAlertTag);
}

TEST_F(StartupTest, UpdateAlertAnswersEndTheProcessOrGoOnByTag)
{
    configureStartup();
    installStartScreen();
    const struct
    {
        int tag;
        int index;
        bool exits;
        const char *logged; // the update operation asked for
    } cases[] = {
        {Platform_Manager::kAppForceUpdateTipViewTag, 0, true, nullptr},
        // No manifest was read: the update has no address, and there are no patches, so the game starts.
        {Platform_Manager::kAppForceUpdateTipViewTag, 1, true, "the application update has no address"},
        {Platform_Manager::kAppNonForceUpdateTipViewTag, 1, true, "the application update has no address"},
        {Platform_Manager::kAppNonForceUpdateTipViewTag, 0, false, "StartGame"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::to_string(each.tag) + "/" + std::to_string(each.index));
        exits.clear();
        // The log grows over all the cases, and two of them in a row expect the same message. Only
        // lines added from here on count for this case.
        const size_t before = logLines().size();
        std::shared_ptr<host::ui::AlertView> alert =
            host::ui::AlertView::create(std::nullopt, std::string("发现新版本，是否更新？"), std::string("稍后更新"),
                                        {"立即更新"});
        alert->setTag(each.tag);
        // The alert is never shown: the handler is called directly and gets its tag and the
        // button's index.
        manager()->alertViewClickedButtonAtIndex(*alert, each.index);
        EXPECT_EQ(exits, each.exits ? std::vector<int>{0} : std::vector<int>{});
        bool asked = false;
        for (size_t i = before; i < logLines().size(); ++i)
            asked = asked || (each.logged && logLines()[i].find(each.logged) != std::string::npos);
        // Where no operation is expected, `logged` is null and the loop above never searches for
        // it, so `asked` stays false.
        EXPECT_EQ(asked, each.logged != nullptr);
    }
    // An answer that neither ends nor re-asks runs the initialisation when it has not run yet: "稍后更新"
    // on the optional update did, and so does the plain tip's button.
    EXPECT_TRUE(manager()->isInit());
    // Puts the manager back to not initialised, so that the true expected below must come from the
    // tip's button. The window has to be set again before an alert is asked for.
    manager()->reset();
    manager()->setRootwindow(&Window::main());
    manager()->alertTip("提示");
    ASSERT_NE(frontAlert(), nullptr);
    // Tag 0 marks a plain tip, so its button is not taken for an answer about the network, closing
    // or an update.
    EXPECT_EQ(frontAlert()->tag(), 0);
    frontAlert()->dismissWithClickedButtonIndex(0);
    EXPECT_TRUE(manager()->isInit());
    EXPECT_TRUE(exits.empty());
}

TEST_F(StartupTest, TheUnpackOnlyPollEndsWhenTheWorkerIsDone)
{
    configureStartup("<key>Text_Set</key><array><string>准备资源</string><string>请稍候</string></array>");
    std::shared_ptr<Login_Frame> screen = installStartScreen();
    manager()->ThreadStart();
    EXPECT_FALSE(screen->updateView()->isHidden());
    EXPECT_EQ(screen->updateText1()->text(), "准备资源");
    EXPECT_TRUE(manager()->isInThread());
    // Several polls pass while the worker still counts as busy, and the panel must outlast them.
    clock.advance(0.5);
    pump();
    EXPECT_FALSE(screen->updateView()->isHidden());
    // The test plays the worker's part by clearing the flag itself; the next poll, 0.1 s later,
    // sees it and hides the panel.
    manager()->SetIsInThread(false);
    clock.advance(0.1);
    pump();
    EXPECT_TRUE(screen->updateView()->isHidden());

    // The download variant shows its panel and a tip at once, and polls every 0.1 s until the update
    // is finished (here it never started).
    Json::Value reply(Json::objectValue);
    // The version information is a string that holds JSON of its own, hence the escaped quotes.
    // With a single entry in "contents" there is only one tip that can be shown.
    reply["gameVersionInfos"] = "{\"updateTips\":{\"contents\":[\"提示\"]}}";
    // The tips have to be in place before NetThreadStart, which shows one straight away.
    Corvel_Singleton<DownLoadManager>::GetInstancePtr()->FillUpdateInfo(reply);
    manager()->NetThreadStart();
    EXPECT_FALSE(screen->updateView()->isHidden());
    EXPECT_EQ(screen->updateText2()->text(), "提示");
    clock.advance(0.1);
    pump();
    // After a poll has run, two timers are still scheduled, so the polling has not ended.
    EXPECT_EQ(host::Timer::scheduledCount(), 2u);
    // The download manager is shared, and the tip filled in here would otherwise stay for later
    // tests.
    Corvel_Singleton<DownLoadManager>::GetInstancePtr()->reset();
}
