#include "Download/PatchInstaller.h"

#include "common/utils/CVLog.h"

#include "fs/AtomicFile.h"
#include "fs/FreeSpace.h"
#include "zip/ZipArchive.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

const char *const PatchInstaller::kWorkFolder = ".patching";

// How a patch goes in (DECISIONS D34). Its archive is checked entry by entry from its directory
// (names, kinds, and the sizes they declare against the limit and the room left), then unpacked into
// <work>/staging, where each entry's size and CRC are checked (no entry may produce more than it
// declares); a refusal up to here has written nothing outside the work folder. The swap then runs
// under a journal:
//   1. the journal lists the folders to make and each file with whether an old one stands at its
//      place; it is written atomically before anything in the documents changes;
//   2. the folders are made; each old file gets a second name (a hard link) under <work>/backup, so it
//      stays where it is;
//   3. each staged file is renamed over its place, "res/version" last;
//   4. the journal is removed: from this moment the patch is in.
// A start that finds the journal undoes steps 2 and 3 (a backup is renamed back over its place, a file
// that had no old one is removed, the new folders go) before anything reads the resources. Every undo
// step can be repeated, so a kill during the undo is undone again at the next start. Without a journal
// the work folder holds only leftovers and is removed.

namespace {

const char *const kVersionName = "res/version";
const char *const kJournalHeader = "vantor patch journal 1\n";
// A journal is a few bytes per file; anything bigger is not ours.
constexpr std::streamsize kMaxJournalSize = 64 << 20;

std::function<void(int)> stepHook;
std::atomic<uint64_t> maxUnpackedBytes{PatchInstaller::kMaxUnpackedBytes};
std::atomic<uint64_t> freeSpaceMargin{PatchInstaller::kFreeSpaceMargin};
// A file takes whole blocks: each entry may need up to one more than its bytes.
constexpr uint64_t kBlockSlack = 4096;

enum class Kind { Missing, File, Folder, Other };

Kind kindAt(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? Kind::Missing : Kind::Other;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    // A link at a file's place is replaced itself, never followed.
    if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return Kind::File;
    return Kind::Other;
}

std::string archiveName(const std::string &archivePath)
{
    return fs::path(archivePath).filename().string();
}

} // namespace

PatchInstaller::PatchInstaller(std::string documents) : m_documents(std::move(documents))
{
    while (m_documents.size() > 1 && m_documents.back() == '/')
        m_documents.pop_back();
}

void PatchInstaller::setStepHook(std::function<void(int)> hook)
{
    stepHook = std::move(hook);
}

void PatchInstaller::setLimits(const Limits &limits)
{
    maxUnpackedBytes = limits.maxUnpackedBytes;
    freeSpaceMargin = limits.freeSpaceMargin;
}

std::optional<uint64_t> PatchInstaller::roomIn(const std::string &directory)
{
    const std::optional<uint64_t> free = host::freeBytes(directory);
    if (!free)
        return std::nullopt;
    const uint64_t margin = freeSpaceMargin.load();
    return *free > margin ? *free - margin : 0;
}

std::string PatchInstaller::firstComponent(const std::string &name)
{
    size_t start = 0;
    while (start < name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        std::string part = name.substr(start, slash - start);
        if (!part.empty() && part != ".")
            return part;
        start = slash + 1;
    }
    return std::string();
}

bool PatchInstaller::isWorkName(const std::string &name)
{
    return firstComponent(name) == kWorkFolder;
}

bool PatchInstaller::apply(const std::string &archivePath, const std::function<void(int)> &progress)
{
    const std::string name = archiveName(archivePath);
    if (!recover()) {
        CVLog("patch \"%s\" refused: an earlier patch could not be undone", name.c_str());
        return false;
    }
    host::ZipArchive zip;
    if (!zip.open(archivePath)) {
        CVLog("patch \"%s\" refused: it is not a whole archive", name.c_str());
        return false;
    }
    uint64_t declared = 0;
    if (!zip.checkEntries(&declared)) {
        CVLog("patch \"%s\" refused: an entry may not be unpacked", name.c_str());
        return false;
    }
    if (!fits(name, declared, zip.entryCount()))
        return false;
    const std::string staging = workPath("staging");
    std::error_code error;
    fs::create_directories(staging, error);
    if (error) {
        CVLog("patch \"%s\" refused: its work folder cannot be made", name.c_str());
        removeWork();
        return false;
    }
    const bool whole = zip.extractAll(staging, progress);
    zip.close();
    if (!whole) {
        CVLog("patch \"%s\" refused: an entry is damaged or cannot be unpacked", name.c_str());
        removeWork();
        return false;
    }
    std::vector<Record> records;
    if (const char *why = plan(records)) {
        CVLog("patch \"%s\" refused: %s", name.c_str(), why);
        removeWork();
        return false;
    }
    if (!swapIn(records)) {
        CVLog("patch \"%s\" refused: it could not be put in place", name.c_str());
        return false;
    }
    return true;
}

bool PatchInstaller::fits(const std::string &name, uint64_t declared, int entries) const
{
    const uint64_t cap = maxUnpackedBytes.load();
    if (declared > cap) {
        CVLog("patch \"%s\" refused: its entries declare %llu bytes, more than the %llu a patch may unpack to",
              name.c_str(), static_cast<unsigned long long>(declared), static_cast<unsigned long long>(cap));
        return false;
    }
    // The staged files are renamed into place, so the unpack is all the room a patch takes. Without an
    // answer from the filesystem the cap alone holds; a write that then fails refuses the patch.
    const std::optional<uint64_t> room = roomIn(m_documents);
    const uint64_t needed = declared + static_cast<uint64_t>(entries > 0 ? entries : 0) * kBlockSlack;
    if (room && needed > *room) {
        CVLog("patch \"%s\" refused: it needs %llu bytes and the disk has %llu to spare (%llu kept free)",
              name.c_str(), static_cast<unsigned long long>(needed), static_cast<unsigned long long>(*room),
              static_cast<unsigned long long>(freeSpaceMargin.load()));
        return false;
    }
    return true;
}

const char *PatchInstaller::plan(std::vector<Record> &records) const
{
    const char *const unlisted = "its unpacked files cannot be listed";
    const char *const ownFolder = "it names the installer's own folder";
    const fs::path staging = workPath("staging");
    std::vector<std::string> folders, files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        const std::string relative = it->path().lexically_relative(staging).generic_string();
        if (fs::is_directory(status))
            folders.push_back(relative);
        else if (fs::is_regular_file(status))
            files.push_back(relative);
        else
            return unlisted;
    }
    if (error)
        return unlisted;
    // Parents sort before their children; the version goes last.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    std::stable_partition(files.begin(), files.end(), [](const std::string &f) { return f != kVersionName; });

    records.clear();
    for (const std::string &folder : folders) {
        if (isWorkName(folder))
            return ownFolder;
        const Kind kind = kindAt(path(folder));
        if (kind == Kind::Missing)
            records.push_back({'D', folder});
        else if (kind != Kind::Folder)
            return "it has a folder where something else stands";
    }
    for (const std::string &file : files) {
        if (isWorkName(file))
            return ownFolder;
        const Kind kind = kindAt(path(file));
        if (kind == Kind::Missing)
            records.push_back({'N', file});
        else if (kind == Kind::File)
            records.push_back({'F', file});
        else
            return "it has a file where a folder stands";
    }
    return nullptr;
}

bool PatchInstaller::swapIn(const std::vector<Record> &records)
{
    m_step = 0;
    auto step = [this] {
        ++m_step;
        if (stepHook)
            stepHook(m_step);
    };
    std::string journal = kJournalHeader;
    for (const Record &record : records) {
        journal += record.kind;
        journal += record.name;
        journal += '\0';
    }
    std::string why;
    if (!host::writeFileAtomically(workPath("journal"), journal, &why)) {
        CVLog("the patch journal cannot be written: %s", why.c_str());
        removeWork();
        return false;
    }
    step();

    const std::string staging = workPath("staging") + "/";
    const std::string backup = workPath("backup") + "/";
    const char *failed = nullptr;
    std::string failedName;
    int failedErrno = 0;
    for (const Record &record : records) {
        if (record.kind == 'D') {
            if (mkdir(path(record.name).c_str(), 0755) != 0 && errno != EEXIST) {
                failed = "a folder cannot be made";
                failedName = record.name;
                failedErrno = errno;
                break;
            }
            step();
        } else if (record.kind == 'F') {
            std::error_code error;
            fs::create_directories(fs::path(backup + record.name).parent_path(), error);
            // No AT_SYMLINK_FOLLOW: a link is kept as the link it is.
            if (error || linkat(AT_FDCWD, path(record.name).c_str(), AT_FDCWD, (backup + record.name).c_str(), 0) != 0) {
                failed = "an old file cannot be kept";
                failedName = record.name;
                failedErrno = error ? error.value() : errno;
                break;
            }
            step();
        }
    }
    for (size_t i = 0; !failed && i < records.size(); ++i) {
        const Record &record = records[i];
        if (record.kind == 'D')
            continue;
        if (std::rename((staging + record.name).c_str(), path(record.name).c_str()) != 0) {
            failed = "a file cannot be put in place";
            failedName = record.name;
            failedErrno = errno;
            break;
        }
        step();
    }
    if (!failed) {
        if (unlink(workPath("journal").c_str()) == 0) {
            step();
            removeWork();
            return true;
        }
        failed = "the journal cannot be removed";
        failedErrno = errno;
    }
    CVLog("patch swap stopped at \"%s\": %s (%s); the old files are put back", failedName.c_str(), failed,
          std::strerror(failedErrno));
    if (!rollBack(records))
        CVLog("warning: the old files could not all be put back; the next start tries again");
    return false;
}

bool PatchInstaller::rollBack(const std::vector<Record> &records) const
{
    const std::string backup = workPath("backup") + "/";
    bool restored = true;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const std::string target = path(it->name);
        if (it->kind == 'F') {
            // No backup: the swap ended before this file's, so the old file was never moved.
            const std::string kept = backup + it->name;
            if (kindAt(kept) != Kind::Missing && std::rename(kept.c_str(), target.c_str()) != 0) {
                CVLog("warning: \"%s\" cannot be put back: %s", it->name.c_str(), std::strerror(errno));
                restored = false;
            }
        } else if (it->kind == 'N') {
            if (unlink(target.c_str()) != 0 && errno != ENOENT) {
                CVLog("warning: \"%s\" cannot be removed: %s", it->name.c_str(), std::strerror(errno));
                restored = false;
            }
        } else if (rmdir(target.c_str()) != 0 && errno != ENOENT) {
            // A folder left standing holds no old file; it does not mix the resources.
            CVLog("warning: folder \"%s\" cannot be removed: %s", it->name.c_str(), std::strerror(errno));
        }
    }
    if (restored && unlink(workPath("journal").c_str()) != 0 && errno != ENOENT)
        restored = false;
    if (restored)
        removeWork();
    return restored;
}

bool PatchInstaller::recover()
{
    const std::string journalPath = workPath("journal");
    if (kindAt(journalPath) == Kind::Missing) {
        if (kindAt(m_documents + "/" + kWorkFolder) != Kind::Missing)
            removeWork();
        return true;
    }
    std::vector<Record> records;
    bool readable = false;
    std::ifstream in(journalPath, std::ios::binary);
    std::string text;
    if (in) {
        text.resize(static_cast<size_t>(kMaxJournalSize) + 1);
        in.read(&text[0], kMaxJournalSize + 1);
        text.resize(static_cast<size_t>(in.gcount()));
        readable = !in.bad() && in.gcount() <= kMaxJournalSize;
    }
    const size_t headerSize = std::strlen(kJournalHeader);
    readable = readable && text.compare(0, headerSize, kJournalHeader) == 0;
    for (size_t start = headerSize; readable && start < text.size();) {
        const size_t end = text.find('\0', start);
        if (end == std::string::npos || end - start < 2) {
            readable = false;
            break;
        }
        const Record record{text[start], text.substr(start + 1, end - start - 1)};
        readable = (record.kind == 'D' || record.kind == 'F' || record.kind == 'N') &&
                   host::ZipArchive::isSafeEntryName(record.name) && !isWorkName(record.name);
        records.push_back(record);
        start = end + 1;
    }
    if (!readable) {
        CVLog("warning: the patch journal cannot be read");
        removeWork();
        return false;
    }
    CVLog("a patch was being put in place when the game ended; the old files are put back");
    if (!rollBack(records)) {
        removeWork();
        return false;
    }
    return true;
}

void PatchInstaller::removeWork() const
{
    std::error_code ignored;
    fs::remove_all(m_documents + "/" + kWorkFolder, ignored);
}
