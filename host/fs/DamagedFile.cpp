#include "fs/DamagedFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {
namespace {

namespace fs = std::filesystem;

const char kSuffix[] = ".damaged-";

// The numbers of the copies kept beside `path`, lowest first.
std::vector<std::uint64_t> copyNumbers(const fs::path &path)
{
    const std::string prefix = path.filename().string() + kSuffix;
    std::vector<std::uint64_t> numbers;
    std::error_code ignored;
    fs::path dir = path.parent_path();
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const char *first = name.data() + prefix.size();
        const char *last = name.data() + name.size();
        std::uint64_t n = 0;
        // Digits only and no leading zero: each number has one name.
        if (*first == '0' || last - first > 18)
            continue;
        const std::from_chars_result read = std::from_chars(first, last, n);
        if (read.ec == std::errc() && read.ptr == last)
            numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string copyName(const std::string &path, std::uint64_t n)
{
    return path + kSuffix + std::to_string(n);
}

// Renames without replacing a file already at `to` (a copy made at the same moment by another process).
int renameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace: the number was free a moment ago.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// What stands at a path in place of a regular file.
const char *kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISLNK(mode))
        return "a symbolic link";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

} // namespace

StoredFileRead readStoredFile(const std::string &path, std::string (*refuseSize)(std::uint64_t), std::string &text,
                              std::string &why)
{
    text.clear();
    why.clear();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return StoredFileRead::Absent;
        why = std::strerror(errno);
        return StoredFileRead::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = kindOf(st.st_mode);
        return StoredFileRead::NotAFile;
    }
    // Something put in the file's place since the lstat is not followed (a link) nor waited on (a FIFO).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return StoredFileRead::Absent;
        if (err == ELOOP) {
            why = kindOf(S_IFLNK);
            return StoredFileRead::NotAFile;
        }
        why = std::strerror(err);
        return StoredFileRead::Unreadable;
    }
    StoredFileRead result = StoredFileRead::Read;
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        result = StoredFileRead::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        why = kindOf(st.st_mode);
        result = StoredFileRead::NotAFile;
    } else if (!(why = refuseSize(static_cast<std::uint64_t>(st.st_size))).empty()) {
        result = StoredFileRead::Refused;
    }
    char chunk[16384];
    while (result == StoredFileRead::Read) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = std::strerror(errno);
            result = StoredFileRead::Unreadable;
        } else {
            text.append(chunk, static_cast<std::size_t>(n));
            // It grew while being read.
            if (!(why = refuseSize(text.size())).empty())
                result = StoredFileRead::Refused;
        }
    }
    ::close(fd);
    if (result != StoredFileRead::Read)
        text.clear();
    return result;
}

bool setDamagedFileAside(const std::string &path, std::string &aside, std::string &error)
{
    std::vector<std::uint64_t> numbers = copyNumbers(path);
    std::uint64_t next = numbers.empty() ? 1 : numbers.back() + 1;
    int err = EEXIST;
    for (int attempt = 0; attempt < 8 && err == EEXIST; ++attempt, ++next) {
        aside = copyName(path, next);
        err = renameNoReplace(path, aside);
    }
    if (err != 0) {
        aside.clear();
        error = std::strerror(err);
        return false;
    }
    // The copy keeps receipts and tokens: the owner's alone, whatever mode the damaged file had. A link
    // in the file's place moved aside as it is; what it points to is left alone.
    int fd = ::open(aside.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        const bool cut = ::fchmod(fd, 0600) == 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                         static_cast<std::uint64_t>(st.st_size) > kMaxDamagedCopyBytes;
        ::close(fd);
        fd = cut ? ::open(aside.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC) : -1;
        if (fd >= 0) {
            (void)::ftruncate(fd, static_cast<off_t>(kMaxDamagedCopyBytes));
            ::close(fd);
        }
    }

    numbers = copyNumbers(path);
    for (std::size_t i = 0; i + kKeptDamagedCopies < numbers.size(); ++i)
        ::unlink(copyName(path, numbers[i]).c_str());
    return true;
}

} // namespace host
