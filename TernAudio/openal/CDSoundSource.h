// One OpenAL source held for its owner and controlled directly.
#pragma once

#include <AL/al.h>

#include "cocoa/CCObject.h"
#include "openal/CDAudioProtocols.h"

namespace TernAudio {

class CDSoundEngine;

// Made by CDSoundEngine::soundSourceForSound, which reserves the source: group plays skip it until this
// object is destroyed. Every call stores the OpenAL error it raised in lastError(). Main thread only.
class CDSoundSource : public tern2d::CCObject, public CDAudioTransportProtocol, public CDAudioInterruptProtocol
{
public:
    // The engine is not retained; an engine that goes first detaches its sources.
    CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine *engine);
    virtual ~CDSoundSource();
    CDSoundSource(const CDSoundSource &) = delete;
    CDSoundSource &operator=(const CDSoundSource &) = delete;

    // False while disabled; posts kCDN_BadAlContext when OpenAL refused because no context is current.
    virtual bool play() override;
    virtual bool pause() override;
    virtual bool stop() override;
    virtual bool rewind() override;

    float pitch();
    void setPitch(float pitchValue);
    // While muted the gain is kept for unmuting and the source stays silent.
    float gain();
    void setGain(float gainValue);
    // The x of the source position.
    float pan();
    void setPan(float panValue);
    bool looping();
    void setLooping(bool loopingValue);
    bool isPlaying();
    // Attaches the buffer of the id (stopping the source first); an id outside the engine's table is
    // refused and changes nothing.
    void setSoundId(int soundId);
    int soundId() const { return _soundId; }
    // Of the attached buffer; -1.0 when it is not loaded.
    float durationInSeconds();

    virtual bool mute() override { return mute_; }
    virtual void setMute(bool muteValue) override;
    virtual bool enabled() override { return enabled_; }
    // Disabling stops the source.
    virtual void setEnabled(bool enabledValue) override;

    ALenum lastError() const { return lastError_; }

private:
    friend class CDSoundEngine;

    // Clears the pending OpenAL error so that the next store reflects only this object's call.
    void clearError() { alGetError(); }
    void storeError() { lastError_ = alGetError(); }

    ALenum lastError_ = AL_NO_ERROR;
    ALuint _sourceId;
    int _sourceIndex;
    CDSoundEngine *_engine;
    int _soundId = 0;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

} // namespace TernAudio
