// Passes mute and enable switches on to a set of audio objects.
#pragma once

#include <vector>

#include "cocoa/CCObject.h"
#include "openal/CDAudioProtocols.h"

namespace TernAudio {

// Members that are engine objects (CCObject) are retained while they belong to the group; others must
// outlive their membership.
class CDAudioInterruptTargetGroup : public tern2d::CCObject, public CDAudioInterruptProtocol
{
public:
    CDAudioInterruptTargetGroup();
    virtual ~CDAudioInterruptTargetGroup();

    // The target first takes the group's mute and enabled values. Null is ignored.
    void addAudioInterruptTarget(CDAudioInterruptProtocol *interruptibleTarget);
    // Removes that very object (every time it was added).
    void removeAudioInterruptTarget(CDAudioInterruptProtocol *interruptibleTarget);

    virtual bool mute() override { return mute_; }
    // A changed value is stored and passed to every member in order.
    virtual void setMute(bool muteValue) override;
    virtual bool enabled() override { return enabled_; }
    virtual void setEnabled(bool enabledValue) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<CDAudioInterruptProtocol *> children_;
};

} // namespace TernAudio
