// File lookup on Linux: relative directories live in the app's bundle directory, absolute ones are
// ordinary paths; property lists are XML files.
#pragma once

#include "platform/CCFileUtils.h"

namespace tern2d {

class CCFileUtilsLinux : public CCFileUtils
{
public:
    // Documents/ of the app's home directory (created on demand), ending in "/".
    virtual std::string getWritablePath();
    // "" is false; an absolute path is checked as it stands; a relative one inside the bundle directory.
    // Directories count as existing.
    virtual bool isFileExist(const std::string &path);
    virtual bool isAbsolutePath(const std::string &path);
    // The joined path when it exists (absolute directory) or the bundle's copy of it (relative directory);
    // otherwise "".
    virtual std::string getFullPathForDirectoryAndFilename(const std::string &directory,
                                                           const std::string &filename);

    virtual CCDictionary *createCCDictionaryWithContentsOfFile(const std::string &filename);
    virtual bool writeToFile(CCDictionary *dict, const std::string &fullPath);
    virtual CCArray *createCCArrayWithContentsOfFile(const std::string &filename);

private:
    CCFileUtilsLinux() {}
    friend class CCFileUtils;
};

} // namespace tern2d
