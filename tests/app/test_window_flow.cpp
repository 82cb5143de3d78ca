// The sample's whole flow as a newcomer plays it: `vantor` in a window on a virtual display beside the
// loopback stand-ins of the game server and the developer's server, from an empty home: the start screen's
// splash, the login screen where the demo account is typed, the update's progress, the game, a purchase
// paid and a second one cancelled, a logout and a login again. It is driven only through synthetic X input
// and seen only through what the X server shows. Each stage is a window golden under
// tests/fixtures/app/window_flow/ (WindowGameTest.h says how they are compared and written), with the
// areas the game animates or fills at its own pace (the animations, the server status, the journal) left
// out as each stage lists them.
#include "DeveloperStandIn.h"
#include "GameServerStandIn.h"
#include "RememberedLogin.h"
#include "SampleReplies.h"
#include "WindowGameTest.h"

#include "Download/PatchInstaller.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "DeveloperServer.h"
#include "support/FileTree.h"
#include "support/ZipMaker.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>

namespace {

using namespace windowgame;

// The game's areas that change by themselves: the animations and the clock (design y 575 to 780), the
// server status line, and the journal panel (all of it, or all but its newest line).
const Area kAnimations{0, 88, kWidth, 106};
const Area kStatus{0, 46, kWidth, 22};
const Area kJournal{0, 376, kWidth, 98};
const Area kJournalButNewest{0, 376, kWidth, 73};
// The start screen's spinner, which turns for as long as it shows.
const Area kUpdateSpinner{100, 370, 32, 32};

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
        loopbackhttp::ServedFile patch(update.archive);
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
    void pressReturn() { press(XK_Return); }

    // The window shows the stage's golden outside `areas`.
    ::testing::AssertionResult showsStage(const std::string &stage, const std::vector<Area> &areas)
    {
        return showsGolden("app/window_flow/" + stage + ".png", areas);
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
    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
};

TEST_F(WindowFlowTest, FromAnEmptyHomeThroughLoginUpdatePurchasesAndLogout)
{
    launch();

    // The start screen shows the sample's splash picture for two seconds, then its background, and the
    // login screen comes over it.
    EXPECT_TRUE(showsWhileLogged("Corvel: start screen: Corvel_Splash", "Corvel: start screen: Login_Bg", "splash"));
    std::optional<LoginForm> form = settledLoginForm();
    ASSERT_TRUE(form) << "no login screen\n" << readAll(log);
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
    // The tutorial mask comes over the menu a second after it and goes three seconds later.
    ASSERT_TRUE(logSays("sample: the tutorial mask went")) << readAll(log);
    EXPECT_TRUE(showsStage("game", {kAnimations, kStatus, kJournal})) << readAll(log);

    // A purchase: the shop's price list, the first product, the payment sheet, paid.
    click(kGameBuy);
    EXPECT_TRUE(showsStage("shop", {kStatus, kJournal}));
    click(kFirstProduct);
    EXPECT_TRUE(showsStage("sheet", {kAnimations, kStatus}));
    click(kPay);
    ASSERT_TRUE(logSays("sample: payment received: 60 gems")) << "the game did not hear of the payment\n" << readAll(log);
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
    form = settledLoginForm({kAnimations, kStatus, kJournal});
    ASSERT_TRUE(form) << readAll(log);
    EXPECT_TRUE(showsStage("logout", {kAnimations, kStatus, kJournal}));

    // Logged in again, the game shows undimmed, with no second update. A person looks at what they typed
    // before pressing Return.
    click({kWidth / 2, form->accountY});
    input.type("demo");
    pressReturn();
    input.type("demo");
    settledCapture({kAnimations, kStatus, kJournal});
    pressReturn();
    ASSERT_TRUE(waitFor([&] { return developer.requestsTo("/user/login").size() == 2; }, 30)) << readAll(log);
    EXPECT_TRUE(showsStage("game", {kAnimations, kStatus, kJournal})) << readAll(log);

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
    // DECISIONS D30: neither the password nor a token nor a receipt reached the log.
    for (const char *secret : {"passwd", "demo-token", "vpay1."})
        EXPECT_EQ(readAll(log).find(secret), std::string::npos) << secret;
}

// The window closed while the stand-in holds the rest of the update's download: the game ends at once, the
// download cut off with its part kept, as a kill leaves it; the next start fetches the rest and the game
// runs on the patch.
TEST_F(WindowFlowTest, ClosingTheWindowDuringTheUpdatesDownloadEndsTheGameAndTheNextStartFinishesIt)
{
    launch();
    std::optional<LoginForm> form = settledLoginForm();
    ASSERT_TRUE(form) << "no login screen\n" << readAll(log);
    click({kWidth / 2, form->accountY});
    input.type("demo");
    pressReturn();
    input.type("demo");
    pressReturn();
    ASSERT_TRUE(waitFor([&] { return held.load(); }, 60)) << "the update was not fetched\n" << readAll(log);
    closeEndsTheGameAtOnce();
    const std::string archives = home + "/Documents/.patch-archives";
    bool partKept = false;
    for (const auto &entry : std::filesystem::directory_iterator(archives))
        partKept = partKept || entry.path().extension() == ".part";
    EXPECT_TRUE(partKept) << "no part of the download in " << archives;

    released = true;
    launch();
    ASSERT_TRUE(waitFor([&] { return !developer.requestsTo("/bill/gameprices").empty(); }, 60))
        << "the game never chose its area\n" << readAll(log);
    EXPECT_EQ(testsupport::fileTree(home + "/Documents/res").at("version"), "file:2\n");
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

// The window closed while a large patch is being put in place: the game ends at once, the installation cut
// off as a kill cuts it; the next start settles what it left (DECISIONS D34), puts the patch in place whole
// and runs the game on it.
TEST_F(WindowFlowTest, ClosingTheWindowWhileAPatchIsPutInPlaceEndsTheGameAndTheNextStartSettlesIt)
{
    // Thousands of files: putting them in place takes longer than the end waits for.
    std::vector<testsupport::ZipMakerEntry> entries = {{"res/version", "2\n"}};
    std::map<std::string, std::string> patched = {{"version", "file:2\n"}};
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "data/many/file" + std::to_string(i) + ".txt";
        entries.push_back({"res/" + name, "content " + std::to_string(i)});
        patched[name] = "file:content " + std::to_string(i);
    }
    const std::string zip = home + "-many.zip";
    ASSERT_TRUE(testsupport::makeZip(zip, entries));
    devserver::Update update;
    std::string error;
    ASSERT_TRUE(devserver::readUpdate(zip, update, error)) << error;
    standIn.setUpdate(update);
    developer.http().serveFile("/patches/" + update.fileName, loopbackhttp::ServedFile(update.archive));
    ASSERT_TRUE(devserver::rememberDemoLogin(home, error)) << error;

    launch();
    ASSERT_TRUE(logSays("Successfully downloaded file", 60)) << readAll(log);
    // Closed once the installer has begun: its work folder is there until the patch is in place.
    const std::string work = home + "/Documents/" + PatchInstaller::kWorkFolder;
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(work); }, 60))
        << "the installation was never seen under way\n" << readAll(log);
    closeEndsTheGameAtOnce();
    // The end cut the installation off: it said so, and the work folder is left for the next start.
    const std::string firstRun = readAll(log);
    EXPECT_NE(firstRun.find("work still running at the end (a download, a patch being put in place) is cut off"),
              std::string::npos)
        << firstRun;
    EXPECT_TRUE(std::filesystem::exists(work)) << "the patch was in place before the game ended\n" << firstRun;

    launch();
    ASSERT_TRUE(waitFor([&] { return !developer.requestsTo("/bill/gameprices").empty(); }, 120))
        << "the game never chose its area\n" << readAll(log);
    // Every file of the patch in place, none missing or half written.
    const std::map<std::string, std::string> resources = testsupport::fileTree(home + "/Documents/res");
    std::size_t wrong = 0;
    for (const auto &file : patched) {
        const auto found = resources.find(file.first);
        wrong += found == resources.end() || found->second != file.second;
    }
    EXPECT_EQ(wrong, 0u) << "of " << patched.size() << " files of the patch\n" << readAll(log);
    EXPECT_EQ(closeAndWait(), 0) << readAll(log);
}

} // namespace
