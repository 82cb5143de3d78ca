// The sample's whole flow as a newcomer plays it: `vantor` in a window on a virtual display beside the
// loopback stand-ins of the game server and the developer's server, from an empty home: the start screen,
// the login screen where the demo account is typed, the update's progress, the game, a purchase paid and a
// second one cancelled, a logout and a login again. It is driven only through synthetic X input and seen only through
// what the X server shows. At each stage the window's capture, reduced to a quarter of its size, is
// compared with a golden under tests/fixtures/app/window_flow/: every channel within kTolerance, and the
// regions the game animates or fills at its own pace (the animations, the server status, the journal)
// left out as each stage lists them; the goldens show them blanked.
#include "DeveloperStandIn.h"
#include "GameServerStandIn.h"
#include "SampleGoldens.h"
#include "SampleReplies.h"
#include "WindowGameTest.h"

#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "DeveloperServer.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace windowgame;
using Clock = std::chrono::steady_clock;

// Text is rasterised on this machine's fonts and the reduction averages 4 x 4 pixels: a channel may
// differ by this much.
constexpr int kTolerance = 12;

// A rectangle of the window, in its pixels, left out of a comparison.
struct Region
{
    int x, y, width, height;
};

// The game's regions that change by themselves: the animations and the clock (design y 575 to 780), the
// server status line, and the journal panel (all of it, or all but its newest line).
const Region kAnimations{0, 88, kWidth, 106};
const Region kStatus{0, 46, kWidth, 22};
const Region kJournal{0, 376, kWidth, 98};
const Region kJournalButNewest{0, 376, kWidth, 73};
// The start screen's spinner, which turns for as long as it shows.
const Region kUpdateSpinner{100, 370, 32, 32};

// Where things are on the window, a phone of 320 x 480 points at scale 1 (WindowGameTest's) on which the
// game's design screen (640 x 960) is drawn at half its size. The game's buttons: design points halved, y
// from the top.
struct Spot
{
    int x, y;
};
constexpr Spot kGameBuy{60, 208};
constexpr Spot kGameLogout{260, 208};
// The shop panel's first two products.
constexpr Spot kFirstProduct{160, 162};
constexpr Spot kSecondProduct{160, 217};
// The payment sheet at the bottom of the window: its pay and cancel buttons.
constexpr Spot kPay{160, 390};
constexpr Spot kCancel{160, 442};

// The reduced image with the regions blanked (to magenta, which nothing else shows).
host::RgbaImage comparable(const host::RgbaImage &capture, const std::vector<Region> &regions)
{
    host::RgbaImage image = samplegoldens::reduced(capture);
    for (const Region &r : regions) {
        for (int y = r.y / 4; y < std::min(image.height, (r.y + r.height + 3) / 4); ++y) {
            for (int x = r.x / 4; x < std::min(image.width, (r.x + r.width + 3) / 4); ++x) {
                uint8_t *p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
                p[0] = 255;
                p[1] = 0;
                p[2] = 255;
            }
        }
    }
    return image;
}

bool within(const host::RgbaImage &a, const host::RgbaImage &b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (std::abs(a.pixels[i] - b.pixels[i]) > tolerance)
            return false;
    return true;
}

class WindowFlowTest : public WindowGameTest
{
protected:
    void SetUp() override
    {
        WindowGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        installSampleReplies(gameServer);
        ASSERT_TRUE(gameServer.Start("127.0.0.1", 0));
        devserver::Update update;
        std::string error;
        ASSERT_TRUE(devserver::readUpdate(VANTOR_SAMPLE_PATCH, update, error)) << error;
        standIn.setUpdate(update);
        // The patch is served with its real size, and held halfway until the progress was seen.
        testsupport::ServedFile patch(update.archive);
        patch.faults.holdAfter = update.archive.size() / 2;
        patch.faults.release = [this] {
            held = true;
            return released.load();
        };
        developer.http().serveFile("/patches/" + update.fileName, patch);
    }

    void TearDown() override
    {
        released = true;
        WindowGameTest::TearDown();
    }

    // The sample game, pointed at the stand-ins.
    void launch()
    {
        WindowGameTest::launch({"--server", "127.0.0.1:" + std::to_string(gameServer.Port()), "--developer-server",
                                "127.0.0.1:" + std::to_string(developer.port())});
    }

    void click(Spot spot) { tap(spot.x, spot.y); }
    void pressReturn()
    {
        input.key(XK_Return);
        input.sync();
    }

    // The window matches the stage's golden, outside the regions: captures are taken for up to
    // `seconds` (the screen may still be moving to the stage) and the last one is what fails.
    ::testing::AssertionResult showsStage(const std::string &stage, const std::vector<Region> &regions,
                                          double seconds = 10)
    {
        const std::string golden = "app/window_flow/" + stage + ".png";
        const char *update = std::getenv("VANTOR_UPDATE_GOLDENS");
        if (update && std::string(update) == "1")
            std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the stage settles before it is kept
        host::RgbaImage expected;
        const bool known = host::readPng(testsupport::fixturePath(golden), expected);
        host::RgbaImage last;
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            last = comparable(capture(), regions);
            if (known && within(last, expected, kTolerance))
                return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (known && Clock::now() < end);
        // The whole window too, for a person to look at.
        host::writePng(testsupport::outputDir() + "/window_flow_" + stage + ".full.png", capture());
        return testsupport::matchesGolden(last, golden, kTolerance);
    }

    std::string missingOrders()
    {
        host::AppPaths::set(host::AppPaths::bundleDir(), home);
        host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
        store.reload();
        return store.stringForKey("MISSING_ORDER").value_or(std::string());
    }

    // Before the server whose patch reply reads them.
    std::atomic<bool> held{false};
    std::atomic<bool> released{false};
    gameserver::GameServerStandIn gameServer;
    testsupport::DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
};

TEST_F(WindowFlowTest, FromAnEmptyHomeThroughLoginUpdatePurchasesAndLogout)
{
    launch();

    // The start screen shows its splash for two seconds, then the login screen comes over it.
    EXPECT_TRUE(showsStage("start", {}, 5)) << readAll(log);
    std::optional<LoginForm> form;
    ASSERT_TRUE(waitFor([&] { return (form = findLoginForm(settledCapture())).has_value(); }, 60))
        << "no login screen\n" << readAll(log);
    EXPECT_TRUE(showsStage("login", {}));

    // The demo account, typed as a person does: the account, Return, the password, Return.
    click({kWidth / 2, form->accountY});
    input.type("demo");
    pressReturn();
    input.type("demo");
    EXPECT_TRUE(showsStage("typed", {}));
    pressReturn();

    // The first login of this installation gets the update; its progress stands at half while the
    // stand-in holds the rest of the patch.
    ASSERT_TRUE(waitFor([&] { return held.load(); }, 60)) << "the update was not fetched\n" << readAll(log);
    EXPECT_TRUE(showsStage("update", {kUpdateSpinner}));
    released = true;

    // The game, with the patch's release line.
    ASSERT_TRUE(waitFor([&] { return !developer.requestsTo("/bill/gameprices").empty(); }, 60))
        << "the game never chose its area\n" << readAll(log);
    // The tutorial mask is over the menu for its first four seconds.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_TRUE(showsStage("game", {kAnimations, kStatus, kJournal}, 20)) << readAll(log);

    // A purchase: the shop's price list, the first product, the payment sheet, paid.
    click(kGameBuy);
    EXPECT_TRUE(showsStage("shop", {kStatus, kJournal}));
    click(kFirstProduct);
    EXPECT_TRUE(showsStage("sheet", {kAnimations, kStatus}));
    click(kPay);
    ASSERT_TRUE(waitFor([&] { return readAll(log).find("sample: payment received: 60 gems") != std::string::npos; }, 30))
        << "the game did not hear of the payment\n" << readAll(log);
    ASSERT_TRUE(waitFor([&] { return standIn.acceptedCharges().size() == 1; }, 30));
    EXPECT_TRUE(showsStage("paid", {kAnimations, kStatus, kJournalButNewest}));

    // A second one, cancelled on the sheet: nothing is paid and the game shows nothing new.
    click(kGameBuy);
    ASSERT_TRUE(showsStage("shop", {kStatus, kJournal}));
    click(kSecondProduct);
    ASSERT_TRUE(waitFor([&] { return developer.requestsTo("/order/get_charge_forpay").size() == 2; }, 30));
    EXPECT_TRUE(showsStage("sheet_second", {kAnimations, kStatus}));
    click(kCancel);
    EXPECT_TRUE(showsStage("paid", {kAnimations, kStatus, kJournalButNewest}));

    // Logging out brings the login screen back over the game, which dims itself behind it.
    click(kGameLogout);
    ASSERT_TRUE(waitFor([&] { return (form = findLoginForm(settledCapture())).has_value(); }, 30)) << readAll(log);
    EXPECT_TRUE(showsStage("logout", {kAnimations, kStatus, kJournal}));

    // Logged in again, the game shows undimmed, with no second update. A person looks at what they typed
    // before pressing Return.
    click({kWidth / 2, form->accountY});
    input.type("demo");
    pressReturn();
    input.type("demo");
    settledCapture();
    pressReturn();
    ASSERT_TRUE(waitFor([&] { return developer.requestsTo("/user/login").size() == 2; }, 30)) << readAll(log);
    EXPECT_TRUE(showsStage("game", {kAnimations, kStatus, kJournal}, 20)) << readAll(log);

    // One charge, for the paid order, and nothing kept to post again.
    const auto accepted = standIn.acceptedCharges();
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0].productId, "gems60");
    EXPECT_EQ(accepted[0].account, "demo");
    EXPECT_EQ(developer.requestsTo("/bill/charge").size(), 1u);
    const std::string said = readAll(log);
    EXPECT_EQ(said.find("sample: payment received"), said.rfind("sample: payment received")) << "one payment heard of";

    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
    EXPECT_EQ(missingOrders(), "[]");
    // D30: neither the password nor a token nor a receipt reached the log.
    for (const char *secret : {"passwd", "demo-token", "vpay1."})
        EXPECT_EQ(readAll(log).find(secret), std::string::npos) << secret;
}

} // namespace
