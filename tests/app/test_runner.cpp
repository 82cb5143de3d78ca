// runVantor as tests drive it: the frame hook sees each frame and taps reach the game; a counted headless
// run steps its clock by the animation interval per frame, so its pictures repeat.
#include "LaunchTestSupport.h"
#include "Runner.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "image/PngFile.h"
#include "process/ProcessExit.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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

// The run's stepped clock goes when the run returns; a worker still waiting on it then (an indicator's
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
                    const int64_t due = host::deadlineIn(3600);
                    posted = host::GlobalQueue::shared().post([due] {
                        const bool reached = host::Clock::current().waitUntil(due);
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
