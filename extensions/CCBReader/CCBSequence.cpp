/*
 * Holds the ownership side of a timeline's two optional tracks: the setters swap the retained
 * reference and the destructor gives back whatever is left.
 */
#include "CCBReader/CCBSequence.h"

namespace tern2d {
namespace extension {

CCBSequence::~CCBSequence()
{
    if (callbackChannel)
        callbackChannel->release();
    if (soundChannel)
        soundChannel->release();
}

void CCBSequence::setCallbackChannel(CCBSequenceProperty *channel)
{
    replaceRetained(callbackChannel, channel);
}

void CCBSequence::setSoundChannel(CCBSequenceProperty *channel)
{
    replaceRetained(soundChannel, channel);
}

} // namespace extension
} // namespace tern2d
