// The sample bundle as a newcomer sees it: the whole game in this process against the loopback
// game-server stand-in and the developer-server stand-in (the demo account's remembered login, an area
// answer and a price list), through the developer layer's start-up; the price list the Pets screen
// shows once the area was chosen again.
// The stand-in greets, hangs up on request and saves the text the sample resent after reconnecting; a
// tap opens the second screen, another comes back. Frames are compared with goldens, reduced to a quarter
// of their size.
#include "SampleGoldens.h"

#include "GameServerStandIn.h"
#include "LaunchTestSupport.h"
#include "Options.h"
#include "Runner.h"
#include "SampleReplies.h"
#include "support/ImageCompare.h"
#include "sdk/AnalyticsServiceSdk.h"
#include "sdk/MessagingSdk.h"
#include "RememberedLogin.h"
#include "DeveloperPages.h"
#include "DeveloperStandIn.h"
#include "net/NetworkState.h"
#include "DeveloperServer.h"
#include "support/DebugLogLevel.h"
#include "CCDirector.h"
#include "GUI/CCScrollView/CCTableView.h"
#include "GalleryLayer.h"
#include "PetScrollView.h"
#include "PetScrollViewDelegate.h"
#include "UI/CVLoginViewController.h"
#include "cocoa/CCArray.h"
#include "label_nodes/CCLabelTTF.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "dispatch/MainQueue.h"
#include "ui/Screen.h"
#include "ui/WebView.h"
#include "ui/Window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The frames compared. The server's answers arrive around frames 35 (greeting), 80 (hang-up) and 115
// (saved); how many frames the stand-in takes to answer is not fixed, so the frames compared come well
// after each answer, when nothing on screen depends on its exact frame any more (the status blink is
// over). The animations run on the engine's clock alone.
constexpr unsigned kStartFrame = 10;
constexpr unsigned kWelcomeFrame = 65;
constexpr unsigned kReconnectedFrame = 155;
constexpr unsigned kPetsFrame = 175;
constexpr unsigned kBackFrame = 190;

// The sample's world: the game-server stand-in with the sample's replies, the developer-server stand-in
// with an area's role and a price list, and the game's options pointed at both, with the demo account's
// login remembered in a fresh home. Loopback is the network here, and it is not a wireless one.
struct SampleWorld
{
    gameserver::GameServerStandIn server;
    devserver::DeveloperServer developer;
    devserver::DeveloperStandIn standIn{developer};
    Options options;

    // `remembered`: the demo account's login is stored, so the game starts without the login screen.
    ::testing::AssertionResult start(const std::string &home, bool remembered = true)
    {
        installSampleReplies(server);
        if (!server.Start("127.0.0.1", 0))
            return ::testing::AssertionFailure() << "the game-server stand-in did not start";
        developer.setReply("/game/get_role",
                           R"({"returnStatus":0,"roleId":"1001","roleName":"Ann","loginSign":"sign-1"})");
        developer.setReply("/bill/gameprices",
                           R"({"returnStatus":0,"gamePrices":"[{\"productName\":\"60 gems\",\"priceName\":\"6 yuan\",)"
                           R"(\"productId\":\"gems.60\"},{\"productName\":\"Starter pack\",\"priceName\":\"12 yuan\",)"
                           R"(\"productId\":\"pack.1\"}]"})");
        options.bundleDir = VANTOR_SAMPLE_DIR;
        options.homeDir = samplegoldens::freshDirectory(home);
        options.headless = true;
        options.serverHost = "127.0.0.1";
        options.serverPort = server.Port();
        options.developerHost = "127.0.0.1";
        options.developerPort = developer.port();
        std::string error;
        if (remembered && !devserver::rememberDemoLogin(options.homeDir, error))
            return ::testing::AssertionFailure() << error;
        host::NetworkState::setOverride(host::NetworkStatus{true, false});
        return ::testing::AssertionSuccess();
    }
};

// The sample's pets table (res/data/pets.csv): its pets' names in its order, their rows on the Pets
// screen's table, and their power in all.
const std::vector<std::string> kTablePets = {"Ember", "Ripple", "Bramble", "Volt"};
const std::vector<std::string> kTablePetRows = {"Ember (fire)", "Ripple (water)", "Bramble (leaf)", "Volt (spark)"};
constexpr int kTablePower = 42 + 37 + 51 + 46;

// The first node of type T in the subtree of `node`, depth first, or null.
template <class T>
T *findNode(tern2d::CCNode *node)
{
    if (!node)
        return nullptr;
    if (T *found = dynamic_cast<T *>(node))
        return found;
    if (tern2d::CCArray *children = node->getChildren())
        for (tern2d::CCObject *child : *children)
            if (T *found = findNode<T>(dynamic_cast<tern2d::CCNode *>(child)))
                return found;
    return nullptr;
}

// What the Pets screen lists: the names on the carousel's cards in their order, the rows its table has
// cells for from the top, and how many rows the table has.
struct PetsListed
{
    std::vector<std::string> cards, rows;
    unsigned rowCount = 0;
};

// What the running scene lists, if it is the Pets screen.
std::optional<PetsListed> petsListed()
{
    tern2d::CCScene *scene = tern2d::CCDirector::sharedDirector()->getRunningScene();
    auto *carousel = findNode<PetScrollView>(scene);
    auto *table = findNode<tern2d::extension::CCTableView>(scene);
    if (!carousel || !table)
        return std::nullopt;
    PetsListed listed;
    for (tern2d::CCObject *card : *carousel->getPetDelegate()->getItems()) {
        auto *name = findNode<tern2d::CCLabelTTF>(static_cast<tern2d::CCNode *>(card));
        listed.cards.push_back(name ? name->getString() : "");
    }
    listed.rowCount = table->getDataSource()->numberOfCellsInTableView(table);
    for (unsigned i = 0; i < listed.rowCount; ++i) {
        tern2d::extension::CCTableViewCell *cell = table->cellAtIndex(i);
        if (!cell)
            break;
        auto *name = findNode<tern2d::CCLabelTTF>(cell);
        listed.rows.push_back(name ? name->getString() : "");
    }
    return listed;
}

// How many products the sample holds now (the table lists them after the pets).
unsigned productsHeld()
{
    return unsigned(std::atoi(launchtest::luaResult("return #require('res/scripts/platform').products").c_str()));
}

// `listed` shows the table's pets, each once, on the carousel and at the top of the table, followed by
// `products` rows.
::testing::AssertionResult listsTheTablesPets(const std::optional<PetsListed> &listed, unsigned products)
{
    if (!listed)
        return ::testing::AssertionFailure() << "not the Pets screen";
    std::string cards, rows;
    for (const std::string &card : listed->cards)
        cards += card + "|";
    for (const std::string &row : listed->rows)
        rows += row + "|";
    if (listed->cards != kTablePets || listed->rowCount != kTablePets.size() + products ||
        listed->rows.size() < kTablePetRows.size() ||
        !std::equal(kTablePetRows.begin(), kTablePetRows.end(), listed->rows.begin()))
        return ::testing::AssertionFailure() << "cards " << cards << " rows " << rows << " of " << listed->rowCount
                                             << ", with " << products << " products";
    return ::testing::AssertionSuccess();
}

TEST(SampleFlow, GreetingReconnectAndTheSecondScreen)
{
    SampleWorld world;
    ASSERT_TRUE(world.start("sample-flow-home"));
    gameserver::GameServerStandIn &server = world.server;
    devserver::DeveloperServer &developer = world.developer;
    Options &options = world.options;

    // Frame numbers of the stand-in's texts as they arrived, and the frames compared.
    std::vector<unsigned> arrivals;
    std::vector<std::pair<std::string, host::RgbaImage>> shots;
    host::RgbaImage back;
    const auto hook = [&](VantorFrame &frame) {
        const unsigned n = frame.drawn();
        // A text this frame flushed reaches the stand-in at once over loopback; the next frame reads the
        // socket once its answer (or the hang-up) is there.
        if (arrivals.size() < 3 && server.WaitForReceived(arrivals.size() + 1, std::chrono::milliseconds(20))) {
            arrivals.push_back(n);
            EXPECT_TRUE(server.WaitForAnswered(arrivals.size())) << "the stand-in did not answer text " << arrivals.size();
        }
        if (n == kStartFrame)
            shots.emplace_back("sample_start", frame.image());
        if (n == kWelcomeFrame)
            shots.emplace_back("sample_welcome", frame.image());
        if (n == kReconnectedFrame) {
            shots.emplace_back("sample_reconnected", frame.image());
            frame.tap(320, 960 - 470); // "Pets & gallery"
        }
        if (n == kPetsFrame) {
            shots.emplace_back("sample_pets", frame.image());
            EXPECT_TRUE(listsTheTablesPets(petsListed(), productsHeld()));
            frame.tap(84, 960 - 912); // "< Menu"
        }
        if (n == kBackFrame) {
            back = frame.image();
            return false;
        }
        return n < 400;
    };

    host::MessagingSdk::shared().resetRegistration();
    host::AnalyticsServiceSdk::shared().reset();
    // The animation's time event is a debug line.
    const testsupport::DebugLogLevel debugLevel;
    testing::internal::CaptureStdout();
    const int status = runVantor(options, hook);
    const std::string log = testing::internal::GetCapturedStdout();
    host::NetworkState::clearOverride();
    ASSERT_EQ(status, 0) << log;

    EXPECT_THAT(server.Received(), ElementsAre("hello", "bye", kSampleResentText));
    // The sample's Info.plist configured both outside services.
    EXPECT_EQ(host::MessagingSdk::shared().registeredAppId(), "wxsample0000000001");
    const auto analytics = host::AnalyticsServiceSdk::shared().started();
    ASSERT_TRUE(analytics.has_value());
    EXPECT_EQ(analytics->appKey, "sample-analytics-key");
    EXPECT_EQ(analytics->channel, std::optional<std::string>("sample"));
    EXPECT_THAT(log, Not(HasSubstr("[LUA ERROR]"))) << log;
    EXPECT_THAT(log, HasSubstr("Trigger anim time event: 1, jump, 7")) << "the hero's jump reached its time event";
    // The greeting is Chinese: the script got every byte of it.
    EXPECT_THAT(log, HasSubstr("greeting arrived whole: " + std::to_string(std::strlen(kSampleGreeting)) + " bytes"));
    // The remembered login, then after the greeting the area's role and its price list.
    EXPECT_EQ(developer.requestsTo("/user/tokenLogin").size(), 1u);
    const auto roles = developer.requestsTo("/game/get_role");
    ASSERT_EQ(roles.size(), 1u);
    EXPECT_EQ(devserver::DeveloperServer::formField(roles[0], "area"), "1");
    EXPECT_EQ(developer.requestsTo("/bill/gameprices").size(), 1u);

    ASSERT_EQ(shots.size(), 4u);
    // Back on the menu, built again: its first button is there (blue at its centre).
    ASSERT_FALSE(back.empty());
    host::writePng(testsupport::outputDir() + "/sample_back.full.png", back);
    const uint8_t *button = &back.pixels[(size_t(490) * back.width + 320) * 4];
    EXPECT_TRUE(button[2] > 150 && button[0] < 120) << int(button[0]) << "," << int(button[1]) << "," << int(button[2]);
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_LT(arrivals[0] + 20, kWelcomeFrame) << "the greeting came late";
    EXPECT_LT(arrivals[2] + 20, kReconnectedFrame) << "the reconnect came late";
    for (const auto &[name, image] : shots) {
        // The whole frame too, for a person to look at.
        host::writePng(testsupport::outputDir() + "/" + name + ".full.png", image);
        EXPECT_TRUE(testsupport::matchesGolden(samplegoldens::reduced(image), "app/" + name + ".png", 6)) << name;
    }
}

// The game manager keeps every price list it was given (each area selection appends the area's list);
// the sample shows the newest one, each product once, however often the area is chosen and the Pets
// screen, whose table lists the products, is opened. A suite of its own: each suite runs in a process of
// its own, and the game manager keeps the price lists of every earlier game in the process, which the
// counts below do not allow for.
TEST(SamplePriceList, PetsListsEachProductOnceAfterTheAreaWasChosenAgain)
{
    SampleWorld world;
    ASSERT_TRUE(world.start("sample-prices-home"));
    devserver::DeveloperServer &developer = world.developer;
    Options &options = world.options;

    // What the Pets screen's table lists after the products (the sample's own record of the price list).
    const char *const shown = "local list = {} "
                              "for _, p in ipairs(require('res/scripts/platform').products) do list[#list + 1] = p.id end "
                              "return table.concat(list, ',')";
    const char *const kept = "return GameManager:getProductNum()";
    // The menu's buttons and the Pets screen's way back, in window pixels from the top left.
    const auto pets = [](VantorFrame &frame) { frame.tap(320, 960 - 470); };
    const auto area = [](VantorFrame &frame) { frame.tap(320, 960 - 366); };
    const auto back = [](VantorFrame &frame) { frame.tap(84, 960 - 912); };
    // Each step waits for its condition, then acts; the scene a tap replaces is gone by the next frame.
    struct Step
    {
        std::function<bool()> ready;
        std::function<void(VantorFrame &)> act;
    };
    const auto always = [] { return true; };
    const std::vector<Step> steps = {
        {[&] { return launchtest::luaResult(kept) == "2"; }, pets}, // the greeting chose area 1
        {always, back},
        {always, area},
        {[&] { return launchtest::luaResult(kept) == "4"; }, area},
        {[&] { return launchtest::luaResult(kept) == "6"; }, pets},
        {always, back},
        {always, pets},
    };
    std::size_t next = 0;
    unsigned actedAt = 0;
    std::string listed, journal;
    const auto hook = [&](VantorFrame &frame) {
        const unsigned n = frame.drawn();
        if (next < steps.size()) {
            if (n >= actedAt + 10 && steps[next].ready()) {
                steps[next++].act(frame);
                actedAt = n;
            }
            return n < 2000;
        }
        if (n < actedAt + 10)
            return true;
        listed = launchtest::luaResult(shown);
        journal = launchtest::luaResult("return table.concat(require('res/scripts/util').journal.lines, '|')");
        return false;
    };

    testing::internal::CaptureStdout();
    const int status = runVantor(options, hook);
    const std::string log = testing::internal::GetCapturedStdout();
    host::NetworkState::clearOverride();
    ASSERT_EQ(status, 0) << log;
    ASSERT_EQ(next, steps.size()) << "stopped before step " << next << "\n" << log;
    EXPECT_EQ(developer.requestsTo("/bill/gameprices").size(), 3u);
    EXPECT_EQ(listed, "gems.60,pack.1");
    EXPECT_EQ(journal.find("price list: 4"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("price list: 6"), std::string::npos) << journal;
    EXPECT_THAT(log, Not(HasSubstr("[LUA ERROR]"))) << log;
}

// The sample on phones taller than its design screen: the engine keeps the design width and grows the
// height, and the tiled background reaches from the top of what it grew to the bottom. The sample draws
// nothing black, so a black pixel is the background missing: none on the menu, once the splash and the
// tutorial mask went, nor on the Pets screen (at 1050 pixels, rows rounded from the height fall short).
// Each size runs in a process of its own (a split suite).
struct WindowSize
{
    int width, height;
};

// A case's name: its size, "640x1136".
std::string sizeName(const ::testing::TestParamInfo<WindowSize> &info)
{
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

// Starts `world` on a home named after `home` and the size, its window of that size.
::testing::AssertionResult startAtSize(SampleWorld &world, const std::string &home, WindowSize size,
                                       bool remembered = true)
{
    world.options.width = size.width;
    world.options.height = size.height;
    return world.start(home + "-" + std::to_string(size.height), remembered);
}

class SampleOnTallWindows : public ::testing::TestWithParam<WindowSize>
{};

// The first row of `image` from `from` down holding a black pixel, or -1.
int firstBlackRow(const host::RgbaImage &image, int from = 0)
{
    for (int y = from; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t *p = &image.pixels[(size_t(y) * image.width + x) * 4];
            if (p[0] < 10 && p[1] < 10 && p[2] < 10)
                return y;
        }
    return -1;
}

// Runs the game of `world` with `hook` and answers its log; the test fails, showing the log, unless the
// run ended well and no script error was logged.
std::string runSample(SampleWorld &world, const FrameHook &hook)
{
    testing::internal::CaptureStdout();
    const int status = runVantor(world.options, hook);
    const std::string log = testing::internal::GetCapturedStdout();
    host::NetworkState::clearOverride();
    EXPECT_EQ(status, 0) << log;
    EXPECT_THAT(log, Not(HasSubstr("[LUA ERROR]"))) << log;
    return log;
}

// Runs the game of `world` until the menu is up, once the splash and the tutorial mask went (at most 600
// frames), then hands it each frame with the count of frames since, until `then` answers false. Answers
// whether the menu came up; the test fails, showing the log, unless it did, the run ended well and no
// script error was logged.
bool runFromTheMenu(SampleWorld &world, const std::function<bool(VantorFrame &, unsigned)> &then)
{
    const char *const menuReady = "local m = require('res/scripts/menu') return m.started and m.guide == nil";
    unsigned readyAt = 0;
    const auto hook = [&](VantorFrame &frame) {
        const unsigned n = frame.drawn();
        if (readyAt == 0 && launchtest::luaResult(menuReady) == "true")
            readyAt = n;
        return readyAt == 0 ? n < 600 : then(frame, n - readyAt);
    };
    const std::string log = runSample(world, hook);
    EXPECT_NE(readyAt, 0u) << "the menu did not come up\n" << log;
    return readyAt != 0;
}

const char *const kPetsShown = "return require('res/scripts/pets').carousel ~= nil";

TEST_P(SampleOnTallWindows, TheBackgroundCoversTheMenuAndThePetsScreen)
{
    const WindowSize size = GetParam();
    SampleWorld world;
    ASSERT_TRUE(startAtSize(world, "sample-tall", size));

    std::vector<std::pair<std::string, host::RgbaImage>> shots;
    ASSERT_TRUE(runFromTheMenu(world, [&](VantorFrame &frame, unsigned since) {
        if (since == 10) {
            shots.emplace_back("menu", frame.image());
            frame.tap(320, float(size.height - 470)); // "Pets & gallery", 470 above the bottom
        }
        if (since == 30 && launchtest::luaResult(kPetsShown) == "true")
            shots.emplace_back("pets", frame.image());
        return since < 30;
    }));
    ASSERT_EQ(shots.size(), 2u) << "the Pets screen did not open";
    for (const auto &[screen, image] : shots) {
        const std::string name = "sample_tall_" + std::to_string(size.height) + "_" + screen;
        host::writePng(testsupport::outputDir() + "/" + name + ".png", image);
        ASSERT_EQ(image.width, size.width) << name;
        ASSERT_EQ(image.height, size.height) << name;
        EXPECT_EQ(firstBlackRow(image), -1) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleOnTallWindows,
                         ::testing::Values(WindowSize{640, 1136}, WindowSize{640, 1472}, WindowSize{640, 1050}),
                         sizeName);

// A window made taller once the sample showed its first screen: the engine keeps the size it launched
// with, so a screen opened afterwards has its tiles laid out as before and is drawn that size at the
// window's bottom, covered.
TEST(SampleOnAGrownWindow, AScreenOpenedAfterTheWindowGrewIsCoveredAtTheLaunchSize)
{
    SampleWorld world;
    ASSERT_TRUE(world.start("sample-grown"));
    world.options.height = 1136;
    const char *const openPets = "local util, pets = require('res/scripts/util'), require('res/scripts/pets') "
                                 "util.show(pets.create(function() end))";
    host::RgbaImage shot;
    ASSERT_TRUE(runFromTheMenu(world, [&](VantorFrame &frame, unsigned since) {
        if (since == 0) {
            EXPECT_TRUE(frame.surface().resize(640, 1472));
        }
        if (since == 2)
            launchtest::luaResult(openPets);
        if (since == 20 && launchtest::luaResult(kPetsShown) == "true")
            shot = frame.image();
        return since < 20;
    }));
    ASSERT_FALSE(shot.empty()) << "the Pets screen did not open";
    host::writePng(testsupport::outputDir() + "/sample_grown_pets.png", shot);
    ASSERT_EQ(shot.height, 1472);
    EXPECT_EQ(firstBlackRow(shot, 1472 - 1136), -1);
}

// A view's place on the window, in pixels from its top left.
struct PixelRect
{
    long x, y, width, height;
    bool operator==(const PixelRect &other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

std::ostream &operator<<(std::ostream &out, const PixelRect &r)
{
    return out << r.width << "x" << r.height << " at " << r.x << "," << r.y;
}

PixelRect onTheWindow(const host::ui::View &view)
{
    const float scale = host::ui::Screen::mainScale();
    const host::ui::Point origin = view.convertToWindow(host::ui::Point{0, 0});
    return {std::lround(origin.x * scale), std::lround(origin.y * scale), std::lround(view.frame().width * scale),
            std::lround(view.frame().height * scale)};
}

// The pixels of `image` inside `r` for which `is` holds.
int countPixels(const host::RgbaImage &image, const PixelRect &r, const std::function<bool(const uint8_t *)> &is)
{
    int count = 0;
    for (long y = std::max(0L, r.y); y < std::min<long>(image.height, r.y + r.height); ++y)
        for (long x = std::max(0L, r.x); x < std::min<long>(image.width, r.x + r.width); ++x)
            count += is(&image.pixels[(size_t(y) * image.width + x) * 4]);
    return count;
}

// The pixel of `image` at a CSS pixel of a page shown at `page` (a CSS pixel is a point).
const uint8_t *cssPixel(const host::RgbaImage &image, const PixelRect &page, float x, float y)
{
    const float scale = host::ui::Screen::mainScale();
    const long px = std::clamp<long>(page.x + std::lround(x * scale), 0, image.width - 1);
    const long py = std::clamp<long>(page.y + std::lround(y * scale), 0, image.height - 1);
    return &image.pixels[(size_t(py) * image.width + px) * 4];
}

// Whether a pixel is `colour` (0xRRGGBB), within what scaling and blending change.
bool near(const uint8_t *p, uint32_t colour)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int((colour >> (16 - 8 * i)) & 0xff)) > 8)
            return false;
    return true;
}

// The developer layer's login screen presented over the window's root screen, once nothing moves; or null.
CVLoginViewController *loginStandingStill()
{
    host::ui::ViewController *root = host::ui::Window::main().rootViewController();
    auto *login = root ? dynamic_cast<CVLoginViewController *>(root->presentedViewController()) : nullptr;
    return login && !host::ui::View::animationsRunning() ? login : nullptr;
}

// Where the login's title, its group of fields and its 登录 stand, and the bottom of its lowest part (the
// link under 登录), in pixels from the window's top.
struct LoginPlaces
{
    PixelRect title, fields, submit;
    long bottom;
};

LoginPlaces placesOf(const CVLoginViewController &login)
{
    long bottom = 0;
    for (const auto &part : login.loginView()->subviews()) {
        const PixelRect r = onTheWindow(*part);
        bottom = std::max(bottom, r.y + r.height);
    }
    return {onTheWindow(*login.loginView()->subviews().front()), onTheWindow(*login.loginFieldsView()),
            onTheWindow(*login.loginBtn()), bottom};
}

// The first row of `image` from `from` down that is not of one colour across, or -1: the curtain's
// backdrop and band change only downwards, so such a row has text or a button in it.
long firstRowWithSomething(const host::RgbaImage &image, long from)
{
    for (long y = std::max(0L, from); y < image.height; ++y) {
        const uint8_t *left = &image.pixels[size_t(y) * image.width * 4];
        for (long x = 1; x < image.width; ++x) {
            const uint8_t *p = left + x * 4;
            if (std::abs(p[0] - left[0]) > 8 || std::abs(p[1] - left[1]) > 8 || std::abs(p[2] - left[2]) > 8)
                return y;
        }
    }
    return -1;
}

// The login after Log out on phones taller than the design screen: it stands where it stood over the start
// screen at the first start, over the sample's curtain, whose title and "Not logged in" row go up with the
// screen the engine grew, so that the title stands above the login's and the row under its white fields,
// nothing of it between the password field and 登录 nor below the login (left at the design screen's
// height, on a 640 x 1472 window the row would show below the login, the title lie under 登录). Split suites.
class SampleLoginOnTallWindows : public ::testing::TestWithParam<WindowSize>
{};

TEST_P(SampleLoginOnTallWindows, AfterLogOutTheLoginStandsAsAtTheFirstStartClearOfTheCurtain)
{
    const WindowSize size = GetParam();
    SampleWorld world;
    ASSERT_TRUE(startAtSize(world, "sample-tall-logout", size, false));

    // The first start: nothing remembered, so the login comes over the start screen before the game
    // draws (and before any frame hook): a task on the main queue takes its places and logs demo in.
    std::optional<LoginPlaces> first, again;
    std::function<void()> logInAtTheFirstStart = [&] {
        if (tern2d::CCDirector::sharedDirector()->getTotalFrames() > 0)
            return; // the game started without it
        CVLoginViewController *login = loginStandingStill();
        if (!login) {
            host::MainQueue::shared().post(logInAtTheFirstStart);
            return;
        }
        first = placesOf(*login);
        login->loginAuthValueTF()->setText("demo");
        login->loginpPasswordTF()->setText("demo");
        login->loginBtn()->tap();
    };
    host::MainQueue::shared().post(logInAtTheFirstStart);

    const char *const curtainUp = "return require('res/scripts/account').curtain ~= nil";
    host::RgbaImage shot;
    unsigned bothUpAt = 0;
    const bool ran = runFromTheMenu(world, [&](VantorFrame &frame, unsigned since) {
        if (since == 0)
            frame.tap(520, float(size.height - 545)); // "Log out"
        if (since > 0 && bothUpAt == 0 && loginStandingStill() && launchtest::luaResult(curtainUp) == "true")
            bothUpAt = since;
        // Two frames more, so that the frame shown has the curtain drawn under the login.
        if (bothUpAt != 0 && since == bothUpAt + 2) {
            again = placesOf(*loginStandingStill());
            shot = frame.image();
            return false;
        }
        return since < 300;
    });
    host::MainQueue::shared().clear();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(first) << "no login at the first start";
    ASSERT_TRUE(again) << "no login and curtain after Log out";
    const std::string name = "sample_tall_" + std::to_string(size.height) + "_logged_out";
    host::writePng(testsupport::outputDir() + "/" + name + ".png", shot);

    EXPECT_EQ(again->title, first->title);
    EXPECT_EQ(again->fields, first->fields);
    EXPECT_EQ(again->submit, first->submit);
    // Between the password field and 登录 only the curtain's light backdrop: no text, no button.
    const PixelRect gap{0, first->fields.y + first->fields.height, size.width,
                        first->submit.y - (first->fields.y + first->fields.height)};
    ASSERT_GT(gap.height, 0);
    EXPECT_EQ(countPixels(shot, gap, [](const uint8_t *p) { return std::min({p[0], p[1], p[2]}) < 200; }), 0)
        << "the curtain's row shows between the password field and 登录 (" << name << ".png)";
    // The login's title is grey; the curtain's name is drawn in a darker ink, above it and not under it.
    const auto ink = [](const uint8_t *p) { return std::max({p[0], p[1], p[2]}) < 64; };
    EXPECT_EQ(countPixels(shot, first->title, ink), 0)
        << "the curtain's name shows under the login's title (" << name << ".png)";
    EXPECT_GT(countPixels(shot, {0, 0, size.width, first->title.y}, ink), 0)
        << "the curtain's name does not show above the login's title (" << name << ".png)";
    // Under the login the curtain shows nothing but its backdrop: its row, hidden under the white fields,
    // does not show below them either.
    EXPECT_EQ(firstRowWithSomething(shot, again->bottom), -1)
        << "the curtain shows something under the login (" << name << ".png)";
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleLoginOnTallWindows,
                         ::testing::Values(WindowSize{640, 1136}, WindowSize{640, 1472}), sizeName);

// The developer layer's notice page on phones taller than the design screen: the engine grows the screen
// upwards, and the page comes down by as much, onto the board the menu puts behind it, rather than above it
// over the game's title; at 640 x 1472, a size no phone of the platform's time had, the game's pixels are
// still halved into points, so the page is not drawn twice its size below the board. Split suites, as
// above.
class SampleNoticesOnTallWindows : public ::testing::TestWithParam<WindowSize>
{};

TEST_P(SampleNoticesOnTallWindows, ThePageLiesOnItsBoardAndShowsItsText)
{
    const WindowSize size = GetParam();
    SampleWorld world;
    ASSERT_TRUE(startAtSize(world, "sample-tall-notices", size));
    // The board's place on the engine's screen: left, top from the screen's top, width and height.
    const char *const boardPlace =
        "local b = require('res/scripts/account').board if not b then return 'none' end "
        "local top = CCDirector:sharedDirector():getWinSize().height - b:getPositionY() - b:getContentSize().height "
        "return string.format('%g %g %g %g', b:getPositionX(), top, b:getContentSize().width, "
        "b:getContentSize().height)";
    std::string board;
    std::optional<PixelRect> page;
    host::RgbaImage shot;
    unsigned loadedAt = 0;
    ASSERT_TRUE(runFromTheMenu(world, [&](VantorFrame &frame, unsigned since) {
        if (since == 0)
            frame.tap(320, float(size.height - 545)); // "Notices"
        host::ui::WebView *view = nullptr;
        std::vector<host::ui::View *> views{&host::ui::Window::main()};
        while (!views.empty()) {
            host::ui::View *next = views.back();
            views.pop_back();
            if (next->isKindOfClass("WebView"))
                view = static_cast<host::ui::WebView *>(next);
            for (const auto &child : next->subviews())
                views.push_back(child.get());
        }
        if (loadedAt == 0 && view && !view->isLoading() && !view->currentUrl().empty())
            loadedAt = since;
        // Two frames more at least, so that the frame shown has the page's text, and until its styled block
        // shows (the engine draws the page a moment after its load), for a while.
        if (loadedAt != 0 && since >= loadedAt + 2) {
            host::RgbaImage image = frame.image();
            const PixelRect at = onTheWindow(*view);
            if (!near(cssPixel(image, at, 20, 20), devserver::DeveloperPages::kMarkColour) && since < loadedAt + 120)
                return true;
            board = launchtest::luaResult(boardPlace);
            page = at;
            shot = std::move(image);
            return false;
        }
        return since < 300;
    }));
    ASSERT_TRUE(page) << "the page did not load";
    ASSERT_NE(board, "none") << "the menu put no board up";
    const std::string name = "sample_tall_" + std::to_string(size.height) + "_notices";
    host::writePng(testsupport::outputDir() + "/" + name + ".png", shot);

    // The engine's screen keeps the design width across the window: a unit of it is the window's width
    // over 640, in pixels.
    const float pixels = float(size.width) / 640;
    float x = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(board.c_str(), "%f %f %f %f", &x, &top, &width, &height), 4) << board;
    const PixelRect onBoard{std::lround(x * pixels), std::lround(top * pixels), std::lround(width * pixels),
                            std::lround(height * pixels)};
    EXPECT_EQ(*page, onBoard) << "the page, against its board";
    // The page's text is dark on the light board.
    EXPECT_GT(countPixels(shot, onBoard, [](const uint8_t *p) { return std::max({p[0], p[1], p[2]}) < 100; }), 100)
        << "the board shows no text (" << name << ".png)";
    // The page as a browser shows it: its styled block and its picture at their places, and the game's board
    // where the page has nothing of its own.
    struct Spot
    {
        const char *what;
        float x, y; // CSS pixels of the page
        uint32_t colour;
    };
    const Spot spots[] = {
        {"the styled block", 20, 20, devserver::DeveloperPages::kMarkColour},
        {"the picture", 52, 20, devserver::DeveloperPages::kPictureColour},
        {"the board through the page", 20, 56, 0xf4f4ee},
    };
    for (const Spot &spot : spots) {
        const uint8_t *p = cssPixel(shot, *page, spot.x, spot.y);
        EXPECT_TRUE(near(p, spot.colour)) << spot.what << " at CSS (" << spot.x << ", " << spot.y << ") is "
                                          << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << " (" << name
                                          << ".png)";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleNoticesOnTallWindows,
                         ::testing::Values(WindowSize{640, 1136}, WindowSize{640, 1472}), sizeName);

// The menu's "Pets & gallery" and the Pets screen's "< Menu", in window pixels from the top left.
void tapPets(VantorFrame &frame)
{
    frame.tap(320, 960 - 470);
}
void tapBack(VantorFrame &frame)
{
    frame.tap(84, 960 - 912);
}

// Pets tapped on the menu's very first frame, while the splash fades and before the platform checks run a
// second later, lists the table's pets; back on the menu and on Pets again once the checks ran, the same
// pets, each once, and the journal's line counts them once.
TEST(SamplePets, TappedOnTheMenusFirstFrameAndAgainAfterGoingBackListsEachPetOnce)
{
    SampleWorld world;
    ASSERT_TRUE(world.start("sample-pets-first-frame"));
    const char *const menuBuilt = "return require('res/scripts/menu').started == true";
    const char *const counted = "for _, line in ipairs(require('res/scripts/util').journal.lines) do "
                                "if line:find('pets table:', 1, true) then return line end end";
    std::vector<std::optional<PetsListed>> opened; // each time Pets came up
    std::vector<unsigned> products;                // the products held as it was tapped
    std::string countedAtFirst, countedLine;
    unsigned step = 0;
    const auto openPets = [&](VantorFrame &frame) {
        tapPets(frame); // the screen is built as the tap is handled
        products.push_back(productsHeld());
        ++step;
    };
    const auto hook = [&](VantorFrame &frame) {
        const unsigned n = frame.drawn();
        if (step == 0 && launchtest::luaResult(menuBuilt) == "true") {
            openPets(frame);
        } else if ((step == 1 || step == 3) && petsListed()) {
            opened.push_back(petsListed());
            if (step == 1)
                countedAtFirst = launchtest::luaResult(counted);
            tapBack(frame);
            ++step;
        } else if (step == 2 && !petsListed()) {
            countedLine = launchtest::luaResult(counted);
            if (countedLine != "nil")
                openPets(frame);
        } else if (step == 4 && !petsListed()) {
            return false; // back on the menu
        }
        return n < 900;
    };
    const std::string log = runSample(world, hook);
    ASSERT_EQ(opened.size(), 2u) << "stopped at step " << step << "\n" << log;
    EXPECT_EQ(countedAtFirst, "nil") << "Pets opened after the platform checks";
    EXPECT_TRUE(listsTheTablesPets(opened[0], products[0])) << "opened on the menu's first frame";
    EXPECT_TRUE(listsTheTablesPets(opened[1], products[1])) << "opened again";
    EXPECT_THAT(countedLine, ::testing::StartsWith("pets table: " + std::to_string(kTablePets.size()) +
                                                   " pets, power " + std::to_string(kTablePower) + " "));
}

// The Pets screen's gallery under the pointer takes the wheel and the drags, its upper half included
// (where the carousel's view once reached over it): a notch brings the next or previous picture, a notch
// at the first or last is taken and moves nothing, a drag a little longer than a picture's width brings the
// next or previous picture, the first one too, and the carousel moves for neither; over the carousel
// outside the gallery, the wheel and a drag move the carousel a whole pet.
enum class Input { Wheel, Drag };
enum class Over { GalleryUpperHalf, CarouselAboveGallery };

struct PetsInput
{
    Input input;
    Over over;
    float amount;    // notches toward the person, or points the finger moves right
    int gallery;     // the gallery's picture afterwards (0-based)
    int carousel;    // the carousel's pet afterwards (1-based)
    const char *what;
};

const PetsInput kPetsInputs[] = {
    {Input::Wheel, Over::GalleryUpperHalf, 1, 2, 2, "a notch over the gallery"},
    {Input::Wheel, Over::GalleryUpperHalf, 1, 2, 2, "a notch at the gallery's last picture"},
    {Input::Wheel, Over::GalleryUpperHalf, -1, 1, 2, "a notch back"},
    {Input::Wheel, Over::GalleryUpperHalf, -1, 0, 2, "a notch back to the first"},
    {Input::Wheel, Over::GalleryUpperHalf, -1, 0, 2, "a notch at the gallery's first picture"},
    {Input::Wheel, Over::CarouselAboveGallery, 1, 0, 3, "a notch over the carousel"},
    {Input::Drag, Over::GalleryUpperHalf, -250, 1, 3, "a drag on the gallery"},
    {Input::Drag, Over::CarouselAboveGallery, -360, 1, 4, "a drag on the carousel"},
    {Input::Drag, Over::GalleryUpperHalf, 250, 0, 4, "a drag right on the gallery to its first picture"},
};

// Where a scroll view of the sample shows its content, in world points (nothing on its screens is scaled).
tern2d::CCRect viewRect(tern2d::extension::CCScrollView *view)
{
    const tern2d::CCPoint origin = view->convertToWorldSpace(tern2d::CCPoint(0, 0));
    return tern2d::CCRect(origin.x, origin.y, view->getViewSize().width, view->getViewSize().height);
}

// The point of the Pets screen in window pixels from the top left (the window is the design screen's size).
std::pair<float, float> pointOver(Over over)
{
    tern2d::CCScene *scene = tern2d::CCDirector::sharedDirector()->getRunningScene();
    const tern2d::CCRect pictures = viewRect(findNode<GalleryLayer>(scene)->getScrollView());
    const tern2d::CCRect pets = viewRect(findNode<PetScrollView>(scene));
    const float height = tern2d::CCDirector::sharedDirector()->getWinSize().height;
    if (over == Over::GalleryUpperHalf)
        return {pictures.getMidX(), height - (pictures.getMinY() + pictures.size.height * 0.75f)};
    return {pets.getMidX(), height - (pictures.getMaxY() + pets.getMaxY()) / 2};
}

void give(VantorFrame &frame, const PetsInput &input)
{
    const auto [x, y] = pointOver(input.over);
    host::GLSurface &surface = frame.surface();
    if (input.input == Input::Wheel) {
        surface.mouseWheel(x, y, 0, -input.amount);
        return;
    }
    // The finger moves in steps, then stops before it lifts, so that nothing flings on.
    surface.mouseButton(0, true, x, y);
    constexpr int kSteps = 18;
    for (int i = 1; i <= kSteps; ++i)
        surface.mouseMoved(x + input.amount * float(i) / kSteps, y);
    surface.mouseMoved(x + input.amount - 0.5f, y);
    surface.mouseButton(0, false, x + input.amount - 0.5f, y);
}

TEST(SamplePets, TheWheelAndDragsOverTheGalleryMoveOnlyTheGallery)
{
    SampleWorld world;
    ASSERT_TRUE(world.start("sample-pets-gallery"));
    // After the screen opens and after each input, the state is read once both views have held still for
    // kStill frames, at least kReact frames after the input (the frame that starts a glide), at most kSettle
    // frames (time enough for any glide to end).
    constexpr unsigned kSettle = 45, kReact = 10, kStill = 5;
    std::vector<std::pair<int, int>> states; // gallery, carousel: before the inputs, then after each
    unsigned openedAt = 0, since = 0, still = 0;
    std::pair<tern2d::CCPoint, tern2d::CCPoint> offsets;
    ASSERT_TRUE(runFromTheMenu(world, [&](VantorFrame &frame, unsigned frames) {
        if (frames == 0)
            tapPets(frame);
        if (openedAt == 0 && frames > 0 && petsListed())
            openedAt = since = frames;
        if (openedAt == 0)
            return frames < 300;
        tern2d::CCScene *scene = tern2d::CCDirector::sharedDirector()->getRunningScene();
        GalleryLayer *gallery = findNode<GalleryLayer>(scene);
        PetScrollView *carousel = findNode<PetScrollView>(scene);
        const std::pair<tern2d::CCPoint, tern2d::CCPoint> now(gallery->getScrollView()->getContentOffset(),
                                                               carousel->getContentOffset());
        still = now.first.equals(offsets.first) && now.second.equals(offsets.second) ? still + 1 : 0;
        offsets = now;
        const unsigned waited = frames - since;
        if (waited < kSettle && (waited < kReact || still < kStill))
            return true;
        states.emplace_back(gallery->getShowIdx(), carousel->getShowIdx());
        if (states.size() > std::size(kPetsInputs))
            return false;
        give(frame, kPetsInputs[states.size() - 1]);
        since = frames;
        still = 0;
        return true;
    }));
    ASSERT_EQ(states.size(), std::size(kPetsInputs) + 1) << "the Pets screen did not open";
    EXPECT_EQ(states[0], std::make_pair(1, 2)) << "as the screen opens";
    for (std::size_t i = 0; i < std::size(kPetsInputs); ++i) {
        const PetsInput &input = kPetsInputs[i];
        EXPECT_EQ(states[i + 1], std::make_pair(input.gallery, input.carousel)) << input.what;
    }
}

} // namespace
