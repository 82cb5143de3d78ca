#include "openal/CDLongAudioSource.h"

#include "openal/CDAudioManager.h"
#include "openal/CDUtilities.h"

namespace TernAudio {

CDLongAudioSource::CDLongAudioSource() {}

CDLongAudioSource::~CDLongAudioSource() {}

void CDLongAudioSource::load(const std::string &filePath)
{
    if (state_ == 1 && filePath == audioSourceFilePath_) {
        // Same file: back to the start, no reload.
        pause();
        rewind();
    } else {
        player_.reset();
        audioSourceFilePath_ = filePath;
        std::string error;
        player_ = CDStreamingPlayer::createWithContentsOfFile(CDUtilities::fullPathFromRelativePath(filePath), &error);
        if (player_) {
            player_->prepareToPlay();
            player_->setDelegate(this);
            if (delegate_) {
                delegate_->cdAudioSourceFileDidChange(this);
            }
        }
    }
    if (player_) {
        player_->setVolume(mute_ ? 0.0f : volume_);
        player_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = 1;
}

bool CDLongAudioSource::play()
{
    if (!enabled_ || !player_) {
        return false;
    }
    systemPaused_ = false;
    paused_ = false;
    return player_->play();
}

bool CDLongAudioSource::stop()
{
    paused_ = false;
    if (!player_) {
        return false;
    }
    player_->stop();
    return true;
}

bool CDLongAudioSource::pause()
{
    paused_ = true;
    if (!player_) {
        return false;
    }
    player_->pause();
    return true;
}

bool CDLongAudioSource::rewind()
{
    paused_ = false;
    if (!player_) {
        return false;
    }
    player_->setCurrentTime(0.0);
    return true;
}

bool CDLongAudioSource::resume()
{
    paused_ = false;
    return player_ ? player_->play() : false;
}

bool CDLongAudioSource::isPlaying()
{
    return state_ != 0 && player_ && player_->isPlaying();
}

void CDLongAudioSource::setVolume(float newVolume)
{
    volume_ = newVolume;
    if (state_ == 1 && !mute_ && player_) {
        player_->setVolume(volume_);
    }
}

void CDLongAudioSource::setNumberOfLoops(int loopCount)
{
    if (player_) {
        player_->setNumberOfLoops(loopCount);
    }
    numberOfLoops_ = loopCount;
}

void CDLongAudioSource::setMute(bool muteValue)
{
    if (muteValue == mute_) {
        return;
    }
    if (player_) {
        player_->setVolume(muteValue ? 0.0f : volume_);
    }
    mute_ = muteValue;
}

void CDLongAudioSource::setEnabled(bool enabledValue)
{
    if (enabledValue == enabled_) {
        return;
    }
    enabled_ = enabledValue;
    if (!enabled_) {
        pause();
        rewind();
    }
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(CDStreamingPlayer *player, bool successfully)
{
    (void)player;
    (void)successfully;
    if (delegate_) {
        delegate_->cdAudioSourceDidFinishPlaying(this);
    }
}

void CDLongAudioSource::audioPlayerBeginInterruption(CDStreamingPlayer *player)
{
    (void)player;
}

void CDLongAudioSource::audioPlayerEndInterruption(CDStreamingPlayer *player)
{
    // Music stays off when the manager decided it must not play. Without a manager nothing decides for
    // it, and asking for one here would build a new one, so the track simply goes on.
    if (backgroundMusic_) {
        CDAudioManager *manager = CDAudioManager::existingManager();
        if (manager && !manager->willPlayBackgroundMusic()) {
            return;
        }
    }
    player->play();
}

} // namespace TernAudio
