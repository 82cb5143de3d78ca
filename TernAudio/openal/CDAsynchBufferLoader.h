// The work of one asynchronous buffer load, run on its own thread.
#pragma once

#include <atomic>
#include <vector>

#include "openal/CDSoundEngine.h"

namespace TernAudio {

class CDAsynchBufferLoader
{
public:
    // The engine is not retained: it waits for its loaders before it goes.
    CDAsynchBufferLoader(const std::vector<CDBufferLoadRequest> &loadRequests, CDSoundEngine *soundEngine);

    // Loads each request in order, advancing the engine's progress, then sets it to 1.0 and posts
    // kCDN_AsynchLoadComplete (also for an empty list).
    void main();
    bool finished() const { return finished_; }

private:
    std::vector<CDBufferLoadRequest> _loadRequests;
    CDSoundEngine *_soundEngine;
    std::atomic<bool> finished_{false};
};

} // namespace TernAudio
