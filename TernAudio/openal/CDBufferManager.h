// Gives each effect file one buffer id of the sound engine, and reuses the ids of unloaded files.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "cocoa/CCObject.h"

namespace TernAudio {

class CDSoundEngine;

// Main thread only. Files are keyed by the path exactly as given.
class CDBufferManager : public tern2d::CCObject
{
public:
    // The engine is not retained and must outlive the manager.
    explicit CDBufferManager(CDSoundEngine *theSoundEngine);

    // The id of the file, loading it first when `create` is set and it is not loaded yet; -1 when it is
    // not loaded and either `create` is false or the load failed (the id then goes back to the free list).
    int bufferForFile(const std::string &filePath, bool create);
    // Unloads the file (stopping every source that plays it) and frees its id; an unknown file is ignored.
    void releaseBufferForFile(const std::string &filePath);

private:
    CDSoundEngine *soundEngine;
    std::unordered_map<std::string, int> loadedBuffers;
    // Reused last-freed first.
    std::vector<int> freedBuffers;
    int nextBufferId = 0;
};

} // namespace TernAudio
