#include "WebEngineDisplay.h"

#include "ui/WebEngine.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace enginedisplay {

namespace {

std::string &startedDisplay()
{
    static std::string name;
    return name;
}

// Starts the engine's Xvfb; empty when it cannot.
std::string startXvfb()
{
    pid_t pid = -1;
    std::string name;
    if (!launchXvfb(1024, 768, pid, name)) {
        std::fprintf(stderr, "enginedisplay: no Xvfb could be started for the web engine's display\n");
        return {};
    }
    startedDisplay() = name;
    // The web processes take their display from DISPLAY (a test's own virtual display puts it back here
    // when it ends).
    setenv("DISPLAY", name.c_str(), 1);
    return name;
}

// The engine's home for the program's life, taken away at its end: a test's own home comes and goes. Empty
// when none could be made.
std::string makeEngineHome()
{
    static char pattern[] = "/tmp/vantor-web-XXXXXX";
    if (!mkdtemp(pattern))
        return {};
    host::ui::WebEngine::setHome(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
    return pattern;
}

} // namespace

bool launchXvfb(int width, int height, pid_t &pid, std::string &name)
{
    if (std::system("command -v Xvfb > /dev/null") != 0) {
        return false;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // A program that dies (Xlib ends the process on an X error it was not told to bear) takes its server
        // with it, so no orphan keeps the program's output open.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const std::string fd = std::to_string(fds[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        // -noreset: a server resets when its last client leaves, and a connection made while it resets
        // (the window's, right after the context check's) is refused.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return false;
    }
    name = ":" + number;
    return true;
}

void prepareProcess(const std::string &cachesDir)
{
    const std::string home = makeEngineHome();
    host::ui::WebEngine::prepareEnvironment(!cachesDir.empty() || home.empty() ? cachesDir
                                                                                : home + "/Library/Caches/");
    host::ui::WebEngine::setDisplaySource(startXvfb);
}

const std::string &engineDisplay()
{
    return startedDisplay();
}

EngineProcesses engineProcesses(int parent)
{
    if (parent == 0)
        parent = getpid();
    // Every process's parent and name, then the descendants of `parent` by walking up.
    std::map<int, std::pair<int, std::string>> table;
    if (DIR *proc = opendir("/proc")) {
        while (dirent *entry = readdir(proc)) {
            const int pid = std::atoi(entry->d_name);
            if (pid <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
            std::string line;
            std::getline(stat, line);
            // pid (name) state ppid ...: the name may hold spaces and parentheses, so read from the last ")".
            const size_t open = line.find('('), close = line.rfind(')');
            if (open == std::string::npos || close == std::string::npos)
                continue;
            int ppid = 0;
            char state = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || state == 'Z')
                continue;
            table[pid] = {ppid, line.substr(open + 1, close - open - 1)};
        }
        closedir(proc);
    }
    EngineProcesses found;
    for (const auto &[pid, entry] : table) {
        bool descendant = false;
        for (int up = entry.first, hops = 0; up > 1 && hops < 64 && !descendant; ++hops) {
            descendant = up == parent;
            const auto it = table.find(up);
            up = it == table.end() ? 0 : it->second.first;
        }
        if (!descendant)
            continue;
        // The kernel keeps 15 characters of a name.
        if (entry.second.rfind("WebKitWebProces", 0) == 0)
            found.web.push_back(pid);
        else if (entry.second.rfind("WebKitNetworkPr", 0) == 0)
            found.network.push_back(pid);
    }
    return found;
}

size_t residentBytes(int pid)
{
    // statm: sizes in pages, the second the resident set.
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    size_t total = 0, resident = 0;
    if (!(statm >> total >> resident))
        return 0;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace enginedisplay
