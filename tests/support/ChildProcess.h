// Small checks for tests that start a program of their own (a stand-in, the game, a forked half of the
// test) and look at it from outside: whether it listens yet, what it wrote to its log, how it ended. A
// test never waits for a child without a limit: one that hangs is killed and reaped, and the test fails
// saying so instead of hanging until the runner's own timeout leaves the child behind.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace testsupport {

// Whether something accepts a TCP connection on 127.0.0.1:`port` now.
inline bool acceptsConnections(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// The whole file, empty when it cannot be read.
inline std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The status a child exited with (waitpid's `status`); -1 when a signal ended it.
inline int exitStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What startProgram does with an output file that is there already.
enum class OutputFile { Anew, Appended };

// Whether a started program leads a process group of its own: then what it starts in turn (a run script's
// stand-ins) ends with it when the test kills it for overrunning its limit or on an early return.
enum class ProcessGroup { Shared, Own };

// Starts the program `args[0]` (a path, or a name looked up in PATH) with `args` (no shell between) and the
// environment `envp`, its standard output and error going to the file `output`; -1 when it could not be
// started.
inline pid_t startProgram(const std::vector<std::string> &args, const std::string &output,
                          OutputFile mode = OutputFile::Anew, char *const *envp = environ,
                          ProcessGroup group = ProcessGroup::Shared)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | (mode == OutputFile::Anew ? O_TRUNC : O_APPEND), 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group == ProcessGroup::Own) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (argv.size() < 2 || posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), envp) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// How long a child may take to end once it should (by itself, or on the signal the test sent): generous,
// as a sanitizer build is slow to start and to end, and a machine shared with other builds slower still.
constexpr std::chrono::seconds kChildEndLimit{60};

// Waits up to `limit` for the child `pid` to end and answers its wait status (waitpid's), with its
// resource use in `usage` when given. A child still running then is killed (SIGKILL; with its process
// group when it leads one) and reaped, and nothing is answered; nothing either when `pid` is no child of this process to wait for (a failed start's
// -1 among them: it would wait for any child).
inline std::optional<int> waitWithLimit(pid_t pid, std::chrono::milliseconds limit = kChildEndLimit,
                                        rusage *usage = nullptr)
{
    if (pid <= 0)
        return std::nullopt;
    const auto end = std::chrono::steady_clock::now() + limit;
    // Polled, with a step that grows to 20 ms: a child that ends at once is seen at once.
    auto step = std::chrono::milliseconds(1);
    for (;;) {
        int status = 0;
        const pid_t ended = wait4(pid, &status, WNOHANG, usage);
        if (ended == pid)
            return status;
        if (ended < 0 && errno != EINTR)
            return std::nullopt;
        if (std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(step);
        step = std::min(step * 2, std::chrono::milliseconds(20));
    }
    kill(getpgid(pid) == pid ? -pid : pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::nullopt;
}

// A child the test started, owned until the test waits for it: one still running when the guard goes (an
// ASSERT's early return among the ways out) is killed and reaped at once, so no program outlives its test.
class ChildGuard
{
public:
    explicit ChildGuard(pid_t pid) : pid_(pid) {}
    ~ChildGuard()
    {
        if (pid_ > 0)
            waitWithLimit(pid_, std::chrono::milliseconds(0));
    }
    ChildGuard(const ChildGuard &) = delete;
    ChildGuard &operator=(const ChildGuard &) = delete;

    pid_t pid() const { return pid_; }
    // waitWithLimit on the child; the guard has nothing left to do afterwards.
    std::optional<int> wait(std::chrono::milliseconds limit = kChildEndLimit)
    {
        const pid_t pid = std::exchange(pid_, -1);
        return pid > 0 ? waitWithLimit(pid, limit) : std::nullopt;
    }

private:
    pid_t pid_;
};

} // namespace testsupport
