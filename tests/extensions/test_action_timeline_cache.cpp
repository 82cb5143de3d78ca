// Timeline files: every frame type read with the reader's own defaults, skipped timelines, one read per
// cached name, copies that play apart, descrambled files, and text that does not parse.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "Studio/ActionTimeline/ActionTimeline.h"
#include "Studio/ActionTimeline/ActionTimelineCache.h"
#include "Studio/ActionTimeline/Frame.h"
#include "Studio/ActionTimeline/Timeline.h"
#include "TimelineTestSupport.h"
#include "platform/CCFileUtils.h"
#include "support/ImageCompare.h"

using namespace tern2d;
using namespace studio::timeline;
using timelinetest::CountingNode;

namespace {

// The cache is one shared instance, so each test destroys it at the end. Names such as "spin" can
// then be used in several tests without meeting an older entry.
class ActionTimelineCacheTest : public timelinetest::PoolTest
{
protected:
    void SetUp() override { cache = ActionTimelineCache::getInstance(); }
    void TearDown() override
    {
        ActionTimelineCache::destroyInstance();
        timelinetest::PoolTest::TearDown();
    }

    static void write(const std::string &path, const std::string &content)
    {
        // Truncating makes a second write under the same path replace the first completely. Binary
        // mode keeps the bytes of a scrambled file from being altered as line ends.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    // Both numbers are positions in the lists, not tags or frame indices: frameOf(action, 3, 1) is
    // the second key frame of the fourth timeline.
    static Frame *frameOf(ActionTimeline *action, unsigned int timeline, unsigned int frame)
    {
        Timeline *t = static_cast<Timeline *>(action->getTimelines()->objectAtIndex(timeline));
        return t ? static_cast<Frame *>(t->getFrames()->objectAtIndex(frame)) : nullptr;
    }

    ActionTimelineCache *cache = nullptr;
};

// Ten degrees per frame on tag 7, from 0 to 100. The first key's "tween" covers the whole span, so
// the second needs none.
const char *kRotation = R"({"action": {"duration": 10, "timelines": [{"frameType": "RotationFrame", "actionTag": 7,
    "frames": [{"frameIndex": 0, "tween": true, "rotation": 0}, {"frameIndex": 10, "rotation": 100}]}]}})";

TEST_F(ActionTimelineCacheTest, EveryFrameTypeReadsWithTheReadersDefaults)
{
    ActionTimeline *action = cache->loadAnimationActionWithFile(testsupport::fixturePath("timeline/every_frame.json"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getDuration(), 40);
    EXPECT_FLOAT_EQ(action->getTimeSpeed(), 0.5f);
    // "AnchorPointFrame", a timeline without a type and an unknown type are skipped.
    ASSERT_EQ(action->getTimelines()->count(), 12u);
    std::vector<int> tags;
    for (CCObject *object : *action->getTimelines())
        tags.push_back(static_cast<Timeline *>(object)->getActionTag());
    // The positions passed to frameOf below count along this list: 0 to 2 are the timelines of tag
    // 1, 3 to 5 those of tag 2, and so on.
    EXPECT_EQ(tags, (std::vector<int>{1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5}));

    // The dynamic_cast checks that the file's type name led to the right class. Later frames of a
    // timeline checked this way can use a static_cast.
    auto *visible = dynamic_cast<VisibleFrame *>(frameOf(action, 0, 0));
    ASSERT_NE(visible, nullptr);
    EXPECT_FALSE(visible->isVisible());
    EXPECT_FALSE(visible->isTween()); // no "tween": no interpolation
    EXPECT_EQ(static_cast<VisibleFrame *>(frameOf(action, 0, 1))->getFrameIndex(), 20u);

    auto *position = dynamic_cast<PositionFrame *>(frameOf(action, 1, 0));
    ASSERT_NE(position, nullptr);
    EXPECT_TRUE(position->isTween());
    EXPECT_TRUE(position->getPosition().equals(CCPoint(10, 20)));

    auto *scale = dynamic_cast<ScaleFrame *>(frameOf(action, 2, 0));
    ASSERT_NE(scale, nullptr);
    EXPECT_FLOAT_EQ(scale->getScaleX(), 2);
    EXPECT_FLOAT_EQ(scale->getScaleY(), 0); // the reader's default, not the kind's 1

    auto *rotation = dynamic_cast<RotationFrame *>(frameOf(action, 3, 1));
    ASSERT_NE(rotation, nullptr);
    EXPECT_FLOAT_EQ(rotation->getRotation(), 40.5f);
    EXPECT_EQ(rotation->getFrameIndex(), 40u);

    auto *skew = dynamic_cast<SkewFrame *>(frameOf(action, 4, 0));
    ASSERT_NE(skew, nullptr);
    EXPECT_FLOAT_EQ(skew->getSkewY(), 2);
    auto *rotationSkew = dynamic_cast<RotationSkewFrame *>(frameOf(action, 5, 0));
    ASSERT_NE(rotationSkew, nullptr);
    EXPECT_FLOAT_EQ(rotationSkew->getSkewX(), 3);
    EXPECT_FALSE(rotationSkew->isTween());

    auto *anchor = dynamic_cast<AnchorPointFrame *>(frameOf(action, 6, 0));
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(anchor->getAnchorPoint().equals(CCPoint(0.25f, 0)));

    auto *inner = dynamic_cast<InnerActionFrame *>(frameOf(action, 7, 0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getInnerActionType(), 2);
    EXPECT_EQ(inner->getStartFrameIndex(), 7);

    auto *colour = dynamic_cast<ColorFrame *>(frameOf(action, 8, 0));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getAlpha(), 128);
    // The low byte is kept, with no clamping to 255: 300 - 256 = 44.
    EXPECT_EQ(colour->getColor().r, 44); // 300 kept to 8 bits
    EXPECT_EQ(colour->getColor().g, 255);
    EXPECT_EQ(colour->getColor().b, 7);
    EXPECT_FALSE(colour->isTween()); // only JSON true counts

    auto *texture = dynamic_cast<TextureFrame *>(frameOf(action, 9, 0));
    ASSERT_NE(texture, nullptr);
    // Reading keeps the name as text. That no such image exists makes no difference until the
    // frame is applied to a sprite.
    EXPECT_EQ(texture->getTextureName(), "missing.png");
    EXPECT_EQ(static_cast<TextureFrame *>(frameOf(action, 9, 1))->getTextureName(), "");

    auto *event = dynamic_cast<EventFrame *>(frameOf(action, 10, 1));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getEvent(), "end");

    auto *zOrder = dynamic_cast<ZOrderFrame *>(frameOf(action, 11, 0));
    ASSERT_NE(zOrder, nullptr);
    EXPECT_EQ(zOrder->getZOrder(), -3);
}

TEST_F(ActionTimelineCacheTest, ANameIsReadOnceUntilItsActionIsRemoved)
{
    const std::string path = testsupport::outputDir() + "/timeline_cached.json";
    write(path, kRotation);
    ActionTimeline *first = cache->createAction(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getDuration(), 10);

    // The file now says 99, but the three calls below must all give the 10 read first: a copy by
    // name, the cached action by path, and a load that brings its own content.
    write(path, R"({"action": {"duration": 99}})");
    EXPECT_EQ(cache->createAction(path)->getDuration(), 10);
    EXPECT_EQ(cache->loadAnimationActionWithFile(path)->getDuration(), 10);
    EXPECT_EQ(cache->loadAnimationActionWithContent(path, R"({"action": {"duration": 5}})")->getDuration(), 10);

    // removeAction forgets this one name, so the next call reads the file again and finds 99.
    // purge does the same for the whole cache, which is why the last write is seen.
    cache->removeAction(path);
    EXPECT_EQ(cache->createAction(path)->getDuration(), 99);
    cache->purge();
    write(path, R"({"action": {"duration": 98}})");
    EXPECT_EQ(cache->createAction(path)->getDuration(), 98);
}

TEST_F(ActionTimelineCacheTest, CreatedActionsAreCopiesThatPlayApart)
{
    // Loading returns the cached action itself, while createAction returns a new copy on each
    // call.
    ActionTimeline *cached = cache->loadAnimationActionWithContent("spin", kRotation);
    ActionTimeline *one = cache->createAction("spin");
    ActionTimeline *two = cache->createAction("spin");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_NE(one, cached);
    // Had the empty text been parsed, the result would be a different, empty action. The name is
    // looked up first.
    EXPECT_EQ(cache->loadAnimationActionWithContent("spin", ""), cached); // the cached one itself
    EXPECT_EQ(one->getTimelines()->count(), 1u);
    EXPECT_EQ(two->getTimelines()->count(), 1u);

    CountingNode *nodeOne = CountingNode::create();
    nodeOne->setUserObject(TimelineActionData::create(7));
    CountingNode *nodeTwo = CountingNode::create();
    nodeTwo->setUserObject(TimelineActionData::create(7));
    // Both nodes carry tag 7. If the copies shared a timeline, starting the second would take it
    // away from the first node.
    one->startWithTarget(nodeOne);
    two->startWithTarget(nodeTwo);
    one->gotoFrameAndPlay(0);
    for (int i = 0; i < 5; ++i)
        one->step(1.0f / 60.0f);
    // Five steps reach about frame 5, or 50 degrees. The bound of 30 still holds if rounding costs
    // a frame.
    EXPECT_GT(nodeOne->getRotation(), 30.0f);
    // The second copy is bound but was not started, so its node must not have been written to.
    EXPECT_EQ(nodeTwo->setterCalls, 0);
    EXPECT_FALSE(two->isPlaying());
}

TEST_F(ActionTimelineCacheTest, TextThatDoesNotParseCachesAnEmptyAction)
{
    // This text is well-formed, with arrays nested 200000 deep. A parser that recurses for each
    // level could run out of stack, yet the load has to return an empty action.
    const std::string deep = "{\"action\": {\"timelines\": " + std::string(200000, '[') + std::string(200000, ']') + "}}";
    // The third text is valid JSON with an array where an object belongs. The last has a zero byte
    // inside, and its explicit length of 14 keeps the part behind that byte, which a plain literal
    // would lose.
    const std::vector<std::string> contents = {"", "not json {", "{\"action\": [1, 2]}", "{\"action\": {\"duration\": ",
                                               deep, std::string("{\"action\"\0: 1}", 14)};
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        // Each text needs a name of its own, because a repeated name would return the action
        // cached for the text before it.
        const std::string name = "bad" + std::to_string(i);
        ActionTimeline *action = cache->loadAnimationActionWithContent(name, contents[i]);
        // Failure gives a usable action with default values instead of null, so callers can play
        // it without effect.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getDuration(), 0);
        EXPECT_FLOAT_EQ(action->getTimeSpeed(), 1.0f);
        EXPECT_EQ(action->getTimelines()->count(), 0u);
        // Cached like any other: later content under the name is not looked at.
        EXPECT_EQ(cache->loadAnimationActionWithContent(name, kRotation), action);
    }
    // A file that cannot be read is empty text.
    ActionTimeline *missing = cache->createAction("no/such/timeline.json");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getDuration(), 0);
}

TEST_F(ActionTimelineCacheTest, FilesAreDescrambledWhenTheDirectorSaysSo)
{
    std::string stored(kRotation);
    // XOR undoes itself, so the same operation scrambles here and descrambles on reading. The key
    // repeats every 16 bytes: byte 17 uses key byte 1.
    for (size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<char>(stored[i] ^ CCFileUtils::sKey[i % 16]);
    const std::string path = testsupport::outputDir() + "/timeline_scrambled.json";
    write(path, stored);
    // The flag sits on the shared director and would outlast this test, so it is set back right
    // after the load, before any check can fail.
    CCDirector::sharedDirector()->setNeedEncrypt(true);
    ActionTimeline *action = cache->loadAnimationActionWithFile(path);
    CCDirector::sharedDirector()->setNeedEncrypt(false);
    EXPECT_EQ(action->getDuration(), 10);
    EXPECT_EQ(action->getTimelines()->count(), 1u);
}

TEST_F(ActionTimelineCacheTest, TheSharedCacheStartsAfreshAfterDestroy)
{
    EXPECT_EQ(ActionTimelineCache::getInstance(), cache);
    cache->loadAnimationActionWithContent("spin", kRotation);
    ActionTimelineCache::destroyInstance();
    // The old pointer is dangling after destroyInstance and has to be fetched again.
    cache = ActionTimelineCache::getInstance();
    // An entry surviving from the old cache would give 10 here. The 0 shows that the name was
    // unknown and the empty text was parsed.
    EXPECT_EQ(cache->loadAnimationActionWithContent("spin", "")->getDuration(), 0);

    // The registry: a loader called through its holder builds its kind; a null target gives no holder.
    EXPECT_EQ(FrameCreateCallFunc::create(nullptr, nullptr), nullptr);
    // The holder pairs a target with one of its member functions, and excute calls that function
    // with the JSON it is given.
    FrameCreateCallFunc *func = FrameCreateCallFunc::create(
        cache, static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadZOrderFrame));
    rapidjson::Document doc;
    // A loader expects the object of a single key frame, without the timeline or the "action"
    // level around it. The index and the tween flag may be left out.
    doc.Parse(R"({"value": 4})");
    auto *frame = dynamic_cast<ZOrderFrame *>(func->excute(doc));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getZOrder(), 4);
}

} // namespace
