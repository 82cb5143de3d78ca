/*
 * Plays short sounds through OpenAL by pairing a table of sample buffers with a small fixed pool
 * of sources split into groups. A load decodes a file and copies its samples into the buffer at
 * the sound id's index; a play looks that buffer up, lets the group pick a source, sets the
 * source's properties and starts it. The buffer table is shared with loader threads, so access to
 * it goes through a recursive lock, while source groups and gain state are handled without one.
 * OpenAL keeps an error until it is read, so many steps clear the error flag first to make the
 * next reading belong to one call.
 */
#include "openal/CDSoundEngine.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "cocoa/CCArray.h"
#include "cocoa/CCBool.h"
#include "cocoa/CCDouble.h"
#include "cocoa/CCFloat.h"
#include "cocoa/CCInteger.h"
#include "openal/CDAsynchBufferLoader.h"
#include "openal/CDAudioDevice.h"
#include "openal/CDNotificationCenter.h"
#include "openal/CDOpenALSupport.h"
#include "openal/CDSoundSource.h"
#include "openal/CDUtilities.h"

namespace TernAudio {

namespace {

std::atomic<float> mixerSampleRate{44100.0f};
std::atomic<bool> mixerRateSet{false};

// The mixer-output-rate extension, where the OpenAL implementation offers it; looked up once.
typedef ALvoid (*MixerOutputRateFunction)(const ALdouble value);

MixerOutputRateFunction mixerOutputRateFunction()
{
    // Stays null where the extension is not offered, so callers must test the pointer before
    // calling it.
    static MixerOutputRateFunction function =
        reinterpret_cast<MixerOutputRateFunction>(alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    return function;
}

// A group size from a definition list: numbers give their integer value, anything else 0; a number
// that no int holds gives -1, which refuses the definition.
int groupSizeOf(tern2d::CCObject *element)
{
    double value;
    if (auto *integer = dynamic_cast<tern2d::CCInteger *>(element)) {
        return integer->getValue();
    } else if (auto *boolean = dynamic_cast<tern2d::CCBool *>(element)) {
        return boolean->getValue() ? 1 : 0;
    } else if (auto *floating = dynamic_cast<tern2d::CCFloat *>(element)) {
        value = floating->getValue();
    } else if (auto *doubleValue = dynamic_cast<tern2d::CCDouble *>(element)) {
        value = doubleValue->getValue();
    } else {
        return 0;
    }
    // The conversion truncates toward zero, so 2.9 gives 2 and -0.5 gives 0. The bounds reach one
    // past the int limits because a value such as INT_MAX + 0.5 still truncates into range. A NaN
    // fails both comparisons and gives -1.
    return value > double(INT_MIN) - 1.0 && value < double(INT_MAX) + 1.0 ? int(value) : -1;
}

} // namespace

void CDSoundEngine::setMixerSampleRate(float sampleRate)
{
    // The value is stored before the flag, so a thread that sees the flag set also sees the new
    // rate.
    mixerSampleRate = sampleRate;
    mixerRateSet = true;
}

CDSoundEngine::CDSoundEngine()
{
    // The table must have its full size before OpenAL starts, because buffer generation writes
    // into the records by index.
    _buffers.resize(size_t(bufferTotal_));
    if (!_initOpenAL()) {
        // No device: one empty group keeps every group query answerable.
        functioning_ = false;
        int none = 0;
        _setUpSourceGroups(&none, 1);
        return;
    }
    // Read only after initialisation, which counts the sources that could really be generated;
    // this may be fewer than kSourceLimit.
    int all = sourceTotal_;
    _setUpSourceGroups(&all, 1);
    functioning_ = true;
    // Reads the listener's real gain, since mute_ is still false at this point.
    _preMuteGain = masterGain();
    mute_ = false;
    enabled_ = true;
    _testGetGain();
}

CDSoundEngine::~CDSoundEngine()
{
    {
        // Loader threads work through a plain pointer to this engine, so they are joined before
        // any buffer, source or context goes away. Destruction therefore blocks until running
        // loads end.
        std::lock_guard<std::mutex> guard(_asynchLock);
        for (Loader &loader : _loaders) {
            loader.thread.join();
        }
        _loaders.clear();
    }
    // Tear down in our own context even when an interruption left none current.
    if (context && alcGetCurrentContext() != context) {
        alcMakeContextCurrent(context);
    }
    stopAllSounds();
    _freeSourceGroups();
    // A CDSoundSource may outlive the engine; clearing its back pointer keeps it from reaching
    // into freed memory.
    for (CDSoundSource *source : _soundSources) {
        source->_engine = nullptr;
    }
    _soundSources.clear();
    for (int i = 0; i < sourceTotal_; ++i) {
        // The buffer is detached first because OpenAL refuses to delete a buffer that a source
        // still uses, and the buffers are deleted right after this loop.
        alSourcei(_sources[i].sourceId, AL_BUFFER, 0);
        lastErrorCode_ = alGetError();
        alDeleteSources(1, &_sources[i].sourceId);
        lastErrorCode_ = alGetError();
    }
    for (BufferInfo &buffer : _buffers) {
        if (buffer.bufferId != 0) {
            alDeleteBuffers(1, &buffer.bufferId);
        }
    }
    alGetError();
    _buffers.clear();
    if (context) {
        // A context should not be current when it is destroyed, and the device can be closed only
        // once its contexts are gone, hence the order: release, destroy, close.
        if (alcGetCurrentContext() == context) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(context);
    }
    if (device) {
        alcCloseDevice(device);
    }
}

// Returns false only when no device opens. A device without a context still returns true, but
// leaves sourceTotal_ at 0 and the buffer records marked failed, so the constructor then builds
// one group of zero sources.
bool CDSoundEngine::_initOpenAL()
{
    CDPrepareAudioLibraries();
    float rate = mixerRateSet ? float(mixerSampleRate) : 44100.0f;
    // Where the extension is missing the requested rate has no effect and OpenAL picks its own.
    if (MixerOutputRateFunction setRate = mixerOutputRateFunction()) {
        setRate(rate);
    }
    device = CDOpenOutputDevice();
    if (!device) {
        return false;
    }
    context = alcCreateContext(device, nullptr);
    if (context) {
        alcMakeContextCurrent(context);
        _generateBuffers(0, bufferTotal_ - 1);
        _generateSources();
    } else {
        // Without a context nothing can be filled or played; the records say so.
        for (BufferInfo &buffer : _buffers) {
            buffer.bufferState = kBufferFailed;
        }
    }
    alGetError();
    return true;
}

// Finds out how many sources the implementation grants by generating them one at a time until one
// fails or kSourceLimit is reached. The usable sources thus fill the indices 0 to sourceTotal_ - 1
// without gaps, which the loops over _sources rely on.
void CDSoundEngine::_generateSources()
{
    sourceTotal_ = 0;
    alGetError();
    int index = 0;
    for (; index < kSourceLimit; ++index) {
        SourceInfo &source = _sources[index];
        alGenSources(1, &source.sourceId);
        if (alGetError() != AL_NO_ERROR) {
            source.sourceId = 0;
            break;
        }
        // A source that cannot accept even the empty buffer is deleted again and ends the search,
        // so it is not counted.
        alSourcei(source.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &source.sourceId);
            alGetError();
            source.sourceId = 0;
            break;
        }
        source.usable = true;
        ++sourceTotal_;
    }
    for (; index < kSourceLimit; ++index) {
        _sources[index].usable = false;
    }
}

// Both indices are inclusive. A failure marks just that record and the loop goes on, so one
// refused name does not cost the remaining slots.
void CDSoundEngine::_generateBuffers(int startIndex, int endIndex)
{
    alGetError();
    for (int i = startIndex; i <= endIndex; ++i) {
        BufferInfo &buffer = _buffers[size_t(i)];
        alGenBuffers(1, &buffer.bufferId);
        buffer.bufferState = alGetError() == AL_NO_ERROR ? kBufferEmpty : kBufferFailed;
    }
}

// Expects the buffer-load lock to be held, since growing the vector can move the records. If
// memory runs out, the table and bufferTotal_ stay as they were. Growing from 64 by 16 generates
// names for the slots 64 to 79.
bool CDSoundEngine::_resizeBuffers(int increment)
{
    try {
        _buffers.resize(_buffers.size() + size_t(increment));
    } catch (const std::bad_alloc &) {
        return false;
    }
    int first = bufferTotal_;
    bufferTotal_ += increment;
    _generateBuffers(first, bufferTotal_ - 1);
    return true;
}

// Source groups ------------------------------------------------------------------------------------

bool CDSoundEngine::_setUpSourceGroups(const int *definitions, int total)
{
    // Built aside and swapped in at the end. Sources are numbered on across groups: sizes 2 and 3
    // give the first group sources 0 and 1, stored as 0 and 2, and the second group sources 2, 3
    // and 4, stored as 4, 6 and 8.
    std::vector<SourceGroup> groups(static_cast<size_t>(total));
    int sourceIndex = 0;
    for (int g = 0; g < total; ++g) {
        SourceGroup &group = groups[size_t(g)];
        group.totalSources = definitions[g];
        for (int s = 0; s < group.totalSources; ++s) {
            group.sourceStatuses.push_back((sourceIndex++) << 1);
        }
    }
    _sourceGroups.swap(groups);
    return true;
}

bool CDSoundEngine::_redefineSourceGroups(const int *definitions, int total)
{
    // Checked before anything changes: groups past the generated sources would hand out sources that
    // do not exist.
    if (total < 0 || (total > 0 && !definitions)) {
        return false;
    }
    // Summed in a wider type so that large sizes cannot overflow and slip under the limit.
    long long sum = 0;
    for (int g = 0; g < total; ++g) {
        if (definitions[g] < 0) {
            return false;
        }
        sum += definitions[g];
    }
    if (sum > sourceTotal_) {
        return false;
    }
    if (!_sourceGroups.empty()) {
        stopAllSounds();
        _freeSourceGroups();
    }
    return _setUpSourceGroups(definitions, total);
}

void CDSoundEngine::_freeSourceGroups()
{
    _sourceGroups.clear();
}

void CDSoundEngine::defineSourceGroups(tern2d::CCArray *sourceGroupDefinitions)
{
    if (!sourceGroupDefinitions) {
        return;
    }
    std::vector<int> sizes;
    for (unsigned int i = 0; i < sourceGroupDefinitions->count(); ++i) {
        // An element that gives -1 is kept in the list, so the whole definition is refused instead
        // of just that group.
        sizes.push_back(groupSizeOf(sourceGroupDefinitions->objectAtIndex(i)));
    }
    _redefineSourceGroups(sizes.data(), int(sizes.size()));
}

void CDSoundEngine::defineSourceGroups(const int *sourceGroupDefinitions, int total)
{
    _redefineSourceGroups(sourceGroupDefinitions, total);
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible)
{
    if (validGroup(sourceGroupId)) {
        _sourceGroups[size_t(sourceGroupId)].nonInterruptible = isNonInterruptible;
    }
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled)
{
    if (!validGroup(sourceGroupId)) {
        return;
    }
    _sourceGroups[size_t(sourceGroupId)].enabled = enabled;
    // A true flag means silenced, which is why the group is stopped here and not when the flag is
    // cleared.
    if (enabled) {
        stopSourceGroup(sourceGroupId);
    }
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const
{
    return validGroup(sourceGroupId) && _sourceGroups[size_t(sourceGroupId)].enabled;
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId)
{
    if (!functioning_ || !validGroup(sourceGroupId)) {
        return;
    }
    for (int status : _sourceGroups[size_t(sourceGroupId)].sourceStatuses) {
        // The shift drops the reservation bit, so sources held by a CDSoundSource are stopped
        // along with the free ones.
        alSourceStop(_sources[status >> 1].sourceId);
    }
    alGetError();
}

// Round-robin search for a source, starting after the one handed out last. With 3 sources and
// startIndex 1 it tries 1, 2, 0; if 1 is reserved it takes 2 and the next search starts at 0. When
// a full round finds nothing, startIndex stays put and kCDSoundIdNoSource is returned, a value far
// above any real index.
int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId)
{
    if (!validGroup(sourceGroupId)) {
        return int(kCDSoundIdNoSource);
    }
    SourceGroup &group = _sourceGroups[size_t(sourceGroupId)];
    // An empty group must leave here, since the steps below index its list and take remainders by
    // its size.
    if (group.totalSources <= 0) {
        return int(kCDSoundIdNoSource);
    }
    if (group.startIndex < 0 || group.startIndex >= group.totalSources) {
        group.startIndex = 0;
    }
    group.currentIndex = group.startIndex;
    do {
        int status = group.sourceStatuses[size_t(group.currentIndex)];
        if ((status & 1) == 0) {
            int sourceIndex = status >> 1;
            // An interruptible group gives up its next unreserved source even while it plays, so a
            // new sound cuts off an earlier one; playSound does the stopping.
            bool take = true;
            if (group.nonInterruptible) {
                ALint state = 0;
                alGetSourcei(_sources[sourceIndex].sourceId, AL_SOURCE_STATE, &state);
                take = state != AL_PLAYING;
            }
            if (take) {
                // Moves past the source just taken, so successive plays spread over the group
                // before one is reused.
                group.startIndex = (group.currentIndex + 1) % group.totalSources;
                return sourceIndex;
            }
        }
        group.currentIndex = (group.currentIndex + 1) % group.totalSources;
    } while (group.currentIndex != group.startIndex);
    return int(kCDSoundIdNoSource);
}

// Sets or clears bit 0 and leaves the index above it alone: source 3 is stored as 6 when free and
// as 7 when reserved. The search can end at the first match because a source belongs to at most
// one group; a source in no group is left unmarked.
void CDSoundEngine::_lockSource(int sourceIndex, bool lock)
{
    for (SourceGroup &group : _sourceGroups) {
        for (int &status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

// Buffers ------------------------------------------------------------------------------------------

bool CDSoundEngine::loadBuffer(int soundId, const std::string &filePath)
{
    std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    if (path.empty()) {
        return false;
    }
    ALsizei size = 0;
    ALenum format = 0;
    ALsizei freq = 0;
    // Decoding runs before the buffer-load lock is taken, so a long file on a loader thread does
    // not hold up plays. A null result is passed on and marks the buffer failed.
    void *data = CDGetOpenALAudioData(path, &size, &format, &freq);
    bool result = loadBufferFromData(soundId, data, format, size, freq);
    // Freeing at once is fine because OpenAL has already copied the samples.
    free(data);
    return result;
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void *soundData, ALenum format, ALsizei size,
                                       ALsizei freq)
{
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    if (!functioning_ || soundId < 0 || soundId >= kMaxBufferTotal) {
        return false;
    }
    if (soundId >= bufferTotal_) {
        // Rounds the growth up to whole steps of 16 that include the id. With 64 buffers, id 64
        // adds 16 and id 100 gives (36 / 16 + 1) * 16 = 48, making 112. Starting from 64, the
        // highest accepted id, 8191, brings the table to exactly 8192.
        int increment = ((soundId - bufferTotal_) / 16 + 1) * 16;
        if (!_resizeBuffers(increment)) {
            return false;
        }
    }
    // Taken after the growth, since resizing the vector would leave an earlier reference dangling.
    BufferInfo &buffer = _buffers[size_t(soundId)];
    if (!soundData) {
        buffer.bufferState = kBufferFailed;
        return false;
    }
    // A loaded or failed slot gets a fresh OpenAL name first. This also detaches sources from the
    // old contents.
    if (buffer.bufferState != kBufferEmpty && !unloadBuffer(soundId)) {
        return false;
    }
    alGetError();
    alBufferData(buffer.bufferId, format, soundData, size, freq);
    ALenum error = alGetError();
    lastErrorCode_ = error;
    if (error != AL_NO_ERROR) {
        buffer.bufferState = kBufferFailed;
        return false;
    }
    buffer.format = format;
    buffer.sizeInBytes = size;
    buffer.frequencyInHertz = freq;
    buffer.bufferState = kBufferLoaded;
    return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest> &loadRequests)
{
    // Guards the loader list, not the buffers; the loads themselves take the buffer-load lock one
    // fill at a time.
    std::lock_guard<std::mutex> guard(_asynchLock);
    asynchLoadProgress_ = 0.0f;
    // Finished loaders are joined here so that their threads do not pile up.
    for (auto it = _loaders.begin(); it != _loaders.end();) {
        if (it->loader->finished()) {
            // Destroying a std::thread that is still joinable terminates the program, so the join
            // must come before the erase.
            it->thread.join();
            it = _loaders.erase(it);
        } else {
            ++it;
        }
    }
    auto loader = std::make_shared<CDAsynchBufferLoader>(loadRequests, this);
    Loader started;
    started.loader = loader;
    // The thread's function holds its own shared reference to the loader, next to the one in the
    // list that is asked whether it has finished.
    started.thread = std::thread([loader]() { loader->main(); });
    _loaders.push_back(std::move(started));
}

// Empties a slot by deleting its OpenAL buffer and generating a new name in its place, so the slot
// can be filled again. The numeric name may change, so a name copied earlier must not be used
// after this call.
bool CDSoundEngine::unloadBuffer(int soundId)
{
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    if (soundId < 0 || soundId >= bufferTotal_) {
        return false;
    }
    BufferInfo &buffer = _buffers[size_t(soundId)];
    for (int i = 0; i < sourceTotal_; ++i) {
        SourceInfo &source = _sources[i];
        // Sources are matched by the buffer name recorded when they were attached. Each match is
        // stopped and detached, because a buffer still in use cannot be deleted; the record is
        // cleared only if the detach worked.
        if (source.attachedBufferId == buffer.bufferId) {
            alSourceStop(source.sourceId);
            lastErrorCode_ = alGetError();
            alSourcei(source.sourceId, AL_BUFFER, 0);
            ALenum error = alGetError();
            lastErrorCode_ = error;
            if (error == AL_NO_ERROR) {
                source.attachedBufferId = 0;
            }
        }
    }
    alDeleteBuffers(1, &buffer.bufferId);
    ALenum deleteError = alGetError();
    alGenBuffers(1, &buffer.bufferId);
    ALenum generateError = alGetError();
    // The two results are read separately, since a name generated after a failed deletion would
    // otherwise hide that failure.
    if (deleteError != AL_NO_ERROR || generateError != AL_NO_ERROR) {
        buffer.bufferState = kBufferFailed;
        return false;
    }
    buffer.bufferState = kBufferEmpty;
    return true;
}

bool CDSoundEngine::validateBufferId(int soundId)
{
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    return soundId >= 0 && soundId < bufferTotal_ && _buffers[size_t(soundId)].bufferState == kBufferLoaded;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId)
{
    // The lock is taken again inside validateBufferId, which works because the mutex is recursive,
    // and it is held on so the record cannot change between check and use.
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    if (!validateBufferId(soundId)) {
        return -1.0f;
    }
    const BufferInfo &buffer = _buffers[size_t(soundId)];
    // The factor is one over the bytes per sample frame, for instance 0.25 for two channels of two
    // bytes. So 176400 bytes of 16-bit stereo at 44100 Hz last 176400 / 44100 * 0.25 = 1 second. A
    // format not listed gives a duration of 0.
    float factor;
    switch (buffer.format) {
    case AL_FORMAT_MONO8:
        factor = 1.0f;
        break;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        factor = 0.5f;
        break;
    case AL_FORMAT_STEREO16:
        factor = 0.25f;
        break;
    default:
        factor = 0.0f;
        break;
    }
    return float(buffer.sizeInBytes) / float(buffer.frequencyInHertz) * factor;
}

ALsizei CDSoundEngine::bufferSizeInBytes(int soundId)
{
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    return validateBufferId(soundId) ? _buffers[size_t(soundId)].sizeInBytes : -1;
}

ALsizei CDSoundEngine::bufferFrequencyInHertz(int soundId)
{
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    return validateBufferId(soundId) ? _buffers[size_t(soundId)].frequencyInHertz : -1;
}

int CDSoundEngine::bufferTotal()
{
    std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
    return bufferTotal_;
}

// Playing ------------------------------------------------------------------------------------------

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop)
{
    if (!enabled_ || !functioning_) {
        return kCDSoundIdNotPlayable;
    }
    ALuint bufferId;
    {
        // The lock covers the check and the copy of the name, not the play itself; this is why
        // callers must not unload or refill the id meanwhile.
        std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
        if (!validateBufferId(soundId)) {
            return kCDSoundIdNotPlayable;
        }
        bufferId = _buffers[size_t(soundId)].bufferId;
    }
    // A group out of range is left to the source search, which answers kCDSoundIdNoSource.
    if (validGroup(sourceGroupId) && _sourceGroups[size_t(sourceGroupId)].enabled) {
        return kCDSoundIdNotPlayable;
    }
    int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int(kCDSoundIdNoSource)) {
        return kCDSoundIdNoSource;
    }
    SourceInfo &source = _sources[sourceIndex];
    alGetError();
    ALint state = 0;
    alGetSourcei(source.sourceId, AL_SOURCE_STATE, &state);
    // An interruptible group can hand out a source that is still playing, and OpenAL does not let
    // a source change its buffer while it plays.
    if (state == AL_PLAYING) {
        alSourceStop(source.sourceId);
    }
    alSourcei(source.sourceId, AL_BUFFER, ALint(bufferId));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is the x coordinate of the source's position, so it works by placing the sound to the
    // left or right of the listener.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from setting the properties, so a rejected pitch or gain does not make the play
    // count as failed.
    alGetError();
    alSourcePlay(source.sourceId);
    ALenum error = alGetError();
    lastErrorCode_ = error;
    if (error == AL_NO_ERROR) {
        // Recorded so that unloadBuffer can find this source and detach it.
        source.attachedBufferId = bufferId;
        return source.sourceId;
    }
    // A refused play with no current context is reported to observers, since further plays would
    // fail until a context is current again.
    if (!alcGetCurrentContext()) {
        CDNotificationCenter::defaultCenter()->postNotification(kCDN_BadAlContext);
    }
    return kCDSoundIdNoSource;
}

CDSoundSource *CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId)
{
    if (!functioning_) {
        return nullptr;
    }
    int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == int(kCDSoundIdNoSource)) {
        return nullptr;
    }
    CDSoundSource *result = new CDSoundSource(_sources[sourceIndex].sourceId, sourceIndex, this);
    // Reserved before the attach, so later searches in the group pass over this source.
    _lockSource(sourceIndex, true);
    if (!_soundSourceAttachToBuffer(result, soundId)) {
        result->release();
        return nullptr;
    }
    // The source may still carry pitch, pan, gain or looping from an earlier play, so they are
    // reset to neutral values.
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    // Hands the creating reference to the autorelease pool; a caller that wants to keep the source
    // must retain it.
    result->autorelease();
    return result;
}

// Accepts any id inside the table, loaded or not, unlike playSound, which insists on a loaded
// buffer. The source is stopped first if it is playing, and the sound id is stored only after
// OpenAL accepts the buffer.
bool CDSoundEngine::_soundSourceAttachToBuffer(CDSoundSource *soundSource, int soundId)
{
    ALuint bufferId;
    {
        std::lock_guard<std::recursive_mutex> guard(_mutexBufferLoad);
        if (soundId < 0 || soundId >= bufferTotal_) {
            return false;
        }
        bufferId = _buffers[size_t(soundId)].bufferId;
    }
    ALint state = 0;
    alGetSourcei(soundSource->_sourceId, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourceStop(soundSource->_sourceId);
    }
    alGetError();
    alSourcei(soundSource->_sourceId, AL_BUFFER, ALint(bufferId));
    ALenum error = alGetError();
    lastErrorCode_ = error;
    if (error != AL_NO_ERROR) {
        return false;
    }
    if (soundSource->_sourceIndex >= 0 && soundSource->_sourceIndex < kSourceLimit) {
        _sources[soundSource->_sourceIndex].attachedBufferId = bufferId;
    }
    soundSource->_soundId = soundId;
    return true;
}

// Undoes the reservation, so group plays can use the source again, and drops the engine's pointer
// so the destructor does not touch a dead object.
void CDSoundEngine::_soundSourcePreRelease(CDSoundSource *soundSource)
{
    _lockSource(soundSource->_sourceIndex, false);
    _soundSources.erase(std::remove(_soundSources.begin(), _soundSources.end(), soundSource), _soundSources.end());
}

void CDSoundEngine::stopSound(ALuint sourceId)
{
    if (!functioning_) {
        return;
    }
    alSourceStop(sourceId);
    alGetError();
}

void CDSoundEngine::pauseSound(ALuint sourceId)
{
    if (!functioning_) {
        return;
    }
    alSourcePause(sourceId);
    alGetError();
}

void CDSoundEngine::resumeSound(ALuint sourceId)
{
    if (!functioning_) {
        return;
    }
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Playing a source that is already playing would restart it from the beginning, and a stopped
    // one would start again, so other states are left alone.
    if (state == AL_PAUSED) {
        alSourcePlay(sourceId);
    }
    alGetError();
}

void CDSoundEngine::stopAllSounds()
{
    for (int i = 0; i < sourceTotal_; ++i) {
        alSourceStop(_sources[i].sourceId);
    }
    alGetError();
}

void CDSoundEngine::pauseAllSounds()
{
    for (int i = 0; i < sourceTotal_; ++i) {
        pauseSound(_sources[i].sourceId);
    }
    alGetError();
}

void CDSoundEngine::resumeAllSounds()
{
    for (int i = 0; i < sourceTotal_; ++i) {
        resumeSound(_sources[i].sourceId);
    }
    alGetError();
}

// Gain, mute and enable ----------------------------------------------------------------------------

void CDSoundEngine::_testGetGain()
{
    getGainWorks_ = false;
    if (sourceTotal_ == 0) {
        return;
    }
    ALuint source = _sources[0].sourceId;
    // Writing 0 first ensures that a 0.7 read back comes from the second write and not from an
    // earlier value.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
    alGetError();
}

float CDSoundEngine::masterGain()
{
    // While muted the listener's real gain is 0, so the remembered one is reported instead.
    if (mute_) {
        return _preMuteGain;
    }
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue)
{
    if (mute_) {
        // A change made while muted is only remembered; it becomes audible when setMute(false)
        // applies it.
        _preMuteGain = newGainValue;
    } else {
        alListenerf(AL_GAIN, newGainValue);
    }
}

void CDSoundEngine::setMute(bool muteValue)
{
    if (muteValue == mute_) {
        return;
    }
    if (muteValue) {
        // The gain must be read before mute_ is set, because masterGain answers from _preMuteGain
        // once muted. With a gain of 0.8, muting stores 0.8 and silences the listener; unmuting
        // writes 0.8 back.
        _preMuteGain = masterGain();
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        // Cleared first, or setMasterGain would just store the value again and leave the listener
        // silent.
        mute_ = false;
        setMasterGain(_preMuteGain);
    }
}

void CDSoundEngine::setEnabled(bool enabledValue)
{
    if (enabledValue == enabled_) {
        return;
    }
    enabled_ = enabledValue;
    if (!enabledValue) {
        // Enabling again does not restart what was stopped here; it only lets new plays through.
        stopAllSounds();
    }
}

} // namespace TernAudio
