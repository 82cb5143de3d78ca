#include "fs/HomeHold.h"

#include "fs/AppPaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

int g_handedDown = -1; // the descriptor a starter handed down, -1 for none
int g_held = -1;       // open to the end of the process: closing it would free the home
HomeHold::LockFunction g_lock = ::flock;

bool sameFile(int fd, const std::string &path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

void HomeHold::readHandedDown()
{
    const char *text = std::getenv(kEnvironment);
    if (text && *text) {
        char *end = nullptr;
        errno = 0;
        const long fd = std::strtol(text, &end, 10);
        // Never the standard streams; and not open past exec, or a program the game opens (the desktop's
        // URL opener) would hold the home after the game ended.
        if (*end == '\0' && errno == 0 && fd > STDERR_FILENO && fd <= INT_MAX &&
            ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) == 0)
            g_handedDown = static_cast<int>(fd);
    }
    ::unsetenv(kEnvironment);
}

void HomeHold::setLockForTesting(LockFunction lock)
{
    g_lock = lock ? lock : ::flock;
}

bool HomeHold::take(const std::string &homeDir, std::string &message)
{
    message.clear();
    std::string home = homeDir.empty() ? "." : homeDir;
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    errno = 0;
    if (!makeDirectories(home)) {
        const int reason = errno;
        message = "the home " + home + " cannot be made: " +
                  (reason == 0 || reason == EEXIST ? std::string("it is not a folder") : std::strerror(reason));
        return false;
    }
    const std::string path = home + "/" + kFileName;
    int fd = -1;
    bool handedDown = false;
    if (g_handedDown >= 0) {
        if (sameFile(g_handedDown, path)) {
            fd = g_handedDown;
            handedDown = true;
        } else {
            ::close(g_handedDown); // another home's: its starter holds that one itself
        }
        g_handedDown = -1;
    }
    const auto cannot = [&](const std::string &reason) {
        message = "cannot take the hold of the home " + home + ": " + path + ": " + reason;
        return false;
    };
    // Non-blocking: opening a FIFO put in the hold's place must not wait for a writer.
    constexpr int kOpen = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (fd < 0) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | kOpen, 0644);
        int reason = errno;
        // A hold's file another user left (a game started with sudo) cannot be opened for writing, and need
        // not be: a descriptor open for reading takes the lock as well. Only in a home this user can write
        // and search: in one that cannot be written, or searched (no file in it opens at all, and there may
        // be no hold's file to speak of), the system's reason is the whole story.
        if (fd < 0 && reason == EACCES && ::faccessat(AT_FDCWD, home.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
            fd = ::open(path.c_str(), O_RDONLY | kOpen);
            reason = errno;
            if (fd < 0 && reason == EACCES)
                return cannot(std::string(std::strerror(reason)) + "; remove it once no game runs on that home");
        }
        if (fd < 0)
            return cannot(std::strerror(reason));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return cannot("not a regular file");
    }
    // A descriptor handed down shares its starter's lock, so locking it again succeeds.
    if (g_lock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        // No lock to be had on this file (a file system without locks, or a read-only descriptor where
        // its locks need a writable one): no way to tell whether another game runs, which is no reason
        // to refuse a start that ran before there was a hold. A handed-down descriptor's starter said so.
        if (reason != EWOULDBLOCK) {
            if (!handedDown)
                message = "cannot make sure no other game uses the home " + home + " (" + path + ": " +
                          std::strerror(reason) + "); this game runs all the same";
            return true;
        }
        message = "the home " + home + " is in use by another game; close that one, or give this one a home of "
                  "its own with --home DIR";
        return false;
    }
    g_held = fd;
    return true;
}

} // namespace host
