// Puts resource patch archives in place in the documents directory whole or not at all (DECISIONS D34),
// settles at start-up a swap that a killed process or a power cut left half done, and resets the
// documents' resources to the bundle's, itself all or nothing, for a caller whose swap cannot be undone.
// Each patch is unpacked into a work folder beside the resources, then swapped in under a journal, so a
// refusal, a kill or a power cut at any moment leaves either every old file or every new one, or a
// journal that the next start settles. Runs on the update worker (apply, and resetToBundle after it)
// and on the main thread at start-up (recover, resetToBundle), never both at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {
class ZipArchive;
}

class PatchInstaller
{
public:
    // The installer's own folder in the documents directory: staging, backups, the journal, and the
    // folders a reset makes and discards.
    static const char *const kWorkFolder;
    // The one folder of the documents directory a patch may unpack into.
    static const char *const kResourceFolder;

    // What one archive may hold, read from its directory before anything is unpacked (DECISIONS D34): far
    // beyond any real patch of the game (a few thousand files, a few folders deep, names of a few dozen
    // bytes), well short of what a bomb or a maze of folders would take in memory, time or disk.
    static constexpr uint64_t kMaxUnpackedBytes = 512ull << 20;
    static constexpr uint64_t kMaxEntries = 100000;
    static constexpr uint64_t kMaxFolders = 10000;
    static constexpr unsigned kMaxDepth = 32;
    static constexpr size_t kMaxNameBytes = 1024;
    static constexpr uint64_t kMaxNameBytesInAll = 16ull << 20;
    // A journal is a few bytes per file it names; a bigger file is not one the installer wrote.
    static constexpr uint64_t kMaxJournalBytes = 64ull << 20;
    // Room that patches never take on the documents' filesystem: the game still writes its settings,
    // journals and logs there.
    static constexpr uint64_t kFreeSpaceMargin = 64ull << 20;
    struct Limits
    {
        uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
        uint64_t maxEntries = kMaxEntries;
        // Distinct folders the entry names imply, all together.
        uint64_t maxFolders = kMaxFolders;
        // Folders one entry lies in ("res/a/b.png": 2).
        unsigned maxDepth = kMaxDepth;
        size_t maxNameBytes = kMaxNameBytes;
        uint64_t maxNameBytesInAll = kMaxNameBytesInAll;
        uint64_t freeSpaceMargin = kFreeSpaceMargin;
        // The journal a recovery reads.
        uint64_t maxJournalBytes = kMaxJournalBytes;
    };
    // Test seam: the limits in force; setLimits({}) puts the game's back.
    static void setLimits(const Limits &limits);
    // Bytes a patch may still take on the filesystem holding `directory`, the margin left aside; none
    // when the filesystem cannot be asked.
    static std::optional<uint64_t> roomIn(const std::string &directory);

    // `documents`: the documents directory, with or without "/" at its end.
    explicit PatchInstaller(std::string documents);

    enum class Result
    {
        // Every file the archive names is in place, "res/version" last.
        Applied,
        // Refused (logged): every file of the resources is as it was; a folder the swap made stays only
        // when something else was put in it.
        Refused,
        // A swap, this one or one an earlier process left, could not be undone (logged): the resources
        // may be a mix, the journal and the backups are kept, and the caller resets (resetToBundle).
        Mixed,
    };
    // Applies the archive at `archivePath`. An archive beyond the limits or the room left, one that names
    // anything outside "res/", and one whose "res/version" the start-up could not read are refused before
    // anything is put in place. `progress` gets the percentage of the archive's entries unpacked after
    // each entry.
    Result apply(const std::string &archivePath, const std::function<void(int)> &progress = nullptr);

    // Undoes a swap that a killed process left behind and removes leftover work files; call before
    // anything reads the documents resources. False when the swap could not be undone (logged): the
    // files may then be mixed, the journal and the backups stay, and the caller resets.
    bool recover();

    enum class ResetError
    {
        None,
        // The resources folder could not be made or swapped in.
        Folder,
        // The version file could not be written.
        Version,
    };
    // Replaces the documents' "res" with a folder holding only a "version" file of `version`'s bytes, and
    // only then forgets a journal and its backups. All or nothing across a kill or a power cut: the new
    // folder is made beside and swapped in; a start that finds the swap cut short finds no version file
    // (or the journal without its resources), and resets again.
    ResetError resetToBundle(const std::string &version);

    // The first folder or file name of a relative name, "." and empty parts skipped.
    static std::string firstComponent(const std::string &name);

    // Test seam: called with 1, 2, ... after each change that putting a patch in place or a reset makes
    // (journal written, each folder made, each backup, each file renamed into place, journal removed; the
    // reset's new folder made, the old one moved aside, the journal forgotten, the new one swapped in, the
    // work folder removed), so a test can end the process there. Null in the game.
    static void setStepHook(std::function<void(int)> hook);

    // What touches the disk, in order, for a test that checks the order against the flush rule (see
    // PatchInstaller.cpp). Paths are relative to the documents directory ("." is the directory itself).
    enum class Op
    {
        Unpack,        // the archive unpacked into `path`, the staging folder
        Barrier,       // all that was written on the documents' filesystem flushed to the disk
        Flush,         // a folder's entries flushed to the disk
        Link,          // a second name for a file: `path` → `to`
        Rename,        // `path` renamed over `to`
        MakeFolder,    // `path`
        Remove,        // `path` (a file, an empty folder, or a work folder with all in it)
        WriteJournal,  // the journal written whole and flushed, with its folder
        WriteVersion,  // a reset's version file written whole and flushed, with its folder
        RemoveJournal, // the journal removed (not yet flushed)
    };
    // Test seam: sees every operation above as it is done; null in the game.
    static void setTraceHook(std::function<void(Op op, const std::string &path, const std::string &to)> hook);

private:
    // On disk, each record of the journal is this letter, the relative name and a NUL.
    enum class Change : char
    {
        MakeFolder = 'D',  // a folder the patch makes
        ReplaceFile = 'F', // a file the patch replaces: the old one has a backup
        AddFile = 'N',     // a file where none stood
    };
    struct Record
    {
        Change change;
        std::string name;
    };
    // What the archive's names put in the resources, each name with its empty and "." parts dropped.
    // Sorted, so a folder comes before what it holds.
    struct Listing
    {
        std::set<std::string> folders;
        std::set<std::string> files;
    };

    std::string path(const std::string &relative) const { return m_documents + "/" + relative; }
    std::string workName(const char *sub) const { return std::string(kWorkFolder) + "/" + sub; }
    std::string workPath(const char *sub) const { return path(workName(sub)); }
    // What the staged files will change, folders first, "res/version" last. Null, or why the patch is
    // refused: a staged name meets a folder, a file or a link in the documents that it may not replace.
    const char *plan(const Listing &listing, std::vector<Record> &records) const;
    // Whether the archive's directory stays within the limits and names only what a patch may; logs why
    // not. `declared` gets the bytes the entries declare, `listing` what their names put in place.
    bool survey(host::ZipArchive &zip, const std::string &name, uint64_t &declared, Listing &listing) const;
    // Whether unpacking `declared` bytes in `files` files and folders fits the room left; logs why not.
    bool fits(const std::string &name, uint64_t declared, uint64_t files) const;
    // Whether the staged "res/version", if the patch has one, reads as the start-up reads it.
    bool stagedVersionReads() const;
    Result swapIn(const std::vector<Record> &records);
    // Undoes `records` as far as they got; true when every old file is back, and then the journal and the
    // work folder are gone. False keeps both.
    bool rollBack(const std::vector<Record> &records) const;
    // Reads the journal; false when it is not one the installer wrote.
    bool readJournal(std::vector<Record> &records) const;

    // The operations the flush rule orders, each traced.
    bool flush(const std::string &relative) const;
    bool barrier() const;
    bool removeJournal() const;
    void removeWork() const;
    void step();

    std::string m_documents;
    int m_step = 0;
};
