/*
 * Resolves the bundle, home and settings-file paths from three strings guarded by one mutex.
 * Defaults are filled in by set(), or by a getter that finds its string still empty. Directories
 * pass through absolute(), so a getter can append a relative name directly. Subdirectory paths are
 * built under the lock but made on disk after it is released.
 */
#include "fs/AppPaths.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

std::mutex g_mutex;
std::string g_bundle; // empty until set or first asked
std::string g_home;
std::string g_infoPlist; // empty: the bundle's own

std::string currentDirectory()
{
    std::string buffer(4096, '\0');
    if (!::getcwd(&buffer[0], buffer.size()))
        return "/";
    // getcwd ends its text with a NUL; without this cut the padding would stay in the string and
    // hide whatever is appended from c_str().
    buffer.resize(buffer.find('\0'));
    return buffer;
}

std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// From /opt/app, "./data" gives "/opt/app/data/", while "." and "" both give "/opt/app/". Any ".."
// parts are kept as they are.
std::string absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return withSlash(path);
    std::string rel = path;
    while (rel.compare(0, 2, "./") == 0)
        rel.erase(0, 2);
    if (rel == ".")
        rel.clear();
    return withSlash(withSlash(currentDirectory()) + rel);
}

std::string defaultHome()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return std::string(data) + "/vantor";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/vantor";
}

// The caller must hold g_mutex, which is not recursive, so code already under the lock calls this
// and not homeDir().
std::string homeLocked()
{
    if (g_home.empty())
        g_home = absolute(defaultHome());
    return g_home;
}

std::string homeSubdirectory(const char *relative)
{
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        dir = homeLocked() + relative;
    }
    makeDirectories(dir);
    return dir;
}

} // namespace

void AppPaths::set(const std::string &bundleDir, const std::string &homeDir)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_bundle = absolute(bundleDir.empty() ? currentDirectory() : bundleDir);
    g_home = absolute(homeDir.empty() ? defaultHome() : homeDir);
    g_infoPlist.clear();
}

std::string AppPaths::bundleDir()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_bundle.empty())
        g_bundle = absolute(currentDirectory());
    return g_bundle;
}

std::string AppPaths::homeDir()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return homeLocked();
}

void AppPaths::setInfoPlist(const std::string &path)
{
    std::string file;
    if (!path.empty()) {
        file = absolute(path);
        file.pop_back(); // a file, not a directory: no trailing "/"
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_infoPlist = file;
}

std::string AppPaths::infoPlistPath()
{
    {
        // This lock ends with its block because bundleDir() takes the same mutex; holding it until
        // then would deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_infoPlist.empty())
            return g_infoPlist;
    }
    return bundleDir() + "Info.plist";
}

std::string AppPaths::documentsDir() { return homeSubdirectory("Documents/"); }
std::string AppPaths::cachesDir() { return homeSubdirectory("Library/Caches/"); }
std::string AppPaths::preferencesDir() { return homeSubdirectory("Library/Preferences/"); }

bool makeDirectories(const std::string &path)
{
    if (path.empty())
        return false;
    // Create each prefix ending before a "/", then the whole path.
    for (std::string::size_type i = 1; i <= path.size(); ++i) {
        // "/a/b/" makes "/a", "/a/b" and "/a/b/" in turn; starting at 1 skips the empty prefix
        // before a leading slash.
        if (i < path.size() && path[i] != '/')
            continue;
        const std::string prefix = path.substr(0, i);
        if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    // mkdir also answers EEXIST for a regular file, so only this check proves that a directory is
    // there.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace host
