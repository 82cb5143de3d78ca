/*
 * Checks how the animation cache fills itself from property lists, both files and dictionaries
 * built in memory. Sprite frames come from the shared sprite-frame cache: a test either registers
 * them by hand or lets a sheet named in the list load them, and then reads the resulting
 * animations back by name. Both caches are process-wide, so the fixture fetches them before each
 * test and purges them afterwards. Objects made through the create functions belong to the current
 * autorelease pool and stay valid until the fixture pops it, which is why the retain counts
 * expected here include one reference held by the pool.
 */
#include "sprite_nodes/CCAnimationCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "sprite_nodes/CCAnimation.h"
#include "sprite_nodes/CCSpriteFrame.h"
#include "sprite_nodes/CCSpriteFrameCache.h"
#include "support/HeadlessGL.h"
#include "textures/CCTextureCache.h"

using namespace tern2d;

namespace {

// Ends in a slash, so a fixture name is appended directly.
const std::string kDir = std::string(VANTOR_FIXTURES_DIR) + "/animations/";

// The texture is null because these frames are compared by pointer and not drawn; x only makes
// their rectangles differ.
CCSpriteFrame *frameAt(float x) { return CCSpriteFrame::createWithTexture(nullptr, CCRect(x, 0, 1, 1)); }

// An animation holds CCAnimationFrame wrappers, not sprite frames, so getSpriteFrame() is still
// needed on the result. The cast is unchecked and the index must be in range: assert the frame
// count before calling this.
CCAnimationFrame *frameOf(CCAnimation *animation, unsigned int index)
{
    return static_cast<CCAnimationFrame *>(animation->getFrames()->objectAtIndex(index));
}

// Builds the list values of a property list inline. The array retains what it is given and itself
// goes with the pool, so callers release nothing.
CCArray *arrayOf(std::initializer_list<CCObject *> objects)
{
    CCArray *array = CCArray::create();
    for (CCObject *object : objects)
        array->addObject(object);
    return array;
}

CCString *str(const char *text) { return CCString::create(text); }

// The sprite-sheet fixture loads its image through the texture cache, so these tests own a GL context.
class AnimationCacheTest : public testsupport::HeadlessGLTest
{
protected:
    // The base class comes first because loading a sheet needs its GL context. The caches are
    // fetched anew for each test, since the previous TearDown purged the instances that were used
    // before.
    void SetUp() override
    {
        HeadlessGLTest::SetUp();
        cache = CCAnimationCache::sharedAnimationCache();
        frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    }

    // Tears down from the users to what they use: the animation cache, then the sprite frames,
    // then the pool with the test's autoreleased objects. Only then do the textures go, while the
    // context is still there.
    void TearDown() override
    {
        CCAnimationCache::purgeSharedAnimationCache();
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCPoolManager::sharedPoolManager()->pop();
        // Textures belong to this test's context: they go before it does.
        CCTextureCache::purgeSharedTextureCache();
        HeadlessGLTest::TearDown();
    }

    // Both pointers are borrowed from the singletons. After a purge they must not be used again;
    // fetch the shared instance instead.
    CCAnimationCache *cache = nullptr;
    CCSpriteFrameCache *frames = nullptr;
};

} // namespace

TEST_F(AnimationCacheTest, NamesMapToAnimations)
{
    CCAnimation *walk = CCAnimation::create();
    CCAnimation *run = CCAnimation::create();
    cache->addAnimation(walk, "walk");
    EXPECT_EQ(cache->animationByName("walk"), walk);
    // One reference from the pool, one from the cache.
    EXPECT_EQ(walk->retainCount(), 2u);

    // A second animation under the name replaces (and releases) the first.
    cache->addAnimation(run, "walk");
    EXPECT_EQ(cache->animationByName("walk"), run);
    // Only the pool's reference is left, so walk can still be inspected and is added again further
    // down.
    EXPECT_EQ(walk->retainCount(), 1u);

    // Removing an unknown or null name changes nothing; the entry under "walk" must survive both
    // calls.
    cache->removeAnimationByName("nothing");
    cache->removeAnimationByName(nullptr);
    EXPECT_EQ(cache->animationByName("walk"), run);
    cache->removeAnimationByName("walk");
    EXPECT_EQ(cache->animationByName("walk"), nullptr);
    EXPECT_EQ(cache->animationByName(nullptr), nullptr);

    // An animation without a name, or a name without an animation, is not stored.
    cache->addAnimation(nullptr, "ghost");
    cache->addAnimation(walk, nullptr);
    EXPECT_EQ(cache->animationByName("ghost"), nullptr);
}

TEST_F(AnimationCacheTest, PurgeStartsAnEmptyCache)
{
    CCAnimation *walk = CCAnimation::create();
    cache->addAnimation(walk, "walk");
    CCAnimationCache::purgeSharedAnimationCache();
    // The purge gave up the cache's reference. The pool still holds one, so reading the count here
    // is valid.
    EXPECT_EQ(walk->retainCount(), 1u);
    // The member pointer refers to the purged instance, so the shared cache has to be asked for
    // again.
    CCAnimationCache *fresh = CCAnimationCache::sharedAnimationCache();
    EXPECT_EQ(fresh->animationByName("walk"), nullptr);
}

TEST_F(AnimationCacheTest, FormatOneSkipsUnknownFramesAndEmptyAnimations)
{
    // Only these two names are registered, so any other frame name in the file resolves to nothing
    // and is left out of the animation.
    CCSpriteFrame *a = frameAt(0), *c = frameAt(2);
    frames->addSpriteFrame(a, "a.png");
    frames->addSpriteFrame(c, "c.png");

    cache->addAnimationsWithFile((kDir + "format1.plist").c_str());

    CCAnimation *walk = cache->animationByName("walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->getFrames()->count(), 2u);
    // The frames are compared by pointer: the animation refers to the very object in the
    // sprite-frame cache, not to a copy of it.
    EXPECT_EQ(frameOf(walk, 0)->getSpriteFrame(), a) << "the cached frame itself";
    EXPECT_EQ(frameOf(walk, 1)->getSpriteFrame(), c);
    // In format 1 each frame counts as one delay unit, so two frames give 2 units, and 2 x 0.25 s
    // gives the duration of 0.5 s.
    EXPECT_FLOAT_EQ(walk->getTotalDelayUnits(), 2.0f);
    EXPECT_FLOAT_EQ(walk->getDelayPerUnit(), 0.25f);
    EXPECT_FLOAT_EQ(walk->getDuration(), 0.5f);
    EXPECT_EQ(walk->getLoops(), 1u);
    EXPECT_FALSE(walk->getRestoreOriginalFrame());
    EXPECT_EQ(frameOf(walk, 0)->getUserInfo(), nullptr);

    // In format 1 an animation left without frames is not added at all. Format 2 differs: there
    // the "still" animation is kept with no frames.
    EXPECT_EQ(cache->animationByName("unresolved"), nullptr);
    EXPECT_EQ(cache->animationByName("noframes"), nullptr);
}

TEST_F(AnimationCacheTest, FormatTwoLoadsItsSheetsAndReadsEveryFrameField)
{
    cache->addAnimationsWithFile((kDir + "format2.plist").c_str());

    // The sheet named next to the file went into the sprite-frame cache.
    CCSpriteFrame *s1 = frames->spriteFrameByName("s1.png");
    CCSpriteFrame *s2 = frames->spriteFrameByName("s2.png");
    CCSpriteFrame *s3 = frames->spriteFrameByName("s3.png");
    // Without these assertions a missing sheet would give null pointers, and the frame comparisons
    // below would lose their meaning.
    ASSERT_NE(s1, nullptr);
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(s3, nullptr);

    CCAnimation *jump = cache->animationByName("jump");
    ASSERT_NE(jump, nullptr);
    ASSERT_EQ(jump->getFrames()->count(), 3u);
    // The units add up as 1 + 2 + 0.5 = 3.5. The duration of 0.35 s then corresponds to 0.1 s per
    // unit.
    EXPECT_FLOAT_EQ(jump->getTotalDelayUnits(), 3.5f);
    EXPECT_FLOAT_EQ(jump->getDuration(), 0.35f);
    EXPECT_EQ(jump->getLoops(), 1u) << "no \"loops\" gives 1";
    EXPECT_TRUE(jump->getRestoreOriginalFrame());
    EXPECT_EQ(frameOf(jump, 0)->getSpriteFrame(), s1);
    EXPECT_EQ(frameOf(jump, 1)->getSpriteFrame(), s2);
    EXPECT_EQ(frameOf(jump, 2)->getSpriteFrame(), s3);
    EXPECT_FLOAT_EQ(frameOf(jump, 1)->getDelayUnits(), 2.0f);
    EXPECT_FLOAT_EQ(frameOf(jump, 2)->getDelayUnits(), 0.5f);

    // The "notification" dictionary becomes the frame's user information.
    EXPECT_EQ(frameOf(jump, 0)->getUserInfo(), nullptr);
    CCDictionary *info = frameOf(jump, 1)->getUserInfo();
    ASSERT_NE(info, nullptr);
    // The dictionary keeps the values from the file; a number is read through the string's
    // intValue().
    EXPECT_STREQ(info->valueForKey("event")->getCString(), "land");
    EXPECT_EQ(info->valueForKey("strength")->intValue(), 3);

    CCAnimation *wave = cache->animationByName("wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getLoops(), 3u);
    EXPECT_FALSE(wave->getRestoreOriginalFrame());
    // The total of 2 units below counts the two resolved frames only; a skipped frame adds no
    // delay.
    ASSERT_EQ(wave->getFrames()->count(), 2u) << "the unknown frame is skipped";
    EXPECT_FLOAT_EQ(wave->getTotalDelayUnits(), 2.0f);

    // Nothing resolved, yet the animation is kept, with its explicit 0 loops.
    CCAnimation *still = cache->animationByName("still");
    ASSERT_NE(still, nullptr);
    // The zero loops must come through as 0 and not turn into the default of 1 that "jump" gets
    // for a missing entry.
    EXPECT_EQ(still->getFrames()->count(), 0u);
    EXPECT_EQ(still->getLoops(), 0u);
}

TEST_F(AnimationCacheTest, PropertiesWithoutFormatLoadSheetsButAddNoAnimation)
{
    // The sheets are loaded whether or not a usable format follows, so s1.png is there although
    // the animation is not.
    cache->addAnimationsWithFile((kDir + "noformat.plist").c_str());
    EXPECT_NE(frames->spriteFrameByName("s1.png"), nullptr);
    EXPECT_EQ(cache->animationByName("lost"), nullptr);
}

TEST_F(AnimationCacheTest, UnknownFormatsAddNothing)
{
    // The frame is registered and the list below has the format 1 layout, so the format value
    // alone can keep "walk" out.
    frames->addSpriteFrame(frameAt(0), "a.png");
    for (const char *format : {"0", "3", "-1", "two"}) {
        CCDictionary *anim = CCDictionary::create();
        anim->setObject(arrayOf({str("a.png")}), "frames");
        CCDictionary *animations = CCDictionary::create();
        animations->setObject(anim, "walk");
        CCDictionary *properties = CCDictionary::create();
        // The format is stored as a string, as are the other numbers in these dictionaries, so
        // text such as "two" can turn up as well as a number out of range.
        properties->setObject(str(format), "format");
        CCDictionary *root = CCDictionary::create();
        root->setObject(properties, "properties");
        root->setObject(animations, "animations");
        cache->addAnimationsWithDictionary(root);
        EXPECT_EQ(cache->animationByName("walk"), nullptr) << "format " << format;
    }
}

TEST_F(AnimationCacheTest, AnUnreadableFileAddsNothingAndIsReadOnceItExists)
{
    // These are the frames that the "walk" animation of format1.plist resolves to. With them in
    // place, a missing "walk" means that nothing was read, not that its frames were unknown.
    frames->addSpriteFrame(frameAt(0), "a.png");
    frames->addSpriteFrame(frameAt(2), "c.png");

    cache->addAnimationsWithFile((kDir + "broken.plist").c_str());
    cache->addAnimationsWithFile(nullptr);
    EXPECT_EQ(cache->animationByName("walk"), nullptr);

    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/anim-cacheXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/later.plist";
    cache->addAnimationsWithFile(path.c_str());
    EXPECT_EQ(cache->animationByName("walk"), nullptr);

    // Nothing remembers the failed read: the file is read once it is there.
    {
        // The inner scope closes both streams, so the copy is flushed to disk before the cache
        // reads it.
        std::ifstream in(kDir + "format1.plist");
        std::ofstream out(path);
        out << in.rdbuf();
    }
    cache->addAnimationsWithFile(path.c_str());
    EXPECT_NE(cache->animationByName("walk"), nullptr);
    // The file goes first, because rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(AnimationCacheTest, ValuesOfTheWrongKindAreSkippedSafely)
{
    frames->addSpriteFrame(frameAt(0), "a.png");
    // Each case: a format and the animation dictionary under "walk"; whether "walk" must be added.
    struct Case
    {
        const char *what;
        int format;
        CCObject *animation;
        bool added;
        unsigned int frameCount;
    };
    CCDictionary *framesIsText = CCDictionary::create();
    framesIsText->setObject(str("a.png"), "frames");
    CCDictionary *mixedNames = CCDictionary::create();
    // Among the frame names only the string counts; the dictionary and the array are passed over,
    // which leaves one frame.
    mixedNames->setObject(arrayOf({CCDictionary::create(), str("a.png"), CCArray::create()}), "frames");
    CCDictionary *mixedFrames = CCDictionary::create();
    CCDictionary *good = CCDictionary::create();
    good->setObject(str("a.png"), "spriteframe");
    good->setObject(str("2"), "delayUnits");
    // Text where a dictionary is expected: the frame is still used, but it gets no user
    // information.
    good->setObject(str("not a dictionary"), "notification");
    CCDictionary *nameIsArray = CCDictionary::create();
    nameIsArray->setObject(arrayOf({str("a.png")}), "spriteframe");
    // For format 2 the first entry is not a dictionary and the last one's "spriteframe" is not a
    // string, so only the middle one gives a frame.
    mixedFrames->setObject(arrayOf({str("a.png"), good, nameIsArray}), "frames");
    const Case cases[] = {
        {"animation is text", 1, str("walk"), false, 0},
        {"frames is text, format 1", 1, framesIsText, false, 0},
        {"frames is text, format 2", 2, framesIsText, false, 0},
        {"frame names of mixed kinds", 1, mixedNames, true, 1},
        {"frame dictionaries of mixed kinds", 2, mixedFrames, true, 1},
    };
    for (const Case &c : cases) {
        CCDictionary *animations = CCDictionary::create();
        animations->setObject(c.animation, "walk");
        CCDictionary *properties = CCDictionary::create();
        properties->setObject(CCString::createWithFormat("%d", c.format), "format");
        CCDictionary *root = CCDictionary::create();
        root->setObject(properties, "properties");
        root->setObject(animations, "animations");
        cache->addAnimationsWithDictionary(root);
        CCAnimation *walk = cache->animationByName("walk");
        EXPECT_EQ(walk != nullptr, c.added) << c.what;
        if (walk) {
            EXPECT_EQ(walk->getFrames()->count(), c.frameCount) << c.what;
            // Index 0 exists here because both cases that add an animation expect one frame.
            EXPECT_EQ(frameOf(walk, 0)->getUserInfo(), nullptr) << c.what;
        }
        // Clears the name, so that one case's animation cannot be taken for the next one's.
        cache->removeAnimationByName("walk");
    }

    // Top-level values of the wrong kind add nothing.
    CCDictionary *validAnimations = CCDictionary::create();
    // The case table has shown that mixedNames loads under format 1. If "walk" is missing now, the
    // cause lies in the values at the top level.
    validAnimations->setObject(mixedNames, "walk");
    CCDictionary *root = CCDictionary::create();
    root->setObject(str("text"), "animations");
    cache->addAnimationsWithDictionary(root);
    root->setObject(validAnimations, "animations");
    // The animations are valid again, but the properties are an array, so no format can be read
    // from them.
    root->setObject(arrayOf({str("format")}), "properties");
    cache->addAnimationsWithDictionary(root);
    EXPECT_EQ(cache->animationByName("walk"), nullptr);

    // Sheet lists of the wrong kind load nothing and keep the animations.
    CCDictionary *properties = CCDictionary::create();
    properties->setObject(str("1"), "format");
    properties->setObject(str("sheet.plist"), "spritesheets");
    root->setObject(properties, "properties");
    // The file name is passed for its directory, against which sheet names are resolved. The
    // fixtures there include a sheet.plist, so taking the plain text for a sheet name would load
    // s1.png, which is checked below.
    cache->addAnimationsWithDictionary(root, (kDir + "format1.plist").c_str());
    EXPECT_NE(cache->animationByName("walk"), nullptr);
    // A list with one entry of the wrong kind and one sheet that does not exist: neither stops the
    // animations from being added.
    properties->setObject(arrayOf({CCDictionary::create(), str("nowhere/sheet.plist")}), "spritesheets");
    cache->addAnimationsWithDictionary(root, (kDir + "format1.plist").c_str());
    EXPECT_EQ(frames->spriteFrameByName("s1.png"), nullptr);

    // A null dictionary leaves the cache as it was: "walk" still has its one frame.
    cache->addAnimationsWithDictionary(nullptr);
    EXPECT_EQ(cache->animationByName("walk")->getFrames()->count(), 1u);
}

TEST_F(AnimationCacheTest, SheetsAreNamedAsGivenWithoutAFileName)
{
    // Without the file's name the sheet name is used as it stands: an absolute name still loads.
    CCDictionary *properties = CCDictionary::create();
    properties->setObject(str("2"), "format");
    properties->setObject(arrayOf({str((kDir + "sheet.plist").c_str())}), "spritesheets");
    CCDictionary *root = CCDictionary::create();
    root->setObject(properties, "properties");
    // No animation is needed for this check; the sheet alone must be loaded.
    root->setObject(CCDictionary::create(), "animations");
    cache->addAnimationsWithDictionary(root, nullptr);
    EXPECT_NE(frames->spriteFrameByName("s2.png"), nullptr);
}
