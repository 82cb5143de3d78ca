/*
 * Finds files and reads and writes property lists. Relative paths are joined to the bundle
 * directory, absolute ones are taken as they stand, and a missing file gives an empty string or
 * false. Reading a list first resolves its name through the shared instance, then keeps the parsed
 * root only if it has the wanted type.
 */
#include "platform/linux/CCFileUtilsLinux.h"

#include <sys/stat.h>

#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "platform/CCCommon.h"
#include "platform/linux/CCPlistFile.h"

namespace tern2d {
namespace {

bool pathExists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The bundle's copy of `filename` in the bundle-relative `directory`, or "" when there is none.
std::string bundlePath(const std::string &directory, const std::string &filename)
{
    if (filename.empty())
        return std::string();
    // Plain concatenation with no separator added, so a non-empty directory must bring its own
    // trailing slash.
    const std::string path = host::AppPaths::bundleDir() + directory + filename;
    return pathExists(path) ? path : std::string();
}

} // namespace

// The platform's subclass is chosen here, the one place that knows which platform this is.
CCFileUtils *CCFileUtils::sharedFileUtils()
{
    if (!s_sharedFileUtils) {
        s_sharedFileUtils = new CCFileUtilsLinux();
        s_sharedFileUtils->init();
    }
    return s_sharedFileUtils;
}

std::string CCFileUtilsLinux::getWritablePath()
{
    return host::AppPaths::documentsDir();
}

bool CCFileUtilsLinux::isAbsolutePath(const std::string &path)
{
    return !path.empty() && path[0] == '/';
}

bool CCFileUtilsLinux::isFileExist(const std::string &path)
{
    if (path.empty())
        return false;
    if (path[0] == '/')
        return pathExists(path);
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return !bundlePath("", path).empty();
    // "fonts/a.ttf" splits into "fonts/" and "a.ttf"; a relative path ending in a slash leaves an
    // empty filename and so counts as missing.
    return !bundlePath(path.substr(0, slash + 1), path.substr(slash + 1)).empty();
}

std::string CCFileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string &directory,
                                                                 const std::string &filename)
{
    if (!directory.empty() && directory[0] == '/') {
        const std::string path = directory + filename;
        return pathExists(path) ? path : std::string();
    }
    return bundlePath(directory, filename);
}

CCDictionary *CCFileUtilsLinux::createCCDictionaryWithContentsOfFile(const std::string &filename)
{
    const std::string fullPath = sharedFileUtils()->fullPathForFilename(filename.c_str());
    CCObject *root = ccPlistReadFile(fullPath);
    CCDictionary *dict = dynamic_cast<CCDictionary *>(root);
    // A root of another type, such as an array, is released here because the caller gets only null
    // and could not free it.
    if (!dict && root)
        root->release();
    return dict;
}

CCArray *CCFileUtilsLinux::createCCArrayWithContentsOfFile(const std::string &filename)
{
    const std::string fullPath = sharedFileUtils()->fullPathForFilename(filename.c_str());
    CCObject *root = ccPlistReadFile(fullPath);
    CCArray *array = dynamic_cast<CCArray *>(root);
    if (array)
        return array;
    if (root)
        root->release();
    // Unlike the dictionary reader this never returns null: a failed read looks the same as an
    // empty list.
    return new CCArray();
}

bool CCFileUtilsLinux::writeToFile(CCDictionary *dict, const std::string &fullPath)
{
    std::string text;
    // The whole text is built in memory first, so a dictionary that cannot be serialized leaves an
    // existing file untouched.
    if (!ccPlistSerialize(dict, text)) {
        CCLog("CCFileUtils: cannot write \"%s\": the dictionary nests too deeply", fullPath.c_str());
        return false;
    }
    std::string error;
    if (!host::writeFileAtomically(fullPath, text, &error)) {
        CCLog("CCFileUtils: cannot write %s", error.c_str());
        return false;
    }
    return true;
}

} // namespace tern2d
