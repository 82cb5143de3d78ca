// runVantor as tests drive it: the frame hook sees each frame and taps reach the game; a counted headless
// run steps its clock by the animation interval per frame, so its pictures repeat.
#include "LaunchTestSupport.h"
#include "Runner.h"
#include "image/PngFile.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <string>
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
