// Stored files that no longer read are set aside beside themselves before anything is saved over them,
// so that what they held (a login, orders not yet charged) is still there for whoever looks into it. Only
// bytes that were read and refused count as damage: a file that cannot be opened or read at the moment
// (descriptors exhausted, an I/O error) is left where it is, since it may read a moment later.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// What reading a stored file found.
enum class StoredFileRead
{
    Absent,     // nothing at the path (a dangling link is something: it is NotAFile)
    Read,       // the file's bytes
    Refused,    // longer than the caller takes: refused unread, as damage
    Unreadable, // a file is there but could not be opened or read now; it may read later
    NotAFile,   // a directory, a FIFO, a link, a socket or a device is at the path
};

// Reads the regular file at `path` into `text` without following a link or waiting on a FIFO. `refuseSize`
// answers why a file of that many bytes is not read, or "" when it may be; it is asked before reading and
// again as the file grows while being read. `why` says what was found for every result but Absent and
// Read: the refusal, the error, or what stands at the path.
StoredFileRead readStoredFile(const std::string &path, std::string (*refuseSize)(std::uint64_t), std::string &text,
                              std::string &why);

// Copies kept beside one file: the newest three.
constexpr int kKeptDamagedCopies = 3;
// A copy holds at most the first 64 MiB of the file it keeps: more than any file of ours is written with,
// so only a file grown by damage loses its tail.
constexpr std::uint64_t kMaxDamagedCopyBytes = 64u * 1024u * 1024u;

// Renames the file at `path` to "<path>.damaged-<n>", n one more than the highest such copy there, makes
// it private to the user (mode 0600), cuts it to kMaxDamagedCopyBytes, and removes the older copies
// beyond the newest kKeptDamagedCopies. A symbolic link in the file's place is moved as it is, what it
// points to untouched. True with the copy's path in `aside`; false with the reason in `error` when the
// file could not be moved (it is then where it was). Logs nothing: the caller says what it set aside and
// why, in one line.
bool setDamagedFileAside(const std::string &path, std::string &aside, std::string &error);

} // namespace host
