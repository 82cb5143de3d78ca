// A 64 MiB download from the loopback server to a file: the client's resumable download (part file,
// progress, flush and rename onto the target) against a plain libcurl transfer to a file in the same
// process. The aim is at most 1.1 times the plain transfer's time.
#include "LoopbackHttpServer.h"

#include "PlainCurl.h"
#include "http/HttpDownload.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr size_t kSize = 64u * 1024u * 1024u;

struct Fixture
{
    Fixture()
    {
        std::string content(kSize, '\0');
        for (size_t i = 0; i < kSize; ++i) {
            content[i] = static_cast<char>((i * 2654435761u) >> 13);
        }
        server.serveFile("/big.bin", loopbackhttp::ServedFile(std::move(content)));
        dir = (std::filesystem::temp_directory_path() / "vantor_bench_download").string();
        std::filesystem::create_directories(dir);
    }
    loopbackhttp::LoopbackHttpServer server;
    std::string dir;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_PlainCurlToFile(benchmark::State &state)
{
    Fixture &f = fixture();
    const std::string url = f.server.url("/big.bin");
    const std::string path = f.dir + "/plain.bin";
    for (auto _ : state) {
        if (!bench::plainCurlToFile(url, path)) {
            state.SkipWithError("plain transfer failed");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

void BM_HttpDownloadToFile(benchmark::State &state)
{
    Fixture &f = fixture();
    host::DownloadRequest request;
    request.url = f.server.url("/big.bin");
    request.target = f.dir + "/client.bin";
    int64_t last = 0;
    host::DownloadCallbacks callbacks;
    callbacks.progress = [&last](int64_t bytes, int64_t) { last = bytes; };
    for (auto _ : state) {
        const host::HttpResponse response = host::HttpDownload::run(request, callbacks);
        if (!response.ok() || last != static_cast<int64_t>(kSize)) {
            state.SkipWithError("download failed");
            break;
        }
        state.PauseTiming();
        std::remove(request.target.c_str());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSize));
}

BENCHMARK(BM_PlainCurlToFile)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_HttpDownloadToFile)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace
