// The audio side of the application: the session category chosen from an audio mode, the sound engine
// for effects, the long-audio channels for music, mute and enable switches for all of them, and recovery
// after an interruption.
#pragma once

#include <string>
#include <vector>

#include "actions/CCActionInstant.h"
#include "cocoa/CCObject.h"
#include "openal/CDAudioProtocols.h"
#include "openal/CDAudioSession.h"
#include "openal/CDLongAudioSource.h"

namespace TernAudio {

class CDSoundEngine;

// Audio modes.
enum
{
    kCDModeEffectsOnly = 0,           // ambient: other audio goes on, no music
    kCDModeEffectsAndMusic = 1,       // solo ambient, music
    kCDModeMusicUnlessOtherAudio = 2, // music only when no other application plays audio
    kCDModeMediaPlayback = 3,
    kCDModePlayAndRecord = 4,
};

// Manager states.
enum
{
    kCDManagerStateUninitialised = 0,
    kCDManagerStateInitialising = 1,
    kCDManagerStateInitialised = 2,
};

// What resigning active does to the music.
enum
{
    kCDResignBehaviourNone = 0,
    kCDResignBehaviourPauseAndResume = 1,
    kCDResignBehaviourStop = 2,
};

// Long-audio channels.
enum
{
    kASC_Left = 0, // background music
    kASC_Right = 1,
};

// Application events the manager observes on the audio notification centre once
// setResignBehavior(behaviour, true) has been called; the host posts them.
extern const char *const UIApplicationWillResignActiveNotification;
extern const char *const UIApplicationDidBecomeActiveNotification;
extern const char *const UIApplicationWillTerminateNotification;

// Used on the main thread; only initAsynchronously builds the manager on a thread of its own. The class
// operations take one class lock, so a sharedManager() during an asynchronous build waits for it.
class CDAudioManager : public tern2d::CCObject,
                       public CDLongAudioSourceDelegate,
                       public CDAudioInterruptProtocol,
                       public CDAudioSessionDelegate
{
public:
    // Built on first use in the configured mode (kCDModeMusicUnlessOtherAudio unless configure() came
    // first); building it posts kCDN_AudioManagerInitialised.
    static CDAudioManager *sharedManager();
    // The manager if one has been built, without building one.
    static CDAudioManager *existingManager();
    static int sharedManagerState();
    // Only has effect before the manager is built.
    static void configure(int mode);
    // Builds the manager on a thread of its own (when nothing has been built or started yet).
    static void initAsynchronously(int mode);
    // Releases the manager; the next sharedManager() builds a new one. State and configuration are kept.
    static void end();

    explicit CDAudioManager(int mode);
    virtual ~CDAudioManager();

    // Chooses the session category and whether music may play; an unknown mode acts as
    // kCDModeMusicUnlessOtherAudio.
    void setMode(int mode);
    int mode() const { return _mode; }
    const std::string &audioSessionCategory() const { return _audioSessionCategory; }

    CDSoundEngine *soundEngine() const { return soundEngine_; }
    CDLongAudioSource *backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }

    void preloadBackgroundMusic(const std::string &filePath);
    // Loads the file (or rewinds it when it is the one loaded) and plays it endlessly or once, unless
    // music may not play or the manager is muted.
    void playBackgroundMusic(const std::string &filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    // Only after a pause, and only when music may play and the manager is not muted.
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();

    // Channel 0 or 1; null for any other.
    CDLongAudioSource *audioSourceForChannel(int channel);
    CDLongAudioSource *audioSourceLoad(const std::string &filePath, int channel);

    // Called with no argument when the background music finishes on its own. The listener is not retained.
    void setBackgroundMusicCompletionListener(tern2d::CCObject *listener, tern2d::SEL_CallFunc selector);

    virtual bool mute() override { return _mute; }
    virtual void setMute(bool muteValue) override;
    virtual bool enabled() override { return enabled_; }
    virtual void setEnabled(bool enabledValue) override;

    bool isDeviceMuted();
    bool isOtherAudioPlaying();
    bool audioSessionSetCategory(const std::string &category);
    bool audioSessionSetActive(bool active);
    bool audioSessionActive() const { return _audioSessionActive; }
    bool interrupted() const { return _interrupted; }

    void setResignBehavior(int resignBehavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    // Session delegate.
    virtual void beginInterruption() override;
    virtual void endInterruption() override;
    void audioSessionInterrupted();
    // Reactivates the session (up to 11 attempts, half a second apart) and makes the sound engine's
    // context current again.
    void audioSessionResumed();
    void badAlContextHandler();

    // Long-audio source delegate.
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource *audioSource) override;

private:
    CDAudioManager(const CDAudioManager &) = delete;
    CDAudioManager &operator=(const CDAudioManager &) = delete;

    CDSoundEngine *soundEngine_ = nullptr;
    CDLongAudioSource *backgroundMusic_ = nullptr;
    std::vector<CDLongAudioSource *> audioSourceChannels;
    std::string _audioSessionCategory;
    int _mode = kCDModeMusicUnlessOtherAudio;
    tern2d::SEL_CallFunc backgroundMusicCompletionSelector = nullptr;
    tern2d::CCObject *backgroundMusicCompletionListener = nullptr;
    bool willPlayBackgroundMusic_ = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kCDResignBehaviourNone;
    std::vector<int> observerIds_;
};

} // namespace TernAudio
