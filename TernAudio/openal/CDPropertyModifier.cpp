#include "openal/CDPropertyModifier.h"

#include "openal/CDFloatInterpolator.h"
#include "openal/CDLongAudioSource.h"
#include "openal/CDSoundEngine.h"
#include "openal/CDSoundSource.h"

namespace TernAudio {

CDPropertyModifier::CDPropertyModifier(tern2d::CCObject *target, int interpolationType, float startVal, float endVal)
    : target_(target), startValue_(startVal), endValue_(endVal),
      interpolator_(new CDFloatInterpolator(interpolationType, startVal, endVal))
{
    if (target_) {
        target_->retain();
    }
}

CDPropertyModifier::~CDPropertyModifier()
{
    interpolator_->release();
    if (target_) {
        target_->release();
    }
}

void CDPropertyModifier::modify(float t)
{
    if (!target_) {
        return;
    }
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
    } else {
        _setTargetProperty(endValue_);
        if (stopTargetWhenComplete_) {
            _stopTarget();
        }
    }
}

void CDPropertyModifier::setStartValue(float value)
{
    startValue_ = value;
    interpolator_->setStart(value);
}

void CDPropertyModifier::setEndValue(float value)
{
    endValue_ = value;
    interpolator_->setEnd(value);
}

int CDPropertyModifier::interpolationType() const
{
    return interpolator_->interpolationType();
}

void CDPropertyModifier::setInterpolationType(int type)
{
    interpolator_->setInterpolationType(type);
}

void CDPropertyModifier::_setTargetProperty(float value)
{
    (void)value;
}

float CDPropertyModifier::_getTargetProperty()
{
    return 0.0f;
}

void CDPropertyModifier::_stopTarget() {}

const std::type_info &CDPropertyModifier::_allowableType()
{
    return typeid(tern2d::CCObject);
}

// Each subclass is made with a target of its own class, so the casts below always hold.

CDSoundSourceFader::CDSoundSourceFader(CDSoundSource *target, int interpolationType, float startVal, float endVal)
    : CDPropertyModifier(target, interpolationType, startVal, endVal)
{
}

void CDSoundSourceFader::_setTargetProperty(float value)
{
    static_cast<CDSoundSource *>(target_)->setGain(value);
}

float CDSoundSourceFader::_getTargetProperty()
{
    return target_ ? static_cast<CDSoundSource *>(target_)->gain() : 0.0f;
}

void CDSoundSourceFader::_stopTarget()
{
    static_cast<CDSoundSource *>(target_)->stop();
}

const std::type_info &CDSoundSourceFader::_allowableType()
{
    return typeid(CDSoundSource);
}

CDSoundSourcePanner::CDSoundSourcePanner(CDSoundSource *target, int interpolationType, float startVal, float endVal)
    : CDPropertyModifier(target, interpolationType, startVal, endVal)
{
}

void CDSoundSourcePanner::_setTargetProperty(float value)
{
    static_cast<CDSoundSource *>(target_)->setPan(value);
}

float CDSoundSourcePanner::_getTargetProperty()
{
    return target_ ? static_cast<CDSoundSource *>(target_)->pan() : 0.0f;
}

void CDSoundSourcePanner::_stopTarget()
{
    static_cast<CDSoundSource *>(target_)->stop();
}

const std::type_info &CDSoundSourcePanner::_allowableType()
{
    return typeid(CDSoundSource);
}

CDSoundSourcePitchBender::CDSoundSourcePitchBender(CDSoundSource *target, int interpolationType, float startVal,
                                                   float endVal)
    : CDPropertyModifier(target, interpolationType, startVal, endVal)
{
}

void CDSoundSourcePitchBender::_setTargetProperty(float value)
{
    static_cast<CDSoundSource *>(target_)->setPitch(value);
}

float CDSoundSourcePitchBender::_getTargetProperty()
{
    return target_ ? static_cast<CDSoundSource *>(target_)->pitch() : 0.0f;
}

void CDSoundSourcePitchBender::_stopTarget()
{
    static_cast<CDSoundSource *>(target_)->stop();
}

const std::type_info &CDSoundSourcePitchBender::_allowableType()
{
    return typeid(CDSoundSource);
}

CDSoundEngineFader::CDSoundEngineFader(CDSoundEngine *target, int interpolationType, float startVal, float endVal)
    : CDPropertyModifier(target, interpolationType, startVal, endVal)
{
}

void CDSoundEngineFader::_setTargetProperty(float value)
{
    static_cast<CDSoundEngine *>(target_)->setMasterGain(value);
}

float CDSoundEngineFader::_getTargetProperty()
{
    return target_ ? static_cast<CDSoundEngine *>(target_)->masterGain() : 0.0f;
}

void CDSoundEngineFader::_stopTarget()
{
    static_cast<CDSoundEngine *>(target_)->stopAllSounds();
}

const std::type_info &CDSoundEngineFader::_allowableType()
{
    return typeid(CDSoundEngine);
}

CDLongAudioSourceFader::CDLongAudioSourceFader(CDLongAudioSource *target, int interpolationType, float startVal,
                                               float endVal)
    : CDPropertyModifier(target, interpolationType, startVal, endVal)
{
}

void CDLongAudioSourceFader::_setTargetProperty(float value)
{
    static_cast<CDLongAudioSource *>(target_)->setVolume(value);
}

float CDLongAudioSourceFader::_getTargetProperty()
{
    return target_ ? static_cast<CDLongAudioSource *>(target_)->volume() : 0.0f;
}

void CDLongAudioSourceFader::_stopTarget()
{
    static_cast<CDLongAudioSource *>(target_)->pause();
}

const std::type_info &CDLongAudioSourceFader::_allowableType()
{
    return typeid(CDLongAudioSource);
}

} // namespace TernAudio
