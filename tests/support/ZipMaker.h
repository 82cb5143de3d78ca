// Archives for tests, entry by entry, with any name (hostile ones included, a NUL in one too) and, when
// asked, a wrong CRC or a false size recorded for an entry.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct ZipMakerEntry
{
    std::string name;
    std::string data;
    bool badCrc = false;
    // Deflated when true, stored otherwise.
    bool deflate = false;
    // Marked as a symbolic link (its data the link's target), as Unix archivers record one.
    bool symlink = false;
    // When not negative, the uncompressed size recorded in place of the data's own (below 4 GiB): an
    // entry that lies about what it unpacks to. Its CRC is the whole data's.
    long long declaredSize = -1;
};

// Writes the archive at `path`; false when minizip refuses.
bool makeZip(const std::string &path, const std::vector<ZipMakerEntry> &entries);

} // namespace testsupport
