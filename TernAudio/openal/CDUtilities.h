// File path resolution for audio files.
#pragma once

#include <string>

namespace TernAudio {

class CDUtilities
{
public:
    // An absolute path is returned unchanged. A relative one names a resource of the application bundle
    // ("sounds/hit.wav" is hit.wav in the bundle's sounds directory): its bundle path when that file
    // exists, otherwise the path unchanged.
    static std::string fullPathFromRelativePath(const std::string &relPath);
};

} // namespace TernAudio
