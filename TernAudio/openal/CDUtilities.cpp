/*
 * Turns a path relative to the application bundle into a full path by joining it to the bundle
 * directory and probing the result with stat.
 */
#include "openal/CDUtilities.h"

#include "fs/AppPaths.h"

#include <sys/stat.h>

namespace TernAudio {

std::string CDUtilities::fullPathFromRelativePath(const std::string &relPath)
{
    if (!relPath.empty() && relPath[0] == '/') {
        return relPath;
    }
    // The last component is the file name, the others the directory inside the bundle.
    size_t slash = relPath.find_last_of('/');
    std::string name = slash == std::string::npos ? relPath : relPath.substr(slash + 1);
    std::string directory = slash == std::string::npos ? std::string() : relPath.substr(0, slash);
    // An empty path, or one ending in a slash such as "sounds/", names no file and comes back
    // unchanged.
    if (name.empty()) {
        return relPath;
    }
    std::string candidate = host::AppPaths::bundleDir();
    if (!directory.empty()) {
        candidate += directory + "/";
    }
    candidate += name;
    struct stat info;
    return stat(candidate.c_str(), &info) == 0 ? candidate : relPath;
}

} // namespace TernAudio
