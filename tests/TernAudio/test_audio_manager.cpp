// The audio manager on OpenAL's silent output: modes and the session, background music through the
// streaming player (loops, same-file restarts, transport, volume, completion on the main thread),
// mute, interruptions with failing reactivation, application events and the buffer manager.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "cocoa/CCAutoreleasePool.h"
#include "dispatch/MainQueue.h"
#include "dispatch/RunLoop.h"
#include "openal/CDAudioManager.h"
#include "openal/CDAudioSession.h"
#include "openal/CDBufferManager.h"
#include "openal/CDLongAudioSource.h"
#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDStreamingPlayer.h"

using namespace TernAudio;
using namespace audiotest;

namespace {

// Sample rate of the generated files: a tone of 0.1 seconds has 800 frames.
const int kRate = 8000;

// Steps run-loop frames (each drains the main queue) until `done` holds; false after ten seconds.
template <class Condition> bool runFramesUntil(Condition done, int maxFrames = 600)
{
    // The condition is tested after each refresh, so even one that already holds costs one drain
    // of the main queue, and success returns without waiting for another frame.
    for (int frame = 0; frame < maxFrames; ++frame) {
        host::RunLoop::main().refresh();
        if (done()) {
            return true;
        }
        host::RunLoop::main().waitForNextRefresh();
    }
    return false;
}

// Runs the full count whatever happens, which suits checks that something stays unchanged over
// time. At the pace of 600 frames in ten seconds, 30 frames last about half a second.
void runFrames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        host::RunLoop::main().refresh();
        host::RunLoop::main().waitForNextRefresh();
    }
}

// Records the completion calls it gets and the thread they came on.
class CompletionListener : public tern2d::CCObject
{
public:
    // Takes no arguments and is reached through a member pointer cast to the CCObject callback
    // type.
    void musicFinished()
    {
        ++calls;
        thread = std::this_thread::get_id();
    }
    int calls = 0;
    std::thread::id thread;
};

class AudioManagerTest : public ::testing::Test
{
protected:
    // Leaves the manager unbuilt: the first sharedManager() call in a test builds it, so a test
    // can still change the simulated session beforehand. The pool pushed here collects the objects
    // autoreleased during the test.
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
        CDAudioSession::sharedInstance().resetSimulation();
        tern2d::CCPoolManager::sharedPoolManager()->push();
    }

    // The manager ends before the queue is cleared, so that news its players queued up to that
    // moment is thrown away and does not reach the next test. The pool goes last, in reverse order
    // of SetUp.
    void TearDown() override
    {
        CDAudioManager::end();
        CDAudioSession::sharedInstance().resetSimulation();
        host::MainQueue::shared().clear();
        tern2d::CCPoolManager::sharedPoolManager()->pop();
    }

    // A 16-bit tone of `seconds` at 8000 Hz, as a wave file (or another format the decoder writes).
    std::string tone(const std::string &name, double seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                     int channels = 1)
    {
        // An EXPECT is used because the fatal ASSERT form cannot stand in a function that returns
        // a value. A failed write therefore still returns the path, and the test goes on.
        std::string path = scratch.path(name);
        EXPECT_TRUE(writeTone(path, format, channels, kRate, int(seconds * kRate))) << path;
        return path;
    }

    // Destroyed with the fixture, after TearDown, so the files outlive the manager and its
    // players. Each test gets its own fixture object and so its own directory.
    ScratchDir scratch;
};

// ---- modes and the session -----------------------------------------------------------------------------

TEST_F(AudioManagerTest, EachModeChoosesItsCategoryAndWhetherMusicPlays)
{
    struct Case
    {
        int mode;
        bool otherAudio;
        const char *category;
        bool music;
    };
    // The rows run in order on one manager, so each also checks the move away from the mode before
    // it. Only the music-unless-other-audio mode is listed with both states of other audio, since
    // its outcome depends on them; the two unknown numbers cover the same two states.
    const Case cases[] = {
        {kCDModeEffectsOnly, false, AVAudioSessionCategoryAmbient, false},
        {kCDModeEffectsAndMusic, true, AVAudioSessionCategorySoloAmbient, true},
        {kCDModeMusicUnlessOtherAudio, false, AVAudioSessionCategorySoloAmbient, true},
        {kCDModeMusicUnlessOtherAudio, true, AVAudioSessionCategoryAmbient, false},
        {kCDModeMediaPlayback, true, AVAudioSessionCategoryPlayback, true},
        {kCDModePlayAndRecord, false, AVAudioSessionCategoryPlayAndRecord, true},
        {7, true, AVAudioSessionCategoryAmbient, false}, // unknown: as mode 2
        {-1, false, AVAudioSessionCategorySoloAmbient, true},
    };
    CDAudioManager *manager = CDAudioManager::sharedManager();
    // The mode of a freshly built manager, before any call to setMode.
    EXPECT_EQ(manager->mode(), kCDModeMusicUnlessOtherAudio);
    for (const Case &c : cases) {
        // Must come before setMode, which decides from the state of other audio at that moment.
        CDAudioSession::sharedInstance().setOtherAudioPlaying(c.otherAudio);
        manager->setMode(c.mode);
        EXPECT_EQ(manager->audioSessionCategory(), c.category) << c.mode << " " << c.otherAudio;
        EXPECT_EQ(CDAudioSession::sharedInstance().category(), c.category) << c.mode;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music) << c.mode << " " << c.otherAudio;
        // The number is kept as given, so 7 and -1 read back unchanged although they act like
        // another mode.
        EXPECT_EQ(manager->mode(), c.mode);
    }
}

// The choice between music and other audio is made when the manager is built. This test follows it
// through playing, pausing and resuming, then through the end of the other audio, and last through
// a rebuild.
TEST_F(AudioManagerTest, StartedWhileOtherAudioPlaysMusicStaysOffUntilTheManagerIsBuiltAgain)
{
    // Set before the first sharedManager() call, because building the manager reads it.
    CDAudioSession::sharedInstance().setOtherAudioPlaying(true);
    std::string music = tone("theme.wav", 0.5);
    std::string effect = tone("hit.wav", 0.1);

    CDAudioManager *manager = CDAudioManager::sharedManager();
    EXPECT_FALSE(manager->willPlayBackgroundMusic());
    EXPECT_EQ(manager->audioSessionCategory(), AVAudioSessionCategoryAmbient);
    manager->playBackgroundMusic(music, true);
    ASSERT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr); // loaded, not started
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Resuming is a second way to start music, so it has to respect the decision as well.
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Effects still play.
    CDSoundEngine *engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, effect));
    // The buffer loaded under id 0 is played. Two special ids report failure, and both are
    // excluded below.
    ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_NE(id, kCDSoundIdNotPlayable);
    EXPECT_NE(id, kCDSoundIdNoSource);

    // The decision is not revisited while this manager lives.
    CDAudioSession::sharedInstance().setOtherAudioPlaying(false);
    manager->playBackgroundMusic(music, true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Ending the manager makes the old pointer useless, so it is fetched again on the next line.
    CDAudioManager::end();
    manager = CDAudioManager::sharedManager();
    EXPECT_TRUE(manager->willPlayBackgroundMusic());
    manager->playBackgroundMusic(music, true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// One notification belongs to each build, not to each sharedManager() call: the second call
// returns the same object and leaves the count at 1, and the build after end() raises it to 2.
TEST_F(AudioManagerTest, BuildingTheManagerPostsTheNotificationEachTime)
{
    int posted = 0;
    int observer = CDNotificationCenter::defaultCenter()->addObserver(kCDN_AudioManagerInitialised, [&posted]() { ++posted; });
    CDAudioManager *first = CDAudioManager::sharedManager();
    EXPECT_EQ(CDAudioManager::sharedManager(), first);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateInitialised);
    CDAudioManager::end();
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
    // The state stays initialised after end() although no manager exists. Code that needs to know
    // whether one is there has to ask existingManager().
    EXPECT_EQ(CDAudioManager::sharedManagerState(), kCDManagerStateInitialised);
    CDAudioManager::sharedManager();
    EXPECT_EQ(posted, 2);
    // The callback refers to the local counter, so it must be taken out before the test returns.
    CDNotificationCenter::defaultCenter()->removeObserver(observer);
}

// The answer follows the session's current route on each call; the same manager gives both answers
// without being rebuilt.
TEST_F(AudioManagerTest, TheDeviceCountsAsMutedWithoutARoute)
{
    CDAudioManager *manager = CDAudioManager::sharedManager();
    EXPECT_FALSE(manager->isDeviceMuted());
    CDAudioSession::sharedInstance().setAudioRoute("");
    EXPECT_TRUE(manager->isDeviceMuted());
    CDAudioSession::sharedInstance().setAudioRoute(nullptr);
    EXPECT_TRUE(manager->isDeviceMuted());
    CDAudioSession::sharedInstance().setAudioRoute("Headphone");
    EXPECT_FALSE(manager->isDeviceMuted());
}

// A plain TEST without the fixture, so nothing touches the manager or the session before the child
// process reads the first state.
TEST(AudioManagerAsyncTest, AnAsynchronousBuildEndsInitialisedAndPostsOnce)
{
    // Manager state never goes back to uninitialised, so this runs in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary again for this statement, so the child starts with
    // fresh statics. Its findings are folded into one flag that leaves as the exit code: 0 when
    // all hold, 1 otherwise. The mode still being effects-only shows that the second start was
    // ignored.
    EXPECT_EXIT(
        {
            int posted = 0;
            CDNotificationCenter::defaultCenter()->addObserver(kCDN_AudioManagerInitialised, [&posted]() { ++posted; });
            bool fresh = CDAudioManager::sharedManagerState() == kCDManagerStateUninitialised;
            CDAudioManager::initAsynchronously(kCDModeEffectsOnly);
            CDAudioManager::initAsynchronously(kCDModeEffectsAndMusic); // already started: ignored
            CDAudioManager *manager = CDAudioManager::sharedManager(); // waits for the build
            bool ok = fresh && manager->mode() == kCDModeEffectsOnly &&
                      CDAudioManager::sharedManagerState() == kCDManagerStateInitialised && posted == 1;
            CDAudioManager::end();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- background music ----------------------------------------------------------------------------------

TEST_F(AudioManagerTest, MusicLoopsEndlesslyOrPlaysOnce)
{
    // The length matters: at 0.1 seconds, the half second of frames run below covers the track
    // about five times.
    std::string music = tone("theme.wav", 0.1);
    std::string other = tone("other.ogg", 0.3, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2);
    CDAudioManager *manager = CDAudioManager::sharedManager();

    manager->playBackgroundMusic(music, true);
    CDLongAudioSource *channel = manager->backgroundMusic();
    ASSERT_NE(channel->audioSourcePlayer(), nullptr);
    EXPECT_EQ(channel->numberOfLoops(), -1);
    EXPECT_EQ(channel->audioSourcePlayer()->numberOfLoops(), -1);
    // Many times the track's length later it still plays.
    runFrames(30);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Another file replaces the player inside the same channel object, so the channel pointer
    // stays good while the player has to be asked for again. The loop count changes from -1 to 0
    // with it.
    manager->playBackgroundMusic(other, false);
    ASSERT_NE(channel->audioSourcePlayer(), nullptr);
    EXPECT_EQ(channel->audioSourcePlayer()->path(), other);
    EXPECT_EQ(channel->audioSourcePlayer()->channels(), 2);
    EXPECT_EQ(channel->audioSourcePlayer()->numberOfLoops(), 0);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // Played once, the 0.3 second track has to stop without any call, well inside the limit of the
    // helper.
    EXPECT_TRUE(runFramesUntil([&] { return !manager->isBackgroundMusicPlaying(); }));
}

// Playing the loaded path again keeps the player and moves it back to the start, while a different
// path loads anew. The right-hand channel is watched separately to show that its loads are
// independent of the background music.
TEST_F(AudioManagerTest, PlayingTheLoadedFileAgainRestartsItWithTheSamePlayer)
{
    std::string music = tone("theme.wav", 2.0);
    std::string other = tone("other.wav", 2.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    int fileChanges = 0;
    struct Watcher : CDLongAudioSourceDelegate
    {
        int *changes;
        void cdAudioSourceFileDidChange(CDLongAudioSource *) override { ++*changes; }
    } watcher;
    watcher.changes = &fileChanges;
    CDLongAudioSource *second = manager->audioSourceForChannel(kASC_Right);
    // Only the second channel is watched, so the background plays below leave the count at zero.
    second->setDelegate(&watcher);

    manager->playBackgroundMusic(music, true);
    CDStreamingPlayer *player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    // Playback must be beyond 0.2 seconds first; otherwise a position under 0.1 after the next
    // call would not prove a restart.
    ASSERT_TRUE(runFramesUntil([&] { return player->currentTime() > 0.2; }));

    manager->playBackgroundMusic(music, true);
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), player);
    EXPECT_LT(player->currentTime(), 0.1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->playBackgroundMusic(other, true);
    EXPECT_NE(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    // The path shows the change of file. Comparing player addresses would prove less, since a new
    // object may be given the address of a freed one.
    EXPECT_EQ(manager->backgroundMusic()->audioSourceFilePath(), other);

    // The second channel loads on its own and tells its delegate of each new file.
    EXPECT_EQ(manager->audioSourceLoad(music, kASC_Right), second);
    // The same file a second time is no change, so the two loads count once.
    manager->audioSourceLoad(music, kASC_Right);
    EXPECT_EQ(fileChanges, 1);
    // Channel numbers outside the valid range give null, at both ends and for loading as well as
    // looking up.
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    EXPECT_EQ(manager->audioSourceForChannel(-1), nullptr);
    EXPECT_EQ(manager->audioSourceLoad(music, 2), nullptr);
    // The watcher is a local object and the channel keeps a pointer to it, so it is detached
    // before the test returns.
    second->setDelegate(nullptr);
}

// The three second track is long enough that it cannot run out during the checks, so each stop
// seen here comes from a call and not from the end of the file.
TEST_F(AudioManagerTest, PauseResumeStopAndRewind)
{
    std::string music = tone("theme.wav", 3.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(music, false);
    CDLongAudioSource *channel = manager->backgroundMusic();
    CDStreamingPlayer *player = channel->audioSourcePlayer();
    ASSERT_TRUE(runFramesUntil([&] { return player->currentTime() > 0.2; }));

    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(channel->paused());
    // Read after pausing. Ten frames later the position must be exactly equal, which shows that
    // the clock itself stopped and not just the playing flag.
    double pausedAt = player->currentTime();
    runFrames(10);
    EXPECT_DOUBLE_EQ(player->currentTime(), pausedAt);

    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(channel->paused());
    // Progress beyond the paused position shows that the sound really moves on, which the playing
    // flag alone would not.
    ASSERT_TRUE(runFramesUntil([&] { return player->currentTime() > pausedAt + 0.1; }));

    // Stop clears the paused mark, so resuming does nothing.
    manager->stopBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Rewinding a stopped track moves it to the start without setting it going.
    manager->rewindBackgroundMusic();
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// The volume belongs to the channel and is handed to whatever player it loads. The player keeps it
// as its setting, and outputGain() is what is actually applied, which muting can bring to zero.
TEST_F(AudioManagerTest, AVolumeSetBeforeTheFirstLoadApplies)
{
    std::string music = tone("theme.wav", 1.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    manager->backgroundMusic()->setVolume(0.25f);
    // Setting the volume does not create a player; the channel has to remember the value until the
    // first load.
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    manager->playBackgroundMusic(music, true);
    CDStreamingPlayer *player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FLOAT_EQ(player->volume(), 0.25f);
    EXPECT_FLOAT_EQ(player->outputGain(), 0.25f);

    // The effects volume is the engine's listener gain; it leaves the music alone.
    manager->soundEngine()->setMasterGain(0.0f);
    EXPECT_FLOAT_EQ(player->outputGain(), 0.25f);
    // With a player loaded, a new volume takes effect on it directly.
    manager->backgroundMusic()->setVolume(0.75f);
    EXPECT_FLOAT_EQ(player->outputGain(), 0.75f);
}

// Follows the end of a track across threads: the streaming thread puts one entry in the main
// queue, and the listener runs when a run-loop refresh drains that queue.
TEST_F(AudioManagerTest, TheTrackEndReachesTheListenerOnTheMainThreadThroughTheMainQueue)
{
    std::string music = tone("short.wav", 0.15);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    CompletionListener listener;
    // The cast is needed because a pointer to a member of a derived class does not convert by
    // itself to one of the base class.
    manager->setBackgroundMusicCompletionListener(&listener, static_cast<tern2d::SEL_CallFunc>(&CompletionListener::musicFinished));
    manager->playBackgroundMusic(music, false);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());

    // The streaming thread queues the news; nothing is called until the main thread drains the queue.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls with a plain sleep instead of running frames, since a refresh would drain the queue
    // and hide the state between the end of the track and the call. The deadline keeps a track
    // that never ends from hanging the test.
    while (host::MainQueue::shared().pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(host::MainQueue::shared().pendingCount(), 1u);
    EXPECT_EQ(listener.calls, 0);
    // The manager reports the music as over before the listener has heard of it, so the two must
    // not be assumed to change together.
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    host::RunLoop::main().refresh();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.thread, std::this_thread::get_id());
    // Further frames show that the entry was delivered once and left the queue.
    runFrames(10);
    EXPECT_EQ(listener.calls, 1);

    // Finished tracks start again from the top; an endless loop never reports an end.
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.0);
    manager->playBackgroundMusic(music, true);
    // The 0.15 second track goes round about three times in these frames, and the count stays
    // where it was.
    runFrames(30);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// Uses a player directly, without a channel. A loop count of 2 means the first pass plus two
// repeats, and the finish is reported once, after the last.
TEST_F(AudioManagerTest, ACountedLoopPlaysTheTrackThatManyMoreTimes)
{
    std::string music = tone("short.wav", 0.2);
    // Called for its effect: the player needs the output that exists once the manager is built.
    CDAudioManager::sharedManager(); // the music output
    std::unique_ptr<CDStreamingPlayer> player = CDStreamingPlayer::createWithContentsOfFile(music);
    ASSERT_NE(player, nullptr);
    struct Counter : CDStreamingPlayerDelegate
    {
        int finished = 0;
        // A failed finish adds 100, so a total of exactly 1 means a single, successful end.
        void audioPlayerDidFinishPlaying(CDStreamingPlayer *, bool ok) override { finished += ok ? 1 : 100; }
    } counter;
    player->setDelegate(&counter);
    player->setNumberOfLoops(2);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player->play());
    ASSERT_TRUE(runFramesUntil([&] { return counter.finished > 0; }));
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(counter.finished, 1);
    // Three times through 0.2 s; the silent output may run a mixing period ahead of the clock.
    EXPECT_GE(elapsed, 0.5);
    // The setting is not used up by playing; it reads the same after the last pass.
    EXPECT_EQ(player->numberOfLoops(), 2);
}

// A failed load must leave a channel that can still be used: all transport calls and the volume
// are harmless without a player, and a later file loads normally.
TEST_F(AudioManagerTest, AMissingMusicFileLeavesTheChannelWithoutAPlayer)
{
    std::string missing = scratch.path("missing.ogg");
    CDAudioManager *manager = CDAudioManager::sharedManager();
    CDLongAudioSource *channel = manager->backgroundMusic();
    manager->playBackgroundMusic(missing, true);
    EXPECT_EQ(channel->state(), 1);
    EXPECT_EQ(channel->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // None of these calls may reach for the absent player, and none of them may start anything.
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();
    manager->rewindBackgroundMusic();
    manager->stopBackgroundMusic();
    channel->setVolume(0.5f);
    EXPECT_FALSE(channel->play());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // The same path is not tried again; another one is.
    tone("missing.ogg", 0.5, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    // The file exists by now, yet the channel remembers the path as the loaded one and does not
    // try it again. Code that creates a file after a failed play has to load another path first.
    manager->playBackgroundMusic(missing, true);
    EXPECT_EQ(channel->audioSourcePlayer(), nullptr);
    std::string present = tone("present.wav", 0.5);
    manager->playBackgroundMusic(present, true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Files that hold nothing playable are refused with a reason.
    std::string error;
    // The name ends like a wave file but the nine bytes are plain text, so the refusal comes from
    // the contents. The error text must name the file.
    writeBytes(scratch.path("junk.wav"), {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    EXPECT_EQ(CDStreamingPlayer::createWithContentsOfFile(scratch.path("junk.wav"), &error), nullptr);
    EXPECT_NE(error.find("junk.wav"), std::string::npos) << error;
    // A directory can be a valid path and still hold nothing to play.
    EXPECT_EQ(CDStreamingPlayer::createWithContentsOfFile(scratch.dir(), &error), nullptr);
    // This file is well formed; it is refused for its channel count alone, and the error text has
    // to say so.
    std::string fourChannels = tone("quad.wav", 0.1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4);
    EXPECT_EQ(CDStreamingPlayer::createWithContentsOfFile(fourChannels, &error), nullptr);
    EXPECT_NE(error.find("channels"), std::string::npos) << error;
}

// ---- switches ------------------------------------------------------------------------------------------

TEST_F(AudioManagerTest, MutingSilencesEveryChannelAndTheEngineAndUnmutingRestoresThem)
{
    // Three different levels are set up below, 0.4, 0.6 and 0.5, so that a value restored to the
    // wrong place would show.
    std::string music = tone("theme.wav", 1.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    manager->backgroundMusic()->setVolume(0.4f);
    manager->playBackgroundMusic(music, true);
    // The same file may be loaded on both channels at once; each has its own player and its own
    // gain.
    manager->audioSourceLoad(music, kASC_Right);
    manager->audioSourceForChannel(kASC_Right)->setVolume(0.6f);
    CDStreamingPlayer *first = manager->backgroundMusic()->audioSourcePlayer();
    CDStreamingPlayer *second = manager->audioSourceForChannel(kASC_Right)->audioSourcePlayer();
    manager->soundEngine()->setMasterGain(0.5f);

    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_FLOAT_EQ(first->outputGain(), 0.0f);
    EXPECT_FLOAT_EQ(second->outputGain(), 0.0f);
    // While muted, music neither starts nor resumes, and a load stays silent.
    manager->pauseBackgroundMusic();
    // The pause just before makes this a real attempt to resume, which muting has to refuse.
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->audioSourceLoad(tone("other.wav", 0.5), kASC_Right);
    // Fetched again because loading another file replaces the channel's player, and the old
    // pointer must not be used after that.
    second = manager->audioSourceForChannel(kASC_Right)->audioSourcePlayer();
    EXPECT_FLOAT_EQ(second->outputGain(), 0.0f);

    manager->setMute(false);
    EXPECT_FALSE(manager->soundEngine()->mute());
    EXPECT_FLOAT_EQ(manager->soundEngine()->masterGain(), 0.5f);
    EXPECT_FLOAT_EQ(first->outputGain(), 0.4f);
    // The 0.6 was set before this player existed: the channel carried it over the load, and muting
    // only held it back.
    EXPECT_FLOAT_EQ(second->outputGain(), 0.6f);
}

// Disabling goes further than muting or pausing: the position returns to zero, and music asked for
// meanwhile does not start. After enabling, a new play call is what starts it here.
TEST_F(AudioManagerTest, DisablingPausesAndRewindsTheMusicAndStopsEffects)
{
    std::string music = tone("theme.wav", 2.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(music, true);
    CDStreamingPlayer *player = manager->backgroundMusic()->audioSourcePlayer();
    // Some playing time has to pass first, or the position of zero checked below would prove
    // nothing.
    ASSERT_TRUE(runFramesUntil([&] { return player->currentTime() > 0.1; }));
    manager->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(player->currentTime(), 0.0);
    manager->playBackgroundMusic(music, true);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    manager->playBackgroundMusic(music, true);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// ---- interruptions -------------------------------------------------------------------------------------

class AudioInterruptionTest : public AudioManagerTest
{
protected:
    // The base SetUp resets the simulated session, so the hook goes in after it. The hook records
    // the requested waits instead of sleeping, which keeps tests with many retries fast.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CDAudioSession::sharedInstance().setRetryWait([this](double seconds) { waits.push_back(seconds); });
    }
    // One entry for each wait between activation attempts, in seconds and in order.
    std::vector<double> waits;
};

// Checks the whole cycle: at the start the session goes inactive, the context is dropped and the
// music pauses. At the end the session is activated again with retries, the same context returns
// and the music goes on by itself.
TEST_F(AudioInterruptionTest, AnInterruptionPausesMusicAndDropsTheContextUntilItEnds)
{
    std::string music = tone("theme.wav", 2.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    ALCcontext *context = manager->soundEngine()->openALContext();
    ASSERT_NE(context, nullptr);
    // The session is made active first, so that its loss and its return can both be seen.
    ASSERT_TRUE(manager->audioSessionSetActive(true));
    manager->playBackgroundMusic(music, true);
    ASSERT_TRUE(manager->isBackgroundMusicPlaying());

    CDAudioSession::sharedInstance().beginInterruption();
    EXPECT_TRUE(manager->interrupted());
    EXPECT_FALSE(manager->audioSessionActive());
    EXPECT_FALSE(CDAudioSession::sharedInstance().isActive());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Asked directly, bypassing the manager, the player still refuses.
    EXPECT_FALSE(manager->backgroundMusic()->audioSourcePlayer()->play()); // nothing plays meanwhile

    CDAudioSession::sharedInstance().failNextActivations(3);
    CDAudioSession::sharedInstance().endInterruption();
    // Three failures mean three waits; the fourth attempt succeeds and needs none after it.
    EXPECT_EQ(waits, std::vector<double>({0.5, 0.5, 0.5}));
    EXPECT_FALSE(manager->interrupted());
    EXPECT_TRUE(manager->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

// The audio context does not depend on the session: when all attempts at reactivation fail, the
// context is made current all the same and effects can play.
TEST_F(AudioInterruptionTest, WhenTheSessionNeverComesBackEffectsStillGetTheirContext)
{
    std::string effect = tone("hit.wav", 0.1);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    ALCcontext *context = manager->soundEngine()->openALContext();
    ASSERT_TRUE(manager->audioSessionSetActive(true));
    CDAudioSession::sharedInstance().beginInterruption();
    CDAudioSession::sharedInstance().beginInterruption(); // already interrupted: ignored
    // Fifty failures are more than the attempts that will be made, so the retries run out before
    // one can succeed.
    CDAudioSession::sharedInstance().failNextActivations(50);
    CDAudioSession::sharedInstance().endInterruption();
    EXPECT_EQ(waits.size(), 10u); // eleven attempts
    EXPECT_FALSE(manager->audioSessionActive());
    EXPECT_EQ(alcGetCurrentContext(), context);
    ASSERT_TRUE(manager->soundEngine()->loadBuffer(0, effect));
    EXPECT_LT(manager->soundEngine()->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDSoundIdNotPlayable);
    CDAudioSession::sharedInstance().endInterruption(); // not interrupted: ignored
    // Still ten waits, so the surplus end call started no new round of attempts.
    EXPECT_EQ(waits.size(), 10u);
}

// No end of the interruption is ever sent here. The play call itself finds the context missing,
// brings it back and clears the interrupted state.
TEST_F(AudioInterruptionTest, AnEffectPlayedWithoutAContextBringsTheContextBack)
{
    std::string effect = tone("hit.wav", 0.1);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    CDSoundEngine *engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, effect));
    CDAudioSession::sharedInstance().beginInterruption();
    ASSERT_EQ(alcGetCurrentContext(), nullptr);

    // This first sound is lost: the call restores the context but reports that it had no source.
    // Callers have to play again to be heard.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDSoundIdNoSource);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    ALuint id = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    EXPECT_LT(id, kCDSoundIdNotPlayable);
    // OpenAL itself confirms that the returned id names a source, which it can only answer with a
    // context current.
    EXPECT_TRUE(alIsSource(id));
}

// The end of an interruption resumes music only when the current mode allows it. The mode changes
// after the music was started, so having played before is not enough.
TEST_F(AudioInterruptionTest, MusicThatMayNotPlayStaysPausedAfterAnInterruption)
{
    std::string music = tone("theme.wav", 2.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(music, true);
    manager->setMode(kCDModeEffectsOnly);
    CDAudioSession::sharedInstance().beginInterruption();
    CDAudioSession::sharedInstance().endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// ---- application events --------------------------------------------------------------------------------

TEST_F(AudioManagerTest, ResigningWithPauseAndResumeStopsTheMusicAndBringsItBackWhereItWas)
{
    // Resigning and becoming active are simulated by posting the application's notifications by
    // hand; the manager reacts to them inside the post, so the results can be checked on the next
    // line.
    std::string music = tone("theme.wav", 3.0);
    CDAudioManager *manager = CDAudioManager::sharedManager();
    CDNotificationCenter *center = CDNotificationCenter::defaultCenter();
    manager->playBackgroundMusic(music, true);
    CDStreamingPlayer *player = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_TRUE(runFramesUntil([&] { return player->currentTime() > 0.2; }));

    // Not observed until asked for.
    center->postNotification(UIApplicationWillResignActiveNotification);
    // Until a resign behaviour is set, the notification leaves the music running.
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->setResignBehavior(kCDResignBehaviourPauseAndResume, true);
    center->postNotification(UIApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    EXPECT_GT(manager->backgroundMusic()->systemPauseLocation(), 0.2);
    // The right-hand channel was not playing, so it is not marked and would not be started on
    // return.
    EXPECT_FALSE(manager->audioSourceForChannel(kASC_Right)->systemPaused());
    // While resigned the session is in the ambient category; becoming active restores the one the
    // mode asks for.
    EXPECT_EQ(CDAudioSession::sharedInstance().category(), AVAudioSessionCategoryAmbient);
    double location = manager->backgroundMusic()->systemPauseLocation();

    center->postNotification(UIApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
    // The small allowance covers a seek that lands slightly before the remembered position.
    EXPECT_GE(player->currentTime(), location - 0.01);
    EXPECT_EQ(CDAudioSession::sharedInstance().category(), AVAudioSessionCategorySoloAmbient);

    manager->setResignBehavior(kCDResignBehaviourStop, true);
    center->postNotification(UIApplicationWillResignActiveNotification);
    center->postNotification(UIApplicationDidBecomeActiveNotification);
    // With the stop behaviour, becoming active does not bring the music back.
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->playBackgroundMusic(music, true);
    // Music is started again first, so the silence afterwards is the work of the terminate
    // notification.
    center->postNotification(UIApplicationWillTerminateNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

// ---- buffer manager ------------------------------------------------------------------------------------

TEST_F(AudioManagerTest, TheBufferManagerReusesFreedIdsLastFreedFirst)
{
    std::vector<std::string> files;
    for (const char *name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) {
        files.push_back(tone(name, 0.05));
    }
    CDSoundEngine *engine = CDAudioManager::sharedManager()->soundEngine();
    // Created with one reference, which the release at the end of the test gives back.
    CDBufferManager *buffers = new CDBufferManager(engine);

    // With false as the second argument the call only looks the file up, so an unknown file gives
    // -1 and takes no id.
    EXPECT_EQ(buffers->bufferForFile(files[0], false), -1);
    EXPECT_EQ(buffers->bufferForFile(files[0], true), 0);
    EXPECT_EQ(buffers->bufferForFile(files[1], true), 1);
    EXPECT_EQ(buffers->bufferForFile(files[2], true), 2);
    // A file already loaded keeps its id, whichever way it is asked for.
    EXPECT_EQ(buffers->bufferForFile(files[0], true), 0);
    EXPECT_EQ(buffers->bufferForFile(files[0], false), 0);

    ALuint playing = engine->playSound(1, 0, 1.0f, 0.0f, 1.0f, true);
    // Id 1 is freed first and id 0 second, so 0 lies on top for the next load. The path that was
    // never loaded adds no id, or the numbers handed out below would differ.
    buffers->releaseBufferForFile(files[1]);
    buffers->releaseBufferForFile(files[0]);
    buffers->releaseBufferForFile(scratch.path("never-loaded.wav"));
    // Starts at 0 so that a query which fails and writes nothing still does not read as playing.
    ALint state = 0;
    alGetSourcei(playing, AL_SOURCE_STATE, &state);
    // Releasing a buffer must stop the sound that uses it.
    EXPECT_NE(state, AL_PLAYING);
    EXPECT_FALSE(engine->validateBufferId(1));
    // The released file is forgotten as well, not just its buffer.
    EXPECT_EQ(buffers->bufferForFile(files[1], false), -1);

    EXPECT_EQ(buffers->bufferForFile(files[3], true), 0); // freed second, reused first
    EXPECT_EQ(buffers->bufferForFile(files[4], true), 1);
    // A failed load gives its id back for the next file.
    EXPECT_EQ(buffers->bufferForFile(scratch.path("missing.wav"), true), -1);
    // Ids 0 and 1 are in use again and 2 was never freed, so the missing file took 3 and returned
    // it. Had the id been lost, this would be 4.
    EXPECT_EQ(buffers->bufferForFile(files[1], true), 3);
    buffers->release();
}

} // namespace
