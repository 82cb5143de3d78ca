// A component facade over the shared audio engine, remembering one file and a loop flag.
#pragma once

#include <string>

#include "Studio/Trigger/ObjectFactory.h"
#include "support/component/CCComponent.h"

namespace tern2d {
namespace extension {

// Main thread only. Every audio operation forwards to `SimpleAudioEngine::sharedEngine()`.
class CCComAudio : public CCComponent
{
public:
    CCComAudio();
    virtual ~CCComAudio();

    static CCComAudio *create();
    static CCObject *createInstance();
    static ObjectFactory::TInfo Type;

    virtual bool init() override;
    virtual void onEnter() override;
    // Stops the music (releasing its data) and every effect: a scene that goes away takes its sounds.
    virtual void onExit() override;
    // Reads an audio entry (a `ComponentSource`): "CCBackgroundAudio" preloads and starts its music at
    // once, "CCComAudio" preloads an effect.
    virtual bool serialize(void *r) override;
    virtual bool isEnabled() const override;
    virtual void setEnabled(bool enabled) override;

    void end();
    void preloadBackgroundMusic(const char *pszFilePath);
    void playBackgroundMusic(const char *pszFilePath, bool bLoop);
    void playBackgroundMusic(const char *pszFilePath);
    void playBackgroundMusic();
    void stopBackgroundMusic(bool bReleaseData);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);
    unsigned int playEffect(const char *pszFilePath, bool bLoop);
    unsigned int playEffect(const char *pszFilePath);
    unsigned int playEffect();
    void pauseEffect(unsigned int nSoundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int nSoundId);
    void resumeAllEffects();
    void stopEffect(unsigned int nSoundId);
    void stopAllEffects();
    void preloadEffect(const char *pszFilePath);
    void unloadEffect(const char *pszFilePath);

    void setFile(const char *pszFilePath);
    const char *getFile();
    void setLoop(bool bLoop);
    bool isLoop();

private:
    std::string m_strFilePath;
    bool m_bLoop;
};

} // namespace extension
} // namespace tern2d
