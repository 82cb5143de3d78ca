// Loading a generated 5 MB CSV table (file read, split in place, cell offsets) against a plain pass over
// the same bytes that only finds the delimiters and line breaks with memchr. The "ratio" counter of the
// table benchmarks is table time / memchr time, both timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "TableFile.h"
#include "platform/CCFileUtils.h"

namespace {

const size_t kTableBytes = 5u << 20;

// Rows of a typical data table: ids, names, numbers, an occasional quoted text with a comma, a comment
// cell, a blank line; the header first.
const std::string &tableText()
{
    static const std::string text = [] {
        std::string t = "\xEF\xBB\xBF" "id,name,level,hp,attack,defence,speed,drop,description,note\r\n";
        uint32_t seed = 2024;
        for (int row = 1; t.size() < kTableBytes; ++row) {
            seed = seed * 1664525u + 1013904223u;
            t += std::to_string(100000 + row) + ",monster_" + std::to_string(row % 977) + "," +
                 std::to_string(seed % 99 + 1) + ", " + std::to_string(seed % 50000) + " ," +
                 std::to_string((seed >> 8) % 3000) + "," + std::to_string((seed >> 12) % 2000) + "," +
                 std::to_string((seed >> 16) % 300) + ",item_" + std::to_string((seed >> 4) % 511) + ",";
            t += (row % 7 == 0) ? "\"Roars, then \"\"charges\"\"\"" : "A plain creature of the field";
            t += (row % 11 == 0) ? ",//unused\r\n" : ",\r\n";
            if (row % 97 == 0)
                t += "\r\n";
        }
        return t;
    }();
    return text;
}

const std::string &tablePath()
{
    static const std::string path = [] {
        const std::string file = "/tmp/vantor-bench-table-" + std::to_string(getpid()) + ".csv";
        std::FILE *f = std::fopen(file.c_str(), "wb");
        if (!f || std::fwrite(tableText().data(), 1, tableText().size(), f) != tableText().size())
            std::abort();
        std::fclose(f);
        return file;
    }();
    return path;
}

template <class F>
double timeNs(F &&work)
{
    const auto begin = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
}

// Finds every line break, and every delimiter within each line, with memchr: the least a splitter does.
size_t memchrPass(const char *bytes, size_t size)
{
    size_t found = 0;
    const char *p = bytes;
    const char *const end = p + size;
    while (p < end) {
        const char *line = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char *lineEnd = line ? line : end;
        for (const char *q = p; (q = static_cast<const char *>(std::memchr(q, ',', static_cast<size_t>(lineEnd - q))));
             ++q)
            ++found;
        ++found;
        p = lineEnd + 1;
    }
    return found;
}

void BM_MemchrPass(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(memchrPass(tableText().data(), tableText().size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tableText().size()));
}
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMillisecond);

// The whole Load: the file read through the engine's file reader, then the parse. "ratio" is against the
// memchr pass over bytes already in memory; "ratio_with_read" against the same file read followed by the
// memchr pass, which pays for the read and the first touch of a fresh buffer as Load does.
void BM_TableFileLoad(benchmark::State &state)
{
    const std::string path = tablePath();
    double tableNs = 0, plainNs = 0, readPlainNs = 0;
    for (auto _ : state) {
        TableFile table;
        tableNs += timeNs([&] {
            if (!table.Load(path.c_str(), ','))
                std::abort();
        });
        benchmark::DoNotOptimize(table.GetString(table.GetHeight() - 1, 3));
        state.PauseTiming();
        plainNs += timeNs([] { benchmark::DoNotOptimize(memchrPass(tableText().data(), tableText().size())); });
        readPlainNs += timeNs([&] {
            unsigned long size = 0;
            unsigned char *data = tern2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size, true);
            if (!data)
                std::abort();
            benchmark::DoNotOptimize(memchrPass(reinterpret_cast<const char *>(data), size));
            delete[] data;
        });
        state.ResumeTiming();
    }
    state.counters["ratio"] = plainNs > 0 ? tableNs / plainNs : 0;
    state.counters["ratio_with_read"] = readPlainNs > 0 ? tableNs / readPlainNs : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(tableText().size()));
}
BENCHMARK(BM_TableFileLoad)->Unit(benchmark::kMillisecond);

// The parse alone, over the bytes already in memory.
void BM_TableFileParse(benchmark::State &state)
{
    const std::string &text = tableText();
    double tableNs = 0, plainNs = 0;
    for (auto _ : state) {
        TableFile table;
        tableNs += timeNs([&] {
            table.LoadFromBuffer(reinterpret_cast<const unsigned char *>(text.data()), text.size(), ',');
        });
        benchmark::DoNotOptimize(table.GetString(1, 1));
        state.PauseTiming();
        plainNs += timeNs([&] { benchmark::DoNotOptimize(memchrPass(text.data(), text.size())); });
        state.ResumeTiming();
    }
    state.counters["ratio"] = plainNs > 0 ? tableNs / plainNs : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TableFileParse)->Unit(benchmark::kMillisecond);

} // namespace
