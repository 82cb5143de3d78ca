// File lookup and whole-file reading: search paths, resolution directories, the filename lookup
// dictionary, the full-path cache, resource descrambling and single zip entries.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/CCTypeInfo.h"

namespace tern2d {

class CCArray;
class CCDictionary;

// One instance per process, made by sharedFileUtils() as the platform's subclass. The search lists, the
// lookup dictionary and the cache are changed on the main thread only; other threads may read files whose
// names are already absolute.
class CCFileUtils : public TypeInfo
{
public:
    // The descrambling table of this build. Resources are stored XORed with it (byte i with
    // sKey[i % 16]); the same operation restores them.
    static const unsigned char sKey[16];

    // The instance; the first call makes the platform's subclass and initialises it.
    static CCFileUtils *sharedFileUtils();
    // Deletes the instance; the next sharedFileUtils() starts afresh with the default lists.
    static void purgeFileUtils();

    virtual uint32_t getClassTypeInfo();
    virtual ~CCFileUtils();

    // Empties the full-path cache.
    virtual void purgeCachedEntries();

    // The whole file in a new buffer (release with delete[]), or null with *size 0. Only regular files
    // are read. When `descramble` is set and the director's switch is on, the bytes are descrambled
    // with sKey, restarting at index 0 for every file. A zero-length file gives a non-null buffer.
    virtual unsigned char *getFileData(const char *filename, const char *mode, unsigned long *size,
                                       bool descramble);
    // One entry of the archive at `zipFilePath` (taken as given, no search), uncompressed, in a new
    // buffer (delete[]); null with *size 0 when the archive or entry is missing, the entry reads short or
    // its checksum fails. Entry names compare case-sensitively. Never descrambled.
    virtual unsigned char *getFileDataFromZip(const char *zipFilePath, const char *filename,
                                              unsigned long *size);

    // The full path of `filename`, or the name itself when it is found nowhere. Absolute names come back
    // unchanged; successful lookups are cached under the name as requested.
    virtual std::string fullPathForFilename(const char *filename);

    // Loads a lookup dictionary from a property list with "metadata" → "version" 1 and "filenames";
    // any other file leaves the current dictionary as it was.
    virtual void loadFilenameLookupDictionaryFromFile(const char *filename);
    // Empties the cache and replaces the lookup dictionary (retained; null clears it).
    virtual void setFilenameLookupDictionary(CCDictionary *dict);

    // The directory part of `relativeFile` followed by the looked-up `filename`; no search. The text
    // lives until the current autorelease pool drains.
    virtual const char *fullPathFromRelativeFile(const char *filename, const char *relativeFile);

    // Resolution directories, tried inside each search path. Setting empties the cache, adds "/" to
    // each non-empty entry and appends "" when no entry was empty; adding appends as given.
    virtual void setSearchResolutionsOrder(const std::vector<std::string> &searchResolutionsOrder);
    virtual void addSearchResolutionsOrder(const char *order);
    virtual const std::vector<std::string> &getSearchResolutionsOrder();

    // Search paths, tried in order. Relative paths get the default root in front and every non-empty
    // path a trailing "/". Setting empties the cache and appends the default root unless listed; adding
    // and removing keep the cache, so names already resolved keep their paths.
    virtual void setSearchPaths(const std::vector<std::string> &searchPaths);
    virtual void addSearchPath(const char *path);
    virtual void removeSearchPath(const char *path);
    virtual const std::vector<std::string> &getSearchPaths();

    // The writable directory, ending in "/".
    virtual std::string getWritablePath() = 0;
    // True when the path names an existing file or directory (relative paths: in the bundle).
    virtual bool isFileExist(const std::string &path) = 0;
    virtual bool isAbsolutePath(const std::string &path);

    // A flag for scripts and game code; the engine itself does not consult it.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify();

    // Appends the default root to the search paths and "" to the resolution directories.
    virtual bool init();
    // The lookup dictionary's non-empty string for `filename`, else the name.
    virtual std::string getNewFilename(const char *filename);
    // The candidate searchPath + the name's directory + resolutionDirectory + the name's file part, or
    // "" when it does not exist.
    virtual std::string getPathForFilename(const std::string &filename, const std::string &resolutionDirectory,
                                           const std::string &searchPath);
    virtual std::string getFullPathForDirectoryAndFilename(const std::string &directory,
                                                           const std::string &filename);

    // Property lists, implemented by the platform's subclass. The readers return containers owned by
    // the caller (reference count 1): a dictionary or null, an array (empty when unreadable). writeToFile
    // replaces the file atomically and reports failure.
    virtual CCDictionary *createCCDictionaryWithContentsOfFile(const std::string &filename);
    virtual bool writeToFile(CCDictionary *dict, const std::string &fullPath);
    virtual CCArray *createCCArrayWithContentsOfFile(const std::string &filename);

protected:
    CCFileUtils();

    // Prefixes relative paths with the default root and appends "/" to non-empty results.
    std::string normaliseSearchPath(const char *path);
    // Logs, once per name, a name that resolved nowhere.
    void reportMissing(const std::string &filename);

    CCDictionary *filenameLookupDict;
    std::vector<std::string> searchResolutionsOrder;
    std::vector<std::string> searchPaths;
    std::string defaultResourceRootPath;
    std::map<std::string, std::string> fullPathCache;

    static CCFileUtils *s_sharedFileUtils;
    static bool s_bPopupNotify;

private:
    std::mutex missingMutex; // the missing-name set is the one piece of lookup state other threads touch
    std::set<std::string> reportedMissing;
};

} // namespace tern2d
