/*
 * Replaces a file by filling a temporary one beside it and renaming that over the target, so
 * whoever opens the path gets either the old bytes or the new. Data and mode are flushed before
 * the rename, the folder after it. Failures end in fail(), which turns an errno value into text
 * and returns false for the caller to pass on.
 */
#include "fs/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

bool fail(std::string *error, const std::string &what, int err)
{
    if (error)
        *error = what + ": " + std::strerror(err);
    return false;
}

bool writeAll(int fd, const char *data, std::size_t size)
{
    // write may take fewer bytes than asked: if 4 of 10 are accepted, the next round sends 6 from
    // data + 4. An interrupted call wrote nothing and is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string directoryOf(const std::string &path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writeFileAtomically(const std::string &path, const void *data, std::size_t size, std::string *error,
                         unsigned mode)
{
    if (path.empty() || path.back() == '/')
        return fail(error, "\"" + path + "\"", EISDIR);
    if (!data && size > 0)
        return fail(error, path, EINVAL);

    // The temporary file must live in the target's directory so that the rename stays on one file system.
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(error, path, errno);

    // Holds the first failure, saved at once because close and unlink may overwrite errno. mkstemp
    // creates the file private to its owner, so fchmod sets the wanted mode while the file still
    // has its temporary name.
    int err = 0;
    if (!writeAll(fd, static_cast<const char *>(data), size))
        err = errno;
    else if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0)
        err = errno;
    // Closed on every path; close can itself report a late write error, which must stop the
    // rename.
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && std::rename(temp.data(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.data());
        return fail(error, path, err);
    }

    // Make the rename itself durable; a failure here no longer affects what readers see.
    flushToDisk(directoryOf(path));
    return true;
}

bool writeFileAtomically(const std::string &path, const std::string &data, std::string *error, unsigned mode)
{
    return writeFileAtomically(path, data.data(), data.size(), error, mode);
}

bool flushToDisk(const std::string &path, std::string *error)
{
    // Reading access is enough for fsync, and a folder cannot be opened for writing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(error, path, errno);
    int err = 0;
    // EINVAL: a filesystem with nothing to flush for this kind of file.
    if (::fsync(fd) != 0 && errno != EINVAL)
        err = errno;
    ::close(fd);
    return err == 0 || fail(error, path, err);
}

bool flushFileSystem(const std::string &path, std::string *error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, path, errno);
    // Any descriptor on the file system will do for syncfs, so `path` may be a file or a folder.
    const int err = ::syncfs(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err == 0 || fail(error, path, err);
}

} // namespace host
