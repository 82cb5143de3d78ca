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
    return host::AppPaths::documentsDir() + root + "/";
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        if (errno != ENOENT) {
            warn(path + ": " + std::strerror(errno));
            return Outcome::Failed;
        }
        return replaceFileLocked(root, file, header + row) ? Outcome::Created : Outcome::Failed;
    }

    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        warn(path + ": not a file");
        return Outcome::Failed;
    }
    // One write(2) per row: a process killed around it leaves the whole line or none of it.
    ssize_t written;
    do {
        written = ::write(fd, row.data(), row.size());
    } while (written < 0 && errno == EINTR);
    Outcome outcome = Outcome::Appended;
    if (written != static_cast<ssize_t>(row.size())) {
        // A part of a line would join the next row: cut the file back to where it was.
        warn(path + ": short write");
        if (written > 0 && ::ftruncate(fd, st.st_size) != 0)
            warn(path + ": cannot cut back a partial row");
        outcome = Outcome::Failed;
    }
    ::close(fd);
    return outcome;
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
    std::string error;
    if (!host::writeFileAtomically(dir + file, content, &error)) {
        warn(error);
        return false;
    }
    return true;
}
