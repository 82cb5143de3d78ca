/*
 * Forwards each call to one of three collaborators kept in file-level pointers: the audio manager
 * for music, the sound engine for effect playback and the buffer manager for effect files.
 * sharedEngine() builds them through the constructor, and end() takes them down. An effect path
 * first becomes a buffer id in the buffer manager, and the sound engine then plays that id on a
 * source. The forwarding methods use the pointers without a check, so they need an engine obtained
 * from sharedEngine() and not used after end().
 */
#include "openal/SimpleAudioEngine.h"

#include <mutex>

#include "openal/CDAudioManager.h"
#include "openal/CDBufferManager.h"
#include "openal/CDSoundEngine.h"

namespace TernAudio {
namespace openal {

namespace {

// The lock is a local static, so it is constructed on first use, whichever of sharedEngine() and
// end() comes first. It is recursive, so code running under it on the same thread may enter either
// of them again.
std::recursive_mutex &classLock()
{
    static std::recursive_mutex lock;
    return lock;
}

SimpleAudioEngine *sharedEngine_ = nullptr;
// Held beside the class rather than per instance: set by the constructor, cleared by the destructor.
CDAudioManager *am = nullptr;
CDSoundEngine *soundEngine = nullptr;
CDBufferManager *bufferManager = nullptr;

} // namespace

// The lock is held through construction, so two first callers cannot build two engines. After
// end() the pointer is null again and the next call builds a fresh one.
SimpleAudioEngine *SimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::recursive_mutex> guard(classLock());
    if (!sharedEngine_) {
        sharedEngine_ = new SimpleAudioEngine();
    }
    return sharedEngine_;
}

// The buffer manager must be released here, before the engine: the destructor only clears the
// pointer and would lose the reference. Each pointer is checked or already null, so a second call
// finds nothing more of its own to release.
void SimpleAudioEngine::end()
{
    std::lock_guard<std::recursive_mutex> guard(classLock());
    am = nullptr;
    CDAudioManager::end();
    if (bufferManager) {
        bufferManager->release();
        bufferManager = nullptr;
    }
    if (sharedEngine_) {
        // The shared pointer is cleared before the release, so it never refers to an engine whose
        // destructor is running.
        SimpleAudioEngine *engine = sharedEngine_;
        sharedEngine_ = nullptr;
        engine->release();
    }
}

// The order matters: the sound engine comes from the manager, and the buffer manager is built on
// that sound engine. A buffer manager still held from before is released first, so it is not
// leaked by the assignment.
SimpleAudioEngine::SimpleAudioEngine()
{
    am = CDAudioManager::sharedManager();
    soundEngine = am->soundEngine();
    if (bufferManager) {
        bufferManager->release();
    }
    bufferManager = new CDBufferManager(soundEngine);
}

SimpleAudioEngine::~SimpleAudioEngine()
{
    am = nullptr;
    soundEngine = nullptr;
    bufferManager = nullptr;
}

// ---- music ---------------------------------------------------------------------------------------------

void SimpleAudioEngine::preloadBackgroundMusic(const std::string &filePath)
{
    am->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string &filePath)
{
    am->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string &filePath, bool loop)
{
    am->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    am->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    am->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    am->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    am->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return am->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return am->willPlayBackgroundMusic();
}

// Music volume is read from and written to the manager's background music object, separately from
// the effects' master gain.
float SimpleAudioEngine::backgroundMusicVolume()
{
    return am->backgroundMusic()->volume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    am->backgroundMusic()->setVolume(volume);
}

// ---- effects -------------------------------------------------------------------------------------------

float SimpleAudioEngine::effectsVolume()
{
    return soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    soundEngine->setMasterGain(volume);
}

// Plays with neutral settings: pitch 1, pan 0 (centre) and gain 1.
ALuint SimpleAudioEngine::playEffect(const std::string &filePath, bool loop)
{
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

ALuint SimpleAudioEngine::playEffect(const std::string &filePath, bool loop, float pitch, float pan, float gain)
{
    // This id names a buffer in the sound engine, not the playing source. The stop, pause and
    // resume calls take the value returned by playEffect() instead.
    int soundId = bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return kCDSoundIdNotPlayable;
    }
    // Group 0 holds every source and may take one that still plays, so sources are used in turn.
    return soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId)
{
    soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(ALuint soundId)
{
    soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(ALuint soundId)
{
    soundEngine->resumeSound(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects()
{
    soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::stopAllEffects()
{
    soundEngine->stopAllSounds();
}

// Takes the same lookup as playEffect(), so a later play of the same path asks for a buffer that
// is already loaded. The result is dropped, so a failed load is not reported to the caller.
void SimpleAudioEngine::preloadEffect(const std::string &filePath)
{
    bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngine::unloadEffect(const std::string &filePath)
{
    bufferManager->releaseBufferForFile(filePath);
}

CDSoundSource *SimpleAudioEngine::soundSourceForFile(const std::string &filePath)
{
    int soundId = bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) {
        return nullptr;
    }
    return soundEngine->soundSourceForSound(soundId, 0);
}

// ---- switches ------------------------------------------------------------------------------------------

void SimpleAudioEngine::setMute(bool muteValue)
{
    // Only a change reaches the manager. On a new engine mute_ is false, so setMute(false) does
    // nothing until setMute(true) has been called.
    if (muteValue != mute_) {
        mute_ = muteValue;
        am->setMute(muteValue);
    }
}

void SimpleAudioEngine::setEnabled(bool enabledValue)
{
    // Works like setMute(), but starts from true: the first call that has an effect is
    // setEnabled(false).
    if (enabledValue != enabled_) {
        enabled_ = enabledValue;
        am->setEnabled(enabledValue);
    }
}

} // namespace openal
} // namespace TernAudio
