// The music player: decodes one file a piece at a time into a short queue of OpenAL buffers on a source
// of its own, so long tracks never sit in memory whole. Any file the decoder library reads, in one or two
// channels.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include <sndfile.h>

namespace TernAudio {

class CDStreamingPlayer;

// Called on the main thread.
class CDStreamingPlayerDelegate
{
public:
    virtual ~CDStreamingPlayerDelegate() {}
    // The track reached its end with no loops left (never for an endless loop, nor after stop or pause).
    virtual void audioPlayerDidFinishPlaying(CDStreamingPlayer *player, bool successfully)
    {
        (void)player;
        (void)successfully;
    }
    // The session took the audio away while this player was playing; the player is paused.
    virtual void audioPlayerBeginInterruption(CDStreamingPlayer *player) { (void)player; }
    // The audio is back; the player stays paused unless the delegate plays it.
    virtual void audioPlayerEndInterruption(CDStreamingPlayer *player) { (void)player; }
};

// Every player plays into the music output: its own OpenAL context on the output device the audio manager
// names (attachOutputDevice), so music has a listener, and a volume, apart from the effects. One streaming
// thread keeps the queues of all playing players filled and reports the end of a track to the delegate
// through the main queue. The calls are made on the main thread; the player must be destroyed there too.
class CDStreamingPlayer
{
public:
    // Opens the file for decoding. Null, with the reason in `error` (when given), when the file cannot be
    // read, holds no audio, or has more than two channels.
    static std::unique_ptr<CDStreamingPlayer> createWithContentsOfFile(const std::string &path,
                                                                       std::string *error = nullptr);
    ~CDStreamingPlayer();
    CDStreamingPlayer(const CDStreamingPlayer &) = delete;
    CDStreamingPlayer &operator=(const CDStreamingPlayer &) = delete;

    // Fills the queue from the current position. False without a music output.
    bool prepareToPlay();
    // Plays from the current position. False without a music output or while the session is interrupted.
    bool play();
    // Keeps the position.
    void pause();
    // Stops playing and lets go of the queue; the position is kept, so play continues from it.
    void stop();
    bool isPlaying();

    // Seconds from the start of the track; setting it moves there (clamped to the track) and keeps
    // playing when the player was playing.
    double currentTime();
    void setCurrentTime(double seconds);
    double duration() const { return double(frames_) / double(sampleRate_); }

    // 0.0-1.0, clamped; NaN is taken as 1.0.
    float volume();
    void setVolume(float volume);
    // Repeats after the first time through: 0 plays once, any negative number loops without end. Setting it
    // starts the count afresh.
    int numberOfLoops();
    void setNumberOfLoops(int loops);

    void setDelegate(CDStreamingPlayerDelegate *delegate) { delegate_ = delegate; }
    CDStreamingPlayerDelegate *delegate() const { return delegate_; }
    const std::string &path() const { return path_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }

    // The music output. The device belongs to the caller, which detaches before closing it; detaching
    // stops every player (their positions are kept) and ends the streaming thread. Attaching replaces an
    // earlier output. False when no context can be made on the device.
    static bool attachOutputDevice(ALCdevice *device);
    static void detachOutputDevice();
    static bool hasOutput();
    // The gain OpenAL applies to the player's source (0 when it has none), for checks.
    float outputGain();

    // How much audio the queue holds ahead of the play position.
    static const int kQueueBuffers = 4;

private:
    friend class CDAudioSession;
    friend struct CDMusicOutput;

    CDStreamingPlayer(const std::string &path, SNDFILE *file, const SF_INFO &info);

    // Everything below runs with the music output's lock held.
    bool ensureSource();
    void releaseSource();
    bool fillQueue();
    size_t decodeBuffer(int64_t *startFrame);
    void unqueueAll();
    int64_t positionFrame();
    void seekTo(int64_t frame);
    // One pass of the streaming thread; true when the track has just finished.
    bool service();

    // For the session, which calls them without its players' lock.
    bool _suspendForInterruption();
    void _notifyInterruptionBegan();
    void _notifyInterruptionEnded();
    void notifyFinished();

    std::string path_;
    SNDFILE *file_;
    int64_t frames_;
    int channels_;
    int sampleRate_;
    int bufferFrames_;
    std::unique_ptr<short[]> pcm_;

    ALuint source_ = 0;
    ALuint buffers_[kQueueBuffers] = {};
    bool hasSource_ = false;
    // The track frame at which each queued buffer starts, oldest first (processed ones included).
    std::deque<int64_t> queuedStarts_;
    std::deque<ALuint> freeBuffers_;
    int64_t decodeFrame_ = 0;
    bool decoderAtEnd_ = false;
    bool prepared_ = false;
    bool playing_ = false;
    bool interrupted_ = false;
    float volume_ = 1.0f;
    int numberOfLoops_ = 0;
    int loopsLeft_ = 0;
    CDStreamingPlayerDelegate *delegate_ = nullptr;
    // Completion tasks queued for the main thread hold it weakly, so a destroyed player is not called.
    std::shared_ptr<CDStreamingPlayer *> self_;
};

} // namespace TernAudio
