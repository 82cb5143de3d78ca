// One long track (background music or a second long channel) played by a streaming player.
#pragma once

#include <memory>
#include <string>

#include "cocoa/CCObject.h"
#include "openal/CDAudioProtocols.h"
#include "openal/CDStreamingPlayer.h"

namespace TernAudio {

class CDLongAudioSource;

// Both optional.
class CDLongAudioSourceDelegate
{
public:
    virtual ~CDLongAudioSourceDelegate() {}
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource *audioSource) { (void)audioSource; }
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource *audioSource) { (void)audioSource; }
};

// Main thread only. Transport calls answer whether a player took them: false without a player (nothing
// loaded, or the file could not be opened) and, for play, while disabled.
class CDLongAudioSource : public tern2d::CCObject,
                          public CDAudioTransportProtocol,
                          public CDAudioInterruptProtocol,
                          public CDStreamingPlayerDelegate
{
public:
    CDLongAudioSource();
    virtual ~CDLongAudioSource();

    // Loading the path already loaded only pauses and rewinds it, keeping its player; another path
    // replaces the player. A file that cannot be opened leaves the source loaded without a player.
    void load(const std::string &filePath);

    virtual bool play() override;
    virtual bool stop() override;
    virtual bool pause() override;
    virtual bool rewind() override;
    bool resume();
    bool isPlaying();

    float volume() const { return volume_; }
    void setVolume(float newVolume);
    int numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int loopCount);

    virtual bool mute() override { return mute_; }
    virtual void setMute(bool muteValue) override;
    virtual bool enabled() override { return enabled_; }
    // Disabling pauses and rewinds.
    virtual void setEnabled(bool enabledValue) override;

    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool value) { backgroundMusic_ = value; }
    bool paused() const { return paused_; }
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool value) { systemPaused_ = value; }
    double systemPauseLocation() const { return systemPauseLocation_; }
    void setSystemPauseLocation(double seconds) { systemPauseLocation_ = seconds; }
    // Not retained.
    CDLongAudioSourceDelegate *delegate() const { return delegate_; }
    void setDelegate(CDLongAudioSourceDelegate *delegate) { delegate_ = delegate; }
    // Null until a load, and after a load that failed.
    CDStreamingPlayer *audioSourcePlayer() const { return player_.get(); }
    const std::string &audioSourceFilePath() const { return audioSourceFilePath_; }
    // 0 before the first load, 1 after it.
    int state() const { return state_; }

    // Player callbacks.
    virtual void audioPlayerDidFinishPlaying(CDStreamingPlayer *player, bool successfully) override;
    virtual void audioPlayerBeginInterruption(CDStreamingPlayer *player) override;
    virtual void audioPlayerEndInterruption(CDStreamingPlayer *player) override;

private:
    CDLongAudioSource(const CDLongAudioSource &) = delete;
    CDLongAudioSource &operator=(const CDLongAudioSource &) = delete;

    std::unique_ptr<CDStreamingPlayer> player_;
    std::string audioSourceFilePath_;
    int numberOfLoops_ = 0;
    float volume_ = 1.0f;
    CDLongAudioSourceDelegate *delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool systemPaused_ = false;
    double systemPauseLocation_ = 0.0;
    int state_ = 0;
};

} // namespace TernAudio
