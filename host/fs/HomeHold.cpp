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

bool HomeHold::take(const std::string &homeDir, std::string &message)
{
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
    if (g_handedDown >= 0) {
        if (sameFile(g_handedDown, path))
            fd = g_handedDown;
        else
            ::close(g_handedDown); // another home's: its starter holds that one itself
        g_handedDown = -1;
    }
    // Non-blocking: opening a FIFO put in the hold's place must not wait for a writer.
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
    const auto cannot = [&](const std::string &reason) {
        message = "cannot take the hold of the home " + home + ": " + path + ": " + reason;
        return false;
    };
    if (fd < 0)
        return cannot(std::strerror(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return cannot("not a regular file");
    }
    // A descriptor handed down shares its starter's lock, so locking it again succeeds.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int reason = errno;
        ::close(fd);
        if (reason != EWOULDBLOCK)
            return cannot(std::strerror(reason));
        message = "the home " + home + " is in use by another game; close that one, or give this one a home of "
                  "its own with --home DIR";
        return false;
    }
    g_held = fd;
    return true;
}

} // namespace host
