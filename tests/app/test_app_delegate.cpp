/*
 * Runs the application delegate on a small headless GL surface and checks that it starts the
 * director, sizes the canvas, draws per tick and pauses in the background. The surface is shared
 * before run(), and doCaller() then stands for one display tick.
 */
#include "AppDelegate.h"
#include "CCDirector.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/linux/CCDirectorCaller.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tern2d;

namespace {

class AppDelegateTest : public testsupport::HeadlessGLTest {
protected:
    std::pair<int, int> surfaceSize() const override { return {48, 32}; }

    void TearDown() override
    {
        // The director and the shared surface outlive a test, so both are cleared here while the
        // base's GL surface still exists; the test without a surface relies on finding none.
        CCDirector* director = CCDirector::sharedDirector();
        director->end();
        director->mainLoop();
        CCEGLView::setSharedSurface(nullptr);
        HeadlessGLTest::TearDown();
    }
};

TEST_F(AppDelegateTest, StartsTheDirectorOnTheSharedSurface)
{
    CCEGLView::setSharedSurface(&surface());
    AppDelegate app;
    EXPECT_EQ(app.run(), 0);
    ASSERT_TRUE(app.isMainLoopRunning());

    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_EQ(director->getOpenGLView(), CCEGLView::sharedOpenGLView());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 30);
    // 30 frames a second: one frame every second display refresh.
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 2);
    // Fixed width: the 640-point canvas spans the 48-pixel frame and the height follows.
    EXPECT_FLOAT_EQ(director->getWinSize().width, 640.0f);
    // 48 pixels over 640 points is a scale of 0.075, so 32 pixels give 426.67 points, rounded up
    // to 427.
    EXPECT_FLOAT_EQ(director->getWinSize().height, std::ceil(32 / (48 / 640.0f)));

    app.doCaller();
    const auto pixel = pixelAt(24, 16);
    EXPECT_EQ(std::vector<int>(pixel.begin(), pixel.end()), (std::vector<int>{0, 0, 0, 255}));

    // In the background the ticks draw nothing.
    app.applicationDidEnterBackground();
    const unsigned int drawn = director->getTotalFrames();
    app.doCaller();
    EXPECT_EQ(director->getTotalFrames(), drawn);
    app.applicationWillEnterForeground();
    app.doCaller();
    EXPECT_EQ(director->getTotalFrames(), drawn + 1);
}

TEST_F(AppDelegateTest, WithoutASurfaceTheApplicationDoesNotStart)
{
    AppDelegate app;
    // run() answers 0 here as well, so only isMainLoopRunning() tells a failed start from a good
    // one.
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(app.isMainLoopRunning());
    EXPECT_EQ(CCDirector::sharedDirector()->getOpenGLView(), nullptr);
}

} // namespace
