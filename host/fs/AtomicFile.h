// Whole-file writes that either replace the target completely or leave it as it was.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Writes `data` to a temporary file beside `path`, flushes it to disk and renames it over `path`.
// On any failure (missing or unwritable directory, full disk, `path` naming a directory) the temporary
// file is removed, an existing file at `path` is untouched, and false is returned with the reason in
// `error`. The new file gets `mode` (0644 unless the caller keeps secrets in it). Safe to call from any
// thread for distinct paths.
bool writeFileAtomically(const std::string &path, const void *data, std::size_t size,
                         std::string *error = nullptr, unsigned mode = 0644);
bool writeFileAtomically(const std::string &path, const std::string &data, std::string *error = nullptr,
                         unsigned mode = 0644);

// Flushes to the disk what was written to the file or the folder at `path` (a link is not followed): a
// file's data, a folder's entries (the names made, renamed or removed in it). False, with the reason in
// `error`, when it cannot be opened or flushed. Any thread.
bool flushToDisk(const std::string &path, std::string *error = nullptr);
// Flushes to the disk everything written so far on the filesystem that holds `path`: the data of every
// file and the entries of every folder, in one go where flushing each would cost a disk round trip
// each. False, with the reason in `error`, when it cannot be done. Any thread.
bool flushFileSystem(const std::string &path, std::string *error = nullptr);

} // namespace host
