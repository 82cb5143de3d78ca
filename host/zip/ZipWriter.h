// The writing side of the zip archive wrapper: a new archive of whole files, deflated at the default
// level, each stored under the name given (no folder part is added) with the file's modification time.
#pragma once

#include <string>
#include <vector>

namespace host {

struct ZipEntrySource
{
    // The name inside the archive.
    std::string name;
    // The file whose bytes it holds.
    std::string path;
};

// Writes the archive under a temporary name beside `zipPath` and renames it into place, so that
// `zipPath` is either the whole new archive or what it was before. False (with the reason in `error`)
// when a source cannot be read or the archive cannot be written; nothing is left behind then.
bool writeZipArchive(const std::string &zipPath, const std::vector<ZipEntrySource> &entries,
                     std::string *error = nullptr);

} // namespace host
