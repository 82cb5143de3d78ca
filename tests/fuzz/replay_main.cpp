// Feeds every file of a corpus directory to the named fuzz target once, or every SHARDS-th of them in name
// order from the SHARD-th (counted from 1), so that a long corpus replays as several runs side by side;
// fails on a missing corpus, an unknown target or a shard that names none.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "ReplayTargets.h"

// The leak suppressions the fuzz targets define for themselves, which their renaming leaves unused: text
// labels go through fontconfig, which keeps its patterns behind offsets rather than pointers, so the leak
// checker cannot see that they are still held.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// As in the test programs (tests/support/lsan/LeakSuppressions.cpp says why): the runtime's guess at the
// bounds of loaded libraries' thread-local blocks crashes the exit-time leak check of a process that
// used the GL driver.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    unsigned long shard = 1, shards = 1;
    if (argc == 4) {
        char* end = nullptr;
        shard = std::strtoul(argv[3], &end, 10);
        if (*end == '/')
            shards = std::strtoul(end + 1, &end, 10);
        if (*end != '\0' || end == argv[3] || shard < 1 || shards < 1 || shard > shards) {
            std::fprintf(stderr, "%s: %s is no shard (SHARD/SHARDS, 1 <= SHARD <= SHARDS)\n", argv[0], argv[3]);
            return 2;
        }
    }
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s TARGET CORPUS_DIR [SHARD/SHARDS]\n", argv[0]);
        return 2;
    }
    const ReplayTarget* target = nullptr;
    for (size_t i = 0; i < kReplayTargetCount && !target; ++i)
        if (std::strcmp(kReplayTargets[i].name, argv[1]) == 0)
            target = &kReplayTargets[i];
    if (!target) {
        std::fprintf(stderr, "%s: no fuzz target %s\n", argv[0], argv[1]);
        return 2;
    }
    const char* corpus = argv[2];
    if (target->initialize)
        target->initialize(&argc, &argv);
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "%s: no corpus at %s\n", argv[0], corpus);
        return 1;
    }
    std::sort(files.begin(), files.end());
    std::vector<std::filesystem::path> mine;
    for (size_t i = shard - 1; i < files.size(); i += shards)
        mine.push_back(files[i]);
    if (mine.empty()) {
        std::fprintf(stderr, "%s: shard %lu of %lu holds none of the %zu files at %s\n", argv[0], shard, shards,
                     files.size(), corpus);
        return 1;
    }
    files.swap(mine);
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        target->input(bytes.data(), bytes.size());
    }
    std::printf("%s: %zu passed, 0 failed\n", target->name, files.size());
    return 0;
}
