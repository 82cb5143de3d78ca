// The way into the audio engine: background music (one long streamed track) and sound effects (short
// files decoded whole and played on OpenAL sources). Names are looked up through the search paths.
#pragma once

#include <cstdint>

#include "platform/CCTypeInfo.h"

namespace TernAudio {

// Holds no state of its own: every call resolves the name and goes to the platform audio engine, which
// is built by the first call that reaches it. Main thread only. Failures show only in results.
class SimpleAudioEngine : public tern2d::TypeInfo
{
public:
    static SimpleAudioEngine *sharedEngine();
    // Deletes the instance and tears the whole audio engine down; the next sharedEngine() starts afresh
    // and effects must be loaded again.
    static void end();

    virtual uint32_t getClassTypeInfo() override;

    void preloadBackgroundMusic(const char *pszFilePath);
    void playBackgroundMusic(const char *pszFilePath, bool bLoop = false);
    // The flag changes nothing: the track's data is always let go by the player itself.
    void stopBackgroundMusic(bool bReleaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    // False when the audio mode keeps music off (another application was playing audio at start).
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();

    // Volumes are 0.0-1.0: a larger value or NaN is taken as 1.0, a negative one as 0.0.
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    // Applies at once to every effect, playing or not.
    float getEffectsVolume();
    void setEffectsVolume(float volume);

    // The sound id of the playing effect (its OpenAL source name), or 0x0FEEDBAB when the file cannot be
    // played (a later call tries to load it again) or 0x0FEEDFAC when no source could be had.
    unsigned int playEffect(const char *pszFilePath, bool bLoop = false);
    void stopEffect(unsigned int nSoundId);
    void pauseEffect(unsigned int nSoundId);
    void resumeEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const char *pszFilePath);
    // Stops every source that plays the file and frees its buffer.
    void unloadEffect(const char *pszFilePath);

private:
    SimpleAudioEngine() {}
    SimpleAudioEngine(const SimpleAudioEngine &) = delete;
    SimpleAudioEngine &operator=(const SimpleAudioEngine &) = delete;
};

} // namespace TernAudio
