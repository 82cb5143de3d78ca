/*
 * Streams music files through OpenAL: each player decodes into a small ring of buffers, and one
 * shared thread recycles those already heard. The calls a player receives and the thread's service
 * pass meet under the lock of CDMusicOutput, with the music context made current for the OpenAL
 * work. A player gets its source lazily, fills the queue, and is serviced only while playing_ is
 * set. Seeking, stopping and losing the device all go through seekTo, which empties the queue and
 * moves the decoder, so the heard position must be read before it. The end of a track is posted to
 * the main queue.
 */
#include "openal/CDStreamingPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "dispatch/MainQueue.h"
#include "openal/CDAudioSession.h"

namespace TernAudio {

namespace {

// These match the two functions of the thread-local context extension, which are looked up at run
// time in attachOutputDevice.
typedef ALCboolean(ALC_APIENTRY *SetThreadContextFunction)(ALCcontext *context);
typedef ALCcontext *(ALC_APIENTRY *GetThreadContextFunction)(void);

// How often the streaming thread tops up the queues: well inside one buffer's length.
const std::chrono::milliseconds kServicePeriod(10);

} // namespace

// The music output: a context of its own on the output device, made current only on the threads that
// work for it (through the thread-local context extension), so the global current context, which the
// sound engine and the interruption handling own, is never touched. One recursive lock guards the output
// and every player's stream.
struct CDMusicOutput
{
    std::recursive_mutex lock;
    std::condition_variable_any wake;
    ALCcontext *context = nullptr;
    std::vector<CDStreamingPlayer *> players;
    std::thread thread;
    bool quit = false;
    SetThreadContextFunction setThreadContext = nullptr;
    GetThreadContextFunction getThreadContext = nullptr;

    // The main queue is made first so that it outlives this output, whose thread posts to it.
    CDMusicOutput() { host::MainQueue::shared(); }
    // At exit with an output still attached: only the thread is ended; the device may be gone already.
    ~CDMusicOutput()
    {
        if (thread.joinable()) {
            {
                // The flag changes under the lock, so the thread cannot miss it between testing
                // quit and starting to wait. The lock is released before join, since the thread
                // needs it to leave its wait.
                std::lock_guard<std::recursive_mutex> held(lock);
                quit = true;
            }
            wake.notify_all();
            thread.join();
        }
    }

    static CDMusicOutput &shared()
    {
        static CDMusicOutput output;
        return output;
    }

    void run();
    void detachLocked(std::unique_lock<std::recursive_mutex> &held);
};

namespace {

// Makes the music context current on this thread for the scope, then puts back what was there.
class MusicContextScope
{
public:
    explicit MusicContextScope(CDMusicOutput &output) : output_(output)
    {
        // Without a context the two function pointers may still be null, so the scope does
        // nothing. Player methods can therefore open a scope whether or not an output is attached.
        if (output_.context) {
            // Saving the previous context lets scopes nest: an inner one puts the music context
            // back for the outer one.
            previous_ = output_.getThreadContext();
            output_.setThreadContext(output_.context);
            active_ = true;
        }
    }
    ~MusicContextScope()
    {
        if (active_) {
            output_.setThreadContext(previous_);
        }
    }
    MusicContextScope(const MusicContextScope &) = delete;
    MusicContextScope &operator=(const MusicContextScope &) = delete;

private:
    CDMusicOutput &output_;
    ALCcontext *previous_ = nullptr;
    bool active_ = false;
};

} // namespace

// Body of the streaming thread. It reads context before taking the lock, which works because
// attachOutputDevice sets it before starting the thread and detachLocked clears it only after
// joining.
void CDMusicOutput::run()
{
    setThreadContext(context);
    std::unique_lock<std::recursive_mutex> held(lock);
    while (!quit) {
        for (CDStreamingPlayer *player : players) {
            // service() is true only on the pass in which the track ends, and it clears playing_
            // itself, so one ending posts one task.
            if (player->playing_ && player->service()) {
                // The delegate hears of it on the main thread; a player destroyed before then is skipped.
                std::weak_ptr<CDStreamingPlayer *> weak = player->self_;
                host::MainQueue::shared().post([weak]() {
                    if (std::shared_ptr<CDStreamingPlayer *> alive = weak.lock()) {
                        (*alive)->notifyFinished();
                    }
                });
            }
        }
        // The wait gives up the lock, which is when other threads' calls get in. A wake-up from
        // play() or a spurious one merely brings the next pass forward.
        wake.wait_for(held, kServicePeriod);
    }
    held.unlock();
    setThreadContext(nullptr);
}

// Ends the thread, frees the OpenAL objects of the players and destroys the context. The caller
// must hold the lock exactly once through `held`: the mutex is recursive, so a second level would
// survive the unlock and the join would wait forever.
void CDMusicOutput::detachLocked(std::unique_lock<std::recursive_mutex> &held)
{
    if (!context) {
        return;
    }
    quit = true;
    held.unlock();
    wake.notify_all();
    thread.join();
    held.lock();
    // Reset so that a thread started by a later attach does not quit at once.
    quit = false;
    {
        MusicContextScope scope(*this);
        for (CDStreamingPlayer *player : players) {
            // The position comes first because it depends on the source and its queue. After
            // releaseSource only decodeFrame_ is left, which runs ahead of what was heard; seekTo
            // then moves the decoder back to the heard frame, where a later output continues.
            int64_t position = player->positionFrame();
            player->releaseSource();
            player->seekTo(position);
            player->playing_ = false;
        }
    }
    // The scope has closed by now, so the context is no longer current on this thread when it is
    // destroyed.
    alcDestroyContext(context);
    context = nullptr;
}

// ---- the output ----------------------------------------------------------------------------------------

bool CDStreamingPlayer::attachOutputDevice(ALCdevice *device)
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::unique_lock<std::recursive_mutex> held(output.lock);
    // The old output goes first, even when the new device is null or unsuitable, so a false result
    // means that no output is attached.
    output.detachLocked(held);
    if (!device || !alcIsExtensionPresent(device, "ALC_EXT_thread_local_context")) {
        return false;
    }
    output.setThreadContext =
        reinterpret_cast<SetThreadContextFunction>(alcGetProcAddress(device, "alcSetThreadContext"));
    output.getThreadContext =
        reinterpret_cast<GetThreadContextFunction>(alcGetProcAddress(device, "alcGetThreadContext"));
    if (!output.setThreadContext || !output.getThreadContext) {
        return false;
    }
    output.context = alcCreateContext(device, nullptr);
    if (!output.context) {
        return false;
    }
    // The new thread can start at once but blocks on the lock until this function returns.
    output.thread = std::thread([&output]() { output.run(); });
    return true;
}

void CDStreamingPlayer::detachOutputDevice()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::unique_lock<std::recursive_mutex> held(output.lock);
    output.detachLocked(held);
}

bool CDStreamingPlayer::hasOutput()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    return output.context != nullptr;
}

// ---- making and ending a player ------------------------------------------------------------------------

std::unique_ptr<CDStreamingPlayer> CDStreamingPlayer::createWithContentsOfFile(const std::string &path,
                                                                              std::string *error)
{
    // Gives the reason to a caller that asked for one; the nullptr it returns becomes the empty
    // unique_ptr.
    auto fail = [error](const std::string &why) {
        if (error) {
            *error = why;
        }
        return nullptr;
    };
    SF_INFO info = {};
    SNDFILE *file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        return fail("cannot open audio file '" + path + "': " + sf_strerror(nullptr));
    }
    // No player owns the file yet, so each refusal from here on closes it. After construction the
    // destructor of the player does that.
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0) {
        sf_close(file);
        return fail("audio file '" + path + "' has " + std::to_string(info.channels) +
                    " channels; one or two are played");
    }
    if (info.frames <= 0) {
        sf_close(file);
        return fail("audio file '" + path + "' holds no audio");
    }
    // Floating-point files then fill the 16-bit range instead of a sliver of it.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    return std::unique_ptr<CDStreamingPlayer>(new CDStreamingPlayer(path, file, info));
}

// Buffers hold an eighth of a second but at least 1024 frames: 44100 Hz gives 5512, while 8000 Hz
// would give 1000 and is raised to 1024. pcm_ has room for one such buffer in all channels and is
// reused for each decode.
CDStreamingPlayer::CDStreamingPlayer(const std::string &path, SNDFILE *file, const SF_INFO &info)
    : path_(path),
      file_(file),
      frames_(info.frames),
      channels_(info.channels),
      sampleRate_(info.samplerate),
      // An eighth of a second a buffer: four of them ride out a stalled frame or two.
      bufferFrames_(std::max(1024, info.samplerate / 8)),
      pcm_(new short[size_t(std::max(1024, info.samplerate / 8)) * size_t(info.channels)]),
      self_(std::make_shared<CDStreamingPlayer *>(this))
{
    CDMusicOutput &output = CDMusicOutput::shared();
    {
        std::lock_guard<std::recursive_mutex> held(output.lock);
        // The streaming thread can see the player from here on, but passes over it until playing_
        // is set.
        output.players.push_back(this);
    }
    CDAudioSession::sharedInstance().addPlayer(this);
}

CDStreamingPlayer::~CDStreamingPlayer()
{
    // Leaving the session comes first, then leaving the players list under the lock. After that
    // the streaming thread cannot reach this object, so the file can be closed without the lock.
    CDAudioSession::sharedInstance().removePlayer(this);
    CDMusicOutput &output = CDMusicOutput::shared();
    {
        std::lock_guard<std::recursive_mutex> held(output.lock);
        // Under the lock: the streaming thread copies it when it queues a completion.
        self_.reset();
        MusicContextScope scope(output);
        releaseSource();
        output.players.erase(std::remove(output.players.begin(), output.players.end(), this),
                             output.players.end());
    }
    sf_close(file_);
}

// ---- transport -----------------------------------------------------------------------------------------

bool CDStreamingPlayer::prepareToPlay()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    if (!ensureSource()) {
        return false;
    }
    // An already filled queue is left alone. At the end of a track with no loops left nothing can
    // be decoded and the result is false; unlike play(), this does not go back to the start.
    if (!prepared_) {
        prepared_ = fillQueue();
    }
    return prepared_;
}

bool CDStreamingPlayer::play()
{
    // Nothing plays while another activity holds the audio.
    if (CDAudioSession::sharedInstance().isInterrupted()) {
        return false;
    }
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    if (playing_) {
        return true;
    }
    MusicContextScope scope(output);
    if (!ensureSource()) {
        return false;
    }
    if (prepared_) {
        // A source that ran dry while nobody serviced it starts again from where its audio ended.
        ALint state = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED) {
            // seekTo also clears prepared_, so the block below decodes a fresh queue from that
            // position.
            seekTo(positionFrame());
        }
    }
    if (!prepared_) {
        prepared_ = fillQueue();
        if (!prepared_) {
            // At the very end of a track: the next play starts it again.
            seekTo(0);
            prepared_ = fillQueue();
        }
        if (!prepared_) {
            return false;
        }
    }
    alSourcef(source_, AL_GAIN, volume_);
    // Drops any older error, so the check after alSourcePlay judges that call only.
    alGetError();
    alSourcePlay(source_);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    // Set only once the source has started, because the streaming thread would otherwise service,
    // and possibly restart, a source whose start failed.
    playing_ = true;
    interrupted_ = false;
    output.wake.notify_all();
    return true;
}

void CDStreamingPlayer::pause()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    // The queue and prepared_ stay as they are, so play() resumes within the same buffer. A source
    // that had already run dry remains stopped; play() recognises that state and queues again.
    if (playing_ && hasSource_) {
        alSourcePause(source_);
    }
    playing_ = false;
}

void CDStreamingPlayer::stop()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    // positionFrame() is evaluated before seekTo empties the queue, so the decoder returns to the
    // frame being heard, not to the end of what was decoded ahead.
    seekTo(positionFrame());
    playing_ = false;
}

bool CDStreamingPlayer::isPlaying()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    return playing_;
}

double CDStreamingPlayer::currentTime()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    return double(positionFrame()) / double(sampleRate_);
}

void CDStreamingPlayer::setCurrentTime(double seconds)
{
    if (std::isnan(seconds) || seconds < 0.0) {
        seconds = 0.0;
    }
    // At 44100 Hz, 3.5 seconds becomes frame 154350; anything past the end becomes frames_.
    int64_t frame = std::min(frames_, int64_t(seconds * sampleRate_));
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    // Remembered because the seek stops the source. Playback restarts only if it was running and
    // the new place yields audio.
    bool wasPlaying = playing_;
    seekTo(frame);
    playing_ = false;
    if (wasPlaying && hasSource_) {
        prepared_ = fillQueue();
        if (prepared_) {
            alSourcePlay(source_);
            playing_ = true;
        }
    }
}

float CDStreamingPlayer::volume()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    return volume_;
}

void CDStreamingPlayer::setVolume(float volume)
{
    // NaN is caught first because the comparisons in min and max cannot put it in range.
    volume = std::isnan(volume) ? 1.0f : std::min(std::max(volume, 0.0f), 1.0f);
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    volume_ = volume;
    // Without a source the value waits in volume_, and ensureSource applies it when one is made.
    if (hasSource_) {
        alSourcef(source_, AL_GAIN, volume_);
    }
}

int CDStreamingPlayer::numberOfLoops()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    return numberOfLoops_;
}

void CDStreamingPlayer::setNumberOfLoops(int loops)
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    // All negative counts become -1, which decodeBuffer never counts down: it decrements only
    // values above zero.
    numberOfLoops_ = loops < 0 ? -1 : loops;
    loopsLeft_ = numberOfLoops_;
    if (!playing_ && prepared_) {
        // What is queued was decoded under the old count: queue again from the same place.
        MusicContextScope scope(output);
        seekTo(positionFrame());
    } else if (decoderAtEnd_ && loopsLeft_ != 0) {
        decoderAtEnd_ = false; // the next decode goes round again
    }
}

float CDStreamingPlayer::outputGain()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    MusicContextScope scope(output);
    if (!hasSource_) {
        return 0.0f;
    }
    ALfloat gain = 0.0f;
    alGetSourcef(source_, AL_GAIN, &gain);
    return gain;
}

// ---- the stream (output lock held) ---------------------------------------------------------------------

bool CDStreamingPlayer::ensureSource()
{
    if (hasSource_) {
        return true;
    }
    if (!CDMusicOutput::shared().context) {
        return false;
    }
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
        return false;
    }
    alGenBuffers(kQueueBuffers, buffers_);
    if (alGetError() != AL_NO_ERROR) {
        // Without its buffers the source is useless, so it is given back and hasSource_ stays
        // false; a later call tries again from the beginning.
        alDeleteSources(1, &source_);
        alGetError();
        return false;
    }
    alSourcef(source_, AL_GAIN, volume_);
    alGetError();
    freeBuffers_.assign(buffers_, buffers_ + kQueueBuffers);
    queuedStarts_.clear();
    hasSource_ = true;
    prepared_ = false;
    return true;
}

// Stops the source and detaches its queue before deleting, since OpenAL refuses to delete buffers
// still attached to a source. The decoder does not move, so a caller that wants to keep the heard
// position must read it beforehand.
void CDStreamingPlayer::releaseSource()
{
    if (!hasSource_) {
        return;
    }
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(kQueueBuffers, buffers_);
    alGetError();
    queuedStarts_.clear();
    freeBuffers_.clear();
    hasSource_ = false;
    prepared_ = false;
}

// Fills pcm_ with up to bufferFrames_ frames and returns how many it got, going round to the start
// while loops remain, so a loop has no gap. With 10000 frames in the file, a 5512-frame buffer
// begun at 8000 takes 2000 frames, rewinds, takes 3512 more and leaves decodeFrame_ at 3512;
// *startFrame stays 8000.
size_t CDStreamingPlayer::decodeBuffer(int64_t *startFrame)
{
    *startFrame = decodeFrame_;
    size_t got = 0;
    // Set right after going back to the start: a second end with nothing read in between means the
    // file yields nothing any more, and looping on it would never end.
    bool rewound = false;
    while (got < size_t(bufferFrames_)) {
        sf_count_t read = sf_readf_short(file_, pcm_.get() + got * size_t(channels_), sf_count_t(bufferFrames_) - sf_count_t(got));
        if (read > 0) {
            got += size_t(read);
            decodeFrame_ += read;
            rewound = false;
            continue;
        }
        if (loopsLeft_ == 0 || rewound) {
            decoderAtEnd_ = true;
            break;
        }
        // A negative count is endless and is not used up.
        if (loopsLeft_ > 0) {
            --loopsLeft_;
        }
        if (sf_seek(file_, 0, SEEK_SET) < 0) {
            decoderAtEnd_ = true;
            break;
        }
        decodeFrame_ = 0;
        rewound = true;
        // Nothing was read before the rewind, so the buffer really begins at frame 0 and not at
        // the end of the file.
        if (got == 0) {
            *startFrame = 0;
        }
    }
    return got;
}

// Decodes into free buffers and queues them until none is free or the decoder is at its end. The
// result tells whether anything is queued at all, not whether this call added something.
bool CDStreamingPlayer::fillQueue()
{
    ALenum format = channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    while (!freeBuffers_.empty() && !decoderAtEnd_) {
        int64_t start = 0;
        size_t got = decodeBuffer(&start);
        if (got == 0) {
            break;
        }
        ALuint buffer = freeBuffers_.front();
        alGetError();
        // OpenAL copies the samples, so pcm_ can be overwritten for the next buffer. The size is
        // in bytes: 5512 stereo frames make 5512 * 2 * 2 = 22048.
        alBufferData(buffer, format, pcm_.get(), ALsizei(got * size_t(channels_) * sizeof(short)), sampleRate_);
        alSourceQueueBuffers(source_, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        // The buffer leaves the free list, and its start frame is recorded, only after OpenAL took
        // it; queuedStarts_ thus keeps the order of the source's queue.
        freeBuffers_.pop_front();
        queuedStarts_.push_back(start);
    }
    return !queuedStarts_.empty();
}

void CDStreamingPlayer::unqueueAll()
{
    if (!hasSource_) {
        return;
    }
    alSourceStop(source_);
    // Setting the buffer to 0 drops the whole queue, heard or not, but OpenAL allows it only on a
    // source that is not playing or paused, hence the stop before it.
    alSourcei(source_, AL_BUFFER, 0);
    alGetError();
    freeBuffers_.assign(buffers_, buffers_ + kQueueBuffers);
    queuedStarts_.clear();
}

// Gives the track frame being heard. Without a filled queue that is decodeFrame_; otherwise it is
// the start of the oldest queued buffer plus the source's offset, which OpenAL counts from the
// front of the queue, processed buffers included.
int64_t CDStreamingPlayer::positionFrame()
{
    int64_t position = decodeFrame_;
    if (hasSource_ && prepared_ && !queuedStarts_.empty()) {
        ALint state = 0, offset = 0, processed = 0, queued = 0;
        alGetSourcei(source_, AL_SOURCE_STATE, &state);
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        // A stopped source reports offset 0, which would throw the position back to the oldest
        // buffer.
        if (state == AL_STOPPED && processed == queued) {
            position = decodeFrame_; // everything queued has been heard
        } else {
            alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
            position = queuedStarts_.front() + offset;
        }
    }
    // The sum can run past the end when the queue spans a loop: start 8000 plus offset 2500 in a
    // 10000-frame file is 10500, heard as frame 500. The exact end becomes 0.
    return frames_ > 0 ? position % frames_ : 0;
}

// Empties the queue and moves the file and decodeFrame_ together; positions would drift if they
// disagreed. playing_ and loopsLeft_ are left to the caller, and prepared_ is cleared because the
// queue must be filled again.
void CDStreamingPlayer::seekTo(int64_t frame)
{
    unqueueAll();
    if (sf_seek(file_, frame, SEEK_SET) < 0) {
        sf_seek(file_, 0, SEEK_SET);
        frame = 0;
    }
    decodeFrame_ = frame;
    decoderAtEnd_ = false;
    prepared_ = false;
}

bool CDStreamingPlayer::service()
{
    if (!hasSource_) {
        return false;
    }
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    // Heard buffers leave the queue before anything else, so that a restart below plays only new
    // audio. queuedStarts_ loses its front entry each time to stay in step with the source.
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (!queuedStarts_.empty()) {
            queuedStarts_.pop_front();
        }
        freeBuffers_.push_back(buffer);
    }
    alGetError();
    fillQueue();
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        return false;
    }
    // With audio still queued, a source that is not playing has only starved. An empty queue after
    // fillQueue means there is nothing left to play.
    if (!queuedStarts_.empty()) {
        // The queue ran dry before the thread came round: carry on from the buffers now queued.
        alSourcePlay(source_);
        alGetError();
        return false;
    }
    // The end of the last time through: ready to play again from the start.
    playing_ = false;
    // The loop count is restored along with the position, so the next play() repeats as often as
    // this one did.
    loopsLeft_ = numberOfLoops_;
    seekTo(0);
    return true;
}

// ---- interruptions and completion (main thread) --------------------------------------------------------

bool CDStreamingPlayer::_suspendForInterruption()
{
    CDMusicOutput &output = CDMusicOutput::shared();
    std::lock_guard<std::recursive_mutex> held(output.lock);
    if (!playing_) {
        return false;
    }
    MusicContextScope scope(output);
    if (hasSource_) {
        alSourcePause(source_);
    }
    playing_ = false;
    interrupted_ = true;
    return true;
}

void CDStreamingPlayer::_notifyInterruptionBegan()
{
    if (delegate_) {
        delegate_->audioPlayerBeginInterruption(this);
    }
}

void CDStreamingPlayer::_notifyInterruptionEnded()
{
    {
        // The inner scope releases the lock before the delegate is called, so a slow delegate does
        // not hold up the streaming thread.
        CDMusicOutput &output = CDMusicOutput::shared();
        std::lock_guard<std::recursive_mutex> held(output.lock);
        interrupted_ = false;
    }
    if (delegate_) {
        delegate_->audioPlayerEndInterruption(this);
    }
}

// Runs from the main queue some time after the track ended. The delegate is looked up now, so one
// removed in the meantime is not called.
void CDStreamingPlayer::notifyFinished()
{
    if (delegate_) {
        delegate_->audioPlayerDidFinishPlaying(this, true);
    }
}

} // namespace TernAudio
