// The audio facade end to end on OpenAL's silent output: names found through the search paths, music and
// effects, volume clamping, failed and repeated loads, unloading, tearing down and starting again.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "AudioFixtures.h"
#include "CCDirector.h"
#include "SimpleAudioEngine.h"
#include "cocoa/CCAutoreleasePool.h"
#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "openal/CDAudioManager.h"
#include "openal/CDAudioSession.h"
#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDSoundSource.h"
#include "openal/SimpleAudioEngine.h"
#include "platform/CCFileUtils.h"

using namespace TernAudio;
using namespace audiotest;

namespace {

// The state starts at 0, which is none of OpenAL's source states. An id that names no source
// leaves the variable untouched and so reads as not playing.
bool isPlaying(unsigned int soundId)
{
    ALint state = 0;
    alGetSourcei(soundId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// The two sentinel ids are ruled out before OpenAL is asked. A true answer means the id names a
// source, not that it is sounding: a stopped source passes as well.
bool isSoundId(unsigned int soundId)
{
    return soundId != kCDSoundIdNotPlayable && soundId != kCDSoundIdNoSource && alIsSource(soundId);
}

// A bundle and a patch directory searched before it, with short tones in both.
class SimpleAudioEngineTest : public ::testing::Test
{
protected:
    // The order matters. The directories must exist before tones are written into them, and the
    // search path must be set before a test resolves a name.
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        CDAudioSession::sharedInstance().resetSimulation();
        // The trailing slash is needed because file names are joined by plain concatenation: patch
        // + "sfx/hit.wav" would otherwise run the two names together.
        bundle = scratch.path("bundle") + "/";
        patch = scratch.path("patch") + "/";
        std::filesystem::create_directories(bundle + "sfx");
        std::filesystem::create_directories(patch + "sfx");
        std::filesystem::create_directories(patch + "music");
        host::AppPaths::set(bundle, scratch.path("home"));
        tern2d::CCDirector::sharedDirector()->setNeedEncrypt(false);
        // Opens a pool for objects autoreleased during the test. TearDown pops it, so the two
        // calls must stay paired.
        tern2d::CCPoolManager::sharedPoolManager()->push();
        // The purge has to come before the search paths are set. Done afterwards, it would discard
        // the patch path along with the old state.
        tern2d::CCFileUtils::purgeFileUtils();
        tern2d::CCFileUtils::sharedFileUtils()->setSearchPaths({patch});
        // Each tone exists in one root only: hit and theme in the patch directory, coin in the
        // bundle. A play that succeeds therefore shows which root was searched.
        tone(patch + "sfx/hit.wav", 0.2);
        tone(bundle + "sfx/coin.wav", 0.2);
        tone(patch + "music/theme.ogg", 1.0, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
        audio = SimpleAudioEngine::sharedEngine();
    }

    // The audio side is ended first, while the file utilities and the test's pool are still there.
    // Objects left in the pool go after it.
    void TearDown() override
    {
        SimpleAudioEngine::end();
        tern2d::CCFileUtils::purgeFileUtils();
        tern2d::CCPoolManager::sharedPoolManager()->pop();
        host::MainQueue::shared().clear();
    }

    // The frame count is the duration times the 8000 Hz rate, so 0.2 seconds gives 1600 frames. A
    // failed ASSERT leaves only this helper, not the test that called it.
    static void tone(const std::string &path, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
    {
        ASSERT_TRUE(writeTone(path, format, 1, 8000, int(seconds * 8000))) << path;
    }

    // Asked for on each call instead of being stored, because end() takes the manager down and a
    // kept pointer would not survive it.
    CDSoundEngine *engine() { return CDAudioManager::sharedManager()->soundEngine(); }

    ScratchDir scratch;
    std::string bundle, patch;
    // Set at the end of SetUp. A test that calls end() itself has to fetch the engine again before
    // using it.
    SimpleAudioEngine *audio = nullptr;
};

// The string is the mangled type name under the Itanium C++ ABI, where 9 and 17 are the lengths of
// the two identifiers that follow. Renaming the namespace or the class therefore changes the id.
TEST_F(SimpleAudioEngineTest, TheClassIdIsTheHashOfItsTypeName)
{
    EXPECT_EQ(audio->getClassTypeInfo(), 0x742903cfu);
    EXPECT_EQ(tern2d::ccTypeNameHash("N9TernAudio17SimpleAudioEngineE"), 0x742903cfu);
}

TEST_F(SimpleAudioEngineTest, EffectsPlayByNameThroughTheSearchPaths)
{
    unsigned int hit = audio->playEffect("sfx/hit.wav");
    ASSERT_TRUE(isSoundId(hit));
    EXPECT_TRUE(isPlaying(hit));
    // Not in the patch directory: found in the bundle.
    unsigned int coin = audio->playEffect("sfx/coin.wav", true);
    ASSERT_TRUE(isSoundId(coin));
    ALint looping = 0;
    alGetSourcei(coin, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);

    // Keyed by full path: the name and the path it resolves to share one buffer.
    audio->preloadEffect((patch + "sfx/hit.wav").c_str());
    // Buffer ids follow the order of first use: hit took 0 and coin took 1. Had the full path
    // counted as a new name, the preload would have filled buffer 2.
    EXPECT_TRUE(engine()->validateBufferId(0));
    EXPECT_TRUE(engine()->validateBufferId(1));
    EXPECT_FALSE(engine()->validateBufferId(2));

    // Coin was started looping, so it cannot run out after its 0.2 seconds and be mistaken for a
    // sound that was paused or stopped.
    audio->pauseEffect(coin);
    ALint state = 0;
    alGetSourcei(coin, AL_SOURCE_STATE, &state);
    // Checks for the paused state itself, since merely not playing would also be true of a stopped
    // source, which could not be resumed.
    EXPECT_EQ(state, AL_PAUSED);
    audio->resumeEffect(coin);
    EXPECT_TRUE(isPlaying(coin));
    audio->pauseAllEffects();
    EXPECT_FALSE(isPlaying(coin));
    audio->resumeAllEffects();
    EXPECT_TRUE(isPlaying(coin));
    audio->stopEffect(coin);
    EXPECT_FALSE(isPlaying(coin));
    audio->playEffect("sfx/coin.wav", true);
    audio->stopAllEffects();
    EXPECT_FALSE(isPlaying(coin));
    // Ids that name no source change nothing.
    audio->stopEffect(kCDSoundIdNotPlayable);
    audio->pauseEffect(kCDSoundIdNoSource);
    // Zero does not name a source in OpenAL, so this call too must leave the sources alone.
    audio->resumeEffect(0);
}

// The effects loop, so the earlier ones still hold their sources when the last play comes. With 32
// sources, plays 0 to 31 use each one once, and play 32 wraps round and interrupts the first.
TEST_F(SimpleAudioEngineTest, TheThirtyThirdEffectTakesTheFirstSource)
{
    std::vector<unsigned int> ids;
    for (int i = 0; i < 33; ++i) {
        ids.push_back(audio->playEffect("sfx/hit.wav", true));
    }
    ASSERT_EQ(engine()->sourceTotal(), 32);
    EXPECT_EQ(ids[32], ids[0]);
    EXPECT_NE(ids[31], ids[0]);
    audio->stopEffect(ids[0]); // stops the newer effect on that source
    EXPECT_FALSE(isPlaying(ids[32]));
    EXPECT_TRUE(isPlaying(ids[1]));
}

TEST_F(SimpleAudioEngineTest, AMissingEffectFailsAndIsTriedAgainNextTime)
{
    EXPECT_EQ(audio->playEffect("sfx/later.wav"), kCDSoundIdNotPlayable);
    audio->preloadEffect("sfx/later.wav");
    // Both failed attempts were for the same name, and neither left a usable buffer behind.
    EXPECT_FALSE(engine()->validateBufferId(0));
    // The file appears only after two failures, so the next play succeeds only if a failed load is
    // not remembered as final.
    tone(patch + "sfx/later.wav", 0.2);
    unsigned int id = audio->playEffect("sfx/later.wav");
    EXPECT_TRUE(isSoundId(id));
    EXPECT_TRUE(engine()->validateBufferId(0)); // the failed id was used again
    // Two failures and one success used a single id between them. A fresh id for each attempt
    // would have shown up here as buffer 1.
    EXPECT_FALSE(engine()->validateBufferId(1));

    // Names that are no file at all fail the same way.
    EXPECT_EQ(audio->playEffect(nullptr), kCDSoundIdNotPlayable);
    EXPECT_EQ(audio->playEffect(""), kCDSoundIdNotPlayable);
    // This name does exist, as a directory in both roots, so finding a path is not enough for a
    // load to succeed.
    EXPECT_EQ(audio->playEffect("sfx"), kCDSoundIdNotPlayable);
    audio->preloadEffect(nullptr);
    audio->unloadEffect(nullptr);
    audio->playBackgroundMusic(nullptr, true);
    audio->preloadBackgroundMusic(nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

// Two sources share buffer 0 and a third plays buffer 1. Unloading the first file must reach both
// of its sources and leave the other alone; looping rules out a sound that simply ended.
TEST_F(SimpleAudioEngineTest, UnloadingAnEffectStopsItsSourcesAndTheNextPlayLoadsItAnew)
{
    unsigned int first = audio->playEffect("sfx/hit.wav", true);
    unsigned int second = audio->playEffect("sfx/hit.wav", true);
    unsigned int other = audio->playEffect("sfx/coin.wav", true);
    ASSERT_TRUE(isPlaying(first) && isPlaying(second) && isPlaying(other));

    audio->unloadEffect("sfx/hit.wav");
    EXPECT_FALSE(isPlaying(first));
    EXPECT_FALSE(isPlaying(second));
    EXPECT_TRUE(isPlaying(other));
    EXPECT_FALSE(engine()->validateBufferId(0));

    unsigned int again = audio->playEffect("sfx/hit.wav");
    EXPECT_TRUE(isSoundId(again));
    // The reload fills id 0 again, the one the file had before it was unloaded.
    EXPECT_TRUE(engine()->validateBufferId(0));
    audio->unloadEffect("sfx/never-loaded.wav");
}

// NaN is the awkward case: its comparisons are false, so a plain range check does not settle it,
// and the expected result is full volume. Negative infinity goes to 0 like other values below the
// range. A NaN that slipped through would fail, because it equals nothing.
TEST_F(SimpleAudioEngineTest, VolumesAreClampedToTheUnitRange)
{
    struct Case
    {
        float given;
        float stored;
    };
    const Case cases[] = {
        {1.5f, 1.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {0.4f, 0.4f},
        {1.0f, 1.0f}, {0.0f, 0.0f},  {-std::numeric_limits<float>::infinity(), 0.0f},
    };
    for (const Case &c : cases) {
        audio->setBackgroundMusicVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.stored) << c.given;
        audio->setEffectsVolume(c.given);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.stored) << c.given;
    }
    audio->setEffectsVolume(0.3f);
    // Gains are not negative, so -1 shows up as a failure if the query does not write a value.
    ALfloat listener = -1.0f;
    alGetListenerf(AL_GAIN, &listener);
    // The effects volume is applied as the OpenAL listener gain, not separately to each source.
    EXPECT_FLOAT_EQ(listener, 0.3f);
}

TEST_F(SimpleAudioEngineTest, MusicPlaysByNameWithTheVolumeSetBeforeItWasLoaded)
{
    audio->setBackgroundMusicVolume(0.3f);
    EXPECT_TRUE(audio->willPlayBackgroundMusic());
    audio->preloadBackgroundMusic("music/theme.ogg");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("music/theme.ogg", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    // This object stays the same for the whole test, while the player inside it can be replaced or
    // dropped.
    CDLongAudioSource *music = CDAudioManager::sharedManager()->backgroundMusic();
    ASSERT_NE(music->audioSourcePlayer(), nullptr);
    EXPECT_EQ(music->audioSourceFilePath(), patch + "music/theme.ogg");
    // Looping music is stored as -1 loops. The later play without the second argument gives 0,
    // which is a single pass.
    EXPECT_EQ(music->numberOfLoops(), -1);
    // The volume was set before there was a player, so it had to be kept and handed to the player
    // once that was created.
    EXPECT_FLOAT_EQ(music->audioSourcePlayer()->outputGain(), 0.3f);

    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // Rewinding goes back to the start and plays on.
    audio->rewindBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    // The theme lasts one second, so a position below 0.1 shows a return to the start and not just
    // continued playing.
    EXPECT_LT(music->audioSourcePlayer()->currentTime(), 0.1);
    audio->playBackgroundMusic("music/theme.ogg");
    EXPECT_EQ(music->numberOfLoops(), 0);

    // Releasing the data or not, a stop is a stop.
    CDStreamingPlayer *player = music->audioSourcePlayer();
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Even with the release flag set, the stop keeps the same player object.
    EXPECT_EQ(music->audioSourcePlayer(), player);
    // Resuming works on paused music. After a stop it must not start the theme again.
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    // A name no search path finds leaves the music without a player.
    audio->playBackgroundMusic("music/missing.ogg", true);
    // The failed play also drops the earlier player, so the old theme cannot be resumed under the
    // new name.
    EXPECT_EQ(music->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, MuteAndEnableReachEverythingTheManagerOwns)
{
    // Muting and enabling are switched on the platform object, and the effects of that are then
    // read back through the facade, the manager and the sound engine.
    openal::SimpleAudioEngine *platform = openal::SimpleAudioEngine::sharedEngine();
    audio->setEffectsVolume(0.6f);
    platform->setMute(true);
    EXPECT_TRUE(CDAudioManager::sharedManager()->mute());
    EXPECT_TRUE(engine()->mute());
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.6f); // the gain to come back to
    platform->setMute(false);
    EXPECT_FALSE(engine()->mute());

    platform->setEnabled(false);
    EXPECT_EQ(audio->playEffect("sfx/hit.wav"), kCDSoundIdNotPlayable);
    platform->setEnabled(true);
    EXPECT_TRUE(isSoundId(audio->playEffect("sfx/hit.wav")));

    // A source held for its owner, bound to the file's buffer.
    CDSoundSource *source = platform->soundSourceForFile(patch + "sfx/hit.wav");
    ASSERT_NE(source, nullptr);
    // The file was the first one played in this test, so it holds buffer 0, and the source is
    // bound to that buffer instead of a second copy.
    EXPECT_EQ(source->soundId(), 0);
    EXPECT_TRUE(source->play());
    // A file that cannot be loaded gives no source at all, not one attached to a failed buffer.
    EXPECT_EQ(platform->soundSourceForFile(scratch.path("missing.wav")), nullptr);
}

TEST_F(SimpleAudioEngineTest, EndTearsEverythingDownAndTheNextSharedEngineStartsAfresh)
{
    // Counts how often an audio manager is built. The observer is added before the first play so
    // that the first build is counted too.
    int built = 0;
    int observer =
        CDNotificationCenter::defaultCenter()->addObserver(kCDN_AudioManagerInitialised, [&built]() { ++built; });
    EXPECT_EQ(built, 0); // nothing is built until a call reaches the platform side
    EXPECT_TRUE(isSoundId(audio->playEffect("sfx/hit.wav")));
    EXPECT_EQ(built, 1);
    audio->playBackgroundMusic("music/theme.ogg", true);
    SimpleAudioEngine::end();
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
    // The OpenAL context goes together with the manager, so no source name from before end() is
    // valid afterwards.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    audio = SimpleAudioEngine::sharedEngine();
    // Fetching the facade builds nothing. The count moves to 2 only with the play that follows.
    EXPECT_EQ(built, 1);
    unsigned int id = audio->playEffect("sfx/hit.wav");
    EXPECT_EQ(built, 2);
    EXPECT_TRUE(isSoundId(id));
    EXPECT_TRUE(engine()->validateBufferId(0)); // loaded anew
    audio->playBackgroundMusic("music/theme.ogg", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    SimpleAudioEngine::end();
    SimpleAudioEngine::end(); // nothing left: harmless
    // The observer refers to the local counter, so it has to be removed before the test returns. A
    // later build would otherwise write to a variable that is gone.
    CDNotificationCenter::defaultCenter()->removeObserver(observer);
}

} // namespace
