#include "zip/ZipArchive.h"

#include "fs/PathParts.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <iterator>
#include <set>
#include <vector>

namespace host {

namespace {

constexpr size_t kMaxNameLength = 4096;

// Names come from the archive: at most this much of one is shown, a control character, a backslash or
// a quote in it escaped, so a refusal stays one line of the log and the name reads as it is.
constexpr size_t kShownNameLength = 200;

std::string shownName(const std::string &name)
{
    static const char digits[] = "0123456789abcdef";
    std::string shown;
    size_t i = 0;
    for (; i < name.size() && shown.size() < kShownNameLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) {
            shown += "\\x";
            shown += digits[c >> 4];
            shown += digits[c & 0xf];
        } else {
            if (c == '\\' || c == '"')
                shown += '\\';
            shown += static_cast<char>(c);
        }
    }
    if (i < name.size())
        shown += "...";
    return shown;
}

// What one pass over an archive refused: the first refusal in full and how many followed, so an archive
// of thousands of hostile names gives one line, not one for each.
class Refusals
{
public:
    void entry(const std::string &name, const char *why)
    {
        if (m_count++ == 0)
            m_first = "entry \"" + shownName(name) + "\" refused: " + why;
    }
    void damaged(int index, int entries)
    {
        if (m_count++ == 0)
            m_first = "archive is damaged after " + std::to_string(index) + " of " + std::to_string(entries) +
                      " entries";
    }
    bool any() const { return m_count > 0; }
    // The line, with the entry held back when one was, into `to` when given, else on standard error.
    void report(std::string *to, const std::string &heldBack = std::string()) const
    {
        std::string line = m_first;
        if (m_count > 1)
            line += " (and " + std::to_string(m_count - 1) + " more)";
        if (!heldBack.empty())
            line += (line.empty() ? "entry \"" : "; entry \"") + shownName(heldBack) +
                    "\" held back: the archive was not placed whole";
        if (line.empty())
            return;
        if (to)
            *to = line;
        else
            std::fprintf(stderr, "host: zip %s\n", line.c_str());
    }

private:
    std::string m_first;
    uint64_t m_count = 0;
};

// Makes every folder of `relative` (a checked entry name) below `directory`; false when one is missing
// and cannot be made, or is not a folder.
bool makeFolders(const std::string &directory, const std::string &relative, std::set<std::string> &made)
{
    const size_t lastSlash = relative.rfind('/');
    if (lastSlash == std::string::npos || made.count(relative.substr(0, lastSlash)))
        return true;
    std::string path = directory;
    const PathParts parts = splitPath(relative);
    // Every part but the last, which is the entry's own name ("" for a folder's entry).
    for (auto part = parts.begin(), next = std::next(part); next != parts.end(); part = next++) {
        if (isEmptyOrDot(*part))
            continue;
        path += '/';
        path += *part;
        struct stat st;
        // lstat: a link planted where a folder should be is not followed out of the directory.
        if (lstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    made.insert(relative.substr(0, lastSlash));
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Unpacks the current entry to a temporary file beside its target and renames it into place when its
// size and CRC are the declared ones; adds to `refusals` why not.
bool extractCurrent(unzFile zip, const std::string &directory, const std::string &name, const unz_file_info64 &info,
                    std::vector<char> &buffer, std::set<std::string> &folders, Refusals &refusals)
{
    if (!makeFolders(directory, name, folders)) {
        refusals.entry(name, "its folder cannot be made");
        return false;
    }
    const std::string target = directory + "/" + name;
    struct stat st;
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        refusals.entry(name, "a folder stands at its place");
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        refusals.entry(name, "it cannot be read (unknown method or encrypted)");
        return false;
    }
    // A fixed name beside the target: one left by an interrupted unpack is simply overwritten, and a
    // link planted there is not followed.
    const std::string temp = target + ".unzip-tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        unzCloseCurrentFile(zip);
        refusals.entry(name, std::strerror(errno));
        return false;
    }
    const uint64_t declared = info.uncompressed_size;
    uint64_t total = 0;
    const char *why = nullptr;
    for (;;) {
        const int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n < 0) {
            why = "its data is damaged";
            break;
        }
        if (n == 0)
            break;
        total += static_cast<uint64_t>(n);
        // Never more than the archive declares: a bomb stops here.
        if (total > declared) {
            why = "it holds more than its declared size";
            break;
        }
        if (!writeAll(fd, buffer.data(), static_cast<size_t>(n))) {
            why = "it cannot be written";
            break;
        }
    }
    // The reader compares the CRC once the whole declared size has been read.
    const int closed = unzCloseCurrentFile(zip);
    if (!why && total != declared)
        why = "its size is not the declared one";
    if (!why && closed != UNZ_OK)
        why = "its CRC is wrong";
    if (::close(fd) != 0 && !why)
        why = "it cannot be written";
    if (!why && std::rename(temp.c_str(), target.c_str()) != 0)
        why = "it cannot be put in place";
    if (why) {
        unlink(temp.c_str());
        refusals.entry(name, why);
        return false;
    }
    return true;
}

// Reads the current entry's header and name. Null when the entry may be unpacked, else why not: an
// unreadable header, a name that could leave the directory, a symbolic link.
const char *readEntry(unzFile zip, unz_file_info64 &info, std::string &name)
{
    char raw[kMaxNameLength + 1];
    name = "?";
    if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename > kMaxNameLength)
        return "its header cannot be read";
    name.assign(raw, info.size_filename);
    if (!ZipArchive::isSafeEntryName(name))
        return "its name leaves the directory";
    if ((static_cast<unsigned>(info.external_fa >> 16) & S_IFMT) == S_IFLNK)
        return "symbolic links are not unpacked";
    return nullptr;
}

} // namespace

ZipArchive::~ZipArchive()
{
    close();
}

bool ZipArchive::open(const std::string &path)
{
    close();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return false;
    unz_global_info64 global;
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK || global.number_entry > 0x7fffffff) {
        unzClose(zip);
        return false;
    }
    m_zip = zip;
    m_entries = static_cast<int>(global.number_entry);
    return true;
}

void ZipArchive::close()
{
    if (m_zip)
        unzClose(static_cast<unzFile>(m_zip));
    m_zip = nullptr;
    m_entries = 0;
}

bool ZipArchive::isSafeEntryName(const std::string &name)
{
    // A NUL ends the name for the file system; a backslash separates parts on other systems.
    if (name.empty() || name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return false;
    const PathParts parts = splitPath(name);
    // Absolute, or a drive letter ("C:", "c:x") as other systems read one.
    const std::string_view first = *parts.begin();
    if (first.empty() || (first.size() >= 2 && first[1] == ':' && std::isalpha(static_cast<unsigned char>(first[0]))))
        return false;
    // Empty and "." parts stay where they are; only ".." climbs.
    return std::none_of(parts.begin(), parts.end(), [](std::string_view part) { return part == ".."; });
}

bool ZipArchive::extractAll(const std::string &directory, const std::function<void(int)> &progress,
                            const std::string &placeLast, std::string *refusal)
{
    if (refusal)
        refusal->clear();
    unzFile zip = static_cast<unzFile>(m_zip);
    if (!zip)
        return false;
    Refusals refusals;
    bool haveLast = false;
    unz64_file_pos lastPos{};
    unz_file_info64 lastInfo{};
    std::vector<char> buffer(256 * 1024);
    // Folders already made (or found) in this unpack.
    std::set<std::string> folders;
    int done = 0;
    auto report = [&] {
        ++done;
        if (progress && m_entries > 0)
            progress(static_cast<int>(static_cast<int64_t>(done) * 100 / m_entries));
    };
    bool lastLost = false;
    int status = unzGoToFirstFile(zip);
    for (int index = 0; index < m_entries; ++index) {
        if (status != UNZ_OK) {
            refusals.damaged(index, m_entries);
            break;
        }
        unz_file_info64 info;
        std::string name;
        if (const char *why = readEntry(zip, info, name)) {
            refusals.entry(name, why);
        } else if (name.back() == '/') {
            if (!makeFolders(directory, name, folders))
                refusals.entry(name, "the folder cannot be made");
        } else if (!placeLast.empty() && name == placeLast) {
            haveLast = unzGetFilePos64(zip, &lastPos) == UNZ_OK;
            lastInfo = info;
            lastLost = !haveLast;
            // Counted when it is placed.
            status = unzGoToNextFile(zip);
            continue;
        } else {
            extractCurrent(zip, directory, name, info, buffer, folders, refusals);
        }
        report();
        status = unzGoToNextFile(zip);
    }
    bool allPlaced = !refusals.any() && !lastLost;
    const bool heldBack = haveLast && !allPlaced;
    if (haveLast && allPlaced &&
        (unzGoToFilePos64(zip, &lastPos) != UNZ_OK ||
         !extractCurrent(zip, directory, placeLast, lastInfo, buffer, folders, refusals)))
        allPlaced = false;
    refusals.report(refusal, heldBack ? placeLast : std::string());
    if (haveLast)
        report();
    return allPlaced;
}

bool ZipArchive::checkEntries(uint64_t *declaredBytes, const std::function<bool(const std::string &)> &visit,
                              std::string *refusal) const
{
    if (declaredBytes)
        *declaredBytes = 0;
    if (refusal)
        refusal->clear();
    unzFile zip = static_cast<unzFile>(m_zip);
    if (!zip)
        return false;
    Refusals refusals;
    bool stopped = false;
    uint64_t declared = 0;
    int status = unzGoToFirstFile(zip);
    for (int index = 0; index < m_entries && !refusals.any() && !stopped; ++index) {
        if (status != UNZ_OK) {
            refusals.damaged(index, m_entries);
            break;
        }
        unz_file_info64 info{};
        std::string name;
        // The first refusal ends the check: the archive is refused whole.
        if (const char *why = readEntry(zip, info, name))
            refusals.entry(name, why);
        else if (visit && !visit(name))
            stopped = true;
        declared = info.uncompressed_size > UINT64_MAX - declared ? UINT64_MAX : declared + info.uncompressed_size;
        status = unzGoToNextFile(zip);
    }
    if (declaredBytes)
        *declaredBytes = declared;
    refusals.report(refusal);
    return !refusals.any() && !stopped;
}

} // namespace host
