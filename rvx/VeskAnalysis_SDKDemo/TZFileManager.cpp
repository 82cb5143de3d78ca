/*
 * Turns a root's live Log folder into a named batch, packs the batch into an archive beside it,
 * and deletes what is no longer needed. The calls build on each other through the disk alone:
 * reName creates the folder that zipFile reads, and removeFile takes it away once the archive
 * exists. Only reName takes the root's writer lock, since it moves the folder that writers append
 * to. Failures come back as false.
 */
#include "VeskAnalysis_SDKDemo/TZFileManager.h"

#include "VeskAnalysis_SDKDemo/LogFileStore.h"
#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include "zip/ZipWriter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

bool isPlainName(const std::string &name)
{
    // Names are appended to the root's path, so an empty one would make removeFile delete the
    // whole root, and ".." its parent.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

bool TZFileManager::reName(const std::string &name, const std::string &root)
{
    if (!isPlainName(name))
        return false;
    const std::string from = LogFileStore::logDir(root);
    const std::string to = LogFileStore::rootDir(root) + name;
    // Writers hold the same lock, and their kept descriptors are closed before the move, so no row is
    // appended to a batch that has already been moved away.
    std::lock_guard<std::mutex> lock(LogFileStore::rootLock(root));
    LogFileStore::closeDescriptorsLocked(root);
    std::error_code error;
    // The path's last character, its trailing slash, is cut off. A missing Log folder is reported
    // through the error code and gives false.
    std::filesystem::rename(from.substr(0, from.size() - 1), to, error);
    if (error) {
        std::fprintf(stderr, "Unable to move file: %s\n", error.message().c_str());
        return false;
    }
    return true;
}

bool TZFileManager::zipFile(const std::string &name, const std::string &root)
{
    if (!isPlainName(name))
        return false;
    const std::string batch = LogFileStore::rootDir(root) + name + "/";
    std::vector<host::ZipEntrySource> entries;
    if (DIR *listing = ::opendir(batch.c_str())) {
        while (const dirent *entry = ::readdir(listing)) {
            const std::string file = entry->d_name;
            struct stat st;
            // More than four characters leaves out a file called just ".log" and keeps the
            // subtraction from wrapping.
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".log") == 0 &&
                ::lstat((batch + file).c_str(), &st) == 0 && S_ISREG(st.st_mode))
                entries.push_back({file, batch + file});
        }
        ::closedir(listing);
    } else {
        return false;
    }
    // readdir promises no order; sorting by name makes the entry order repeatable.
    std::sort(entries.begin(), entries.end(),
              [](const host::ZipEntrySource &a, const host::ZipEntrySource &b) { return a.name < b.name; });
    std::string error;
    if (!host::writeZipArchive(LogFileStore::rootDir(root) + name + ".zip", entries, &error)) {
        // The writer's reason names paths, which hold the app key: only the redacted name is logged.
        std::fprintf(stderr, "rvx: batch %s/%s not packed\n", root.c_str(), TZFileUploadService::loggedName(name).c_str());
        return false;
    }
    return true;
}

bool TZFileManager::removeFile(const std::string &name, const std::string &root)
{
    if (!isPlainName(name))
        return false;
    std::error_code error;
    // A path that does not exist is no error for remove_all, so removing something already gone
    // returns true.
    std::filesystem::remove_all(LogFileStore::rootDir(root) + name, error);
    if (error) {
        std::fprintf(stderr, "Unable to delete file: %s\n", error.message().c_str());
        return false;
    }
    return true;
}
