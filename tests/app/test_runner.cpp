// runVantor as tests drive it: the frame hook sees each frame and taps reach the game; a counted headless
// run steps its clock by the animation interval per frame, so its pictures repeat.
#include "BackgroundLayer.h"
#include "KeyAnimSprite.h"
#include "LaunchTestSupport.h"
#include "Runner.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "image/PngFile.h"
#include "process/ProcessExit.h"
#include "support/ImageCompare.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace launchtest;

TEST(Runner, TheFrameHookSeesEveryFrameAndItsTapsReachTheGame)
{
    std::vector<unsigned> seen;
    std::string began;
    std::string ended;
    size_t imageBytes = 0;
    ASSERT_EQ(runVantor(headlessRun(fixtureBundle("touch")),
                        [&](VantorFrame &frame) {
                            seen.push_back(frame.drawn());
                            imageBytes = frame.image().pixels.size();
                            if (frame.drawn() == 2)
                                frame.tap(16, 24); // the middle of the 32 x 48 surface
                            if (frame.drawn() < 3)
                                return true;
                            began = luaGlobal("touchBegan");
                            ended = luaGlobal("touchEnded");
                            return false;
                        }),
              0);
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(imageBytes, 32u * 48u * 4u);
    // The fixed-width canvas is 640 points wide, so the middle of the surface is (320, 480).
    EXPECT_EQ(began, "320,480");
    EXPECT_EQ(ended, "320,480");
}

TEST(Runner, CountedHeadlessRunsStepTheClockSoTheirPicturesRepeat)
{
    auto shot = [](int frames, const std::string &name) {
        Options options = headlessRun(fixtureBundle("moving"), frames);
        options.screenshot = testsupport::outputDir() + "/" + name;
        EXPECT_EQ(runVantor(options), 0);
        host::RgbaImage image;
        EXPECT_TRUE(host::readPng(options.screenshot, image));
        return image;
    };
    const host::RgbaImage first = shot(20, "moving-a.png");
    const host::RgbaImage again = shot(20, "moving-b.png");
    const host::RgbaImage later = shot(40, "moving-c.png");
    ASSERT_FALSE(first.pixels.empty());
    EXPECT_EQ(first.pixels, again.pixels);
    EXPECT_NE(first.pixels, later.pixels) << "the block moved between frame 20 and frame 40";
}

// The run's stepped clock ends when the run returns; a worker still waiting on it then (an indicator's
// wait, a countdown) must not read it afterwards, when the process's end or another clock's move wakes it.
// In a process of its own, ended as main ends it.
TEST(Runner, AWaitOnTheSteppedClockEndsWithTheRunBeforeTheClockGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> waitEnded{false};
            bool posted = false;
            const int status = runVantor(headlessRun(fixtureBundle("touch")), [&](VantorFrame &frame) {
                if (!posted) {
                    // An hour of the run's clock, as an indicator's or a countdown's wait on a worker.
                    const host::Deadline due = host::deadlineIn(3600);
                    posted = host::GlobalQueue::shared().post([due] {
                        const bool reached = host::waitUntil(due);
                        std::fprintf(stderr, "the hour's wait %s\n", reached ? "was reached" : "ended early");
                        waitEnded = true;
                    });
                }
                // Stops once the worker waits.
                return host::Clock::current().waiterCount() == 0 && frame.drawn() < 6000;
            });
            const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!waitEnded && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::fprintf(stderr, "the run returned %d, the wait %s\n", status, waitEnded ? "over" : "still there");
            // Another clock's move wakes every wait on any clock, a stale one too.
            host::ManualClock later;
            later.advance(1);
            host::ProcessExit::end(status);
        },
        ::testing::ExitedWithCode(0), "the hour's wait ended early(.|\n)*the run returned 0, the wait over");
}

// Once the run is over, a wait on a deadline read from its clock answers false at once, whatever the real
// clock reads: 600 s ahead of it, or 10 s behind it. The run's clock stays readable for a thread that
// still holds it.
TEST(Runner, WaitsOnDeadlinesFromAnEndedRunsClockAnswerFalseAtOnce)
{
    const host::Clock *runClock = nullptr;
    int64_t lastRead = 0;
    std::vector<host::Deadline> deadlines;
    ASSERT_EQ(runVantor(headlessRun(fixtureBundle("touch")),
                        [&](VantorFrame &) {
                            runClock = &host::Clock::current();
                            lastRead = runClock->nowMicroseconds();
                            const double toReal = host::Clock::real().nowSeconds() - runClock->nowSeconds();
                            for (const double offset : {600.0, -10.0})
                                deadlines.push_back(host::deadlineIn(toReal + offset));
                            return false;
                        }),
              0);
    ASSERT_NE(runClock, &host::Clock::real()) << "a counted run steps a clock of its own";
    EXPECT_NE(&host::Clock::current(), runClock);
    EXPECT_EQ(runClock->nowMicroseconds(), lastRead);

    struct Outcome
    {
        std::atomic<bool> done{false};
        bool reached = true;
        double seconds = 0;
    };
    std::vector<Outcome> outcomes(deadlines.size());
    // Lets a wait that fell back on real time go after a few seconds, so the test fails instead of hanging.
    std::atomic<bool> release{false};
    std::vector<std::thread> workers;
    for (size_t i = 0; i < deadlines.size(); ++i) {
        workers.emplace_back([&, i] {
            const auto began = std::chrono::steady_clock::now();
            outcomes[i].reached = host::waitUntil(deadlines[i], &release);
            outcomes[i].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            outcomes[i].done = true;
        });
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < limit &&
           !std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome &o) { return o.done.load(); }))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    release = true;
    host::Clock::wakeWaits();
    for (std::thread &worker : workers)
        worker.join();
    for (size_t i = 0; i < outcomes.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "600 s after the real clock" : "10 s before the real clock");
        EXPECT_FALSE(outcomes[i].reached);
        EXPECT_LT(outcomes[i].seconds, 1.0);
    }
}

// Games run one after another in one process, each in a GL context of its own. What the game keeps beyond
// its scenes (the background's tiles, the animations' images) is made again by the next game rather than
// drawn there with the first game's buffers and textures, whose names mean nothing or something else in the
// new context: the second game's frame is the first's.
TEST(Runner, EachGameInTheProcessDrawsItsBackgroundAndAnimationsOfItsOwn)
{
    const std::string bundle = copyOfFixtureBundle("moving", "second-game");
    for (const char *image : {"orb.sam", "orb_core.png", "orb_glow.png", "orb_spark.png"})
        std::filesystem::copy_file(std::string(VANTOR_SAMPLE_DIR) + "/res/anim/" + image, bundle + "/" + image);
    host::RgbaImage tile;
    tile.width = 64;
    tile.height = 64;
    for (int i = 0; i < 64 * 64; ++i)
        tile.pixels.insert(tile.pixels.end(), {200, 40, 0, 255});
    ASSERT_TRUE(host::writePng(bundle + "/tile.png", tile));
    // The background spans the whole 640 x 960 canvas; the orb sits in its middle.
    ASSERT_TRUE(writeFile(bundle + "/res/scripts/start.lua",
                          "local scene = CCScene:create()\n"
                          "scene:addChild(BackgroudLayer:create('tile.png', 640, 960))\n"
                          "local orb = KeyAnimNode:create('orb.sam', 1, nil)\n"
                          "orb:setPosition(ccp(320, 480))\n"
                          "orb:PlaySection('spin', true)\n"
                          "scene:addChild(orb)\n"
                          "CCDirector:sharedDirector():runWithScene(scene)\n"));

    std::vector<host::RgbaImage> frames;
    for (int game = 0; game < 2; ++game) {
        Options options = headlessRun(bundle, 10);
        options.width = 160;
        options.height = 240;
        options.screenshot = testsupport::outputDir() + "/second-game-" + std::to_string(game) + ".png";
        // A screen put over the game, as a login shown again after a log-out is (empty: it draws nothing).
        std::weak_ptr<host::ui::View> over;
        ASSERT_EQ(runVantor(options,
                            [&over](VantorFrame &) {
                                if (over.expired()) {
                                    const auto screen = host::ui::View::create(host::ui::Rect{0, 0, 0, 0});
                                    host::ui::Window::main().addSubview(screen);
                                    over = screen;
                                }
                                return true;
                            }),
                  0)
            << "game " << game;
        EXPECT_TRUE(over.expired() && host::ui::Window::main().subviews().empty())
            << "the screens over the game go with it";
        frames.emplace_back();
        ASSERT_TRUE(host::readPng(options.screenshot, frames.back()));
        EXPECT_EQ(BackgroudLayer::sharedTiles(), nullptr) << "the tiles go with the game's GL context";
        EXPECT_EQ(KeyAnim::KeyAnimSpriteMgr::GetInstance()->GetSpriteCount(), 0u)
            << "the animations' images go with the game's GL context";
    }
    const uint8_t *corner = &frames[0].pixels[0];
    EXPECT_EQ(std::vector<uint8_t>(corner, corner + 3), (std::vector<uint8_t>{200, 40, 0})) << "the tiles are drawn";
    EXPECT_TRUE(testsupport::imagesMatch(frames[1], frames[0], 0, "second-game"))
        << "the second game drew what the first did";
}
