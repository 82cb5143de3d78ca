#include "VeskAnalysis_SDKDemo/LogFileStore.h"

#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

void warn(const std::string &what)
{
    std::fprintf(stderr, "rvx: record lost: %s\n", what.c_str());
}

// A root name is one folder name: separators and dot names would leave Documents.
bool isSafeName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Open append descriptors by path; only touched with the owning root's lock held, and the map itself
// under its own lock.
std::mutex s_descriptorMutex;
std::map<std::string, int> *s_descriptors = new std::map<std::string, int>();

int cachedDescriptor(const std::string &path)
{
    std::lock_guard<std::mutex> lock(s_descriptorMutex);
    const auto it = s_descriptors->find(path);
    return it == s_descriptors->end() ? -1 : it->second;
}

void rememberDescriptor(const std::string &path, int fd)
{
    std::lock_guard<std::mutex> lock(s_descriptorMutex);
    (*s_descriptors)[path] = fd;
}

void forgetDescriptor(const std::string &path)
{
    std::lock_guard<std::mutex> lock(s_descriptorMutex);
    const auto it = s_descriptors->find(path);
    if (it != s_descriptors->end()) {
        ::close(it->second);
        s_descriptors->erase(it);
    }
}

} // namespace

std::mutex &LogFileStore::rootLock(const std::string &root)
{
    static std::mutex mapMutex;
    // Never destroyed: a writer on another thread may still take a root's lock while the process exits.
    static auto *locks = new std::map<std::string, std::unique_ptr<std::mutex>>();
    std::lock_guard<std::mutex> lock(mapMutex);
    std::unique_ptr<std::mutex> &entry = (*locks)[root];
    if (!entry)
        entry = std::make_unique<std::mutex>();
    return *entry;
}

std::string LogFileStore::rootDir(const std::string &root)
{
    // Built, not created: the writers create what they need when they make a file.
    return host::AppPaths::homeDir() + "Documents/" + root + "/";
}

std::string LogFileStore::logDir(const std::string &root)
{
    return rootDir(root) + "Log/";
}

LogFileStore::Outcome LogFileStore::writeRecord(const std::string &root, const std::string &file,
                                                const std::string &header, const std::string &row)
{
    std::lock_guard<std::mutex> lock(rootLock(root));
    return writeRecordLocked(root, file, header, row);
}

LogFileStore::Outcome LogFileStore::writeRecordLocked(const std::string &root, const std::string &file,
                                                      const std::string &header, const std::string &row)
{
    if (!isSafeName(root) || !isSafeName(file)) {
        warn("bad log name");
        return Outcome::Failed;
    }
    const std::string path = logDir(root) + file;
    struct stat st;
    int fd = cachedDescriptor(path);
    // A kept descriptor whose file has lost its last name (removed behind the writers' back) is stale.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_nlink == 0)) {
        forgetDescriptor(path);
        fd = -1;
    }
    if (fd < 0) {
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            if (errno != ENOENT) {
                warn(path + ": " + std::strerror(errno));
                return Outcome::Failed;
            }
            return replaceFileLocked(root, file, header + row) ? Outcome::Created : Outcome::Failed;
        }
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            warn(path + ": not a file");
            return Outcome::Failed;
        }
        rememberDescriptor(path, fd);
    }
    // One write(2) per row: a process killed around it leaves the whole line or none of it.
    ssize_t written;
    do {
        written = ::write(fd, row.data(), row.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(row.size())) {
        // A part of a line would join the next row: cut the file back to where it was.
        warn(path + ": short write");
        if (written > 0 && ::ftruncate(fd, st.st_size) != 0)
            warn(path + ": cannot cut back a partial row");
        forgetDescriptor(path);
        return Outcome::Failed;
    }
    return Outcome::Appended;
}

bool LogFileStore::replaceFileLocked(const std::string &root, const std::string &file, const std::string &content)
{
    if (!isSafeName(root) || !isSafeName(file))
        return false;
    const std::string dir = logDir(root);
    if (!host::makeDirectories(dir)) {
        warn(dir + ": cannot create");
        return false;
    }
    forgetDescriptor(dir + file);
    std::string error;
    if (!host::writeFileAtomically(dir + file, content, &error)) {
        warn(error);
        return false;
    }
    return true;
}

void LogFileStore::closeDescriptorsLocked(const std::string &root)
{
    const std::string prefix = logDir(root);
    std::lock_guard<std::mutex> lock(s_descriptorMutex);
    for (auto it = s_descriptors->begin(); it != s_descriptors->end();) {
        if (it->first.compare(0, prefix.size(), prefix) == 0) {
            ::close(it->second);
            it = s_descriptors->erase(it);
        } else {
            ++it;
        }
    }
}
