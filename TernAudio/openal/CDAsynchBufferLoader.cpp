/*
 * Loads a list of sounds one after another and reports the progress through the sound engine.
 */
#include "openal/CDAsynchBufferLoader.h"

#include "openal/CDNotificationCenter.h"

namespace TernAudio {

CDAsynchBufferLoader::CDAsynchBufferLoader(const std::vector<CDBufferLoadRequest> &loadRequests,
                                           CDSoundEngine *soundEngine)
    : _loadRequests(loadRequests), _soundEngine(soundEngine)
{
}

void CDAsynchBufferLoader::main()
{
    _soundEngine->setAsynchLoadProgress(0.0f);
    if (!_loadRequests.empty()) {
        // Each request counts equally, whatever its file size: four requests advance the progress
        // by 0.25 each.
        float increment = 1.0f / float(_loadRequests.size());
        for (const CDBufferLoadRequest &request : _loadRequests) {
            _soundEngine->loadBuffer(request.soundId(), request.filePath());
            _soundEngine->setAsynchLoadProgress(_soundEngine->asynchLoadProgress() + increment);
        }
    }
    // Sets the end value exactly, since the added steps can miss 1.0 by rounding.
    _soundEngine->setAsynchLoadProgress(1.0f);
    CDNotificationCenter::defaultCenter()->postNotification(kCDN_AsynchLoadComplete);
    // Set last, when main() no longer needs the engine.
    finished_ = true;
}

} // namespace TernAudio
