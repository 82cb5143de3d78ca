// The developer-server stand-in as a program: listens on a free 127.0.0.1 port, answers as for the demo
// account and runs until it is told to stop (SIGINT or SIGTERM). `make run` starts it beside the game.
#include "DemoAccount.h"
#include "support/DeveloperServer.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

int usage(const char *problem)
{
    std::fprintf(stderr,
                 "developer_server_standin: %s\n"
                 "usage: developer_server_standin [--port-file FILE] [--remember-login HOME]\n"
                 "  --port-file FILE       write the port listened on to FILE once listening\n"
                 "  --remember-login HOME  store the demo login in the game's defaults under HOME\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string portFile;
    std::string home;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port-file" || arg == "--remember-login") && i + 1 >= argc)
            return usage((arg + " needs a value").c_str());
        if (arg == "--port-file") {
            portFile = argv[++i];
        } else if (arg == "--remember-login") {
            home = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage("the developer's server on loopback, for a demo account");
            return 0;
        } else {
            return usage(("unknown option \"" + arg + "\"").c_str());
        }
    }

    // The stop signals are taken by sigwait below, in every thread the server starts.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    if (!home.empty()) {
        std::string error;
        if (!demoaccount::rememberLogin(home, error)) {
            std::fprintf(stderr, "developer_server_standin: the demo login was not stored: %s\n", error.c_str());
            return 1;
        }
    }

    testsupport::DeveloperServer server;
    demoaccount::installReplies(server);
    std::fprintf(stderr, "developer_server_standin: listening on 127.0.0.1:%d\n", server.port());
    if (!portFile.empty()) {
        // Written whole, then renamed: a reader never sees half a number.
        const std::string partial = portFile + ".part";
        FILE *out = std::fopen(partial.c_str(), "w");
        if (out == nullptr || std::fprintf(out, "%d\n", server.port()) < 0 || std::fclose(out) != 0 ||
            std::rename(partial.c_str(), portFile.c_str()) != 0) {
            std::fprintf(stderr, "developer_server_standin: cannot write the port to %s\n", portFile.c_str());
            return 1;
        }
    }
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
