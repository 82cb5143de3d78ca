// Patch archives as the update worker puts them in place over a documents directory: whatever the
// bytes, the directory afterwards holds the old resources or a patched copy whose version the start can
// read, nothing outside "res/" is touched, no link is made, no work folder is left, and nothing crashes.
#include "Download/PatchInstaller.h"
#include "common/utils/CVCommonUtils.h"
#include "common/utils/CVLog.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const fs::path scratch = [] {
        char pattern[] = "/tmp/vantor-fuzz-patch-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        CVSetLogSink([](const std::string &) {});
        return fs::path(pattern);
    }();
    const fs::path archive = scratch / "in.zip";
    const fs::path docs = scratch / "Documents";
    fs::remove_all(docs);
    fs::create_directories(docs / "res");
    std::ofstream(docs / "res/version", std::ios::binary) << "1\n";
    std::ofstream(docs / "kept.plist", std::ios::binary) << "kept";
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    PatchInstaller(docs.string()).apply(archive.string());
    if (readAll(docs / "kept.plist") != "kept")
        std::abort(); // a file outside the resources changed
    if (!CVCommonUtils::readVersionFile((docs / "res/version").string()))
        std::abort(); // a version the next start could not read
    for (const auto &entry : fs::directory_iterator(docs)) {
        const std::string name = entry.path().filename().string();
        if (name != "res" && name != "kept.plist")
            std::abort(); // something beside the resources, a work folder included
    }
    for (const auto &entry : fs::recursive_directory_iterator(docs / "res")) {
        if (entry.is_symlink())
            std::abort();
    }
    return 0;
}
