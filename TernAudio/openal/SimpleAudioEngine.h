// The platform audio engine behind the facade: one object that maps every facade call onto the audio
// manager (music), the sound engine (effects) and a buffer manager (effect files).
#pragma once

#include <AL/al.h>

#include <string>

#include "cocoa/CCObject.h"

namespace TernAudio {

class CDSoundSource;

namespace openal {

// Main thread only; the singleton itself is made under a class lock. Paths are full paths.
class SimpleAudioEngine : public tern2d::CCObject
{
public:
    // Builds the engine (and with it the audio manager, the sound engine and the buffer manager) on
    // first use.
    static SimpleAudioEngine *sharedEngine();
    // Tears everything down: the audio manager with its sound engine, the buffer manager and the
    // singleton. Safe when nothing was built.
    static void end();

    void preloadBackgroundMusic(const std::string &filePath);
    // Loops.
    void playBackgroundMusic(const std::string &filePath);
    void playBackgroundMusic(const std::string &filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    // The sound engine's master gain.
    float effectsVolume();
    void setEffectsVolume(float volume);

    // The OpenAL source name that plays the effect, or kCDSoundIdNotPlayable when the file cannot be
    // loaded (a later call tries again) or kCDSoundIdNoSource. Loads the file on first use.
    ALuint playEffect(const std::string &filePath, bool loop);
    ALuint playEffect(const std::string &filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string &filePath);
    // Stops every source that plays the file and frees its buffer.
    void unloadEffect(const std::string &filePath);
    // A source of its own bound to the file's buffer (autoreleased), or null when the file cannot be
    // loaded or no source is free.
    CDSoundSource *soundSourceForFile(const std::string &filePath);

    bool mute() const { return mute_; }
    void setMute(bool muteValue);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabledValue);

private:
    SimpleAudioEngine();
    virtual ~SimpleAudioEngine();
    SimpleAudioEngine(const SimpleAudioEngine &) = delete;
    SimpleAudioEngine &operator=(const SimpleAudioEngine &) = delete;

    bool mute_ = false;
    bool enabled_ = true;
};

} // namespace openal
} // namespace TernAudio
