// Puts resource patch archives in place in the documents directory whole or not at all (DECISIONS D34),
// and at start-up settles a swap that a killed process left half done. Each patch is unpacked into a
// work folder beside the resources, then swapped in under a journal, so a refusal or a kill at any
// moment leaves either every old file or every new one. Runs on the update worker (apply) and on the
// main thread at start-up (recover), never both at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class PatchInstaller
{
public:
    // The installer's own folder in the documents directory: staging, backups and the journal.
    static const char *const kWorkFolder;

    // What one archive may unpack to, by the sizes its entries declare: far beyond any real patch of
    // the game, well short of what a bomb would take.
    static constexpr uint64_t kMaxUnpackedBytes = 512ull << 20;
    // Room that patches never take on the documents' filesystem: the game still writes its settings,
    // journals and logs there.
    static constexpr uint64_t kFreeSpaceMargin = 64ull << 20;
    struct Limits
    {
        uint64_t maxUnpackedBytes = kMaxUnpackedBytes;
        uint64_t freeSpaceMargin = kFreeSpaceMargin;
    };
    // Test seam: the limits in force; setLimits({}) puts the game's back.
    static void setLimits(const Limits &limits);
    // Bytes a patch may still take on the filesystem holding `directory`, the margin left aside; none
    // when the filesystem cannot be asked.
    static std::optional<uint64_t> roomIn(const std::string &directory);

    // `documents`: the documents directory, with or without "/" at its end.
    explicit PatchInstaller(std::string documents);

    // Applies the archive at `archivePath`: true when every file it names is in place, "res/version"
    // last. False when it is refused (logged): then nothing in the documents directory changed. An
    // archive whose entries declare more than the limit, or more than the room left, is refused
    // before anything is unpacked.
    // `progress` gets the percentage of the archive's entries unpacked after each entry.
    bool apply(const std::string &archivePath, const std::function<void(int)> &progress = nullptr);

    // Undoes a swap that a killed process left behind and removes leftover work files; call before
    // anything reads the documents resources. False when the swap could not be undone (logged): the
    // files may then be mixed, and the caller resets the resource copy.
    bool recover();

    // Whether a name relative to the documents directory lies in the installer's work folder.
    static bool isWorkName(const std::string &name);
    // The first folder or file name of a relative name, "." and empty parts skipped.
    static std::string firstComponent(const std::string &name);

    // Test seam: called with 1, 2, ... after each change that putting a patch in place makes (journal
    // written, each folder made, each backup, each file renamed into place, journal removed), so a test
    // can end the process there. Null in the game.
    static void setStepHook(std::function<void(int)> hook);

private:
    struct Record
    {
        char kind; // 'D' folder to make, 'F' file replacing an old one, 'N' new file
        std::string name;
    };

    std::string path(const std::string &relative) const { return m_documents + "/" + relative; }
    std::string workPath(const char *sub) const { return m_documents + "/" + kWorkFolder + "/" + sub; }
    // What the staged files will change, folders first, "res/version" last. Null, or why the patch is
    // refused: a staged name meets a folder, a file or a link in the documents that it may not replace.
    const char *plan(std::vector<Record> &records) const;
    // Whether unpacking `declared` bytes in `entries` entries stays within the limits; logs why not.
    bool fits(const std::string &name, uint64_t declared, int entries) const;
    bool swapIn(const std::vector<Record> &records);
    // Undoes `records` as far as they got; true when every old file is back.
    bool rollBack(const std::vector<Record> &records) const;
    void removeWork() const;

    std::string m_documents;
    int m_step = 0;
};
