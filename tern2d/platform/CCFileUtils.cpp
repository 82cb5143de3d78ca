/*
 * Reads whole files and zip entries into heap buffers and turns resource names into full paths. A
 * relative name goes through the lookup dictionary, then the search paths are tried in order, each
 * with the resolution directories in order; the first existing file wins and is cached under the
 * name that was asked for. Replacing a list or the dictionary clears that cache. getFileData
 * resolves its name this way, while getFileDataFromZip opens the zip path as given.
 */
#include "platform/CCFileUtils.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <sys/stat.h>
#include <typeinfo>

#include <minizip/unzip.h>

#include "CCDirector.h"
#include "cocoa/CCArray.h"
#include "cocoa/CCDictionary.h"
#include "cocoa/CCString.h"
#include "platform/CCCommon.h"
#include "platform/CCPlatformMacros.h"
#include "script_support/CCScriptSupport.h"

namespace tern2d {

// Resources prepared for this build are scrambled with exactly this table.
const unsigned char CCFileUtils::sKey[16] = {
    0x5a, 0x3c, 0x91, 0xe7, 0x2b, 0xd4, 0x68, 0x0f, 0xb3, 0x47, 0xc9, 0x1e, 0x85, 0x72, 0xf6, 0xad,
};

CCFileUtils *CCFileUtils::s_sharedFileUtils = nullptr;
// Static, so the setting outlives purgeFileUtils.
bool CCFileUtils::s_bPopupNotify = true;

CCFileUtils::CCFileUtils() : filenameLookupDict(nullptr) {}

CCFileUtils::~CCFileUtils()
{
    CCScriptEngineManager::notifyDestroyed(this);
    CC_SAFE_RELEASE(filenameLookupDict);
}

void CCFileUtils::purgeFileUtils()
{
    // Pointers to the shared object taken earlier dangle after this. Resetting the static makes a
    // second purge a delete of null, which does nothing.
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

uint32_t CCFileUtils::getClassTypeInfo()
{
    // Hashed once and kept. The type name is chosen by the compiler, so the id should not be
    // stored or compared between differently built programs.
    static const uint32_t id = ccTypeNameHash(typeid(CCFileUtils).name());
    return id;
}

bool CCFileUtils::init()
{
    // The root path is copied here, so it has to be set before init runs.
    searchPaths.push_back(defaultResourceRootPath);
    // The empty entry finds files that lie directly in a search path. With no entry at all, the
    // inner loop of fullPathForFilename would not run and no relative name would resolve.
    searchResolutionsOrder.push_back("");
    return true;
}

void CCFileUtils::purgeCachedEntries()
{
    // Cached hits are returned without looking at the disk, so call this when files have been
    // moved or removed.
    fullPathCache.clear();
}

// ---- reading ----

unsigned char *CCFileUtils::getFileData(const char *filename, const char *mode, unsigned long *size,
                                        bool descramble)
{
    // Cleared first, so the failure returns below leave a size of 0 beside the null.
    if (size)
        *size = 0;
    if (!filename || !mode)
        return nullptr;

    // An unresolved name comes back unchanged, so fopen then tries it against the working
    // directory.
    const std::string fullPath = fullPathForFilename(filename);
    FILE *fp = std::fopen(fullPath.c_str(), mode);
    if (!fp)
        return nullptr;

    // A directory opens for reading on Linux but has no contents to give; only regular files are read.
    struct stat st;
    if (::fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(fp);
        return nullptr;
    }
    long length = -1;
    if (std::fseek(fp, 0, SEEK_END) == 0)
        length = std::ftell(fp);
    if (length < 0 || std::fseek(fp, 0, SEEK_SET) != 0) {
        std::fclose(fp);
        return nullptr;
    }
    // An empty file gives a non-null buffer with size 0, which tells it apart from a failure. No
    // terminator is added, so text has to be used with its size; the caller frees the buffer with
    // delete[].
    unsigned char *buffer = new (std::nothrow) unsigned char[static_cast<size_t>(length)];
    if (!buffer) {
        std::fclose(fp);
        return nullptr;
    }
    // The count actually read, not the measured length, bounds the loop below and is the size
    // reported.
    const size_t read = std::fread(buffer, 1, static_cast<size_t>(length), fp);
    std::fclose(fp);

    if (descramble && CCDirector::sharedDirector()->isNeedEncrypt()) {
        // The mask repeats the 16-byte table: byte 16 uses entry 0 again, byte 17 entry 1. This
        // depends on the table length being a power of two. XOR undoes itself, so the same loop
        // would also scramble.
        for (size_t i = 0; i < read; ++i)
            buffer[i] ^= sKey[i & 15];
    }
    if (size)
        *size = read;
    return buffer;
}

unsigned char *CCFileUtils::getFileDataFromZip(const char *zipFilePath, const char *filename,
                                               unsigned long *size)
{
    if (size)
        *size = 0;
    if (!zipFilePath || !filename || !*zipFilePath)
        return nullptr;

    unzFile zip = unzOpen(zipFilePath);
    if (!zip)
        return nullptr;

    unsigned char *buffer = nullptr;
    unz_file_info info;
    // The 1 asks for a case-sensitive match. The chain stops at the first failure with the buffer
    // still null, so the entry is closed just where it was opened.
    if (unzLocateFile(zip, filename, 1) == UNZ_OK &&
        unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        unzOpenCurrentFile(zip) == UNZ_OK) {
        const unsigned long expected = info.uncompressed_size;
        buffer = new (std::nothrow) unsigned char[expected];
        unsigned long total = 0;
        bool failed = buffer == nullptr;
        while (!failed && total < expected) {
            // The read call reports its byte count as an int, so a request must stay below 2^31.
            // An entry of 1.5 GiB takes at least two rounds.
            const unsigned long chunk = std::min<unsigned long>(expected - total, 1u << 30);
            const int n = unzReadCurrentFile(zip, buffer + total, static_cast<unsigned>(chunk));
            // Zero means the data ended and a negative value is an error; either leaves the total
            // short, and the check after closing rejects the entry.
            if (n <= 0)
                break;
            total += static_cast<unsigned long>(n);
        }
        // The entry must give exactly its declared size, and closing checks its CRC once it was read whole.
        const int closed = unzCloseCurrentFile(zip);
        if (failed || total != expected || closed != UNZ_OK) {
            // The caller gets the whole entry or null, never a part. delete[] also accepts the
            // null of a failed allocation.
            delete[] buffer;
            buffer = nullptr;
        } else if (size) {
            *size = expected;
        }
    }
    unzClose(zip);
    return buffer;
}

// ---- resolution ----

std::string CCFileUtils::getNewFilename(const char *filename)
{
    if (!filename)
        return std::string();
    if (filenameLookupDict) {
        // The key is the full name as passed, directory included. A value that is missing, empty
        // or not a string leaves the name as it is, and a mapped name is not looked up again.
        const CCString *mapped = dynamic_cast<CCString *>(filenameLookupDict->objectForKey(filename));
        if (mapped && mapped->length() > 0)
            return mapped->getCString();
    }
    return filename;
}

std::string CCFileUtils::getPathForFilename(const std::string &filename, const std::string &resolutionDirectory,
                                            const std::string &searchPath)
{
    std::string directory;
    std::string file = filename;
    // The slash stays with the directory: "ui/bg.png" splits into "ui/" and "bg.png". A name
    // without a slash keeps an empty directory.
    const std::string::size_type slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        directory = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    // The resolution directory goes after the name's own directory: res/ + ui/ + hd/ + bg.png.
    return getFullPathForDirectoryAndFilename(searchPath + directory + resolutionDirectory, file);
}

std::string CCFileUtils::getFullPathForDirectoryAndFilename(const std::string &directory,
                                                            const std::string &filename)
{
    const std::string path = directory + filename;
    // The empty string means not found, and fullPathForFilename moves on to the next candidate
    // when it sees one.
    return isFileExist(path) ? path : std::string();
}

std::string CCFileUtils::fullPathForFilename(const char *filename)
{
    if (!filename)
        return std::string();
    // Absolute names bypass the dictionary, the cache and the existence check.
    if (isAbsolutePath(filename))
        return filename;

    // Keyed by the name before mapping, so a hit skips the dictionary too. That is why a new
    // dictionary has to clear the cache.
    auto cached = fullPathCache.find(filename);
    if (cached != fullPathCache.end())
        return cached->second;

    const std::string newName = getNewFilename(filename);
    // With paths A/ and B/ and resolutions hd/ and empty, bg.png is tried as A/hd/bg.png,
    // A/bg.png, B/hd/bg.png, B/bg.png. An earlier search path therefore beats a preferred
    // resolution in a later one.
    for (const std::string &searchPath : searchPaths) {
        for (const std::string &resolution : searchResolutionsOrder) {
            const std::string fullPath = getPathForFilename(newName, resolution, searchPath);
            if (!fullPath.empty()) {
                fullPathCache[filename] = fullPath;
                return fullPath;
            }
        }
    }
    // Not cached: a file that appears later (a downloaded patch) is found on the next call.
    reportMissing(filename);
    return filename;
}

// Debug builds only: release builds keep the engine's silence on failed lookups. Missing names are often
// probes (an optional patch file), so each is reported once rather than on every call.
void CCFileUtils::reportMissing(const std::string &filename)
{
#ifndef NDEBUG
    std::lock_guard<std::mutex> lock(missingMutex);
    // insert reports true just for a name not yet in the set, which limits the log to one line per
    // name.
    if (reportedMissing.insert(filename).second)
        CCLog("CCFileUtils: \"%s\" is not in any search path", filename.c_str());
#else
    (void)filename;
#endif
}

// Puts the name beside the other file without checking that it exists: "bg.png" relative to
// "ui/menu.plist" gives "ui/bg.png". The returned pointer belongs to the string object made here,
// so copy the text if it is needed for longer.
const char *CCFileUtils::fullPathFromRelativeFile(const char *filename, const char *relativeFile)
{
    std::string relative = relativeFile ? relativeFile : "";
    const std::string::size_type slash = relative.find_last_of('/');
    relative = slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
    return CCString::create(relative + getNewFilename(filename))->getCString();
}

bool CCFileUtils::isAbsolutePath(const std::string &path)
{
    return !path.empty() && path[0] == '/';
}

// ---- lookup dictionary ----

void CCFileUtils::setFilenameLookupDictionary(CCDictionary *dict)
{
    fullPathCache.clear();
    // Retained before the old one is released, so that passing the current dictionary again cannot
    // destroy it. Null is accepted and turns the mapping off.
    CC_SAFE_RETAIN(dict);
    CC_SAFE_RELEASE(filenameLookupDict);
    filenameLookupDict = dict;
}

void CCFileUtils::loadFilenameLookupDictionaryFromFile(const char *filename)
{
    // A null name yields an empty path and ends at the check below.
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty())
        return;
    CCDictionary *dict = createCCDictionaryWithContentsOfFile(fullPath);
    if (!dict)
        return;
    CCDictionary *metadata = dynamic_cast<CCDictionary *>(dict->objectForKey("metadata"));
    const CCString *version = metadata ? dynamic_cast<CCString *>(metadata->objectForKey("version")) : nullptr;
    // Any other version leaves the current mapping in place. With version 1 but no "filenames"
    // dictionary the cast gives null, which removes the mapping.
    if (version && version->intValue() == 1)
        setFilenameLookupDictionary(dynamic_cast<CCDictionary *>(dict->objectForKey("filenames")));
    // Drops the reference received from the loader; the inner dictionary survives because the
    // setter retained it.
    dict->release();
}

// ---- search lists ----

std::string CCFileUtils::normaliseSearchPath(const char *path)
{
    // With the root "res/", "hd" becomes "res/hd/" and "/data/patch" becomes "/data/patch/"; null
    // or empty gives the root itself. The closing slash matters because paths are later joined by
    // plain concatenation.
    std::string result = path ? path : "";
    if (!isAbsolutePath(result))
        result = defaultResourceRootPath + result;
    if (!result.empty() && result.back() != '/')
        result += '/';
    return result;
}

void CCFileUtils::setSearchPaths(const std::vector<std::string> &paths)
{
    fullPathCache.clear();
    searchPaths.clear();
    bool listsDefaultRoot = false;
    for (const std::string &path : paths) {
        const std::string normalised = normaliseSearchPath(path.c_str());
        // When the root ends in a slash, an empty entry normalises to it, which lets a caller rank
        // the root anywhere in the list.
        if (normalised == defaultResourceRootPath)
            listsDefaultRoot = true;
        searchPaths.push_back(normalised);
    }
    // The root is kept as the last resort, so files there are still found when the caller lists
    // other places only.
    if (!listsDefaultRoot)
        searchPaths.push_back(defaultResourceRootPath);
}

void CCFileUtils::addSearchPath(const char *path)
{
    // The cache can stay: the new path ranks last and cannot outrank a hit already stored, and
    // misses are not cached.
    searchPaths.push_back(normaliseSearchPath(path));
}

void CCFileUtils::removeSearchPath(const char *path)
{
    // Normalised like the stored entries, so "hd" and "hd/" name the same one. If a path was added
    // twice, the first copy goes and the other stays.
    const std::string normalised = normaliseSearchPath(path);
    for (auto it = searchPaths.begin(); it != searchPaths.end(); ++it) {
        if (*it == normalised) {
            searchPaths.erase(it);
            return;
        }
    }
}

const std::vector<std::string> &CCFileUtils::getSearchPaths()
{
    // This is the live list, so copy it before calling a method that changes the paths while you
    // iterate.
    return searchPaths;
}

void CCFileUtils::setSearchResolutionsOrder(const std::vector<std::string> &order)
{
    fullPathCache.clear();
    searchResolutionsOrder.clear();
    bool listsEmpty = false;
    // Taken by value because the slash is appended to it: "hd" is stored as "hd/". The empty test
    // comes first, since back() on an empty string is undefined.
    for (std::string directory : order) {
        if (directory.empty())
            listsEmpty = true;
        else if (directory.back() != '/')
            directory += '/';
        searchResolutionsOrder.push_back(directory);
    }
    // Keeps the plain directory as a fallback for files that have no variant in a resolution
    // directory.
    if (!listsEmpty)
        searchResolutionsOrder.push_back("");
}

void CCFileUtils::addSearchResolutionsOrder(const char *order)
{
    searchResolutionsOrder.push_back(order ? order : "");
}

const std::vector<std::string> &CCFileUtils::getSearchResolutionsOrder()
{
    return searchResolutionsOrder;
}

// ---- other ----

void CCFileUtils::setPopupNotify(bool notify)
{
    s_bPopupNotify = notify;
}

bool CCFileUtils::isPopupNotify()
{
    return s_bPopupNotify;
}

CCDictionary *CCFileUtils::createCCDictionaryWithContentsOfFile(const std::string &)
{
    // With this null, loadFilenameLookupDictionaryFromFile returns before it touches the current
    // mapping.
    return nullptr;
}

bool CCFileUtils::writeToFile(CCDictionary *, const std::string &)
{
    return false;
}

CCArray *CCFileUtils::createCCArrayWithContentsOfFile(const std::string &)
{
    return nullptr;
}

} // namespace tern2d
