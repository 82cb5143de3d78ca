/*
 * Keeps one mute value and one enabled value for a list of audio objects and passes a change of
 * either on in list order. A joining target is brought to the group's values first, so the early
 * return on an unchanged value leaves no newcomer behind. Engine objects are retained once per
 * list entry, and removal and the destructor give those references back.
 */
#include "openal/CDAudioInterruptTargetGroup.h"

#include <algorithm>

namespace TernAudio {

namespace {

tern2d::CCObject *asObject(CDAudioInterruptProtocol *target)
{
    // A cross cast: the protocol is not derived from CCObject, so only the run-time type tells
    // whether a target is counted. For null the target is neither retained nor released.
    return dynamic_cast<tern2d::CCObject *>(target);
}

} // namespace

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup()
{
    children_.reserve(32);
}

CDAudioInterruptTargetGroup::~CDAudioInterruptTargetGroup()
{
    for (CDAudioInterruptProtocol *child : children_) {
        if (tern2d::CCObject *object = asObject(child)) {
            object->release();
        }
    }
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(CDAudioInterruptProtocol *interruptibleTarget)
{
    if (!interruptibleTarget) {
        return;
    }
    interruptibleTarget->setMute(mute_);
    interruptibleTarget->setEnabled(enabled_);
    if (tern2d::CCObject *object = asObject(interruptibleTarget)) {
        object->retain();
    }
    children_.push_back(interruptibleTarget);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(CDAudioInterruptProtocol *interruptibleTarget)
{
    if (!interruptibleTarget) {
        return;
    }
    // Looked up before any release can destroy it.
    tern2d::CCObject *object = asObject(interruptibleTarget);
    size_t before = children_.size();
    children_.erase(std::remove(children_.begin(), children_.end(), interruptibleTarget), children_.end());
    // One release per erased entry: an object added twice was retained twice, so with 2 entries
    // before and 0 after it is released twice.
    for (size_t removed = before - children_.size(); object && removed > 0; --removed) {
        object->release();
    }
}

void CDAudioInterruptTargetGroup::setMute(bool muteValue)
{
    if (muteValue == mute_) {
        return;
    }
    mute_ = muteValue;
    // A copy: a member may leave the group while it reacts.
    std::vector<CDAudioInterruptProtocol *> members = children_;
    for (CDAudioInterruptProtocol *child : members) {
        child->setMute(muteValue);
    }
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabledValue)
{
    if (enabledValue == enabled_) {
        return;
    }
    enabled_ = enabledValue;
    std::vector<CDAudioInterruptProtocol *> members = children_;
    for (CDAudioInterruptProtocol *child : members) {
        child->setEnabled(enabledValue);
    }
}

} // namespace TernAudio
