/*
 * Checks how an animation gathers its frames, adds up their delay units and derives the length of
 * one pass from them. Helpers build frames without textures, pack them into arrays and hand these
 * to the create functions; the tests then read the animation's own array and totals back. Two
 * rules run through the tests: an animation has its own array but shares the frame objects in it,
 * and its total of delay units is a stored number that can fall behind the frames. Objects from
 * new or copy() are released or autoreleased explicitly, while the rest wait for the pool that the
 * fixture pops.
 */
#include "sprite_nodes/CCAnimation.h"

#include <gtest/gtest.h>

#include <vector>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "sprite_nodes/CCSpriteFrame.h"

using namespace tern2d;

namespace {

// Frames without a texture: the animation classes only hold them.
CCSpriteFrame *frameAt(float x) { return CCSpriteFrame::createWithTexture(nullptr, CCRect(x, 0, 1, 1)); }

// The frame is made with new and set up by its initialiser, so autorelease() is needed to give
// callers the same ownership as a create function: use it freely, retain it to keep it.
CCAnimationFrame *animationFrame(float x, float units, CCDictionary *userInfo = nullptr)
{
    CCAnimationFrame *frame = new CCAnimationFrame();
    frame->initWithSpriteFrame(frameAt(x), units, userInfo);
    frame->autorelease();
    return frame;
}

// Frame i gets its index as the x of its rectangle, so frames with equal delay units are still
// different objects with different contents.
CCArray *animationFrames(const std::vector<float> &units)
{
    CCArray *frames = CCArray::create();
    for (size_t i = 0; i < units.size(); ++i)
        frames->addObject(animationFrame(static_cast<float>(i), units[i]));
    return frames;
}

// The cast is unchecked, which is fine for animations because they refuse entries of another kind.
// The index must be below the count of the animation's array.
CCAnimationFrame *frameOf(CCAnimation *animation, unsigned int index)
{
    return static_cast<CCAnimationFrame *>(animation->getFrames()->objectAtIndex(index));
}

class AnimationTest : public ::testing::Test
{
protected:
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

} // namespace

TEST_F(AnimationTest, DurationIsDelayUnitsTimesDelayPerUnit)
{
    struct Case
    {
        std::vector<float> units;
        float delayPerUnit;
        unsigned int loops;
        float totalUnits;
        float duration;
    };
    // For the first row, 1 + 2 + 0.5 = 3.5 units at 0.1 each make 0.35. The last two rows reach a
    // duration of zero in different ways: no units at all, or units that take no time. A loop
    // count of 0 is stored as given.
    const Case cases[] = {
        {{1, 2, 0.5f}, 0.1f, 1, 3.5f, 0.35f},
        {{1, 1, 2, 1}, 0.2f, 2, 5.0f, 1.0f}, // loops do not change one pass
        {{}, 0.5f, 1, 0.0f, 0.0f},
        {{3}, 0.0f, 0, 3.0f, 0.0f},
    };
    for (const Case &c : cases) {
        CCAnimation *animation = CCAnimation::create(animationFrames(c.units), c.delayPerUnit, c.loops);
        EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), c.totalUnits);
        EXPECT_FLOAT_EQ(animation->getDuration(), c.duration);
        EXPECT_EQ(animation->getLoops(), c.loops);
        EXPECT_EQ(animation->getFrames()->count(), c.units.size());
    }
}

TEST_F(AnimationTest, SpriteFramesGetOneDelayUnitEach)
{
    CCArray *spriteFrames = CCArray::create();
    for (int i = 0; i < 3; ++i)
        spriteFrames->addObject(frameAt(static_cast<float>(i)));
    // Three frames of one unit at 0.5 each make 1.5. No loop count is passed, so the default of 1
    // applies.
    CCAnimation *animation = CCAnimation::createWithSpriteFrames(spriteFrames, 0.5f);
    EXPECT_EQ(animation->getLoops(), 1u);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 1.5f);
    for (unsigned int i = 0; i < 3; ++i) {
        CCAnimationFrame *frame = frameOf(animation, i);
        EXPECT_EQ(frame->getSpriteFrame(), spriteFrames->objectAtIndex(i));
        EXPECT_FLOAT_EQ(frame->getDelayUnits(), 1.0f);
        EXPECT_EQ(frame->getUserInfo(), nullptr);
    }

    // Adding a frame also raises the stored total, from 3 to 4, and the duration follows because
    // it is computed from that total: 4 * 0.5 = 2.
    animation->addSpriteFrame(frameAt(9));
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    EXPECT_FLOAT_EQ(animation->getDuration(), 2.0f);

    CCAnimation *empty = CCAnimation::create();
    EXPECT_EQ(empty->getLoops(), 1u);
    EXPECT_FLOAT_EQ(empty->getDelayPerUnit(), 0.0f);
    // Even an animation without frames has an array, so callers may ask for its count without a
    // null check. The ASSERT stops the test before the next line would use a null pointer.
    ASSERT_NE(empty->getFrames(), nullptr);
    EXPECT_EQ(empty->getFrames()->count(), 0u);
}

TEST_F(AnimationTest, AnimationFramesAreSharedNotCopied)
{
    CCArray *frames = animationFrames({1, 2});
    CCAnimation *animation = CCAnimation::create(frames, 0.1f, 1);
    // The array is the animation's own, but the entries are the same objects, so a change to a
    // frame is visible through both arrays.
    EXPECT_NE(animation->getFrames(), frames) << "the animation keeps its own array";
    ASSERT_EQ(animation->getFrames()->count(), 2u);
    EXPECT_EQ(animation->getFrames()->objectAtIndex(0), frames->objectAtIndex(0));
    EXPECT_EQ(animation->getFrames()->objectAtIndex(1), frames->objectAtIndex(1));

    // Appending to the animation does not reach the caller's array.
    animation->addSpriteFrame(frameAt(5));
    EXPECT_EQ(frames->count(), 2u);

    // Setters are plain stores: the total stays until an initialiser or an adding operation runs.
    static_cast<CCAnimationFrame *>(frames->objectAtIndex(0))->setDelayUnits(4.0f);
    // The units are now 4 + 2 + 1 = 7, yet the total still reads 4, the sum of 1 + 2 + 1 from when
    // the last frame was added. Code that changes a frame's units cannot rely on the total or the
    // duration afterwards.
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    animation->setFrames(CCArray::create());
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
}

TEST_F(AnimationTest, CopySharesFramesAndRecomputesTheTotal)
{
    CCAnimation *animation = CCAnimation::create(animationFrames({1, 1, 2}), 0.25f, 3);
    animation->setRestoreOriginalFrame(true);
    // The change goes through the shared frame object and bypasses the animation, which has no way
    // to notice it.
    frameOf(animation, 2)->setDelayUnits(0.5f); // the stored total is now stale (4)

    CCAnimation *copy = static_cast<CCAnimation *>(animation->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 4.0f);
    // The copy adds up the frames anew, 1 + 1 + 0.5 = 2.5, instead of taking over the old 4, so a
    // copy and its source can report different durations for the same frames.
    EXPECT_FLOAT_EQ(copy->getTotalDelayUnits(), 2.5f);
    EXPECT_FLOAT_EQ(copy->getDelayPerUnit(), 0.25f);
    EXPECT_EQ(copy->getLoops(), 3u);
    EXPECT_TRUE(copy->getRestoreOriginalFrame());
    EXPECT_NE(copy->getFrames(), animation->getFrames());
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(frameOf(copy, i), frameOf(animation, i));
    EXPECT_EQ(copy->retainCount(), 1u) << "a copy belongs to the caller";
    copy->release();
}

TEST_F(AnimationTest, FrameCopyHoldsCopiesOfItsSpriteFrameAndUserInfo)
{
    CCDictionary *info = CCDictionary::create();
    info->setObject(CCString::create("land"), "event");
    // Copying a frame goes deeper than copying an animation: the sprite frame and the dictionary
    // are duplicated, so the copy can be changed without touching the source.
    CCAnimationFrame *frame = animationFrame(3, 2.5f, info);

    CCAnimationFrame *copy = static_cast<CCAnimationFrame *>(frame->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->getDelayUnits(), 2.5f);
    ASSERT_NE(copy->getSpriteFrame(), nullptr);
    EXPECT_NE(copy->getSpriteFrame(), frame->getSpriteFrame());
    // Different pointers alone could also mean an empty new object; the equal rectangle shows that
    // the contents came along.
    EXPECT_TRUE(copy->getSpriteFrame()->getRect().equals(frame->getSpriteFrame()->getRect()));
    ASSERT_NE(copy->getUserInfo(), nullptr);
    EXPECT_NE(copy->getUserInfo(), info);
    EXPECT_STREQ(copy->getUserInfo()->valueForKey("event")->getCString(), "land");
    copy->release();

    // Without user information or sprite frame the copy has none either.
    CCAnimationFrame *bare = new CCAnimationFrame();
    // Null is accepted for both parts, and copy() has to pass it on instead of asking a null
    // object for a copy.
    bare->initWithSpriteFrame(nullptr, 1.0f, nullptr);
    CCAnimationFrame *bareCopy = static_cast<CCAnimationFrame *>(bare->copy());
    EXPECT_EQ(bareCopy->getSpriteFrame(), nullptr);
    EXPECT_EQ(bareCopy->getUserInfo(), nullptr);
    bareCopy->release();
    bare->release();
}

TEST_F(AnimationTest, FrameRetainsWhatItHolds)
{
    CCSpriteFrame *spriteFrame = frameAt(0);
    CCDictionary *info = CCDictionary::create();
    // The counts are noted before the frame exists and compared as differences, so the test does
    // not depend on how many references create() leaves behind.
    const unsigned int frameRefs = spriteFrame->retainCount(), infoRefs = info->retainCount();
    CCAnimationFrame *frame = new CCAnimationFrame();
    frame->initWithSpriteFrame(spriteFrame, 1.0f, info);
    EXPECT_EQ(spriteFrame->retainCount(), frameRefs + 1);
    EXPECT_EQ(info->retainCount(), infoRefs + 1);
    // Replacing the sprite frame and clearing the dictionary must each give back the one reference
    // the frame took. Both objects live on through the pool, which is why their counts can still
    // be read afterwards.
    frame->setSpriteFrame(frameAt(1));
    frame->setUserInfo(nullptr);
    EXPECT_EQ(spriteFrame->retainCount(), frameRefs);
    EXPECT_EQ(info->retainCount(), infoRefs);
    frame->release();
}

TEST_F(AnimationTest, BadFramesAreRefusedWithoutChangingTheAnimation)
{
    // Null arrays give empty animations.
    EXPECT_EQ(CCAnimation::createWithSpriteFrames(nullptr, 0.1f)->getFrames()->count(), 0u);
    EXPECT_EQ(CCAnimation::create(nullptr, 0.1f, 1)->getFrames()->count(), 0u);

    // Entries of the wrong kind are skipped, the rest kept in order.
    CCArray *mixed = CCArray::create();
    mixed->addObject(animationFrame(0, 1));
    mixed->addObject(CCString::create("not a frame"));
    mixed->addObject(frameAt(7)); // a sprite frame where an animation frame belongs
    mixed->addObject(animationFrame(1, 2));
    CCAnimation *animation = CCAnimation::create(mixed, 0.1f, 1);
    // Two of the four entries remain, with 1 + 2 = 3 units: the refused ones add nothing to the
    // total either.
    ASSERT_EQ(animation->getFrames()->count(), 2u);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);

    CCArray *spriteFrames = CCArray::create();
    // The same mix-up the other way round. The two kinds are not converted into each other, so
    // just the real sprite frame is kept.
    spriteFrames->addObject(animationFrame(0, 1)); // an animation frame where a sprite frame belongs
    spriteFrames->addObject(frameAt(2));
    EXPECT_EQ(CCAnimation::createWithSpriteFrames(spriteFrames, 0.1f)->getFrames()->count(), 1u);

    // Four ways to end up without a usable frame: a null frame, a null texture, a file that cannot
    // be found and a null name. Each must leave both the frame count and the total alone, since a
    // total raised without a frame would stretch the duration.
    animation->addSpriteFrame(nullptr);
    animation->addSpriteFrameWithTexture(nullptr, CCRect(0, 0, 1, 1));
    animation->addSpriteFrameWithFileName("no/such/image.png");
    animation->addSpriteFrameWithFileName(nullptr);
    EXPECT_EQ(animation->getFrames()->count(), 2u);
    EXPECT_FLOAT_EQ(animation->getTotalDelayUnits(), 3.0f);
}
