// Publisher event texts through the record writer against the same lines appended, one write(2)
// each, to a file opened once with O_APPEND: the cost of the writer's lock, open and facts per line.
// Login rows (which read every device fact) are measured too.
#include "Tzlib/Tzlib.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZLogService.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"

#include "fs/AppPaths.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Each benchmark builds one of these before its timed loop, so directory setup and removal stay
// out of the figures. The paths, channel and prefix it sets are process-wide and are not put back
// on destruction; the next instance overwrites them.
struct TempHome
{
    TempHome()
    {
        // A writable array, since mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/vantor-bench-rvx-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/bundle");
        // The stream is a temporary, so the plist is flushed and closed before the paths are set.
        std::ofstream(root + "/bundle/Info.plist")
            << "<plist version=\"1.0\"><dict><key>CFBundleShortVersionString</key><string>1.0.13</string>"
               "<key>CFBundleIdentifier</key><string>com.vantor.sample</string></dict></plist>";
        host::AppPaths::set(root + "/bundle", root + "/home");
        strChannel.set(std::string("appstore"));
        // The literals are split because a hex escape takes every hex digit after it: "\x01c"
        // would be one character.
        TZRVXGameinfo::sharedInstance()->setPrefixStr(std::string("#KEY\x01" "2_1\x01" "iPhone OS7.0\x01" "c\x01" "d\n"));
    }
    ~TempHome()
    {
        // The error_code overload reports failure without throwing, which in a destructor would
        // end the process.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string root;
};

// The stamp is fixed and only the counter varies: 7 gives the stamp, a 0x01 byte and "PA04_MIM_7",
// with no newline.
std::string eventText(int64_t i)
{
    return "20140612160000\x01PA04_MIM_" + std::to_string(i);
}

void BM_EventTextsThroughTheWriter(benchmark::State &state)
{
    TempHome home;
    int64_t i = 0;
    for (auto _ : state)
        TZLogService::event(eventText(i++), "NEWRVX");
    state.SetItemsProcessed(state.iterations());
}
// The fixed count gives all three event benchmarks the same texts, counters 0 to 99999, 25 to 29
// bytes each.
BENCHMARK(BM_EventTextsThroughTheWriter)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_EventTextsThroughTzlib(benchmark::State &state)
{
    TempHome home;
    int64_t i = 0;
    for (auto _ : state)
        Tzlib::onEvent(eventText(i++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventTextsThroughTzlib)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_SameLinesAppendedToAnOpenFile(benchmark::State &state)
{
    TempHome home;
    std::filesystem::create_directories(home.root + "/raw");
    const int fd = ::open((home.root + "/raw/event.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int64_t i = 0;
    for (auto _ : state) {
        // The newline is joined first so that one write carries the whole line; building the
        // string is timed, as eventText is in the other loops.
        const std::string line = eventText(i++) + "\n";
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameLinesAppendedToAnOpenFile)->Iterations(100000)->Unit(benchmark::kMicrosecond);

void BM_LoginRows(benchmark::State &state)
{
    TempHome home;
    for (auto _ : state)
        TZLogService::loginWithPath("RVX");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoginRows)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
