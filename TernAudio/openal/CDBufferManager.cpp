#include "openal/CDBufferManager.h"

#include "openal/CDSoundEngine.h"

namespace TernAudio {

CDBufferManager::CDBufferManager(CDSoundEngine *theSoundEngine)
    : soundEngine(theSoundEngine)
{
    loadedBuffers.reserve(64);
}

int CDBufferManager::bufferForFile(const std::string &filePath, bool create)
{
    auto found = loadedBuffers.find(filePath);
    if (found != loadedBuffers.end()) {
        return found->second;
    }
    if (!create || !soundEngine) {
        return -1;
    }
    int soundId;
    if (!freedBuffers.empty()) {
        soundId = freedBuffers.back();
        freedBuffers.pop_back();
    } else {
        soundId = nextBufferId++;
    }
    if (soundEngine->loadBuffer(soundId, filePath)) {
        loadedBuffers[filePath] = soundId;
        return soundId;
    }
    freedBuffers.push_back(soundId);
    return -1;
}

void CDBufferManager::releaseBufferForFile(const std::string &filePath)
{
    int soundId = bufferForFile(filePath, false);
    if (soundId == -1) {
        return;
    }
    soundEngine->unloadBuffer(soundId);
    loadedBuffers.erase(filePath);
    freedBuffers.push_back(soundId);
}

} // namespace TernAudio
