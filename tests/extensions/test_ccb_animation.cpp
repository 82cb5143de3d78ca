// Timelines played from code: keyframed positions and rotations sampled frame by frame, the easing
// table, un-eased switches, the tween lead-in, chained timelines with the delegate, callback keyframes
// through the owner, sound keyframes through the audio facade, and what is skipped.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "CCBReader/CCBActions.h"
#include "CCBReader/CCBAnimationManager.h"
#include "CCBReader/CCBSelectorResolver.h"
#include "CCBReader/CCBValue.h"
#include "SimpleAudioEngine.h"
#include "actions/CCActionEase.h"
#include "cocoa/CCString.h"
#include "layers_scenes_transitions_nodes/CCScene.h"
#include "sprite_nodes/CCSprite.h"
#include "textures/CCTexture2D.h"
#include "support/HeadlessDirector.h"

using namespace tern2d;
using namespace tern2d::extension;

namespace {

// The keyframe comes back autoreleased, so a caller need not release it, but something such as the
// array in track() must take it if it is to outlive the pool. Easing type 1 is the default because
// getEaseAction() hands the action back unchanged for it, which makes values between two keyframes
// linear.
CCBKeyframe *keyframe(float time, CCObject *value, int easing = 1, float option = 0)
{
    CCBKeyframe *k = new CCBKeyframe();
    k->autorelease();
    k->setTime(time);
    k->setValue(value);
    k->setEasingType(easing);
    k->setEasingOpt(option);
    return k;
}

// Position keyframes carry only x and y. How the two numbers are measured comes from the third
// entry of the base value, built by typed(). The nullptr ends the variadic argument list and must
// stay last.
CCArray *pair(float x, float y)
{
    return CCArray::create(CCBValue::create(x), CCBValue::create(y), nullptr);
}

// Base value of a position: x, y and the position type that the keyframes of that property are
// then read with. With type 1 in the 100 high parent, a keyframe of (0, 0) puts the node at y =
// 100.
CCArray *typed(float x, float y, int type)
{
    return CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr);
}

// The name doubles as the dictionary key in animate(), so two tracks of one timeline need
// different names. Keyframes go in the order given, and the tests list them by rising time.
CCBSequenceProperty *track(const char *name, std::initializer_list<CCBKeyframe *> keyframes)
{
    CCBSequenceProperty *t = new CCBSequenceProperty();
    t->autorelease();
    t->setName(name);
    for (CCBKeyframe *k : keyframes)
        t->getKeyframes()->addObject(k);
    return t;
}

CCArray *strings(std::initializer_list<const char *> texts)
{
    CCArray *array = CCArray::create();
    for (const char *text : texts)
        array->addObject(CCString::create(text));
    return array;
}

// Tests keep the recorder on the stack while the manager lives until TearDown(). Each test that
// sets it as delegate must therefore set the delegate back to nullptr before it returns, or the
// manager is left with a dangling pointer.
struct Recorder : CCBAnimationManagerDelegate
{
    std::vector<std::string> completed;
    void completedAnimationSequenceNamed(const char *name) override { completed.push_back(name); }
};

class Owner : public CCObject, public CCBSelectorResolver
{
public:
    int beats = 0;
    void onBeat(CCNode *) { ++beats; }
    SEL_MenuHandler onResolveCCBCCMenuItemSelector(CCObject *, const char *) override { return nullptr; }
    SEL_CallFuncN onResolveCCBCCCallFuncSelector(CCObject *, const char *name) override
    {
        // Wrapping the name in std::string compares the characters instead of the two pointers. A
        // null selector is the answer for a name the owner does not have, and
        // CallbackKeyframesReachTheOwner relies on such a keyframe being passed over.
        return std::string(name) == "onBeat" ? callfuncN_selector(Owner::onBeat) : nullptr;
    }
    SEL_CCControlHandler onResolveCCBCCControlSelector(CCObject *, const char *) override { return nullptr; }
};

// Gives each test a running scene with one sprite under a root of 200 x 100, and a manager that is
// not read from a document. A test fills the manager through addSequence(), setBaseValue() and
// animate(), starts a timeline and then steps time with frames().
class CCBAnimationTest : public testsupport::HeadlessDirectorTest
{
protected:
    void SetUp() override
    {
        HeadlessDirectorTest::SetUp();
        CCScene *scene = CCScene::create();
        root = CCNode::create();
        root->setContentSize(CCSize(200, 100));
        scene->addChild(root);
        node = CCSprite::create();
        root->addChild(node);
        manager = new CCBAnimationManager();
        manager->setRootNode(root);
        // Same size as the root's content, so corner-relative positions come out the same
        // whichever of the two sizes they are measured against.
        manager->setRootContainerSize(CCSize(200, 100));
        runScene(scene);
    }
    void TearDown() override
    {
        // Gives back the reference from new in SetUp(), while the director and the scene of the
        // base fixture still exist.
        manager->release();
        HeadlessDirectorTest::TearDown();
    }

    // A chained id of -1 means that nothing follows, so the manager has no running sequence once
    // this one ends. Any other value is the id of the timeline to start next.
    CCBSequence *addSequence(int id, float duration, const char *name, int chained = -1)
    {
        CCBSequence *seq = new CCBSequence();
        seq->autorelease();
        seq->setSequenceId(id);
        seq->setDuration(duration);
        seq->setName(name);
        seq->setChainedSequenceId(chained);
        manager->getSequences()->addObject(seq);
        return seq;
    }

    // The node's tracks for one timeline.
    void animate(CCNode *target, int id, std::initializer_list<CCBSequenceProperty *> tracks)
    {
        // Builds the nested form that addNode() takes: timeline id to a dictionary, and in that
        // dictionary property name to track. One call covers one timeline of one node.
        CCDictionary *seqs = CCDictionary::create();
        CCDictionary *props = CCDictionary::create();
        for (CCBSequenceProperty *t : tracks)
            props->setObject(t, t->getName());
        // Adding 0L widens the int id to long, which selects the integer-keyed overload of
        // setObject() rather than the one for string keys.
        seqs->setObject(props, 0L + id);
        manager->addNode(target, seqs);
    }

    // Runs `count` frames of 0.1 s. An action's first frame is its start (elapsed 0).
    void frames(int count)
    {
        // Because the first frame only starts an action, n frames bring it to (n - 1) * 0.1 s. So
        // frames(6) right after a start means 0.5 s, and a second frames(6) adds a full 0.6 s to
        // reach 1.1 s.
        for (int i = 0; i < count; ++i)
            frame(0.1);
    }

    CCNode *root = nullptr;
    CCSprite *node = nullptr;
    // Owned by the fixture, unlike root and node, which the scene graph holds.
    CCBAnimationManager *manager = nullptr;
};

TEST_F(CCBAnimationTest, KeyframedPositionAndRotationAtSampledFrames)
{
    addSequence(0, 2, "move");
    // The trailing 1 is the position type. Without a base value the position track would be
    // skipped, as WhatDoesNotFitIsSkipped shows, since its keyframes do not say how they are
    // measured.
    manager->setBaseValue(typed(0, 0, 1), node, "position"); // from the top-left corner
    manager->setBaseValue(CCBValue::create(0.0f), node, "rotation");
    animate(node, 0,
            {track("position", {keyframe(0, pair(0, 0)), keyframe(1, pair(100, 50))}),
             track("rotation", {keyframe(0, CCBValue::create(0.0f)), keyframe(1, CCBValue::create(270.0f))})});

    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    // The first keyframe applies at once: (0, 0) from the top-left of the 200 x 100 parent.
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    frames(6); // elapsed 0.5
    // Halfway from (0, 0) to (100, 50) is (50, 25). Measured down from the top of the 100 high
    // parent, that gives y = 100 - 25 = 75.
    EXPECT_NEAR(node->getPositionX(), 50, 0.01);
    EXPECT_NEAR(node->getPositionY(), 75, 0.01);
    // The long way round: not reduced to -45.
    EXPECT_NEAR(node->getRotation(), 135, 0.01);
    frames(6); // past the last keyframe
    EXPECT_NEAR(node->getPositionX(), 100, 0.01);
    EXPECT_NEAR(node->getPositionY(), 50, 0.01);
    EXPECT_NEAR(node->getRotation(), 270, 0.01);
}

TEST_F(CCBAnimationTest, EasingTypesMapToTheirActions)
{
    // The matchers capture nothing, so the lambdas convert to plain function pointers. Type 1 is
    // left out of the table because it wraps nothing and is checked on its own below.
    struct Case
    {
        int type;
        bool (*matches)(CCActionInterval *);
    } cases[] = {
        {0, [](CCActionInterval *a) { return dynamic_cast<CCBEaseInstant *>(a) != nullptr; }},
        {2, [](CCActionInterval *a) { return dynamic_cast<CCEaseIn *>(a) != nullptr; }},
        {3, [](CCActionInterval *a) { return dynamic_cast<CCEaseOut *>(a) != nullptr; }},
        {4, [](CCActionInterval *a) { return dynamic_cast<CCEaseInOut *>(a) != nullptr; }},
        {5, [](CCActionInterval *a) { return dynamic_cast<CCEaseElasticIn *>(a) != nullptr; }},
        {6, [](CCActionInterval *a) { return dynamic_cast<CCEaseElasticOut *>(a) != nullptr; }},
        {7, [](CCActionInterval *a) { return dynamic_cast<CCEaseElasticInOut *>(a) != nullptr; }},
        {8, [](CCActionInterval *a) { return dynamic_cast<CCEaseBounceIn *>(a) != nullptr; }},
        {9, [](CCActionInterval *a) { return dynamic_cast<CCEaseBounceOut *>(a) != nullptr; }},
        {10, [](CCActionInterval *a) { return dynamic_cast<CCEaseBounceInOut *>(a) != nullptr; }},
        {11, [](CCActionInterval *a) { return dynamic_cast<CCEaseBackIn *>(a) != nullptr; }},
        {12, [](CCActionInterval *a) { return dynamic_cast<CCEaseBackOut *>(a) != nullptr; }},
        {13, [](CCActionInterval *a) { return dynamic_cast<CCEaseBackInOut *>(a) != nullptr; }},
    };
    for (const Case &c : cases) {
        CCActionInterval *inner = CCBRotateTo::create(1, 90);
        CCActionInterval *eased = manager->getEaseAction(inner, c.type, 2);
        EXPECT_TRUE(c.matches(eased)) << "type " << c.type;
        // Checks that the wrapper drives the very action it was given and not a copy, which a type
        // check alone would not notice.
        EXPECT_EQ(static_cast<CCActionEase *>(eased)->getInnerAction(), inner) << "type " << c.type;
    }
    // Shows that the keyframe's option ends up as the rate of the ease.
    CCActionInterval *rate = manager->getEaseAction(CCBRotateTo::create(1, 90), 2, 3.5f);
    EXPECT_FLOAT_EQ(static_cast<CCEaseIn *>(rate)->getRate(), 3.5f);

    CCActionInterval *plain = CCBRotateTo::create(1, 90);
    // Comparing pointers proves that no wrapper was made. Types outside the table, above and below
    // it, must fall back to the same unwrapped action instead of losing the animation.
    EXPECT_EQ(manager->getEaseAction(plain, 1, 0), plain);
    testing::internal::CaptureStdout();
    EXPECT_EQ(manager->getEaseAction(plain, 99, 0), plain);
    EXPECT_EQ(manager->getEaseAction(plain, -1, 0), plain);
    // The search text has to match the logged message letter for letter, so a change to the
    // message needs the same change here.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Unkown easing type 99"), std::string::npos);
    // Switches are never eased.
    CCActionInterval *sequence = CCSequence::createWithTwoActions(CCDelayTime::create(1), CCHide::create());
    // A switch is a delay followed by an instant action. Wrapping it in the instant ease, for
    // example, would run through the delay at once and flip the node at the start of the segment
    // instead of at its keyframe.
    EXPECT_EQ(manager->getEaseAction(sequence, 2, 2), sequence);
}

TEST_F(CCBAnimationTest, InstantEaseJumpsWhileSwitchesWaitForTheirKeyframe)
{
    CCTexture2D *texture = new CCTexture2D();
    // 4 x 4 pixels of 4 bytes each. Their contents do not matter, as the test looks only at the
    // width of the texture rectangle.
    const unsigned char pixels[4 * 4 * 4] = {};
    ASSERT_TRUE(texture->initWithData(pixels, kCCTexture2DPixelFormat_RGBA8888, 4, 4, CCSize(4, 4)));
    texture->autorelease();
    // Both frames share one texture and differ only in size, so a rectangle width of 2 or 4 tells
    // which one the sprite shows.
    CCSpriteFrame *small = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 2, 2));
    CCSpriteFrame *large = CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 4, 4));

    addSequence(0, 2, "switch");
    manager->setBaseValue(CCBValue::create(true), node, "visible");
    // Easing belongs to the keyframe that opens a segment, so the 0 on each first keyframe governs
    // the way to the second. Only rotationX may obey it, while the other two tracks must ignore
    // it.
    animate(node, 0,
            {track("visible", {keyframe(0, CCBValue::create(true), 0), keyframe(1, CCBValue::create(false))}),
             track("displayFrame", {keyframe(0, small, 0), keyframe(1, large)}),
             track("rotationX", {keyframe(0, CCBValue::create(0.0f), 0), keyframe(1, CCBValue::create(60.0f))})});
    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    EXPECT_FLOAT_EQ(node->getTextureRect().size.width, 2);
    frames(3); // elapsed 0.2
    // The instant ease has taken the segment's end value already; the switches have not.
    EXPECT_FLOAT_EQ(node->getRotationX(), 60);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getTextureRect().size.width, 2);
    // Thirteen frames in all, so 1.2 s have elapsed and the keyframes at 1 s are behind.
    frames(10);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getTextureRect().size.width, 4);
}

TEST_F(CCBAnimationTest, TweenLeadsIntoTheTimeline)
{
    addSequence(0, 1, "late");
    addSequence(1, 1, "other");
    Recorder recorder;
    manager->setDelegate(&recorder);
    manager->setBaseValue(typed(0, 0, 0), node, "position");
    manager->setBaseValue(CCBValue::create(90.0f), node, "rotation"); // animated only by timeline 1
    // The sprite starts at x = 0 and the first keyframe lies at 0.5 s, so the lead-in has to cover
    // both the tween and that offset. The second keyframe lies beyond the timeline's own 1 s, but
    // the tween and the 2.0 s total still leave most of its segment visible.
    animate(node, 0, {track("position", {keyframe(0.5f, pair(100, 0)), keyframe(1.5f, pair(200, 0))})});

    manager->runAnimationsForSequenceIdTweenDuration(0, 1);
    frames(6); // elapsed 0.5: halfway through the tween to the first keyframe
    EXPECT_NEAR(node->getPositionX(), 50, 0.01);
    EXPECT_NEAR(node->getRotation(), 45, 0.01); // back toward its document value
    frames(10); // elapsed 1.5: the keyframes start after first time + tween
    EXPECT_NEAR(node->getPositionX(), 100, 0.01);
    frames(4); // elapsed 1.9
    // The segment from 100 to 200 began at 1.5 s and lasts 1 s. At 1.9 s it is 0.4 through, which
    // gives 140.
    EXPECT_NEAR(node->getPositionX(), 140, 0.01);
    EXPECT_TRUE(recorder.completed.empty()); // duration + tween is 2.0 s
    // Twenty-three frames in all, so 2.2 s have elapsed and the end at 2.0 s has passed.
    frames(3);
    EXPECT_EQ(recorder.completed, std::vector<std::string>{"late"});
    manager->setDelegate(nullptr);
}

TEST_F(CCBAnimationTest, ChainedTimelinesTellTheDelegateInTurn)
{
    // Neither timeline has any tracks, which shows that completion follows from the duration
    // alone. Eight frames reach 0.7 s, past the first end at 0.5 s but too early for the second.
    addSequence(0, 0.5f, "first", 1);
    addSequence(1, 0.5f, "second");
    Recorder recorder;
    manager->setDelegate(&recorder);
    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    EXPECT_STREQ(manager->getRunningSequenceName(), "first");
    frames(8);
    EXPECT_EQ(recorder.completed, std::vector<std::string>{"first"});
    EXPECT_STREQ(manager->getRunningSequenceName(), "second");
    frames(8);
    EXPECT_EQ(recorder.completed, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(manager->getRunningSequence(), nullptr);
    manager->setDelegate(nullptr);
}

TEST_F(CCBAnimationTest, CallbackKeyframesReachTheOwner)
{
    Owner *owner = new Owner();
    manager->setOwner(owner);
    CCBSequence *seq = addSequence(0, 1, "beats");
    // Each value holds the selector's name and its target as text, "2" for the owner and "1" for
    // the document root. The two keyframes at the same time make sure that a gap of zero neither
    // drops nor merges a call.
    CCBSequenceProperty *callbacks = track("", {keyframe(0.2f, strings({"onBeat", "2"})),
                                                keyframe(0.2f, strings({"onBeat", "2"})),
                                                keyframe(0.4f, strings({"onBeat", "1"})), // the root resolves nothing
                                                keyframe(0.6f, strings({"unknown", "2"}))});
    seq->setCallbackChannel(callbacks);
    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    frames(2);
    EXPECT_EQ(owner->beats, 0);
    frames(2); // elapsed 0.3: both keyframes at 0.2, without a delay between them
    EXPECT_EQ(owner->beats, 2);
    // Runs past 0.4 s and 0.6 s. The count staying at 2 shows that a target without the selector
    // and a name the owner does not know are both passed over.
    frames(10);
    EXPECT_EQ(owner->beats, 2);
    // Detaches the owner before its reference is given up, so the manager is not left pointing at
    // it until TearDown().
    manager->setOwner(nullptr);
    owner->release();
}

// A short 16-bit mono tone as a wave file.
void writeTone(const std::string &path)
{
    // 4000 samples at 8000 a second make half a second of sound, long enough to be still playing
    // when the test looks for it. The peak of 8000 stays well inside the 16-bit range of 32767.
    const int rate = 8000, frames = 4000;
    std::vector<int16_t> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = int16_t(8000 * std::sin(i * 2 * M_PI * 440 / rate));
    // Both helpers write the value's bytes as they lie in memory. Wave files are little-endian, so
    // the host must be as well.
    auto le32 = [](std::ofstream &out, uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto le16 = [](std::ofstream &out, uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 36 bytes of remaining header plus
    // 8000 bytes of samples is 8036.
    le32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    // The format chunk: 16 bytes long, PCM, one channel, the sample rate, 16000 bytes a second, 2
    // bytes per sample frame and 16 bits per sample. Rate, byte rate and frame size have to agree
    // if the format changes.
    le32(out, 16);
    le16(out, 1);
    le16(out, 1);
    le32(out, rate);
    le32(out, rate * 2);
    le16(out, 2);
    le16(out, 16);
    out.write("data", 4);
    le32(out, frames * 2);
    out.write(reinterpret_cast<const char *>(samples.data()), frames * 2);
}

int playingSources()
{
    int playing = 0;
    // OpenAL has no call that lists sources, so the low names are probed one by one and
    // alIsSource() filters out those not in use. A source with a name of 256 or above would not be
    // counted.
    for (ALuint id = 1; id < 256; ++id) {
        if (!alIsSource(id))
            continue;
        ALint state = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &state);
        playing += state == AL_PLAYING;
    }
    return playing;
}

TEST_F(CCBAnimationTest, SoundKeyframesPlayThroughTheAudioFacade)
{
    // mkdtemp() writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/ccbsoundXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/beep.wav";
    writeTone(path);

    // Brings the engine up before the first count, so that playingSources() has OpenAL sources to
    // ask about before any keyframe has fired.
    TernAudio::SimpleAudioEngine::sharedEngine();
    CCBSequence *seq = addSequence(0, 1, "sound");
    seq->setSoundChannel(track("", {keyframe(0.3f, strings({path.c_str(), "1.0", "0.0", "1.0"}))}));
    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    frames(2);
    // Two frames are 0.1 s, still short of the keyframe at 0.3 s. This guards against a sound that
    // starts along with the timeline.
    EXPECT_EQ(playingSources(), 0);
    frames(3); // elapsed 0.4
    EXPECT_EQ(playingSources(), 1);

    // Shuts the engine down before its sound file is deleted.
    TernAudio::SimpleAudioEngine::end();
    std::filesystem::remove_all(pattern);
}

TEST_F(CCBAnimationTest, WhatDoesNotFitIsSkipped)
{
    addSequence(0, 1, "odd");
    CCNode *plain = CCNode::create();
    root->addChild(plain);
    // No base value for the position, opacity on a node without colour, a value of the wrong kind,
    // an unknown property.
    animate(plain, 0,
            {track("position", {keyframe(0, pair(5, 5)), keyframe(1, pair(9, 9))}),
             track("opacity", {keyframe(0, CCBValue::create((unsigned char)10)), keyframe(1, CCBValue::create((unsigned char)20))}),
             track("rotation", {keyframe(0, pair(1, 1)), keyframe(1, pair(2, 2))}),
             track("wobble", {keyframe(0, CCBValue::create(1.0f)), keyframe(1, CCBValue::create(2.0f))})});
    testing::internal::CaptureStdout();
    manager->runAnimationsForSequenceIdTweenDuration(0, 0);
    // Twelve frames reach 1.1 s and so run the whole timeline, giving each misfit track the chance
    // to change the node both at its first keyframe and in between.
    frames(12);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(plain->getPositionX(), 0);
    EXPECT_FLOAT_EQ(plain->getRotation(), 0);
    EXPECT_NE(log.find("No base value for property: position"), std::string::npos);
    EXPECT_NE(log.find("Failed to create animation for property: wobble"), std::string::npos);
    // The unknown property is expected to be reported twice, with a message of its own each time,
    // and both have to stay in the log.
    EXPECT_NE(log.find("unsupported property name is wobble"), std::string::npos);

    // An id that names no timeline changes nothing.
    testing::internal::CaptureStdout();
    manager->runAnimationsForSequenceIdTweenDuration(7, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no timeline with id 7"), std::string::npos);
    // The 1 s timeline above had already finished, so a null here shows that the unknown id
    // started nothing.
    EXPECT_EQ(manager->getRunningSequence(), nullptr);
}

} // namespace
