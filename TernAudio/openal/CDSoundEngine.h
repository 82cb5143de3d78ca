// The OpenAL sound engine: a table of buffers filled from whole decoded files, up to 32 sources arranged
// in source groups, and the master gain.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cocoa/CCObject.h"
#include "openal/CDAudioProtocols.h"

namespace tern2d {
class CCArray;
}

namespace TernAudio {

class CDAsynchBufferLoader;
class CDSoundSource;

// The two sound ids that report a failed play; a successful play answers the OpenAL source name.
// Not loaded, effects disabled, group silenced or the engine not functioning:
const ALuint kCDSoundIdNotPlayable = 0x0FEEDBAB;
// No source could be taken from the group, or OpenAL refused to play:
const ALuint kCDSoundIdNoSource = 0x0FEEDFAC;

// One file to load into one buffer id.
class CDBufferLoadRequest
{
public:
    CDBufferLoadRequest(int soundId, const std::string &filePath) : soundId_(soundId), filePath_(filePath) {}

    const std::string &filePath() const { return filePath_; }
    int soundId() const { return soundId_; }

private:
    int soundId_;
    std::string filePath_;
};

// Buffer ids (the index in the buffer table) are the sound ids used above OpenAL. Used on the main
// thread, except that loadBuffersAsynchronously fills buffers on a loader thread; every buffer fill, and
// every read of the buffer table, holds the buffer-load lock, so the table never moves under a reader.
// Callers must not play or unload ids that an asynchronous load is still filling (they wait for
// kCDN_AsynchLoadComplete). The engine outlives neither its loads (its destructor waits for them) nor
// its sound sources' links to it (it detaches them).
class CDSoundEngine : public tern2d::CCObject, public CDAudioInterruptProtocol
{
public:
    // Applies to engines created afterwards; unset, the mixer runs at 44100 Hz.
    static void setMixerSampleRate(float sampleRate);

    // Opens the default device and one context, generates the sources and 64 buffers, and puts every
    // source in one interruptible group. Without a device the engine is not functioning and plays nothing.
    CDSoundEngine();
    virtual ~CDSoundEngine();

    // Source groups take consecutive sources in group order. A definition is refused (nothing changes)
    // when a size is negative or the sizes add up to more than sourceTotal(); otherwise every sound is
    // stopped and the old groups are replaced. In the array form each number gives its integer value and
    // any other element 0.
    void defineSourceGroups(tern2d::CCArray *sourceGroupDefinitions);
    void defineSourceGroups(const int *sourceGroupDefinitions, int total);
    unsigned int sourceGroupTotal() const { return (unsigned int)_sourceGroups.size(); }
    // A non-interruptible group only hands out sources that are not playing.
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // True silences the group (stops it, and its plays answer kCDSoundIdNotPlayable); false lets it play.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    // Whether the group is silenced; false for a group out of range.
    bool sourceGroupEnabled(int sourceGroupId) const;
    void stopSourceGroup(int sourceGroupId);

    // Decodes the file (a bundle-relative or absolute path) and fills the buffer of `soundId`.
    bool loadBuffer(int soundId, const std::string &filePath);
    // Fills the buffer of `soundId` with a copy of the samples, growing the table in steps of 16 when the
    // id lies beyond it. Null data marks the buffer failed. Refused for negative ids and for ids of
    // kMaxBufferTotal or more.
    bool loadBufferFromData(int soundId, const void *soundData, ALenum format, ALsizei size, ALsizei freq);
    // Loads the requests in order on a new loader thread; asynchLoadProgress() climbs to 1.0 and then
    // kCDN_AsynchLoadComplete is posted from that thread.
    void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest> &loadRequests);
    // Stops every source playing the buffer and empties it.
    bool unloadBuffer(int soundId);
    // Inside the table and loaded.
    bool validateBufferId(int soundId);
    // -1.0 for an id that is not valid.
    float bufferDurationInSeconds(int soundId);
    // -1 for an id that is not valid.
    ALsizei bufferSizeInBytes(int soundId);
    ALsizei bufferFrequencyInHertz(int soundId);
    int bufferTotal();

    // The OpenAL source name that plays the sound, or kCDSoundIdNotPlayable / kCDSoundIdNoSource.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source of the group reserved for the caller (skipped by group plays until it is destroyed) and
    // attached to the buffer, autoreleased; null when none can be had.
    CDSoundSource *soundSourceForSound(int soundId, int sourceGroupId);
    // Any id is passed to OpenAL; one that names no source changes nothing.
    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    // Only a paused source resumes.
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();

    // The listener gain; while muted, the gain that unmuting restores.
    float masterGain();
    void setMasterGain(float newGainValue);
    virtual bool mute() override { return mute_; }
    virtual void setMute(bool muteValue) override;
    virtual bool enabled() override { return enabled_; }
    // Disabling stops every sound; a disabled engine plays nothing.
    virtual void setEnabled(bool enabledValue) override;

    ALCcontext *openALContext() const { return context; }
    ALenum lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    float asynchLoadProgress() const { return asynchLoadProgress_; }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_ = progress; }
    bool getGainWorks() const { return getGainWorks_; }
    int sourceTotal() const { return sourceTotal_; }

    // Ids from this one on are refused rather than growing the table without bound.
    static const int kMaxBufferTotal = 8192;
    static const int kSourceLimit = 32;

private:
    friend class CDSoundSource;

    enum BufferState { kBufferEmpty = 0, kBufferLoaded = 1, kBufferFailed = 2 };

    struct BufferInfo
    {
        ALuint bufferId = 0;
        int bufferState = kBufferEmpty;
        ALenum format = 0;
        ALsizei sizeInBytes = 0;
        ALsizei frequencyInHertz = 0;
    };

    struct SourceInfo
    {
        bool usable = false;
        ALuint sourceId = 0;
        // Written by a loader thread's unload as well as by the main thread.
        std::atomic<ALuint> attachedBufferId{0};
    };

    struct SourceGroup
    {
        int startIndex = 0;
        int currentIndex = 0;
        int totalSources = 0;
        bool enabled = false; // true: silenced
        bool nonInterruptible = false;
        // Source index << 1, bit 0 set while a CDSoundSource holds the source.
        std::vector<int> sourceStatuses;
    };

    struct Loader
    {
        std::thread thread;
        std::shared_ptr<CDAsynchBufferLoader> loader;
    };

    CDSoundEngine(const CDSoundEngine &) = delete;
    CDSoundEngine &operator=(const CDSoundEngine &) = delete;

    bool _initOpenAL();
    void _generateSources();
    void _generateBuffers(int startIndex, int endIndex);
    bool _resizeBuffers(int increment);
    bool _setUpSourceGroups(const int *definitions, int total);
    bool _redefineSourceGroups(const int *definitions, int total);
    void _freeSourceGroups();
    int _getSourceIndexForSourceGroup(int sourceGroupId);
    void _lockSource(int sourceIndex, bool lock);
    bool _soundSourceAttachToBuffer(CDSoundSource *soundSource, int soundId);
    void _soundSourcePreRelease(CDSoundSource *soundSource);
    void _testGetGain();
    void _dumpSourceGroupsInfo() {}
    bool validGroup(int sourceGroupId) const
    {
        return sourceGroupId >= 0 && sourceGroupId < (int)_sourceGroups.size();
    }

    std::vector<BufferInfo> _buffers;
    SourceInfo _sources[kSourceLimit];
    std::vector<SourceGroup> _sourceGroups;
    ALCcontext *context = nullptr;
    ALCdevice *device = nullptr;
    float _preMuteGain = 0.0f;
    // Recursive: a fill unloads the old contents under the same hold.
    std::recursive_mutex _mutexBufferLoad;
    bool mute_ = false;
    bool enabled_ = true;
    std::atomic<ALenum> lastErrorCode_{AL_NO_ERROR};
    bool functioning_ = false;
    std::atomic<float> asynchLoadProgress_{0.0f};
    bool getGainWorks_ = false;
    int sourceTotal_ = 0;
    int bufferTotal_ = 64;
    std::mutex _asynchLock;
    std::vector<Loader> _loaders;
    std::vector<CDSoundSource *> _soundSources;
};

} // namespace TernAudio
