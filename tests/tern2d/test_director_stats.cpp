#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CCDirector.h"
#include "CCScheduler.h"
#include "label_nodes/CCLabelAtlas.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "platform/CCTime.h"
#include "platform/linux/CCEGLView.h"
#include "support/HeadlessDirector.h"
#include "support/ImageCompare.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

// An update target that disturbs the frame it runs in: it moves the clock on (the frame's own cost)
// and sets the draw count.
class FrameDisturber : public CCObject
{
public:
    void update(float) override
    {
        if (clock && advance)
            clock->advance(advance);
        if (setDraws)
            g_uNumberOfDraws = draws;
        advance = 0;
        setDraws = false;
    }
    CCManualTimeSource *clock = nullptr;
    double advance = 0;
    bool setDraws = false;
    unsigned int draws = 0;
};

// The game's set-up: a 640 x 960 design resolution with a fixed width, on a surface of the same shape.
class DirectorStatsTest : public testsupport::HeadlessDirectorTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {160, 240}; }

    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        director->setProjection(kCCDirectorProjectionDefault); // the game keeps the perspective
        director->getOpenGLView()->setDesignResolutionSize(640, 960, kResolutionKeepWidth);
        director->setDisplayStats(true);

        // One label in the scene: one draw call a frame.
        texture.reset(new CCTexture2D());
        ASSERT_TRUE(texture->initWithData(nullptr, kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8)));
        CCScene *scene = CCScene::create();
        CCLabelAtlas *label = new CCLabelAtlas();
        ASSERT_TRUE(label->initWithString("1", texture.get(), 8, 8, '0'));
        label->setPosition(CCPoint(-100, -100)); // off screen: counted, not seen
        scene->addChild(label);
        label->release();
        director->runWithScene(scene);
    }

    void TearDown() override
    {
        texture.reset();
        HeadlessDirectorTest::TearDown();
    }

    void frame(double seconds = 0.125) { HeadlessDirectorTest::frame(seconds); }

    // The three texts: draws, seconds per frame, frames per second.
    std::string texts()
    {
        return std::string(director->getDrawsLabel()->getString()) + "|" + director->getSPFLabel()->getString() +
               "|" + director->getFPSLabel()->getString();
    }

    struct Releaser
    {
        void operator()(CCObject *object) const { object->release(); }
    };

    std::unique_ptr<CCTexture2D, Releaser> texture;
};

TEST_F(DirectorStatsTest, ThreeLabelsSitInTheBottomLeftCornerScaledForTheDesignHeight)
{
    CCLabelAtlas *labels[] = {director->getDrawsLabel(), director->getSPFLabel(), director->getFPSLabel()};
    const char *initial[] = {"000", "0.000", "00.0"};
    const float heights[] = {102, 51, 0};
    CCTexture2D *glyphs = CCTextureCache::sharedTextureCache()->textureForKey("cc_fps_images");
    ASSERT_NE(glyphs, nullptr);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(labels[i], nullptr);
        SCOPED_TRACE(initial[i]);
        EXPECT_STREQ(labels[i]->getString(), initial[i]);
        EXPECT_FLOAT_EQ(labels[i]->getScale(), 3.0f);
        EXPECT_TRUE(labels[i]->getPosition().equals(CCPoint(0, heights[i])));
        EXPECT_EQ(labels[i]->getTexture(), glyphs);
        EXPECT_TRUE(labels[i]->isIgnoreContentScaleFactor());
        EXPECT_EQ(labels[i]->getItemWidth(), 12u);
        EXPECT_EQ(labels[i]->getItemHeight(), 32u);
        EXPECT_EQ(labels[i]->getMapStartChar(), unsigned('.'));
    }
    EXPECT_EQ(glyphs->getPixelsWide(), 256u);
    EXPECT_EQ(glyphs->getPixelsHigh(), 32u);
    EXPECT_EQ(glyphs->getPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA8888) << "restored";
}

TEST_F(DirectorStatsTest, TheTextsRefreshOnlyAfterMoreThanHalfASecond)
{
    frame(); // the scene enters
    const std::string before = texts();
    EXPECT_EQ(before, "000|0.000|00.0");
    for (int i = 0; i < 3; ++i) {
        frame();
        EXPECT_EQ(texts(), before) << "frame " << i + 2 << ": 0.5 s is not more than 0.5 s";
    }
    frame();
    // One draw call of the scene; the labels' own draws are not counted.
    EXPECT_EQ(texts(), "   1|0.000|8.0");
    EXPECT_EQ(g_uNumberOfDraws, 0u);

    // The count starts again after each refresh.
    for (int i = 0; i < 4; ++i)
        frame(0.25);
    EXPECT_EQ(texts(), "   1|0.000|4.0");
}

TEST_F(DirectorStatsTest, TheDrawCountIsResetOnlyWhileTheStatisticsShow)
{
    frame();
    EXPECT_EQ(g_uNumberOfDraws, 0u);
    director->setDisplayStats(false);
    frame();
    frame();
    EXPECT_EQ(g_uNumberOfDraws, 2u);
    director->setDisplayStats(true);
    frame();
    EXPECT_EQ(g_uNumberOfDraws, 0u);
}

TEST_F(DirectorStatsTest, HugeCountsAndCostsAreCutToTheTextBuffer)
{
    FrameDisturber *disturber = new FrameDisturber();
    disturber->clock = &clock;
    director->getScheduler()->scheduleUpdateForTarget(disturber, 0, false);

    frame();
    frame();
    frame();
    disturber->advance = 1e9; // the fourth frame takes a very long time
    frame();
    EXPECT_FLOAT_EQ(director->getSecondsPerFrame(), 1e9f);
    disturber->setDraws = true;
    disturber->draws = 4294967290u; // the scene's draw then makes 4294967291
    frame();
    EXPECT_STREQ(director->getDrawsLabel()->getString(), "429496729");
    EXPECT_STREQ(director->getSPFLabel()->getString(), "100000000");
    EXPECT_STREQ(director->getFPSLabel()->getString(), "0.0");

    director->getScheduler()->unscheduleUpdateForTarget(disturber);
    disturber->release();
}

TEST_F(DirectorStatsTest, RebuildingReplacesTheLabelsAndReloadsTheGlyphs)
{
    frame(); // drains the pool that still holds the new texture
    CCTextureCache *cache = CCTextureCache::sharedTextureCache();
    CCLabelAtlas *oldLabel = director->getFPSLabel();
    CCTexture2D *oldGlyphs = cache->textureForKey("cc_fps_images");
    ASSERT_NE(oldLabel, nullptr);
    ASSERT_NE(oldGlyphs, nullptr);
    // Kept alive so that new objects cannot take their addresses.
    oldLabel->retain();
    oldGlyphs->retain();

    director->createStatsLabel();
    EXPECT_NE(director->getFPSLabel(), oldLabel);
    CCTexture2D *glyphs = cache->textureForKey("cc_fps_images");
    EXPECT_NE(glyphs, oldGlyphs);
    EXPECT_EQ(director->getFPSLabel()->getTexture(), glyphs);
    EXPECT_EQ(oldGlyphs->retainCount(), 2u) << "the old label and this test hold it, the cache does not";
    oldLabel->release();
    oldGlyphs->release();

    // A new content scale factor rebuilds them too; the same factor does not.
    CCLabelAtlas *current = director->getFPSLabel();
    current->retain();
    director->setContentScaleFactor(1.0f);
    EXPECT_EQ(director->getFPSLabel(), current);
    director->setContentScaleFactor(2.0f);
    EXPECT_NE(director->getFPSLabel(), current);
    EXPECT_FLOAT_EQ(director->getFPSLabel()->getScale(), 3.0f);
    current->release();
    director->setContentScaleFactor(1.0f);
}

TEST_F(DirectorStatsTest, TheStatisticsShowOverTheScene)
{
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(texts(), "   1|0.000|8.0");
    // Design points are a quarter of a surface pixel: the labels fill the bottom 51 pixels.
    EXPECT_TRUE(testsupport::matchesGolden(capture(), "labelatlas/director_stats.png", 2));

    director->setDisplayStats(false);
    frame();
    bool anyLit = false;
    for (int y = 190; y < 240 && !anyLit; ++y)
        for (int x = 0; x < 60 && !anyLit; ++x)
            anyLit = pixelAt(x, y)[0] != 0;
    EXPECT_FALSE(anyLit) << "nothing shows with the statistics off";
}

} // namespace
