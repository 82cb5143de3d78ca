// One timeline of a document: its length, name, id, the timeline chained after it, and its callback and
// sound tracks.
#pragma once

#include <string>

#include "CCBReader/CCBSequenceProperty.h"

namespace tern2d {
namespace extension {

class CCBSequence : public CCObject
{
public:
    CCBSequence() = default;
    virtual ~CCBSequence();

    float getDuration() const { return duration; }
    void setDuration(float d) { duration = d; }
    const char *getName() const { return name.c_str(); }
    void setName(const char *newName) { name = newName ? newName : ""; }
    int getSequenceId() const { return sequenceId; }
    void setSequenceId(int id) { sequenceId = id; }
    // -1: no successor.
    int getChainedSequenceId() const { return chainedSequenceId; }
    void setChainedSequenceId(int id) { chainedSequenceId = id; }

    // Null when the timeline has no callback (or sound) keyframes. The setters retain the new track.
    CCBSequenceProperty *getCallbackChannel() const { return callbackChannel; }
    void setCallbackChannel(CCBSequenceProperty *channel);
    CCBSequenceProperty *getSoundChannel() const { return soundChannel; }
    void setSoundChannel(CCBSequenceProperty *channel);

private:
    float duration = 0;
    std::string name;
    int sequenceId = 0;
    int chainedSequenceId = 0;
    CCBSequenceProperty *callbackChannel = nullptr;
    CCBSequenceProperty *soundChannel = nullptr;
};

} // namespace extension
} // namespace tern2d
