// Start-up of the game: from process start to the first frame drawn headless, for the sample bundle and
// for an empty bundle (the engine, the Lua runtime and the game's bindings only), measured in the same
// run and reported as their ratio. Each measured process draws one frame and exits, so both times carry
// the same shutdown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Seconds from spawning `vantor --headless --frames 1` on the bundle to its exit; negative on failure.
double runOnce(const std::string &bundle, const std::string &home)
{
    std::vector<std::string> args = {VANTOR_EXECUTABLE, "--headless", "--frames", "1", "--bundle", bundle, "--home", home};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, VANTOR_EXECUTABLE, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void BM_StartToFirstFrame(benchmark::State &state)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const fs::path scratch = fs::temp_directory_path() / "vantor-bench-startup";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "empty");
    const std::string home = (scratch / "home").string();
    double sample = 0, empty = 0;
    for (auto _ : state) {
        const double e = runOnce((scratch / "empty").string(), home);
        const double s = runOnce(VANTOR_SAMPLE_DIR, home);
        if (e < 0 || s < 0) {
            state.SkipWithError("vantor did not run");
            break;
        }
        empty += e;
        sample += s;
        state.SetIterationTime(s);
    }
    const double n = double(state.iterations());
    state.counters["empty_ms"] = 1000 * empty / n;
    state.counters["sample_ms"] = 1000 * sample / n;
    state.counters["ratio"] = empty > 0 ? sample / empty : 0;
    fs::remove_all(scratch);
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
