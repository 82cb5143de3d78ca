// Patch archives as they arrive over plain HTTP, unpacked into a scratch directory: whatever the bytes,
// nothing is written outside it, no link is made, an archive that passes the check writes no more than
// its entries declare (the bound the patch installer checks against its limits), and nothing crashes.
#include "zip/ZipArchive.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const fs::path scratch = [] {
        char pattern[] = "/tmp/vantor-fuzz-zip-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        return fs::path(pattern);
    }();
    const fs::path archive = scratch / "in.zip";
    const fs::path out = scratch / "out";
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    fs::create_directories(out);
    host::ZipArchive zip;
    uint64_t declared = 0;
    // The check ends at the first refused entry, so its sum bounds only an archive it passes.
    bool checked = false;
    if (zip.open(archive.string())) {
        checked = zip.checkEntries(&declared);
        zip.extractAll(out.string(), [](int percent) {
            if (percent < 0 || percent > 100)
                std::abort();
        }, "res/version");
        zip.close();
    }
    for (const auto &entry : fs::directory_iterator(scratch)) {
        if (entry.path() != archive && entry.path() != out)
            std::abort(); // written beside the directory it was unpacked into
    }
    uint64_t written = 0;
    for (const auto &entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_symlink())
            std::abort();
        if (entry.is_regular_file())
            written += entry.file_size();
    }
    if (checked && written > declared)
        std::abort(); // an entry produced more than it declared
    fs::remove_all(out);
    return 0;
}
