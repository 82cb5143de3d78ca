// Reads back an archive the analytics wrote: entry names, compression methods and contents.
#pragma once

#include <minizip/unzip.h>

#include <fstream>
#include <string>
#include <vector>

// Holds one archive entry as readZipBytes finds it: the bytes go to a scratch file, minizip walks
// that file in archive order, and each entry is decompressed into memory. The method stays -1
// until it is read from the entry's header.
struct ZipEntryRead
{
    std::string name;
    int method = -1;
    std::string content;
};

// Nothing when the bytes are no readable archive.
inline std::vector<ZipEntryRead> readZipBytes(const std::string &bytes, const std::string &scratchPath, bool *ok = nullptr)
{
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before minizip opens it.
    std::ofstream(scratchPath, std::ios::binary) << bytes;
    std::vector<ZipEntryRead> entries;
    bool readable = false;
    if (unzFile archive = unzOpen64(scratchPath.c_str())) {
        readable = true;
        for (int at = unzGoToFirstFile(archive); at == UNZ_OK; at = unzGoToNextFile(archive)) {
            unz_file_info64 info;
            char name[512];
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
                unzOpenCurrentFile(archive) != UNZ_OK) {
                // Entries read before the bad one are still returned, so a caller that needs the
                // whole archive has to look at ok.
                readable = false;
                break;
            }
            ZipEntryRead entry;
            entry.name = name;
            entry.method = static_cast<int>(info.compression_method);
            char buffer[4096];
            for (int n; (n = unzReadCurrentFile(archive, buffer, sizeof buffer)) > 0;)
                entry.content.append(buffer, static_cast<size_t>(n));
            unzCloseCurrentFile(archive);
            entries.push_back(std::move(entry));
        }
        unzClose(archive);
    }
    if (ok)
        *ok = readable;
    return entries;
}
