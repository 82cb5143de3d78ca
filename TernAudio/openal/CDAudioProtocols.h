// The switches and transport calls that the audio classes share.
#pragma once

namespace TernAudio {

// Something that can be muted and disabled as a whole (engines, sources, managers, groups of them).
class CDAudioInterruptProtocol
{
public:
    virtual ~CDAudioInterruptProtocol() {}

    virtual bool mute() = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

// Something that plays one sound; each call answers whether it succeeded.
class CDAudioTransportProtocol
{
public:
    virtual ~CDAudioTransportProtocol() {}

    virtual bool play() = 0;
    virtual bool pause() = 0;
    virtual bool stop() = 0;
    virtual bool rewind() = 0;
};

} // namespace TernAudio
