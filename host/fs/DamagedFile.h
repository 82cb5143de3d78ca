// Stored files that no longer read are set aside beside themselves before anything is saved over them,
// so that what they held (a login, orders not yet charged) is still there for whoever looks into it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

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
