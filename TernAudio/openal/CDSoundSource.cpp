/*
 * Passes transport and property calls to one OpenAL source, with clearError before and storeError
 * after, so lastError_ describes that call alone. Muting is done through the gain: the wanted
 * value waits in _preMuteGain while the source itself sits at zero. The engine pointer may be
 * null; with an engine, the object enters its list on construction, reports back on destruction,
 * and leaves buffer attachment and durations to it.
 */
#include "openal/CDSoundSource.h"

#include <AL/alc.h>

#include "openal/CDNotificationCenter.h"
#include "openal/CDSoundEngine.h"

namespace TernAudio {

CDSoundSource::CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine *engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine)
{
    // mute_ is still false here, so gain() asks OpenAL and the remembered value starts from what
    // the source already has.
    _preMuteGain = gain();
    if (_engine) {
        _engine->_soundSources.push_back(this);
    }
}

CDSoundSource::~CDSoundSource()
{
    if (_engine) {
        _engine->_soundSourcePreRelease(this);
    }
}

bool CDSoundSource::play()
{
    if (!enabled_) {
        return false;
    }
    clearError();
    alSourcePlay(_sourceId);
    storeError();
    if (lastError_ != AL_NO_ERROR) {
        // Other errors only make play() return false; the notification is kept for a missing
        // context.
        if (!alcGetCurrentContext()) {
            CDNotificationCenter::defaultCenter()->postNotification(kCDN_BadAlContext);
        }
        return false;
    }
    return true;
}

bool CDSoundSource::pause()
{
    clearError();
    alSourcePause(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::stop()
{
    clearError();
    alSourceStop(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

bool CDSoundSource::rewind()
{
    clearError();
    alSourceRewind(_sourceId);
    storeError();
    return lastError_ == AL_NO_ERROR;
}

float CDSoundSource::pitch()
{
    ALfloat value = 0.0f;
    clearError();
    alGetSourcef(_sourceId, AL_PITCH, &value);
    storeError();
    return value;
}

void CDSoundSource::setPitch(float pitchValue)
{
    clearError();
    alSourcef(_sourceId, AL_PITCH, pitchValue);
    storeError();
}

float CDSoundSource::gain()
{
    if (mute_) {
        return _preMuteGain;
    }
    ALfloat value = 0.0f;
    clearError();
    alGetSourcef(_sourceId, AL_GAIN, &value);
    storeError();
    return value;
}

void CDSoundSource::setGain(float gainValue)
{
    // Touching the source here would make it audible while muted, so the value waits for
    // setMute(false).
    if (mute_) {
        _preMuteGain = gainValue;
        return;
    }
    clearError();
    alSourcef(_sourceId, AL_GAIN, gainValue);
    storeError();
}

float CDSoundSource::pan()
{
    ALfloat position[3] = {0.0f, 0.0f, 0.0f};
    clearError();
    alGetSourcefv(_sourceId, AL_POSITION, position);
    storeError();
    return position[0];
}

void CDSoundSource::setPan(float panValue)
{
    clearError();
    alSource3f(_sourceId, AL_POSITION, panValue, 0.0f, 0.0f);
    storeError();
}

bool CDSoundSource::looping()
{
    ALint value = AL_FALSE;
    clearError();
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    storeError();
    return value == AL_TRUE;
}

void CDSoundSource::setLooping(bool loopingValue)
{
    clearError();
    alSourcei(_sourceId, AL_LOOPING, loopingValue ? AL_TRUE : AL_FALSE);
    storeError();
}

bool CDSoundSource::isPlaying()
{
    ALint state = 0;
    clearError();
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    storeError();
    return state == AL_PLAYING;
}

void CDSoundSource::setSoundId(int soundId)
{
    if (_engine) {
        _engine->_soundSourceAttachToBuffer(this, soundId);
    }
}

float CDSoundSource::durationInSeconds()
{
    return _engine ? _engine->bufferDurationInSeconds(_soundId) : -1.0f;
}

void CDSoundSource::setMute(bool muteValue)
{
    if (muteValue == mute_) {
        return;
    }
    // The order matters, because setGain only reaches OpenAL while mute_ is false. Muting at 0.8
    // saves 0.8, writes 0.0, then sets the flag; setGain(0.5) now only changes the saved value,
    // and unmuting clears the flag first and writes 0.5.
    if (muteValue) {
        _preMuteGain = gain();
        setGain(0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabledValue)
{
    if (enabledValue == enabled_) {
        return;
    }
    enabled_ = enabledValue;
    // Enabling again only lets play() through; it does not restart the sound.
    if (!enabledValue) {
        stop();
    }
}

} // namespace TernAudio
