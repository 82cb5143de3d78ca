// The reading side of the zip archive wrapper: opens an archive by path and unpacks all of it into a
// directory. Archives come over plain HTTP, so every entry is treated as hostile: a name that could
// leave the directory is refused, an entry is written to a temporary file and renamed into place only
// when its size and CRC match what the archive declares, and no more than the declared size is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host {

class ZipArchive
{
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // False when the file is missing or not an archive. Closes a previous one first.
    bool open(const std::string &path);
    bool isOpen() const { return m_zip != nullptr; }
    // Entries of the open archive (0 when none is open).
    int entryCount() const { return m_entries; }

    // Unpacks every entry into `directory` (which must exist), overwriting files and creating folders.
    // `progress` gets the integer percentage of entries done after each entry. An entry named
    // `placeLast` is held back and placed after all the others, and only when every other entry was
    // placed, so a marker such as a version file never claims a partial unpack. Answers whether every
    // entry was placed. What was refused is one line however many entries were: the first refusal, how
    // many more, and `placeLast` when it was held back, into `refusal` when given (else "" there), else
    // on standard error.
    bool extractAll(const std::string &directory, const std::function<void(int)> &progress = nullptr,
                    const std::string &placeLast = std::string(), std::string *refusal = nullptr);

    // Reads the entries' headers without unpacking anything: whether each name stays inside the
    // directory, no entry is a symbolic link and every header can be read. The first entry refused ends
    // the check, which answers false, with one line saying why: into `refusal` when given (else ""
    // there), else on standard error. False when no archive is open. `declaredBytes`, when given, gets the
    // sum of the sizes the entries read declare (saturating): for an archive that passes, the most an
    // unpack can write, since no entry is let produce more than its declared size. `visit`, when given,
    // sees each entry name that passed those checks, in the directory's order; its false ends the check
    // there, which then answers false.
    bool checkEntries(uint64_t *declaredBytes = nullptr,
                      const std::function<bool(const std::string &name)> &visit = nullptr,
                      std::string *refusal = nullptr) const;

    void close();

    // Whether an entry name stays inside the directory it is unpacked into: relative, no "..", no
    // backslash, no drive letter, no NUL.
    static bool isSafeEntryName(const std::string &name);

private:
    void *m_zip = nullptr;
    int m_entries = 0;
};

} // namespace host
