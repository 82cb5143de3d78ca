// Moves one float property of an audio object along a curve as its owner reports progress, and can stop
// the object at the end: gain, pan and pitch of a sound source, the sound engine's master gain, and the
// volume of a long-audio source.
#pragma once

#include <typeinfo>

#include "cocoa/CCObject.h"

namespace TernAudio {

class CDFloatInterpolator;
class CDLongAudioSource;
class CDSoundEngine;
class CDSoundSource;

class CDPropertyModifier : public tern2d::CCObject
{
public:
    // Retains the target (null is allowed and then nothing is changed).
    CDPropertyModifier(tern2d::CCObject *target, int interpolationType, float startVal, float endVal);
    virtual ~CDPropertyModifier();

    // Below 1.0 sets the property to the curve's value; from 1.0 on sets the end value and, when
    // stopTargetWhenComplete is set, stops the target.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const;
    void setInterpolationType(int type);
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool value) { stopTargetWhenComplete_ = value; }
    tern2d::CCObject *target() const { return target_; }

    // What a subclass binds; the base sets nothing, reads 0.0 and stops nothing.
    virtual void _setTargetProperty(float value);
    virtual float _getTargetProperty();
    virtual void _stopTarget();
    // The class the target is meant to be (not checked).
    virtual const std::type_info &_allowableType();

protected:
    tern2d::CCObject *target_;

private:
    CDPropertyModifier(const CDPropertyModifier &) = delete;
    CDPropertyModifier &operator=(const CDPropertyModifier &) = delete;

    float startValue_;
    float endValue_;
    CDFloatInterpolator *interpolator_;
    bool stopTargetWhenComplete_ = false;
};

// The gain of a sound source; stopping stops it.
class CDSoundSourceFader : public CDPropertyModifier
{
public:
    CDSoundSourceFader(CDSoundSource *target, int interpolationType, float startVal, float endVal);
    virtual void _setTargetProperty(float value) override;
    virtual float _getTargetProperty() override;
    virtual void _stopTarget() override;
    virtual const std::type_info &_allowableType() override;
};

// The pan of a sound source; stopping stops it.
class CDSoundSourcePanner : public CDPropertyModifier
{
public:
    CDSoundSourcePanner(CDSoundSource *target, int interpolationType, float startVal, float endVal);
    virtual void _setTargetProperty(float value) override;
    virtual float _getTargetProperty() override;
    virtual void _stopTarget() override;
    virtual const std::type_info &_allowableType() override;
};

// The pitch of a sound source; stopping stops it.
class CDSoundSourcePitchBender : public CDPropertyModifier
{
public:
    CDSoundSourcePitchBender(CDSoundSource *target, int interpolationType, float startVal, float endVal);
    virtual void _setTargetProperty(float value) override;
    virtual float _getTargetProperty() override;
    virtual void _stopTarget() override;
    virtual const std::type_info &_allowableType() override;
};

// The sound engine's master gain; stopping stops every sound.
class CDSoundEngineFader : public CDPropertyModifier
{
public:
    CDSoundEngineFader(CDSoundEngine *target, int interpolationType, float startVal, float endVal);
    virtual void _setTargetProperty(float value) override;
    virtual float _getTargetProperty() override;
    virtual void _stopTarget() override;
    virtual const std::type_info &_allowableType() override;
};

// The volume of a long-audio source; stopping pauses it.
class CDLongAudioSourceFader : public CDPropertyModifier
{
public:
    CDLongAudioSourceFader(CDLongAudioSource *target, int interpolationType, float startVal, float endVal);
    virtual void _setTargetProperty(float value) override;
    virtual float _getTargetProperty() override;
    virtual void _stopTarget() override;
    virtual const std::type_info &_allowableType() override;
};

} // namespace TernAudio
