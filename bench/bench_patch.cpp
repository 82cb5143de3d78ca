// A 32 MiB patch of 2,000 files from the loopback server: the update's resumable download and the way
// it puts a patch in place (names checked, each entry unpacked to a temporary file beside the
// resources with its CRC and size compared, then swapped in under a journal) against a plain libcurl
// transfer to a file and a plain minizip extraction in the same process. The aim is at most 1.2 times
// the plain path's time. Beside them, the start's cost of an archive of names 1,990 folders deep, which
// the installer refuses from its directory (DECISIONS D34), against a patch of the same ten files in
// plain folders: the refusal should take a few milliseconds, nowhere near the seconds an unpack would.
#include "LoopbackHttpServer.h"
#include "support/ZipMaker.h"

#include "PlainCurl.h"
#include "Download/PatchInstaller.h"
#include "http/HttpDownload.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 2000;
constexpr size_t kFileSize = 32u * 1024u * 1024u / kFiles;

struct Fixture
{
    Fixture()
    {
        dir = (fs::temp_directory_path() / "vantor_bench_patch").string();
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::vector<testsupport::ZipMakerEntry> entries;
        uint32_t seed = 12345;
        for (int i = 0; i < kFiles; ++i) {
            std::string data(kFileSize, '\0');
            for (char &c : data) {
                seed = seed * 1664525u + 1013904223u;
                c = static_cast<char>(seed >> 24);
            }
            // Stored: the transfer is the full 32 MiB, as resource patches of compressed images are.
            entries.push_back({"res/d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".bin", data});
        }
        const std::string zip = dir + "/source.zip";
        testsupport::makeZip(zip, entries);
        std::ifstream in(zip, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        server.serveFile("/patch.zip", loopbackhttp::ServedFile(bytes.str()));
    }
    loopbackhttp::LoopbackHttpServer server;
    std::string dir;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

bool plainExtract(const std::string &zipPath, const std::string &out)
{
    unzFile zip = unzOpen64(zipPath.c_str());
    if (!zip)
        return false;
    std::vector<char> buffer(64 * 1024);
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        const fs::path target = fs::path(out) / name;
        fs::create_directories(target.parent_path());
        unzOpenCurrentFile(zip);
        FILE *file = std::fopen(target.c_str(), "wb");
        int n;
        while ((n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
            std::fwrite(buffer.data(), 1, static_cast<size_t>(n), file);
        std::fclose(file);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return true;
}

void BM_PlainCurlAndMinizip(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string url = f.server.url("/patch.zip");
    const std::string path = f.dir + "/plain.zip";
    const std::string out = f.dir + "/plain";
    for (auto _ : state) {
        if (!bench::plainCurlToFile(url, path) || !plainExtract(path, out)) {
            state.SkipWithError("plain transfer failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(out);
        std::remove(path.c_str());
        state.ResumeTiming();
    }
}

void BM_PatchDownloadAndUnpack(benchmark::State &state)
{
    Fixture &f = fixture();
    host::DownloadRequest request;
    request.url = f.server.url("/patch.zip");
    request.target = f.dir + "/patch.zip";
    const std::string out = f.dir + "/patched";
    host::DownloadCallbacks callbacks;
    for (auto _ : state) {
        fs::create_directories(out);
        if (!host::HttpDownload::run(request, callbacks).ok() ||
            PatchInstaller(out).apply(request.target, [](int) {}) != PatchInstaller::Result::Applied) {
            state.SkipWithError("download or unpack failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(out);
        std::remove(request.target.c_str());
        state.ResumeTiming();
    }
}

// The unpacking alone, from the archive already on disk: where the two paths differ beyond the transfer.
void BM_PlainMinizipOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string out = f.dir + "/plain-only";
    for (auto _ : state) {
        if (!plainExtract(f.dir + "/source.zip", out)) {
            state.SkipWithError("plain extraction failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
}

void BM_CheckedUnpackOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string out = f.dir + "/checked-only";
    for (auto _ : state) {
        fs::create_directories(out);
        if (PatchInstaller(out).apply(f.dir + "/source.zip", [](int) {}) != PatchInstaller::Result::Applied) {
            state.SkipWithError("unpack failed");
            break;
        }
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
    }
}

// Ten entries under `folder` (a path ending in "/"), and the version.
std::string tenEntries(const std::string &dir, const std::string &name, const std::string &folder)
{
    std::vector<testsupport::ZipMakerEntry> entries;
    for (int i = 0; i < 10; ++i)
        entries.push_back({"res/" + std::to_string(i) + "/" + folder + "f", "data"});
    entries.push_back({"res/version", "2\n"});
    const std::string zip = dir + "/" + name;
    testsupport::makeZip(zip, entries);
    return zip;
}

std::string namesDir()
{
    const std::string dir = (fs::temp_directory_path() / "vantor_bench_names").string();
    fs::create_directories(dir);
    return dir;
}

void applyEach(benchmark::State &state, const std::string &zip, PatchInstaller::Result expected)
{
    const std::string docs = fs::path(zip).parent_path().string() + "/docs";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(docs);
        fs::create_directories(docs + "/res");
        state.ResumeTiming();
        if (PatchInstaller(docs).apply(zip) != expected) {
            state.SkipWithError("unexpected outcome");
            break;
        }
    }
}

void BM_DeepNamesRefused(benchmark::State &state)
{
    std::string deep;
    for (int i = 0; i < 1988; ++i)
        deep += "x/";
    applyEach(state, tenEntries(namesDir(), "deep.zip", deep), PatchInstaller::Result::Refused);
}

void BM_ShallowNamesApplied(benchmark::State &state)
{
    applyEach(state, tenEntries(namesDir(), "shallow.zip", "x/"), PatchInstaller::Result::Applied);
}

BENCHMARK(BM_DeepNamesRefused)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShallowNamesApplied)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMinizipOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CheckedUnpackOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_PlainCurlAndMinizip)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_PatchDownloadAndUnpack)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace
