#include "Download/PatchInstaller.h"

#include "common/utils/CVCommonUtils.h"
#include "common/utils/CVLog.h"
#include "common/utils/Utf8.h"

#include "fs/AtomicFile.h"
#include "fs/FreeSpace.h"
#include "fs/PathParts.h"
#include "zip/ZipArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

const char *const PatchInstaller::kWorkFolder = ".patching";
const char *const PatchInstaller::kResourceFolder = "res";

// How a patch goes in (DECISIONS D34). Its archive is checked from its directory before anything is
// unpacked: the entry names (safe, below "res/", no control character), the limits (bytes declared,
// entries, folders, depth, name lengths) and the room left. It is then unpacked into <work>/staging,
// where each entry's size and CRC are checked (no entry may produce more than it declares), and a staged
// "res/version" must read as the start-up reads it (CVCommonUtils::readVersionFile): one it cannot read
// would stop every later start. A refusal up to here has written nothing outside the work folder. The
// swap then runs under a journal:
//   1. the journal lists the folders to make and each file with whether an old one stands at its place;
//      it is written atomically before anything in the documents changes;
//   2. the folders are made; each old file gets a second name (a hard link) under <work>/backup, so it
//      stays where it is;
//   3. each staged file is renamed over its place, "res/version" last;
//   4. the journal is removed: from this moment the patch is in.
// A start that finds the journal undoes steps 2 and 3 (a backup is renamed back over its place, a file
// that had no old one is removed, the new folders go) before anything reads the resources. Every undo
// step can be repeated, so a kill during the undo is undone again at the next start. The journal and the
// backups stay until the resources are whole again: undone, or reset to the bundle's. Without a journal
// the work folder holds only leftovers and is removed.
//
// The flush rule. A power cut may lose any write not yet on the disk, in any order; these flushes keep
// what the undo finds trustworthy. A barrier flushes all that was written on the documents' filesystem
// (one flush there, where one per file took the 2,000 files of a 32 MiB patch from 2 s to 25 s):
//   a. a barrier after the unpack, before the journal names the staged files (the journal itself is
//      written and flushed with its folder);
//   b. a barrier after the folders are made and the backups linked, before any file is renamed into
//      place: a rename that reached the disk has its backup there, so a missing backup means the old file
//      never moved;
//   c. a barrier after the renames, before the journal is removed;
//   d. the journal's removal flushed (its folder) before the backups go with the work folder.
// The undo keeps c and d for what it changes. A reset flushes the documents' entries after moving the old
// "res" aside and before forgetting the journal (so no journal is gone while a mixed "res" may come
// back), and the journal's removal before the new "res" is swapped in (so no journal comes back to be
// undone into the bundle's files).

namespace {

const char *const kVersionName = "res/version";
const char *const kJournalHeader = "vantor patch journal 1\n";
// A file or a folder takes whole blocks: each may need up to one more than its bytes.
constexpr uint64_t kBlockSlack = 4096;

std::function<void(int)> stepHook;
std::function<void(PatchInstaller::Op, const std::string &, const std::string &)> traceHook;
std::mutex limitsMutex;
PatchInstaller::Limits activeLimits;

PatchInstaller::Limits currentLimits()
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    return activeLimits;
}

void trace(PatchInstaller::Op op, const std::string &path, const std::string &to = std::string())
{
    if (traceHook)
        traceHook(op, path, to);
}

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

// The folder holding a relative name: "." for a top-level one.
std::string parentOf(const std::string &relative)
{
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string(".") : relative.substr(0, slash);
}

std::string number(uint64_t value)
{
    return std::to_string(value);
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

void PatchInstaller::setTraceHook(std::function<void(Op, const std::string &, const std::string &)> hook)
{
    traceHook = std::move(hook);
}

void PatchInstaller::setLimits(const Limits &newLimits)
{
    std::lock_guard<std::mutex> lock(limitsMutex);
    activeLimits = newLimits;
}

std::optional<uint64_t> PatchInstaller::roomIn(const std::string &directory)
{
    const std::optional<uint64_t> free = host::freeBytes(directory);
    if (!free)
        return std::nullopt;
    const uint64_t margin = currentLimits().freeSpaceMargin;
    return *free > margin ? *free - margin : 0;
}

std::string PatchInstaller::firstComponent(const std::string &name)
{
    for (const std::string_view part : host::splitPath(name)) {
        if (!host::isEmptyOrDot(part))
            return std::string(part);
    }
    return std::string();
}

void PatchInstaller::step()
{
    ++m_step;
    if (stepHook)
        stepHook(m_step);
}

PatchInstaller::Result PatchInstaller::apply(const std::string &archivePath, const std::function<void(int)> &progress)
{
    const std::string name = archiveName(archivePath);
    if (!recover()) {
        CVLog("patch \"%s\" not applied: an earlier patch could not be undone", name.c_str());
        return Result::Mixed;
    }
    host::ZipArchive zip;
    if (!zip.open(archivePath)) {
        CVLog("patch \"%s\" refused: it is not a whole archive", name.c_str());
        return Result::Refused;
    }
    uint64_t declared = 0;
    Listing listing;
    if (!survey(zip, name, declared, listing) ||
        !fits(name, declared, static_cast<uint64_t>(listing.files.size() + listing.folders.size())))
        return Result::Refused;
    const std::string staging = workPath("staging");
    std::error_code error;
    fs::create_directories(staging, error);
    if (error) {
        CVLog("patch \"%s\" refused: its work folder cannot be made", name.c_str());
        removeWork();
        return Result::Refused;
    }
    std::string refusal;
    const bool whole = zip.extractAll(staging, progress, std::string(), &refusal);
    zip.close();
    trace(Op::Unpack, workName("staging"));
    std::string why;
    std::vector<Record> records;
    if (!whole)
        why = refusal.empty() ? "an entry is damaged or cannot be unpacked" : refusal;
    else if (!stagedVersionReads())
        why = "its res/version is not a version file the game can read";
    else if (const char *planned = plan(listing, records))
        why = planned;
    if (!why.empty()) {
        CVLog("patch \"%s\" refused: %s", name.c_str(), why.c_str());
        removeWork();
        return Result::Refused;
    }
    const Result result = swapIn(records);
    if (result != Result::Applied)
        CVLog("patch \"%s\" %s", name.c_str(),
              result == Result::Refused ? "refused: it could not be put in place"
                                        : "not applied, and its swap could not be undone");
    return result;
}

bool PatchInstaller::survey(host::ZipArchive &zip, const std::string &name, uint64_t &declared,
                            Listing &listing) const
{
    const Limits limits = currentLimits();
    const uint64_t entries = static_cast<uint64_t>(zip.entryCount());
    if (entries > limits.maxEntries) {
        CVLog("patch \"%s\" refused: it has %llu entries, more than the %llu a patch may have", name.c_str(),
              static_cast<unsigned long long>(entries), static_cast<unsigned long long>(limits.maxEntries));
        return false;
    }
    uint64_t nameBytes = 0;
    std::string over;
    std::vector<std::string> parts;
    std::string refusal;
    const bool sound = zip.checkEntries(&declared, [&](const std::string &entry) {
        if (entry.size() > limits.maxNameBytes) {
            over = "an entry name is longer than the " + number(limits.maxNameBytes) + " bytes a patch may use";
            return false;
        }
        nameBytes += entry.size();
        if (nameBytes > limits.maxNameBytesInAll) {
            over = "its entry names take more than the " + number(limits.maxNameBytesInAll) +
                   " bytes a patch may use";
            return false;
        }
        if (CVHoldsControlCharacter(entry)) {
            over = "an entry name holds a control character";
            return false;
        }
        if (firstComponent(entry) != kResourceFolder) {
            over = "it names something outside the resources folder";
            return false;
        }
        parts.clear();
        for (const std::string_view part : host::splitPath(entry)) {
            if (!host::isEmptyOrDot(part))
                parts.emplace_back(part);
        }
        // The folders the entry lies in: each part but the last, every part of a folder's own entry.
        const bool isFolder = entry.back() == '/';
        const size_t depth = isFolder ? parts.size() : parts.size() - 1;
        if (depth > limits.maxDepth) {
            over = "an entry lies " + number(depth) + " folders deep, more than the " + number(limits.maxDepth) +
                   " a patch may use";
            return false;
        }
        std::vector<std::string> prefixes;
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i) {
            joined += (i ? "/" : "") + parts[i];
            if (i < depth)
                prefixes.push_back(joined);
        }
        if (!isFolder)
            listing.files.insert(joined);
        // Deepest first: a folder already known has all its parents known.
        for (auto prefix = prefixes.rbegin(); prefix != prefixes.rend(); ++prefix) {
            if (!listing.folders.insert(*prefix).second)
                break;
            if (listing.folders.size() > limits.maxFolders) {
                over = "its entries make more than the " + number(limits.maxFolders) + " folders a patch may make";
                return false;
            }
        }
        return true;
    }, &refusal);
    if (!sound) {
        // One line for the archive, its first refusal: the check ends there.
        CVLog("patch \"%s\" refused: %s", name.c_str(),
              !over.empty() ? over.c_str() : !refusal.empty() ? refusal.c_str() : "an entry may not be unpacked");
        return false;
    }
    return true;
}

bool PatchInstaller::fits(const std::string &name, uint64_t declared, uint64_t files) const
{
    const Limits limits = currentLimits();
    if (declared > limits.maxUnpackedBytes) {
        CVLog("patch \"%s\" refused: its entries declare %llu bytes, more than the %llu a patch may unpack to",
              name.c_str(), static_cast<unsigned long long>(declared),
              static_cast<unsigned long long>(limits.maxUnpackedBytes));
        return false;
    }
    // The staged files are renamed into place, so the unpack is all the room a patch takes. Without an
    // answer from the filesystem the limit alone holds; a write that then fails refuses the patch.
    const std::optional<uint64_t> room = roomIn(m_documents);
    const uint64_t needed = declared + files * kBlockSlack;
    if (room && needed > *room) {
        CVLog("patch \"%s\" refused: it needs %llu bytes and the disk has %llu to spare (%llu kept free)",
              name.c_str(), static_cast<unsigned long long>(needed), static_cast<unsigned long long>(*room),
              static_cast<unsigned long long>(limits.freeSpaceMargin));
        return false;
    }
    return true;
}

bool PatchInstaller::stagedVersionReads() const
{
    const std::string staged = workPath("staging") + "/" + kVersionName;
    return kindAt(staged) == Kind::Missing || CVCommonUtils::readVersionFile(staged).has_value();
}

const char *PatchInstaller::plan(const Listing &listing, std::vector<Record> &records) const
{
    // From the names, not from a walk of the staged tree: the unpack placed every entry at its name or
    // failed, and a walk keeps each open folder's whole path and buffer at once, which for a tree a
    // thousand folders deep took hundreds of megabytes.
    records.clear();
    for (const std::string &folder : listing.folders) {
        const Kind kind = kindAt(path(folder));
        if (kind == Kind::Missing)
            records.push_back({Change::MakeFolder, folder});
        else if (kind != Kind::Folder)
            return "it has a folder where something else stands";
    }
    bool hasVersion = false;
    for (const std::string &file : listing.files) {
        if (file == kVersionName) {
            hasVersion = true;
            continue;
        }
        const Kind kind = kindAt(path(file));
        if (kind == Kind::Missing)
            records.push_back({Change::AddFile, file});
        else if (kind == Kind::File)
            records.push_back({Change::ReplaceFile, file});
        else
            return "it has a file where a folder stands";
    }
    // The version goes last: once it is new, every other file already is.
    if (hasVersion) {
        const Kind kind = kindAt(path(kVersionName));
        if (kind == Kind::Missing)
            records.push_back({Change::AddFile, kVersionName});
        else if (kind == Kind::File)
            records.push_back({Change::ReplaceFile, kVersionName});
        else
            return "it has a file where a folder stands";
    }
    return nullptr;
}

bool PatchInstaller::flush(const std::string &relative) const
{
    std::string why;
    if (!host::flushToDisk(path(relative), &why)) {
        CVLog("warning: %s cannot be flushed to the disk", why.c_str());
        return false;
    }
    trace(Op::Flush, relative);
    return true;
}

bool PatchInstaller::barrier() const
{
    std::string why;
    if (!host::flushFileSystem(m_documents, &why)) {
        CVLog("warning: the documents cannot be flushed to the disk: %s", why.c_str());
        return false;
    }
    trace(Op::Barrier, ".");
    return true;
}

bool PatchInstaller::removeJournal() const
{
    const std::string journal = workName("journal");
    if (unlink(path(journal).c_str()) != 0 && errno != ENOENT)
        return false;
    trace(Op::RemoveJournal, journal);
    return flush(kWorkFolder);
}

PatchInstaller::Result PatchInstaller::swapIn(const std::vector<Record> &records)
{
    m_step = 0;
    const std::string staging = workName("staging") + "/";
    const std::string backup = workName("backup") + "/";

    // Rule a: what the journal will name is on the disk first.
    if (!barrier()) {
        removeWork();
        return Result::Refused;
    }
    std::string journal = kJournalHeader;
    for (const Record &record : records) {
        journal += static_cast<char>(record.change);
        journal += record.name;
        journal += '\0';
    }
    std::string why;
    if (!host::writeFileAtomically(workPath("journal"), journal, &why)) {
        CVLog("the patch journal cannot be written: %s", why.c_str());
        removeWork();
        return Result::Refused;
    }
    trace(Op::WriteJournal, workName("journal"));
    step();

    const char *failed = nullptr;
    std::string failedName;
    int failedErrno = 0;
    auto fail = [&](const char *what, const std::string &name, int error) {
        failed = what;
        failedName = name;
        failedErrno = error;
    };
    for (const Record &record : records) {
        if (record.change == Change::MakeFolder) {
            if (mkdir(path(record.name).c_str(), 0755) != 0 && errno != EEXIST) {
                fail("a folder cannot be made", record.name, errno);
                break;
            }
            trace(Op::MakeFolder, record.name);
            step();
        } else if (record.change == Change::ReplaceFile) {
            const std::string kept = backup + record.name;
            std::error_code error;
            fs::create_directories(path(parentOf(kept)), error);
            // No AT_SYMLINK_FOLLOW: a link is kept as the link it is.
            if (error || linkat(AT_FDCWD, path(record.name).c_str(), AT_FDCWD, path(kept).c_str(), 0) != 0) {
                fail("an old file cannot be kept", record.name, error ? error.value() : errno);
                break;
            }
            trace(Op::Link, record.name, kept);
            step();
        }
    }
    // Rule b.
    if (!failed && !barrier())
        fail("the old files cannot be flushed to the disk", std::string(), EIO);
    for (size_t i = 0; !failed && i < records.size(); ++i) {
        const Record &record = records[i];
        if (record.change == Change::MakeFolder)
            continue;
        if (std::rename(path(staging + record.name).c_str(), path(record.name).c_str()) != 0) {
            fail("a file cannot be put in place", record.name, errno);
            break;
        }
        trace(Op::Rename, staging + record.name, record.name);
        step();
    }
    // Rules c and d.
    if (!failed && !barrier())
        fail("the new files cannot be flushed to the disk", std::string(), EIO);
    if (!failed && !removeJournal())
        fail("the journal cannot be removed", std::string(), errno);
    if (!failed) {
        step();
        removeWork();
        return Result::Applied;
    }
    const bool restored = rollBack(records);
    CVLog("patch swap stopped at \"%s\": %s (%s); %s", failedName.c_str(), failed, std::strerror(failedErrno),
          restored ? "the old files are back" : "the old files could not all be put back");
    return restored ? Result::Refused : Result::Mixed;
}

bool PatchInstaller::rollBack(const std::vector<Record> &records) const
{
    const std::string backup = workName("backup") + "/";
    bool restored = true;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        const std::string &name = it->name;
        if (it->change == Change::ReplaceFile) {
            // No backup: the swap ended before this file's (rule b), so the old file never moved.
            const std::string kept = backup + name;
            if (kindAt(path(kept)) == Kind::Missing)
                continue;
            if (std::rename(path(kept).c_str(), path(name).c_str()) != 0) {
                CVLog("warning: \"%s\" cannot be put back: %s", name.c_str(), std::strerror(errno));
                restored = false;
                continue;
            }
            trace(Op::Rename, kept, name);
        } else if (it->change == Change::AddFile) {
            if (unlink(path(name).c_str()) != 0) {
                if (errno == ENOENT)
                    continue;
                CVLog("warning: \"%s\" cannot be removed: %s", name.c_str(), std::strerror(errno));
                restored = false;
                continue;
            }
            trace(Op::Remove, name);
        } else {
            // A folder left standing holds no old file; it does not mix the resources.
            if (rmdir(path(name).c_str()) != 0)
                continue;
            trace(Op::Remove, name);
        }
    }
    // The journal and the backups stay for the next try, or for the reset.
    if (!restored || !barrier() || !removeJournal())
        return false;
    removeWork();
    return true;
}

bool PatchInstaller::readJournal(std::vector<Record> &records) const
{
    std::ifstream in(workPath("journal"), std::ios::binary);
    if (!in)
        return false;
    // What the file holds, a block at a time: a journal is a few hundred bytes, far below its limit.
    const uint64_t limit = currentLimits().maxJournalBytes;
    std::string text;
    char block[16 * 1024];
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        text.append(block, static_cast<size_t>(in.gcount()));
        if (text.size() > limit)
            return false;
    }
    if (in.bad())
        return false;
    const size_t headerSize = std::strlen(kJournalHeader);
    if (text.compare(0, headerSize, kJournalHeader) != 0)
        return false;
    records.clear();
    for (size_t start = headerSize; start < text.size();) {
        const size_t end = text.find('\0', start);
        if (end == std::string::npos || end - start < 2)
            return false;
        const Change change = static_cast<Change>(text[start]);
        const std::string name = text.substr(start + 1, end - start - 1);
        if ((change != Change::MakeFolder && change != Change::ReplaceFile && change != Change::AddFile) ||
            !host::ZipArchive::isSafeEntryName(name) || firstComponent(name) != kResourceFolder)
            return false;
        records.push_back({change, name});
        start = end + 1;
    }
    return true;
}

bool PatchInstaller::recover()
{
    if (kindAt(workPath("journal")) == Kind::Missing) {
        if (kindAt(path(kWorkFolder)) != Kind::Missing)
            removeWork();
        return true;
    }
    std::vector<Record> records;
    if (!readJournal(records)) {
        CVLog("warning: the patch journal cannot be read, so the resources may be a mix of two versions");
        return false;
    }
    // The journal outlives the resources only in a reset cut short, which the caller finishes.
    if (kindAt(path(kResourceFolder)) != Kind::Folder) {
        CVLog("warning: a reset of the resources was cut short");
        return false;
    }
    if (!rollBack(records)) {
        CVLog("warning: a patch cut short when the game last ended could not be undone");
        return false;
    }
    CVLog("a patch cut short when the game last ended was undone: its old files are back");
    return true;
}

PatchInstaller::ResetError PatchInstaller::resetToBundle(const std::string &version)
{
    m_step = 0;
    const std::string fresh = workName("reset");
    const std::string old = workName("discard");
    auto failed = [](const char *what, ResetError error) {
        CVLog("warning: the resources cannot be reset: %s (%s)", what, std::strerror(errno));
        return error;
    };
    // Leftovers of a reset cut short go; a journal and its backups stay until the end.
    std::error_code ignored;
    fs::remove_all(path(fresh), ignored);
    fs::remove_all(path(old), ignored);
    fs::create_directories(path(kWorkFolder), ignored);
    if (mkdir(path(fresh).c_str(), 0755) != 0)
        return failed("its new folder cannot be made", ResetError::Folder);
    trace(Op::MakeFolder, fresh);
    std::string why;
    if (!host::writeFileAtomically(path(fresh + "/version"), version, &why)) {
        CVLog("warning: the resources cannot be reset: %s", why.c_str());
        return ResetError::Version;
    }
    trace(Op::WriteVersion, fresh + "/version");
    step();
    if (kindAt(path(kResourceFolder)) != Kind::Missing) {
        // A link named "res" moves aside itself; nothing it points at is touched.
        if (std::rename(path(kResourceFolder).c_str(), path(old).c_str()) != 0)
            return failed("the old resources cannot be moved aside", ResetError::Folder);
        trace(Op::Rename, kResourceFolder, old);
        if (!flush("."))
            return ResetError::Folder;
        step();
    }
    if (kindAt(workPath("journal")) != Kind::Missing) {
        if (!removeJournal())
            return failed("the patch journal cannot be removed", ResetError::Folder);
        step();
    }
    if (std::rename(path(fresh).c_str(), path(kResourceFolder).c_str()) != 0)
        return failed("the new resources cannot be put in place", ResetError::Folder);
    trace(Op::Rename, fresh, kResourceFolder);
    if (!flush("."))
        return ResetError::Folder;
    step();
    removeWork();
    step();
    return ResetError::None;
}

void PatchInstaller::removeWork() const
{
    std::error_code ignored;
    fs::remove_all(path(kWorkFolder), ignored);
    trace(Op::Remove, kWorkFolder);
}
