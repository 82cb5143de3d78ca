// Pet carousel: layout by distance, tag order, the fling that glides to the nearest item and reports it
// to the scripts once, jumps, the drag sound, the delegate's lifetime, and a carousel without items.
#include "PetScrollView.h"
#include "PetScrollViewDelegate.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "GameNodeSceneTest.h"
#include "SimpleAudioEngine.h"
#include "base_nodes/CCNodeRGBA.h"
#include "cocoa/CCArray.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "support/RecordingScriptEngine.h"
#include "touch_dispatcher/CCScrollWheelDispatcher.h"
#include "touch_dispatcher/CCTouchDispatcher.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

CCNodeRGBA *item(int tag)
{
    CCNodeRGBA *node = CCNodeRGBA::create();
    node->setTag(tag);
    return node;
}

// A 600 x 200 carousel at the origin of a 640 x 240 window, its container 1500 points wide (room for
// five items), with the recording script engine installed before anything is made.
class PetScrollViewTest : public gamenodetest::GameNodeSceneTest
{
protected:
    std::pair<int, int> surfaceSize() const override { return {640, 240}; }

    void SetUp() override
    {
        GameNodeSceneTest::SetUp();
        engine.reset(new testsupport::ScopedRecordingEngine());
        view = PetScrollView::create();
        ASSERT_NE(view, nullptr);
        view->setViewSize(CCSize(600, 200));
        view->setContentSize(CCSize(1500, 200));
        scene->addChild(view);
        view->setDelegateParent(scene);
    }

    void TearDown() override
    {
        engine.reset();
        GameNodeSceneTest::TearDown();
    }

    void addItems(std::initializer_list<int> tags)
    {
        for (int tag : tags) {
            view->addChild(item(tag));
        }
        view->setScrollViewChildren();
    }

    CCNodeRGBA *itemAt(unsigned int i)
    {
        return static_cast<CCNodeRGBA *>(view->getPetDelegate()->getItems()->objectAtIndex(i));
    }

    std::size_t reports() { return (*engine)->count("executeGlobalFunction"); }

    // Begins at `from`, passes the drag threshold leftwards (not scrolled), then moves by each step.
    void drag(CCPoint from, std::initializer_list<float> steps)
    {
        touch(CCTOUCHBEGAN, from);
        CCPoint at = from - CCPoint(dragThreshold() + 1, 0);
        touch(CCTOUCHMOVED, at);
        for (float step : steps) {
            at = at + CCPoint(step, 0);
            touch(CCTOUCHMOVED, at);
        }
        touch(CCTOUCHENDED, at);
    }

    std::unique_ptr<testsupport::ScopedRecordingEngine> engine;
    PetScrollView *view = nullptr;
};

TEST_F(PetScrollViewTest, ItemsAreSortedByTagStably)
{
    addItems({3, 1, 2});
    EXPECT_EQ(itemAt(0)->getTag(), 1);
    EXPECT_EQ(itemAt(1)->getTag(), 2);
    EXPECT_EQ(itemAt(2)->getTag(), 3);

    // Equal tags keep their child order.
    view->getContainer()->removeAllChildren();
    CCNode *first = item(2), *second = item(2), *one = item(1);
    view->addChild(first);
    view->addChild(one);
    view->addChild(second);
    view->setScrollViewChildren();
    EXPECT_EQ(itemAt(0), one);
    EXPECT_EQ(itemAt(1), first);
    EXPECT_EQ(itemAt(2), second);
}

TEST_F(PetScrollViewTest, LayoutScalesFadesLiftsAndOrdersByDistance)
{
    addItems({0, 1, 2, 3, 4});
    struct Expected
    {
        float scale;
        int opacity, z;
        float x, y;
        bool visible;
    };
    const Expected expected[] = {
        {0.5f, 255, 127, 300.0f, 400.0f, true},
        {1.0f / 3, 169, 84, 493.333f, 366.667f, true},
        {1.0f / 6, 84, 42, 686.667f, 333.333f, true},
        // Exactly at the window's edge: the weight is 0 but the item is still shown.
        {0.0f, 0, 0, 880.0f, 300.0f, true},
        {0.0f, 0, 0, 1073.333f, 266.667f, false},
    };
    for (unsigned int j = 0; j < 5; ++j) {
        SCOPED_TRACE(j);
        CCNodeRGBA *node = itemAt(j);
        EXPECT_NEAR(node->getScale(), expected[j].scale, 1e-5);
        EXPECT_EQ(node->getOpacity(), expected[j].opacity);
        EXPECT_EQ(node->getZOrder(), expected[j].z);
        EXPECT_NEAR(node->getPosition().x, expected[j].x, 1e-3);
        EXPECT_NEAR(node->getPosition().y, expected[j].y, 1e-3);
        EXPECT_EQ(node->isVisible(), expected[j].visible);
    }
    // Item 0 starts as the current one: nothing to report.
    EXPECT_EQ(view->getShowIdx(), 1);
    EXPECT_EQ(reports(), 0u);
}

TEST_F(PetScrollViewTest, OpacityReachesEveryDescendant)
{
    CCNode *plain = CCNode::create();
    CCNodeRGBA *child = CCNodeRGBA::create();
    CCNodeRGBA *grandchild = CCNodeRGBA::create();
    child->addChild(grandchild);
    plain->addChild(child);
    setNodeOpacity(plain, 77);
    EXPECT_EQ(child->getOpacity(), 77);
    EXPECT_EQ(grandchild->getOpacity(), 77);
    setNodeOpacity(nullptr, 5); // nothing to do

    // The carousel fades an item's children with it.
    plain->setTag(1);
    view->addChild(plain);
    view->addChild(item(0));
    view->setScrollViewChildren();
    EXPECT_EQ(grandchild->getOpacity(), 169);
}

TEST_F(PetScrollViewTest, FlingGlidesToTheNearestItemAndReportsItOnce)
{
    struct Case
    {
        float step;                // the last move, which sets the fling speed
        float stopFrom, stopTo;    // where the fling runs out
        float rest;                // where the glide ends
        int showIdx;
    };
    const Case cases[] = {
        {-40.0f, -900.0f, -750.0f, -900.0f, 4}, // between items 2 and 3, nearer 3
        {-20.0f, -450.0f, -300.0f, -300.0f, 2}, // between items 1 and 2, nearer 1
    };
    addItems({0, 1, 2, 3, 4});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        view->scrollToIdx(0);
        (*engine)->clear();

        drag(CCPoint(500, 100), {c.step});
        EXPECT_EQ(reports(), 0u) << "no report while the finger drags";
        float stop = 1;
        for (int i = 0; i < 300 && stop > 0; ++i) {
            frame(1.0 / 60);
            const CCPoint distance = view->getScrollDistance();
            if (distance.x == 0 && distance.y == 0) {
                stop = view->getContentOffset().x;
            } else {
                EXPECT_EQ(reports(), 0u) << "no report while the fling runs";
            }
        }
        EXPECT_GT(stop, c.stopFrom);
        EXPECT_LT(stop, c.stopTo);
        frames(30);
        EXPECT_FLOAT_EQ(view->getContentOffset().x, c.rest);
        EXPECT_EQ((*engine)->log("executeGlobalFunction"),
                  std::vector<std::string>{"executeGlobalFunction(\"UpdateSelectPet\")"});
        EXPECT_EQ(view->getShowIdx(), c.showIdx);
    }
}

TEST_F(PetScrollViewTest, AFlingOverALowContainerStillGlides)
{
    // A horizontal carousel whose container has no height sits on a vertical limit all the time; only
    // the axis it scrolls along may end the fling.
    view->setDirection(kCCScrollViewDirectionHorizontal);
    view->setContentSize(CCSize(1500, 0));
    addItems({0, 1, 2, 3, 4});
    drag(CCPoint(500, 100), {-40});
    frames(200);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -900.0f);
    EXPECT_EQ(view->getShowIdx(), 4);
}

TEST_F(PetScrollViewTest, AFlingThatRunsOutOnAnItemStillReportsIt)
{
    // The finger leaves at -299 with one point of speed: the last fling step lands exactly on item 1,
    // so no glide is needed, and the item is reported all the same.
    view->setDirection(kCCScrollViewDirectionHorizontal);
    addItems({0, 1, 2});
    drag(CCPoint(500, 100), {-150, -148, -1});
    ASSERT_FLOAT_EQ(view->getContentOffset().x, -299.0f);
    frames(5);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -300.0f);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(view->getShowIdx(), 2);
}

TEST_F(PetScrollViewTest, AHeldCarouselReportsNothingUntilReleased)
{
    // The finger holds the carousel nearer item 1 and moves only across it: the view has no speed but
    // is still held, so nothing is reported before the release.
    view->setDirection(kCCScrollViewDirectionHorizontal);
    addItems({0, 1, 2});
    touch(CCTOUCHBEGAN, CCPoint(500, 100));
    CCPoint at(500 - dragThreshold() - 1, 100);
    touch(CCTOUCHMOVED, at);
    at.x -= 200;
    touch(CCTOUCHMOVED, at);
    at.y += 40;
    touch(CCTOUCHMOVED, at);
    EXPECT_EQ(view->getScrollDistance().x, 0.0f);
    EXPECT_EQ(reports(), 0u);
    touch(CCTOUCHENDED, at);
    frames(30);
    EXPECT_EQ(reports(), 1u);
    EXPECT_NEAR(view->getContentOffset().x, -300.0f, 1e-3);
    EXPECT_EQ(view->getShowIdx(), 2);
}

TEST_F(PetScrollViewTest, ScrollToIdxJumpsAndReportsAtRest)
{
    addItems({0, 1, 2, 3});
    view->scrollToIdx(2);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -600.0f);
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(view->getShowIdx(), 3);
    view->scrollToIdx(2);
    EXPECT_EQ(reports(), 1u) << "the same item is not reported twice";
    view->scrollToIdx(0);
    EXPECT_EQ(reports(), 2u);
    EXPECT_EQ(view->getShowIdx(), 1);
}

TEST_F(PetScrollViewTest, TheWheelTurnsTheCarouselAWholeItemATurnAndStopsAtTheLast)
{
    addItems({0, 1, 2, 3});
    const auto turn = [&](float notches) {
        return CCScrollWheelDispatcher::dispatchToRunningScene(CCPoint(300, 100), 0, notches, 40);
    };
    EXPECT_TRUE(turn(1));
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -300.0f) << "a notch brings the next pet, not 40 points";
    EXPECT_EQ(view->getShowIdx(), 2);
    EXPECT_EQ(reports(), 1u);
    EXPECT_TRUE(turn(0.25f)) << "a smooth wheel's fraction still turns one item";
    EXPECT_EQ(view->getShowIdx(), 3);
    for (int i = 0; i < 200; ++i) {
        turn(1);
    }
    EXPECT_EQ(view->getShowIdx(), 4);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, -900.0f);
    EXPECT_EQ(reports(), 3u) << "each pet reported once as it comes to rest";
    for (int i = 0; i < 200; ++i) {
        turn(-1);
    }
    EXPECT_EQ(view->getShowIdx(), 1);
    EXPECT_FLOAT_EQ(view->getContentOffset().x, 0.0f);
}

TEST_F(PetScrollViewTest, TouchBeganPointIsInGLCoordinates)
{
    addItems({0, 1});
    touch(CCTOUCHBEGAN, CCPoint(123, 45));
    EXPECT_FLOAT_EQ(view->getTouchBeganPoint().x, 123.0f);
    EXPECT_FLOAT_EQ(view->getTouchBeganPoint().y, 45.0f);
    touch(CCTOUCHENDED, CCPoint(123, 45));
    // The end of a touch reaches the layer's script touch handler.
    const auto calls = (*engine)->callsNamed("executeLayerTouchEvent");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].intArg(1), 2);
}

TEST_F(PetScrollViewTest, TheViewKeepsItsDelegateAlive)
{
    // The delegate is never given a parent, and the pool is drained before the carousel is used.
    PetScrollView *lonely = PetScrollView::create();
    lonely->retain();
    PetScrollViewDelegate *delegate = lonely->getPetDelegate();
    delegate->retain();
    frame(1.0 / 60);
    lonely->addChild(item(1));
    lonely->addChild(item(0));
    lonely->setScrollViewChildren();
    lonely->scrollToIdx(1);
    EXPECT_EQ(lonely->getShowIdx(), 2);
    EXPECT_EQ(delegate->retainCount(), 2u);
    lonely->release();
    EXPECT_EQ(delegate->retainCount(), 1u) << "the view lets its delegate go when it dies";
    delegate->release();
}

TEST_F(PetScrollViewTest, ACarouselWithoutItemsReportsNothing)
{
    view->setScrollViewChildren();
    EXPECT_FLOAT_EQ(view->getPetDelegate()->getOffset(-450.0f), 0.0f);
    view->scrollToIdx(3);
    drag(CCPoint(500, 100), {-40});
    frames(200);
    EXPECT_EQ(reports(), 0u);
    EXPECT_EQ(view->getShowIdx(), 1);
}

// ---- The drag sound ----------------------------------------------------------------------------------------

// Counts the OpenAL sources playing now: each played effect holds one while it sounds.
int playingSources()
{
    int playing = 0;
    for (ALuint id = 1; id < 1024; ++id) {
        if (alIsSource(id)) {
            ALint state = 0;
            alGetSourcei(id, AL_SOURCE_STATE, &state);
            playing += state == AL_PLAYING ? 1 : 0;
        }
    }
    return playing;
}

// A silent mono 16-bit wave file of `seconds`, long enough to be still playing when counted.
void writeSilence(const std::string &path, int seconds)
{
    const uint32_t rate = 8000, frames = rate * static_cast<uint32_t>(seconds), bytes = frames * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(std::string(bytes, '\0').data(), bytes);
}

class PetScrollViewSoundTest : public PetScrollViewTest
{
protected:
    void SetUp() override
    {
        PetScrollViewTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("pet_sound_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        sound = (dir / "swish.wav").string();
        writeSilence(sound, 20);
        addItems({0, 1, 2});
    }
    void TearDown() override
    {
        TernAudio::SimpleAudioEngine::end();
        std::filesystem::remove_all(dir);
        PetScrollViewTest::TearDown();
    }

    std::filesystem::path dir;
    std::string sound;
};

TEST_F(PetScrollViewSoundTest, PlaysOncePerDragNeverOnATapNorWithoutAPath)
{
    EXPECT_STREQ(view->GetSoudPath(), "");
    drag(CCPoint(500, 100), {-20, -20});
    frames(2);
    EXPECT_EQ(playingSources(), 0) << "no path, no sound";

    view->setSoundPath(sound.c_str());
    view->setSoundPath(nullptr); // ignored
    EXPECT_EQ(view->GetSoudPath(), sound);

    touch(CCTOUCHBEGAN, CCPoint(300, 100));
    touch(CCTOUCHENDED, CCPoint(300, 100));
    EXPECT_EQ(playingSources(), 0) << "a tap plays nothing";

    frames(60); // let the earlier fling come to rest
    drag(CCPoint(500, 100), {-20, -20, -20});
    EXPECT_EQ(playingSources(), 1) << "once per drag, however many moves";
    EXPECT_TRUE(view->isSoundPlayed());
    frames(200);
    drag(CCPoint(500, 100), {30});
    EXPECT_EQ(playingSources(), 2) << "the next drag plays again";
}

} // namespace
