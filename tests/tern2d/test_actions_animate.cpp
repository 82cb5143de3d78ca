// Frame animation and flip actions on sprites.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/CCActionInstant.h"
#include "actions/CCActionInterval.h"
#include "actions/CCActionManager.h"
#include "base_nodes/CCNode.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCAnimationCache.h"
#include "sprite_nodes/CCSprite.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "support/HeadlessGL.h"
#include "textures/CCTexture2D.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

// A sprite that remembers every frame it was told to show.
class RecordingSprite : public CCSprite
{
public:
    static RecordingSprite *create()
    {
        RecordingSprite *sprite = new RecordingSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }

    // Records calls from the action and from the test alike, so a test that sets a frame itself
    // clears the list before checking it.
    void setDisplayFrame(CCSpriteFrame *frame) override
    {
        shown.push_back(frame);
        CCSprite::setDisplayFrame(frame);
    }

    // Not retained. The frames must still be alive when shownIndices reads their rectangles.
    std::vector<CCSpriteFrame *> shown;
};

// Holds one recording sprite and four frames cut from one texture. Tests start an action on the
// sprite, feed it times and then ask which frame shows or which were set along the way.
class AnimateTest : public testsupport::HeadlessGLTest
{
protected:
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        sprite = RecordingSprite::create();
        sprite->retain();
        // Each frame is one column of the white stand-in texture's neighbourhood: distinct rectangles.
        texture = CCTextureCache::sharedTextureCache()->addImage(
            (std::string(VANTOR_FIXTURES_DIR) + "/animations/sheet.png").c_str());
        ASSERT_NE(texture, nullptr);
        for (int i = 0; i < 4; ++i) {
            // Columns one pixel wide at x = 0 to 3. No two rectangles are equal, so a rectangle
            // alone identifies a frame.
            spriteFrames.push_back(CCSpriteFrame::createWithTexture(texture, CCRect(float(i), 0, 1, 4)));
            spriteFrames.back()->retain();
        }
    }

    void TearDown() override
    {
        // The test's own references go first, then the cached animations, the pool and the texture
        // cache. The base class closes down last, the reverse of SetUp.
        for (CCSpriteFrame *frame : spriteFrames)
            frame->release();
        sprite->release();
        CCAnimationCache::purgeSharedAnimationCache();
        CCPoolManager::sharedPoolManager()->pop();
        CCTextureCache::purgeSharedTextureCache();
        HeadlessGLTest::TearDown();
    }

    // An animation over the first units.size() frames.
    CCAnimation *animation(const std::vector<float> &units, float delayPerUnit, unsigned int loops = 1)
    {
        CCArray *frames = CCArray::create();
        // There are four sprite frames, so a longer list of units would read past the end. The
        // duration of an action made from this is the sum of the units x the delay x the loops.
        for (size_t i = 0; i < units.size(); ++i) {
            CCAnimationFrame *frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(spriteFrames[i], units[i], nullptr);
            frames->addObject(frame);
            // The array holds its own reference, so the one from new is given up here.
            frame->release();
        }
        return CCAnimation::create(frames, delayPerUnit, loops);
    }

    // Which of the test's frames the sprite shows (by rectangle), or -1.
    int shownFrame() const
    {
        // Compares what the sprite displays now, whoever set it, while shownIndices gives the
        // history of calls.
        for (size_t i = 0; i < spriteFrames.size(); ++i)
            if (sprite->getTextureRect().equals(spriteFrames[i]->getRect()))
                return static_cast<int>(i);
        return -1;
    }

    std::vector<int> shownIndices() const
    {
        std::vector<int> indices;
        for (CCSpriteFrame *frame : sprite->shown) {
            int index = -1;
            // Matches by pointer or by equal rectangle, so a copied frame counts as the original.
            // A frame that fits none is reported as -1 rather than dropped, which keeps the
            // history complete.
            for (size_t i = 0; i < spriteFrames.size(); ++i)
                if (frame == spriteFrames[i] || frame->getRect().equals(spriteFrames[i]->getRect()))
                    index = static_cast<int>(i);
            indices.push_back(index);
        }
        return indices;
    }

    RecordingSprite *sprite = nullptr;
    CCTexture2D *texture = nullptr;
    std::vector<CCSpriteFrame *> spriteFrames;
};

} // namespace

TEST_F(AnimateTest, FramesSwitchAtTheirSplitTimes)
{
    // Units 1, 1, 2, 1 over 1 s: frames start at 0, 0.2, 0.4 and 0.8.
    CCAnimate *animate = CCAnimate::create(animation({1, 1, 2, 1}, 0.2f));
    ASSERT_NE(animate, nullptr);
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    struct Case
    {
        float t;
        int frame;
    };
    // The duration is 1 s, so these fractions are also seconds. Each switch is tried just before
    // and exactly at its split time, and a frame begins at its split time, not after it.
    const Case cases[] = {{0.0f, 0}, {0.19f, 0}, {0.2f, 1}, {0.39f, 1}, {0.4f, 2}, {0.79f, 2}, {0.8f, 3}, {1.0f, 3}};
    animate->startWithTarget(sprite);
    for (const Case &c : cases) {
        animate->update(c.t);
        EXPECT_EQ(shownFrame(), c.frame) << "t = " << c.t;
    }
    // Eight updates make only four calls: a frame already showing is not set again.
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2, 3})) << "each frame shown once";
}

TEST_F(AnimateTest, OneUpdateMayPassSeveralFramesAndKeepsTheLast)
{
    CCAnimate *animate = CCAnimate::create(animation({1, 1, 2, 1}, 0.2f));
    animate->startWithTarget(sprite);
    animate->update(0.0f);
    // Jumping from 0 to 0.5 crosses the splits at 0.2 and 0.4 but not the one at 0.8. Frame 1 is
    // still set on the way, so no frame is lost to a long step.
    animate->update(0.5f);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(shownFrame(), 2);
}

TEST_F(AnimateTest, LoopsRestartOnTheFirstFrameAndEndOnTheLast)
{
    CCAnimate *animate = CCAnimate::create(animation({1, 1}, 0.5f, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 2.0f) << "one pass x loops";
    animate->startWithTarget(sprite);
    // Each loop takes half of the time, so 0.25 is the middle of the first one, where frame 1
    // begins, and 0.5 is the start of the second. At 1.0 the action must stay on the last frame
    // and not wrap to a third loop.
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
        animate->update(t);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(shownFrame(), 1);
}

TEST_F(AnimateTest, RunByTheActionManagerOverFrames)
{
    CCActionManager *manager = new CCActionManager();
    CCAnimation *anim = animation({1, 1, 1}, 0.1f, 2);
    manager->addAction(CCAnimate::create(anim), sprite, false);
    // The first step only starts the clock; then 0.07 s per step over two passes of 0.3 s.
    std::vector<int> perStep;
    // The limit of 14 only keeps the test from hanging if the action never ends; ten steps are
    // expected.
    for (int i = 0; i < 14 && manager->numberOfRunningActionsInTarget(sprite) > 0; ++i) {
        manager->update(i == 0 ? 0.0f : 0.07f);
        perStep.push_back(shownFrame());
    }
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite), 0u);
    // Elapsed times run 0, 0.07, 0.14 and so on, with a switch every 0.1 s. The sixth step, at
    // 0.35 s, is 0.05 s into the second pass and so shows frame 0 again; the tenth, at 0.63 s, is
    // past the end at 0.6 s.
    EXPECT_EQ(perStep, (std::vector<int>{0, 0, 1, 2, 2, 0, 1, 1, 2, 2}));
    manager->release();
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked)
{
    sprite->setDisplayFrame(spriteFrames[3]);
    for (bool restore : {true, false}) {
        // The frame to return to is the one showing when the action starts, so it is set again for
        // each round.
        sprite->setDisplayFrame(spriteFrames[3]);
        CCAnimation *anim = animation({1, 1}, 0.1f);
        anim->setRestoreOriginalFrame(restore);
        CCAnimate *animate = CCAnimate::create(anim);
        animate->startWithTarget(sprite);
        // Goes straight to the end, which leaves frame 1 showing. Whatever changes after this is
        // the work of stop.
        animate->update(1.0f);
        EXPECT_EQ(shownFrame(), 1);
        animate->stop();
        EXPECT_EQ(shownFrame(), restore ? 3 : 1) << "restore " << restore;
        animate->stop(); // stopping twice changes nothing more
        EXPECT_EQ(shownFrame(), restore ? 3 : 1);
    }
}

TEST_F(AnimateTest, ReverseShowsCopiesOfTheFramesLastToFirst)
{
    CCAnimation *anim = animation({2, 1}, 0.5f, 3);
    anim->setRestoreOriginalFrame(true);
    CCAnimate *reverse = static_cast<CCAnimate *>(CCAnimate::create(anim)->reverse());
    ASSERT_NE(reverse, nullptr);
    CCAnimation *reversed = reverse->getAnimation();
    EXPECT_NE(reversed, anim);
    EXPECT_FLOAT_EQ(reversed->getDelayPerUnit(), 0.5f);
    EXPECT_EQ(reversed->getLoops(), 3u);
    EXPECT_TRUE(reversed->getRestoreOriginalFrame());
    // The units add up to 3, at 0.5 s each for 3 loops: 4.5 s, as in the forward direction.
    EXPECT_FLOAT_EQ(reverse->getDuration(), 4.5f);
    ASSERT_EQ(reversed->getFrames()->count(), 2u);
    // The first frame of the reversed animation stands for the last one of the original, so it has
    // 1 unit, not 2.
    auto *first = static_cast<CCAnimationFrame *>(reversed->getFrames()->objectAtIndex(0));
    EXPECT_NE(first, anim->getFrames()->objectAtIndex(1)) << "frames are copies";
    EXPECT_FLOAT_EQ(first->getDelayUnits(), 1.0f);

    // The reversed units are 1 then 2: the second frame starts a third of the way in.
    reverse->startWithTarget(sprite);
    reverse->update(0.0f);
    EXPECT_EQ(shownFrame(), 1);
    // Dividing by 3 turns a position within one loop into the action's time, since there are three
    // loops. The split lies at 1/3 of a loop: 0.3 falls before it and 0.34 after.
    reverse->update(0.3f / 3);
    EXPECT_EQ(shownFrame(), 1);
    reverse->update(0.34f / 3);
    EXPECT_EQ(shownFrame(), 0);
}

TEST_F(AnimateTest, CopyCarriesACopyOfTheAnimation)
{
    CCAnimation *anim = animation({1, 3}, 0.25f, 2);
    CCAnimate *animate = CCAnimate::create(anim);
    animate->setTag(7);
    CCAnimate *copy = static_cast<CCAnimate *>(animate->copy());
    ASSERT_NE(copy, nullptr);
    // The animation is a new object, but the frame objects in it are shared with the original,
    // unlike those of a reversed one.
    EXPECT_NE(copy->getAnimation(), anim);
    EXPECT_EQ(copy->getAnimation()->getFrames()->objectAtIndex(1), anim->getFrames()->objectAtIndex(1));
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getTag(), 7);
    copy->startWithTarget(sprite);
    copy->update(0.0f);
    copy->update(0.1f); // 0.2 of the first pass: still the first frame (the second starts at 0.25)
    EXPECT_EQ(shownFrame(), 0);
    // Twice 0.15 is 0.3 of the first pass, beyond the split at 0.25.
    copy->update(0.15f);
    EXPECT_EQ(shownFrame(), 1);
    // A copy comes with a reference owned by the caller and is not in the pool, unlike the result
    // of create or reverse.
    copy->release();
}

TEST_F(AnimateTest, SetAnimationRetainsTheNewOneAndReleasesTheOld)
{
    CCAnimation *first = animation({1}, 0.1f), *second = animation({1, 1}, 0.1f);
    CCAnimate *animate = CCAnimate::create(first);
    // Read after the action was made, so the count of the first animation includes the action's
    // reference and has to fall by one when it is replaced.
    const unsigned int firstRefs = first->retainCount(), secondRefs = second->retainCount();
    animate->setAnimation(second);
    EXPECT_EQ(first->retainCount(), firstRefs - 1);
    EXPECT_EQ(second->retainCount(), secondRefs + 1);
    // Setting the same animation again must leave the count as it is.
    animate->setAnimation(second);
    EXPECT_EQ(second->retainCount(), secondRefs + 1);

    // Split times stay those of the first animation: only its one frame is played, nothing breaks.
    animate->startWithTarget(sprite);
    animate->update(1.0f);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0}));
}

TEST_F(AnimateTest, ZeroDelayStillShowsTheFramesAndEndsOnTheLast)
{
    // 0 s per unit would make every split time 0 / 0; the frames must still be played.
    CCAnimate *animate = CCAnimate::create(animation({1, 1, 1}, 0.0f));
    animate->startWithTarget(sprite);
    // The first step only starts the clock, at time 0. The second already exceeds the empty
    // duration, so it runs to the end and passes the remaining frames.
    animate->step(1.0f / 60);
    EXPECT_EQ(shownFrame(), 0);
    animate->step(1.0f / 60);
    EXPECT_TRUE(animate->isDone());
    EXPECT_EQ(shownFrame(), 2);

    // Frames of 0 units all start at once.
    CCAnimate *flat = CCAnimate::create(animation({0, 0}, 0.1f));
    // Forgets the frames of the action above, so that the check below sees only this one.
    sprite->shown.clear();
    flat->startWithTarget(sprite);
    // Both split times are 0, so a single update at time 0 shows both frames in order and ends on
    // the last.
    flat->update(0.0f);
    EXPECT_EQ(shownIndices(), (std::vector<int>{0, 1}));
}

TEST_F(AnimateTest, MissingAnimationOrSpriteIsRefused)
{
    EXPECT_EQ(CCAnimate::create(nullptr), nullptr);

    // A plain node is left alone.
    CCNode *node = CCNode::create();
    CCAnimation *anim = animation({1, 1}, 0.1f);
    // Makes stop try to restore a frame as well, so the start, the updates and the stop all meet a
    // target that is not a sprite.
    anim->setRestoreOriginalFrame(true);
    CCAnimate *animate = CCAnimate::create(anim);
    animate->startWithTarget(node);
    animate->update(0.5f);
    animate->update(1.0f);
    animate->stop();

    // Eased times outside [0, 1] stay within the frames.
    CCAnimate *eased = CCAnimate::create(animation({1, 1}, 0.1f, 3));
    eased->startWithTarget(sprite);
    // Times below 0, above 1 and far out of range, in no order. With three loops, -1e30 would give
    // a loop number no integer can hold unless it is limited first.
    for (float t : {-0.5f, 0.1f, 1.5f, -1e30f, 0.99f})
        eased->update(t);
    EXPECT_NE(shownFrame(), -1);

    // An animation emptied after the action was made plays nothing.
    CCAnimation *emptied = animation({1, 1}, 0.1f);
    CCAnimate *orphan = CCAnimate::create(emptied);
    // The action made its split times for two frames when it was created, so it must check the
    // current frames instead of relying on those times.
    emptied->setFrames(nullptr);
    orphan->startWithTarget(sprite);
    // Cleared after the start, so that only calls made by the update count.
    sprite->shown.clear();
    orphan->update(1.0f);
    EXPECT_TRUE(sprite->shown.empty());
    EXPECT_NE(orphan->reverse(), nullptr);
}

TEST_F(AnimateTest, SpriteShowsAFrameOfACachedAnimation)
{
    // The cache is shared; TearDown purges it so that the name does not reach other tests.
    CCAnimationCache::sharedAnimationCache()->addAnimation(animation({1, 1, 1}, 0.1f), "walk");
    sprite->setDisplayFrameWithAnimationName("walk", 2);
    EXPECT_EQ(shownFrame(), 2);

    // Unknown names and indices outside the frames leave the sprite as it is.
    for (auto [name, index] : std::vector<std::pair<const char *, int>>{
             {"walk", 3}, {"walk", -1}, {"run", 0}, {nullptr, 0}}) {
        sprite->setDisplayFrameWithAnimationName(name, index);
        EXPECT_EQ(shownFrame(), 2) << (name ? name : "(null)") << " " << index;
    }
}

TEST_F(AnimateTest, FlipsSetTheSpriteAndReverseToTheOppositeFlag)
{
    // A maker and a getter for each axis let one loop run the same checks on both flips. The
    // lambdas capture nothing, which is what allows them to be plain function pointers.
    struct Flip
    {
        const char *name;
        CCFiniteTimeAction *(*make)(bool);
        bool (CCSprite::*read)() const;
    };
    const Flip flips[] = {
        {"x", [](bool f) -> CCFiniteTimeAction * { return CCFlipX::create(f); }, &CCSprite::isFlipX},
        {"y", [](bool f) -> CCFiniteTimeAction * { return CCFlipY::create(f); }, &CCSprite::isFlipY},
    };
    for (const Flip &flip : flips) {
        CCFiniteTimeAction *action = flip.make(true);
        action->startWithTarget(sprite);
        // Even a step of zero time is enough: an instant action does its work and is done in one
        // step.
        action->step(0.0f);
        EXPECT_TRUE(action->isDone());
        EXPECT_TRUE((sprite->*flip.read)()) << flip.name;

        CCFiniteTimeAction *back = action->reverse();
        ASSERT_NE(back, nullptr);
        back->startWithTarget(sprite);
        // The sprite is flipped at this point, so a false reading can only come from the reverse.
        // The copy below then has to set the flag again.
        back->update(1.0f);
        EXPECT_FALSE((sprite->*flip.read)()) << flip.name;

        // A copy carries the flag; a reverse of the reverse flips again.
        CCFiniteTimeAction *copy = static_cast<CCFiniteTimeAction *>(action->copy());
        copy->startWithTarget(sprite);
        copy->update(1.0f);
        EXPECT_TRUE((sprite->*flip.read)()) << flip.name;
        copy->release();
        CCFiniteTimeAction *again = back->reverse();
        again->startWithTarget(sprite);
        again->update(1.0f);
        EXPECT_TRUE((sprite->*flip.read)()) << flip.name;

        // A plain node is left alone.
        CCFiniteTimeAction *onNode = flip.make(false);
        // The flag here is false, so if it reached the sprite by mistake, the two checks after the
        // loop would fail.
        onNode->startWithTarget(CCNode::create());
        onNode->update(1.0f);
    }
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_TRUE(sprite->isFlipY());
}

TEST_F(AnimateTest, FlipInASequenceWithAnAnimation)
{
    CCActionManager *manager = new CCActionManager();
    CCAnimation *anim = animation({1, 1}, 0.1f);
    CCSequence *sequence = CCSequence::create(CCFlipX::create(true), CCAnimate::create(anim), CCFlipX::create(false),
                                              nullptr);
    ASSERT_NE(sequence, nullptr);
    manager->addAction(sequence, sprite, false);
    // A single update at time 0 runs the instant flip and also starts the animation behind it, so
    // the flag and the first frame are both there at once.
    manager->update(0.0f);
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_EQ(shownFrame(), 0);
    // The animation lasts 0.2 s, so steps of 0.05 s end it well within the limit of 10.
    for (int i = 0; i < 10 && manager->numberOfRunningActionsInTarget(sprite) > 0; ++i)
        manager->update(0.05f);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(sprite), 0u);
    // The last flip sits at the very end of the sequence and must still run before the manager
    // removes it.
    EXPECT_FALSE(sprite->isFlipX());
    EXPECT_EQ(shownFrame(), 1);
    manager->release();
}
