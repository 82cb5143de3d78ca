// The sound engine on OpenAL's silent output: buffers and their table, source groups, playing,
// master gain, sound sources, asynchronous loads and the ids it must shrug off.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "AudioFixtures.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCAutoreleasePool.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "cocoa/CCString.h"
#include "openal/CDAudioInterruptTargetGroup.h"
#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDSoundSource.h"

using namespace TernAudio;
using namespace audiotest;
using tern2d::CCPoolManager;

namespace {

// Starts from 0, which is not an OpenAL source state, so a failed query cannot pass for playing,
// paused or stopped.
ALint sourceState(ALuint source)
{
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

bool isSoundId(ALuint id)
{
    return id != kCDSoundIdNotPlayable && id != kCDSoundIdNoSource && alIsSource(id);
}

// The -1 stands out as a failed query, since a listener gain is not negative.
float listenerGain()
{
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

// Counts the notifications of one name and lets a test wait for them.
class NotificationCounter
{
public:
    // Registering in the constructor body means the mutex, condition and count are already
    // initialised when the first notification comes. The callback takes the lock because a
    // notification may be posted from the loader's thread.
    explicit NotificationCounter(const char *name)
    {
        id = CDNotificationCenter::defaultCenter()->addObserver(name, [this]() {
            std::lock_guard<std::mutex> guard(lock);
            ++count;
            changed.notify_all();
        });
    }
    // The callback holds a pointer to this object, so it must be unregistered before the object
    // goes.
    ~NotificationCounter() { CDNotificationCenter::defaultCenter()->removeObserver(id); }

    int value()
    {
        std::lock_guard<std::mutex> guard(lock);
        return count;
    }
    // The count is compared as a running total, so a notification that came before the wait still
    // satisfies it. A second event is awaited with 2, not with 1 again. After 20 seconds without
    // enough of them the answer is false, which keeps a lost notification from hanging the test.
    bool waitFor(int wanted)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return count >= wanted; });
    }

private:
    int id;
    // Guards the count, which is written by the callback and read by the test.
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
};

// Runs the sound engine directly, without the manager or the facade, so each test picks its own
// buffer ids and source groups.
class SoundEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engine = new CDSoundEngine();
        // If this fails, GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(engine->functioning());
        WaveShape shape;
        shape.frames = 44100; // one second
        tonePath = scratch.path("tone.wav");
        writeBytes(tonePath, waveFile(shape));
    }
    // The pool is popped before the engine is released, so sound sources waiting in it are
    // destroyed while their engine still exists.
    void TearDown() override
    {
        CCPoolManager::sharedPoolManager()->pop();
        // Null when a test has released the engine itself. Such a test must clear the pointer, or
        // the engine would be released twice.
        if (engine) {
            engine->release();
        }
    }

    // Loads the one-second tone into `id`.
    void loadTone(int id) { ASSERT_TRUE(engine->loadBuffer(id, tonePath)) << id; }

    ScratchDir scratch;
    std::string tonePath;
    // The fixture owns one reference. Tests that compare retain counts rely on there being no
    // other.
    CDSoundEngine *engine = nullptr;
};

TEST_F(SoundEngineTest, StartsWithAllSourcesInOneGroupAndAFullTable)
{
    EXPECT_EQ(engine->sourceTotal(), 32);
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    EXPECT_EQ(engine->bufferTotal(), 64);
    EXPECT_TRUE(engine->getGainWorks());
    EXPECT_FLOAT_EQ(engine->masterGain(), 1.0f);
    EXPECT_FALSE(engine->mute());
    EXPECT_TRUE(engine->enabled());
    EXPECT_EQ(engine->openALContext(), alcGetCurrentContext());
    // Ids 0 and 63 are the two ends of the 64-entry table. An empty entry answers -1 to the size,
    // frequency and duration queries, so -1 must not be used as a real measurement.
    for (int id : {0, 63}) {
        EXPECT_FALSE(engine->validateBufferId(id));
        EXPECT_EQ(engine->bufferSizeInBytes(id), -1);
        EXPECT_EQ(engine->bufferFrequencyInHertz(id), -1);
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(id), -1.0f);
    }
}

TEST_F(SoundEngineTest, LoadedWaveFilesKeepTheirFormatAndDuration)
{
    const struct
    {
        int channels, bits, rate, frames;
    } cases[] = {{1, 8, 22050, 22050}, {2, 8, 11025, 5513}, {1, 16, 44100, 11025}, {2, 16, 8000, 16000}};
    int id = 0;
    for (const auto &c : cases) {
        WaveShape shape;
        shape.channels = c.channels;
        shape.bits = c.bits;
        shape.rate = c.rate;
        shape.frames = c.frames;
        std::string path = scratch.path("f" + std::to_string(id) + ".wav");
        writeBytes(path, waveFile(shape));
        ASSERT_TRUE(engine->loadBuffer(id, path)) << id;
        EXPECT_TRUE(engine->validateBufferId(id));
        // The size is frames times channels times bytes per sample. For the second case that is
        // 5513 * 2 * 1 = 11026 bytes, and for the last 16000 * 2 * 2 = 64000.
        EXPECT_EQ(engine->bufferSizeInBytes(id), c.frames * c.channels * c.bits / 8);
        EXPECT_EQ(engine->bufferFrequencyInHertz(id), c.rate);
        // The tolerance allows for float rounding: 5513 frames at 11025 Hz is slightly more than
        // half a second.
        EXPECT_NEAR(engine->bufferDurationInSeconds(id), double(c.frames) / c.rate, 1e-5) << id;
        ++id;
    }
}

TEST_F(SoundEngineTest, DurationDependsOnTheFormatOfTheSameBytes)
{
    // 88200 samples of two bytes make the 176400 bytes passed below. At 44100 Hz a stereo 16-bit
    // frame takes 4 bytes, giving 1 second. Mono 16-bit and stereo 8-bit take 2 bytes, giving 2
    // seconds, and mono 8-bit takes 1 byte, giving 4.
    std::vector<int16_t> second(44100 * 2);
    ASSERT_TRUE(engine->loadBufferFromData(0, second.data(), AL_FORMAT_STEREO16, 176400, 44100));
    ASSERT_TRUE(engine->loadBufferFromData(1, second.data(), AL_FORMAT_MONO16, 176400, 44100));
    ASSERT_TRUE(engine->loadBufferFromData(2, second.data(), AL_FORMAT_STEREO8, 176400, 44100));
    ASSERT_TRUE(engine->loadBufferFromData(3, second.data(), AL_FORMAT_MONO8, 176400, 44100));
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 1.0f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(1), 2.0f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(2), 2.0f);
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(3), 4.0f);
}

TEST_F(SoundEngineTest, CompressedFileLoadsAsSixteenBitStereo)
{
    std::string path = scratch.path("tone.mp3");
    ASSERT_TRUE(writeTone(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 44100, 22050));
    ASSERT_TRUE(engine->loadBuffer(5, path));
    EXPECT_EQ(engine->bufferFrequencyInHertz(5), 44100);
    // A 16-bit stereo frame is 4 bytes, so any remainder would mean a cut-off frame.
    EXPECT_EQ(engine->bufferSizeInBytes(5) % 4, 0);
    // 22050 frames at 44100 Hz is half a second. MP3 works in blocks and adds padding, so the
    // decoded length is only close to that.
    EXPECT_NEAR(engine->bufferDurationInSeconds(5), 0.5, 0.05);
    EXPECT_TRUE(isSoundId(engine->playSound(5, 0, 1.0f, 0.0f, 1.0f, false)));
}

TEST_F(SoundEngineTest, FillingBeyondTheTableGrowsItInStepsOfSixteen)
{
    // The table grows to the first multiple of 16 above the id. For 100 that is (100 / 16 + 1) *
    // 16 = 112. Id 79 still fits in 80, while id 80 needs the next step.
    const std::pair<int, int> cases[] = {{64, 80}, {79, 80}, {80, 96}, {100, 112}};
    std::vector<int16_t> samples(100);
    for (const auto &c : cases) {
        // Each case starts from a new 64-entry table, because growth from an earlier case would
        // hide the step being measured.
        CDSoundEngine *fresh = new CDSoundEngine();
        ASSERT_TRUE(fresh->loadBufferFromData(c.first, samples.data(), AL_FORMAT_MONO16, 200, 8000)) << c.first;
        EXPECT_EQ(fresh->bufferTotal(), c.second) << c.first;
        EXPECT_TRUE(fresh->validateBufferId(c.first));
        // The new records are usable too.
        EXPECT_TRUE(fresh->loadBufferFromData(c.second - 1, samples.data(), AL_FORMAT_MONO16, 200, 8000));
        fresh->release();
    }
}

TEST_F(SoundEngineTest, NegativeAndHugeIdsAreRefusedWithoutTouchingTheTable)
{
    std::vector<int16_t> samples(100);
    // Valid ids end one below the maximum total, so the maximum itself is the first one refused.
    // INT_MAX has to be turned away before any growth is computed, since rounding it up would
    // overflow an int.
    for (int id : {-1, INT_MIN, CDSoundEngine::kMaxBufferTotal, INT_MAX}) {
        EXPECT_FALSE(engine->loadBufferFromData(id, samples.data(), AL_FORMAT_MONO16, 200, 8000)) << id;
        EXPECT_FALSE(engine->loadBuffer(id, tonePath)) << id;
        EXPECT_FALSE(engine->validateBufferId(id));
        EXPECT_FALSE(engine->unloadBuffer(id));
        EXPECT_EQ(engine->bufferSizeInBytes(id), -1);
        EXPECT_EQ(engine->playSound(id, 0, 1, 0, 1, false), kCDSoundIdNotPlayable);
        EXPECT_EQ(engine->soundSourceForSound(id, 0), nullptr);
    }
    // The refused ids must not have grown the table on their way to failing.
    EXPECT_EQ(engine->bufferTotal(), 64);
}

TEST_F(SoundEngineTest, FailedDecodeLeavesAFailedBufferThatAReloadRepairs)
{
    std::string bad = scratch.path("bad.wav");
    // Seven bytes are fewer than the 12-byte RIFF header needs, so the file opens but cannot be
    // decoded.
    writeBytes(bad, {'R', 'I', 'F', 'F', 1, 2, 3});
    // Covers a damaged file, a file that does not exist and an empty path. All three must leave
    // buffer 3 unplayable.
    for (const std::string &path : {bad, scratch.path("missing.wav"), std::string()}) {
        EXPECT_FALSE(engine->loadBuffer(3, path)) << path;
        EXPECT_FALSE(engine->validateBufferId(3));
        EXPECT_EQ(engine->playSound(3, 0, 1, 0, 1, false), kCDSoundIdNotPlayable);
    }
    // A failed fill of a loaded buffer leaves it failed too, not half-replaced.
    loadTone(3);
    EXPECT_FALSE(engine->loadBuffer(3, bad));
    EXPECT_FALSE(engine->validateBufferId(3));
    // The failed state is not permanent: the same id accepts a good file afterwards.
    loadTone(3);
    EXPECT_TRUE(isSoundId(engine->playSound(3, 0, 1, 0, 1, false)));
}

TEST_F(SoundEngineTest, PlaySoundAnswersThePlayingSourceName)
{
    loadTone(0);
    // The 0.25 and 0.8 are read back below as the source's x position and its gain, so swapping
    // those arguments would show.
    ALuint id = engine->playSound(0, 0, 1.0f, 0.25f, 0.8f, true);
    ASSERT_TRUE(isSoundId(id));
    EXPECT_EQ(sourceState(id), AL_PLAYING);
    ALint buffer = 0, looping = 0;
    ALfloat gain = 0, position[3] = {};
    alGetSourcei(id, AL_LOOPING, &looping);
    alGetSourcei(id, AL_BUFFER, &buffer);
    alGetSourcef(id, AL_GAIN, &gain);
    alGetSourcefv(id, AL_POSITION, position);
    EXPECT_EQ(looping, AL_TRUE);
    // A source with nothing attached reports buffer 0.
    EXPECT_NE(buffer, 0);
    EXPECT_FLOAT_EQ(gain, 0.8f);
    EXPECT_FLOAT_EQ(position[0], 0.25f);

    engine->pauseSound(id);
    EXPECT_EQ(sourceState(id), AL_PAUSED);
    engine->resumeSound(id);
    EXPECT_EQ(sourceState(id), AL_PLAYING);
    engine->stopSound(id);
    EXPECT_EQ(sourceState(id), AL_STOPPED);
    engine->resumeSound(id); // only paused sounds resume
    EXPECT_EQ(sourceState(id), AL_STOPPED);
}

// The groups split the 32 sources into 8 and 24. The sounds in the first group loop, so the ninth
// play finds no idle source and must wrap round to the oldest.
TEST_F(SoundEngineTest, InterruptibleGroupsHandOutTheirSourcesInTurn)
{
    loadTone(0);
    const int sizes[] = {8, 24};
    engine->defineSourceGroups(sizes, 2);
    ASSERT_EQ(engine->sourceGroupTotal(), 2u);
    std::vector<ALuint> group0;
    for (int i = 0; i < 9; ++i) {
        group0.push_back(engine->playSound(0, 0, 1, 0, 1, true));
        ASSERT_TRUE(isSoundId(group0.back()));
    }
    // The set drops duplicates, so a size of 8 means no source was used twice before the group was
    // exhausted.
    EXPECT_EQ(std::set<ALuint>(group0.begin(), group0.begin() + 8).size(), 8u);
    EXPECT_EQ(group0[8], group0[0]); // the ninth interrupts the first
    EXPECT_EQ(sourceState(group0[0]), AL_PLAYING);

    std::set<ALuint> group1;
    for (int i = 0; i < 24; ++i) {
        group1.insert(engine->playSound(0, 1, 1, 0, 1, false));
    }
    EXPECT_EQ(group1.size(), 24u);
    // Group ranges must not overlap, or playing in one group could cut off a sound in the other.
    for (ALuint id : group0) {
        EXPECT_EQ(group1.count(id), 0u);
    }
}

TEST_F(SoundEngineTest, FullNonInterruptibleGroupRefusesWithoutStoppingAnything)
{
    loadTone(0);
    const int sizes[] = {2, 30};
    engine->defineSourceGroups(sizes, 2);
    // From here a full group refuses new plays and keeps the running ones.
    engine->setSourceGroupNonInterruptible(0, true);
    ALuint first = engine->playSound(0, 0, 1, 0, 1, true);
    ALuint second = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_TRUE(isSoundId(first));
    ASSERT_TRUE(isSoundId(second));
    EXPECT_NE(first, second);

    // The buffer is fine and only a source is lacking, so the answer is the no-source id and not
    // the not-playable one.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, true), kCDSoundIdNoSource);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    EXPECT_EQ(sourceState(first), AL_PLAYING);
    EXPECT_EQ(sourceState(second), AL_PLAYING);

    // A source that has stopped is handed out again.
    engine->stopSound(second);
    // The first source is still looping, so the stopped one is the only one the group may hand
    // out.
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, true), second);
    EXPECT_EQ(sourceState(first), AL_PLAYING);
}

TEST_F(SoundEngineTest, HeldSourcesAreSkippedUntilReleased)
{
    loadTone(0);
    const int sizes[] = {4, 28};
    engine->defineSourceGroups(sizes, 2);
    // An inner pool lets the test destroy the held sources midway by popping it, without waiting
    // for TearDown.
    CCPoolManager::sharedPoolManager()->push();
    CDSoundSource *held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    // Looping serves as a marker here: a group play that took this source would have passed false
    // and cleared it.
    held->setLooping(true);
    ASSERT_TRUE(held->play());

    // Group plays cycle through the three other sources and never touch the held one (a play would
    // have cleared its looping).
    std::set<ALuint> names;
    for (int i = 0; i < 6; ++i) {
        names.insert(engine->playSound(0, 0, 1, 0, 1, false));
    }
    // Six plays over three free sources use each one twice, so three names are left in the set.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(names.count(kCDSoundIdNoSource), 0u);
    EXPECT_TRUE(held->isPlaying());
    EXPECT_TRUE(held->looping());

    // Every source of the group held: nothing left to hand out.
    for (int i = 0; i < 3; ++i) {
        // Holding a source takes it from the group even if a sound started by a play is still
        // running on it.
        ASSERT_NE(engine->soundSourceForSound(0, 0), nullptr);
    }
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundIdNoSource);
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);

    CCPoolManager::sharedPoolManager()->pop(); // destroys the four sources
    std::set<ALuint> freed;
    for (int i = 0; i < 4; ++i) {
        freed.insert(engine->playSound(0, 0, 1, 0, 1, false));
    }
    // Four different names show that each of the destroyed objects gave its source back.
    EXPECT_EQ(freed.size(), 4u);
    EXPECT_EQ(freed.count(kCDSoundIdNoSource), 0u);
}

// Two values are involved: the gain applied to the listener, which is 0 while muted, and the
// master gain, which keeps the wanted level. The query reports the wanted level in both states.
TEST_F(SoundEngineTest, MuteKeepsTheMasterGainForUnmuting)
{
    engine->setMasterGain(0.5f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);
    engine->setMute(true);
    EXPECT_TRUE(engine->mute());
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.5f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.5f);

    engine->setMute(true);
    // A gain set while muted is only stored. The listener stays at 0 until unmuting applies the
    // 0.3.
    engine->setMasterGain(0.3f);
    EXPECT_FLOAT_EQ(listenerGain(), 0.0f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
    engine->setMute(true); // no change: the kept gain stays 0.3
    // Had the repeated mute saved the listener's current 0 as the gain to restore, this would have
    // brought back silence.
    engine->setMute(false);
    EXPECT_FLOAT_EQ(listenerGain(), 0.3f);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.3f);
}

TEST_F(SoundEngineTest, SilencedGroupsAndADisabledEngineDoNotPlay)
{
    loadTone(0);
    const int sizes[] = {4, 28};
    engine->defineSourceGroups(sizes, 2);
    ALuint inGroup0 = engine->playSound(0, 0, 1, 0, 1, true);
    ALuint inGroup1 = engine->playSound(0, 1, 1, 0, 1, true);

    // True silences the group: its sources stop and its plays are refused.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    EXPECT_EQ(sourceState(inGroup0), AL_STOPPED);
    EXPECT_EQ(sourceState(inGroup1), AL_PLAYING);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundIdNotPlayable);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_FALSE(engine->sourceGroupEnabled(0));
    // The earlier sound was stopped, not paused, so a new play is what shows that the group works
    // again.
    EXPECT_TRUE(isSoundId(engine->playSound(0, 0, 1, 0, 1, false)));

    // Here the flag has its ordinary sense, unlike the one for groups: false stops what is playing
    // and refuses new plays.
    engine->setEnabled(false);
    EXPECT_EQ(sourceState(inGroup1), AL_STOPPED);
    EXPECT_EQ(engine->playSound(0, 1, 1, 0, 1, false), kCDSoundIdNotPlayable);
    engine->setEnabled(true);
    EXPECT_TRUE(isSoundId(engine->playSound(0, 1, 1, 0, 1, false)));
}

TEST_F(SoundEngineTest, IdsThatAreNoSourcesAndGroupsOutOfRangeAreIgnored)
{
    loadTone(0);
    ALuint playing = engine->playSound(0, 0, 1, 0, 1, true);
    ASSERT_TRUE(isSoundId(playing));
    for (ALuint id : {0u, kCDSoundIdNotPlayable, kCDSoundIdNoSource, 0xFFFFFFFFu, 0x7FFFFFFFu}) {
        engine->stopSound(id);
        engine->pauseSound(id);
        engine->resumeSound(id);
    }
    // There is only group 0 at this point, so 1 is the nearest index out of range.
    for (int group : {-1, 1, 99, INT_MIN, INT_MAX}) {
        EXPECT_EQ(engine->playSound(0, group, 1, 0, 1, false), kCDSoundIdNoSource) << group;
        EXPECT_EQ(engine->soundSourceForSound(0, group), nullptr);
        engine->setSourceGroupNonInterruptible(group, true);
        engine->setSourceGroupEnabled(group, true);
        EXPECT_FALSE(engine->sourceGroupEnabled(group));
        engine->stopSourceGroup(group);
    }
    // The looping sound is still going, so none of the ignored ids or groups reached its source.
    EXPECT_EQ(sourceState(playing), AL_PLAYING);
    EXPECT_TRUE(isSoundId(engine->playSound(0, 0, 1, 0, 1, false)));
}

TEST_F(SoundEngineTest, GroupDefinitionsBeyondTheSourcesAreRefused)
{
    loadTone(0);
    // 20 + 20 asks for 40 sources out of 32.
    const int tooMany[] = {20, 20};
    // These add up to 30, which would fit, so each size has to be checked and not just their sum.
    const int negative[] = {40, -10};
    engine->defineSourceGroups(tooMany, 2);
    engine->defineSourceGroups(negative, 2);
    engine->defineSourceGroups(nullptr, 3);
    engine->defineSourceGroups(tooMany, -1);
    // A refused definition must leave the previous groups in place instead of removing them first.
    EXPECT_EQ(engine->sourceGroupTotal(), 1u);
    std::set<ALuint> names;
    for (int i = 0; i < 32; ++i) {
        names.insert(engine->playSound(0, 0, 1, 0, 1, false));
    }
    EXPECT_EQ(names.size(), 32u); // still one group of all 32 sources

    // The list form: numbers give their value, anything else an empty group.
    tern2d::CCArray *list = tern2d::CCArray::create();
    list->addObject(tern2d::CCInteger::create(3));
    list->addObject(tern2d::CCString::create("five"));
    list->addObject(tern2d::CCFloat::create(2.0f));
    // The list yields group sizes 3, 0 and 2. The text entry still takes up an index, so the group
    // of two is number 2, not 1.
    engine->defineSourceGroups(list);
    ASSERT_EQ(engine->sourceGroupTotal(), 3u);
    EXPECT_EQ(engine->playSound(0, 1, 1, 0, 1, false), kCDSoundIdNoSource);
    std::set<ALuint> group2;
    for (int i = 0; i < 4; ++i) {
        group2.insert(engine->playSound(0, 2, 1, 0, 1, false));
    }
    // Four plays in a group of two wrap round once, leaving two different names.
    EXPECT_EQ(group2.size(), 2u);
}

TEST_F(SoundEngineTest, UnloadStopsEverySourcePlayingTheBuffer)
{
    loadTone(0);
    loadTone(1);
    ALuint a = engine->playSound(0, 0, 1, 0, 1, true);
    ALuint b = engine->playSound(0, 0, 1, 0, 1, true);
    ALuint other = engine->playSound(1, 0, 1, 0, 1, true);
    // OpenAL refuses to delete a buffer that is still attached to a source, so both looping
    // sources have to let go of it first.
    ASSERT_TRUE(engine->unloadBuffer(0));
    EXPECT_EQ(sourceState(a), AL_STOPPED);
    EXPECT_EQ(sourceState(b), AL_STOPPED);
    EXPECT_EQ(sourceState(other), AL_PLAYING);
    EXPECT_FALSE(engine->validateBufferId(0));
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundIdNotPlayable);
    loadTone(0);
    EXPECT_TRUE(isSoundId(engine->playSound(0, 0, 1, 0, 1, false)));
}

TEST_F(SoundEngineTest, PlayWithoutACurrentContextPostsBadContext)
{
    loadTone(0);
    NotificationCounter badContext(kCDN_BadAlContext);
    // Without a current context OpenAL calls have nothing to act on, so the play has to notice
    // this and report it instead of returning a source.
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(engine->playSound(0, 0, 1, 0, 1, false), kCDSoundIdNoSource);
    // Restored before the checks, because the next play and TearDown need the context.
    alcMakeContextCurrent(engine->openALContext());
    // Read without waiting: the notification has to be delivered by the time the play returns.
    EXPECT_EQ(badContext.value(), 1);
    EXPECT_TRUE(isSoundId(engine->playSound(0, 0, 1, 0, 1, false)));
    EXPECT_EQ(badContext.value(), 1);
}

TEST_F(SoundEngineTest, SoundSourceControlsItsOwnSource)
{
    loadTone(2);
    CDSoundSource *source = engine->soundSourceForSound(2, 0);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->soundId(), 2);
    EXPECT_FLOAT_EQ(source->pitch(), 1.0f);
    EXPECT_FLOAT_EQ(source->gain(), 1.0f);
    EXPECT_FLOAT_EQ(source->pan(), 0.0f);
    EXPECT_FALSE(source->looping());
    EXPECT_NEAR(source->durationInSeconds(), 1.0, 1e-5);

    source->setPitch(1.5f);
    source->setPan(-0.5f);
    source->setLooping(true);
    source->setGain(0.6f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(source->pan(), -0.5f);
    EXPECT_TRUE(source->looping());
    EXPECT_TRUE(source->play());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->lastError(), AL_NO_ERROR);

    source->setMute(true);
    // While muted, the source still reports its wanted gain, as the engine does with its master
    // gain.
    EXPECT_FLOAT_EQ(source->gain(), 0.6f);
    source->setGain(0.4f); // kept for unmuting
    source->setMute(false);
    EXPECT_FLOAT_EQ(source->gain(), 0.4f);

    EXPECT_TRUE(source->pause());
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->rewind());
    // Disabling refuses later plays until it is switched back on, even though the sound stays
    // loaded.
    source->setEnabled(false);
    EXPECT_FALSE(source->play());
    EXPECT_FALSE(source->isPlaying());
    source->setEnabled(true);

    NotificationCounter badContext(kCDN_BadAlContext);
    alcMakeContextCurrent(nullptr);
    EXPECT_FALSE(source->play());
    alcMakeContextCurrent(engine->openALContext());
    EXPECT_EQ(badContext.value(), 1);

    // Out-of-table ids change nothing; a loaded one attaches.
    source->setSoundId(500);
    source->setSoundId(-3);
    EXPECT_EQ(source->soundId(), 2);
    // Id 500 lies beyond the 64-entry table. Asking for a source must not grow the table; only
    // loading does that.
    EXPECT_EQ(engine->soundSourceForSound(500, 0), nullptr);
    loadTone(7);
    source->setSoundId(7);
    EXPECT_EQ(source->soundId(), 7);
}

TEST_F(SoundEngineTest, SoundSourceMayOutliveItsEngine)
{
    loadTone(0);
    CDSoundSource *source = engine->soundSourceForSound(0, 0);
    ASSERT_NE(source, nullptr);
    // The test takes its own reference so that it can go on using the source after the engine has
    // gone.
    source->retain();
    engine->release();
    engine = nullptr;
    // With its engine gone the source has no buffer table to ask, so it gives the same -1 as an
    // empty entry.
    EXPECT_FLOAT_EQ(source->durationInSeconds(), -1.0f);
    // Must simply return, as there is no longer a table to look the id up in.
    source->setSoundId(0);
    source->release(); // its destructor no longer reaches the engine
}

TEST_F(SoundEngineTest, AsynchronousLoadReportsProgressAndCompletion)
{
    WaveShape shape;
    writeBytes(scratch.path("b.wav"), waveFile(shape));
    // The counter has to be listening before the load starts, or a quick completion could be
    // missed.
    NotificationCounter complete(kCDN_AsynchLoadComplete);
    // The missing file sits in the middle on purpose: its failure must not stop the third load,
    // and progress must still reach 1.
    engine->loadBuffersAsynchronously({CDBufferLoadRequest(0, tonePath), CDBufferLoadRequest(1, scratch.path("missing.wav")),
                                       CDBufferLoadRequest(2, scratch.path("b.wav"))});
    ASSERT_TRUE(complete.waitFor(1));
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    EXPECT_TRUE(engine->validateBufferId(0));
    EXPECT_FALSE(engine->validateBufferId(1));
    EXPECT_TRUE(engine->validateBufferId(2));

    // An empty request still has to finish with a notification and full progress. Otherwise a
    // caller waiting for completion would wait for nothing, and a progress of 0 out of 0 would
    // have no value.
    engine->loadBuffersAsynchronously({});
    ASSERT_TRUE(complete.waitFor(2));
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
}

TEST_F(SoundEngineTest, AsynchronousGrowthNeverMovesTheTableUnderTheMainThread)
{
    loadTone(0);
    NotificationCounter complete(kCDN_AsynchLoadComplete);
    std::vector<CDBufferLoadRequest> requests;
    // The ids run 64, 101, 138 and so on up to 989, which makes 26 loads. With gaps of 37 each one
    // lies beyond the table of the moment, so the table grows every time.
    for (int id = 64; id < 1000; id += 37) {
        requests.emplace_back(id, tonePath);
    }
    engine->loadBuffersAsynchronously(requests);
    // Main-thread readers of the table while the loader grows it.
    while (complete.value() == 0) {
        // Buffer 0 was loaded before the growth began, so its record must read the same at every
        // moment of it. A table that moved while being read would give wrong values or crash.
        EXPECT_TRUE(engine->validateBufferId(0));
        EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 1.0f);
        ALuint id = engine->playSound(0, 0, 1, 0, 1, false);
        EXPECT_TRUE(isSoundId(id));
    }
    EXPECT_EQ(engine->bufferTotal(), 992); // the last id, 989, lies in the step from 976
    for (const CDBufferLoadRequest &request : requests) {
        EXPECT_TRUE(engine->validateBufferId(request.soundId())) << request.soundId();
    }
}

TEST_F(SoundEngineTest, EngineWaitsForItsLoadsBeforeGoing)
{
    std::vector<CDBufferLoadRequest> requests;
    // Forty one-second files give the loader enough work that the release below is likely to come
    // while it is still busy.
    for (int id = 0; id < 40; ++id) {
        requests.emplace_back(id, tonePath);
    }
    NotificationCounter complete(kCDN_AsynchLoadComplete);
    engine->loadBuffersAsynchronously(requests);
    engine->release(); // must not pull the engine from under its loader
    engine = nullptr;
    // No wait is needed, since the release returns only after the loader has finished and posted
    // its completion.
    EXPECT_EQ(complete.value(), 1); // the load ran to its end before the engine went
}

TEST_F(SoundEngineTest, InterruptTargetGroupPassesSwitchesOn)
{
    // Stands between the switches and their targets: it keeps its own mute and enabled state,
    // passes changes on and holds a reference to each target.
    CDAudioInterruptTargetGroup *group = new CDAudioInterruptTargetGroup();
    CDSoundEngine *second = new CDSoundEngine();
    group->setMute(true);
    group->addAudioInterruptTarget(engine);
    EXPECT_TRUE(engine->mute()); // muted at once
    group->addAudioInterruptTarget(second);
    // One reference belongs to the test and one to the group, so a target cannot vanish while it
    // is registered.
    EXPECT_EQ(second->retainCount(), 2u);
    group->setMute(false);
    EXPECT_FALSE(engine->mute());
    EXPECT_FALSE(second->mute());
    group->setEnabled(false);
    EXPECT_FALSE(engine->enabled());
    EXPECT_FALSE(second->enabled());

    group->removeAudioInterruptTarget(second);
    EXPECT_EQ(second->retainCount(), 1u);
    group->setEnabled(true);
    EXPECT_TRUE(engine->enabled());
    // The second engine was removed while disabled and stays that way, because the group no longer
    // passes changes to it.
    EXPECT_FALSE(second->enabled());
    group->addAudioInterruptTarget(nullptr);
    group->release();
    // Releasing the group also gives back its hold on the targets still registered, leaving the
    // fixture's reference alone.
    EXPECT_EQ(engine->retainCount(), 1u);
    second->release();
    // The second engine took the current context; give it back to the fixture's engine.
    alcMakeContextCurrent(engine->openALContext());
}

} // namespace
