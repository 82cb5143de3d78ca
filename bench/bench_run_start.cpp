// What `make run` adds before the game starts: `make run ARGS="--headless --frames 1"` from the shell to the
// game's exit, against `vantor --headless --frames 1` alone beside the same stand-ins (the game server,
// the developer's server and the analytics collector, started once here). Their difference is make's own
// share: the dependency check, the configure check and ninja finding nothing to build, with the run
// script starting the stand-ins. Meant for a machine with everything installed and built: an untimed
// first run of make builds and checks what it must. make runs in the source tree, so it uses its `build/`.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// Starts `args` with its output thrown away and `extraEnvironment` (NAME=VALUE) added to ours; -1 on failure.
pid_t start(std::vector<std::string> args, const std::vector<std::string> &extraEnvironment = {})
{
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment(extraEnvironment);
    for (char **e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Seconds from starting `args` to its exit; negative when it could not start or failed.
double timed(const std::vector<std::string> &args, const std::vector<std::string> &extraEnvironment = {})
{
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = start(args, extraEnvironment);
    if (pid < 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// The port a stand-in writes to `file` once it listens; polled, for 10 s at the most.
std::optional<std::string> portIn(const fs::path &file)
{
    for (int i = 0; i < 400; ++i) {
        std::ifstream in(file);
        std::string port;
        if (in >> port)
            return port;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
}

// The stand-ins `make run` starts beside the game, on free loopback ports; stopped when this goes. As for
// make run's counted runs, the demo login is stored in the game's `home`, so it logs in at once.
struct StandIns {
    StandIns(const fs::path &scratch, const std::string &home)
    {
        const std::string build = VANTOR_BUILD_DIR;
        pids.push_back(start({build + "/game_server_standin", "--port-file", (scratch / "game").string()}));
        pids.push_back(start({build + "/developer_server_standin", "--data", (scratch / "developer").string(),
                              "--remember-login", home, "--port-file", (scratch / "developer.port").string()}));
        pids.push_back(start({build + "/analytics_collector_standin", "--port-file", (scratch / "collector").string(),
                              "--monitor-port-file", (scratch / "monitor").string()}));
        const auto game = portIn(scratch / "game"), developer = portIn(scratch / "developer.port"),
                   collector = portIn(scratch / "collector"), monitor = portIn(scratch / "monitor");
        if (!game || !developer || !collector || !monitor)
            return;
        options = {"--server", "127.0.0.1:" + *game, "--developer-server", "127.0.0.1:" + *developer};
        environment = {"VANTOR_NETWORK=wifi", "VANTOR_ADTRACK_URL=http://127.0.0.1:" + *collector,
                       "VANTOR_BI_UPLOAD_URL=http://127.0.0.1:" + *collector,
                       "VANTOR_MONITOR_URL=http://127.0.0.1:" + *monitor};
    }
    ~StandIns()
    {
        for (pid_t pid : pids) {
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        }
    }
    bool ready() const { return !options.empty(); }

    std::vector<pid_t> pids;
    std::vector<std::string> options, environment;
};

void BM_MakeRunToGameExit(benchmark::State &state)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    const fs::path scratch = fs::temp_directory_path() / ("vantor-bench-run-start-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const std::string makeHome = (scratch / "make-home").string(), gameHome = (scratch / "game-home").string();
    const std::vector<std::string> makeRun = {"make", "-C", VANTOR_SOURCE_DIR, "--no-print-directory", "run",
                                              "ARGS=--headless --frames 1 --home " + makeHome};
    std::vector<std::string> game = {VANTOR_BUILD_DIR "/vantor", "--headless", "--frames", "1", "--home", gameHome};
    {
        StandIns standIns(scratch, gameHome);
        if (!standIns.ready()) {
            state.SkipWithError("the stand-ins did not start");
        } else {
            game.insert(game.end(), standIns.options.begin(), standIns.options.end());
            // Untimed: builds and checks what it must, and both homes have their first start behind them.
            if (timed(makeRun) < 0 || timed(game, standIns.environment) < 0)
                state.SkipWithError("make run or vantor failed");
            double makeSeconds = 0, gameSeconds = 0;
            for (auto _ : state) {
                const double made = timed(makeRun);
                const double alone = timed(game, standIns.environment);
                if (made < 0 || alone < 0) {
                    state.SkipWithError("make run or vantor failed");
                    break;
                }
                makeSeconds += made;
                gameSeconds += alone;
                state.SetIterationTime(made);
            }
            const double n = state.iterations() > 0 ? double(state.iterations()) : 1;
            state.counters["make_run_ms"] = 1000 * makeSeconds / n;
            state.counters["vantor_ms"] = 1000 * gameSeconds / n;
            state.counters["added_ms"] = 1000 * (makeSeconds - gameSeconds) / n;
        }
    }
    fs::remove_all(scratch);
}
BENCHMARK(BM_MakeRunToGameExit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
