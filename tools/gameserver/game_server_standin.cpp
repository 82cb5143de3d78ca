// The game-server stand-in as a program: listens on 127.0.0.1, answers the sample bundle's requests and
// runs until it is told to stop (SIGINT or SIGTERM). `make run` starts it beside the game.
#include "GameServerStandIn.h"
#include "SampleReplies.h"
#include "StopSignals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage(const char *problem)
{
    std::fprintf(stderr,
                 "game_server_standin: %s\n"
                 "usage: game_server_standin [--port N] [--port-file FILE]\n"
                 "  --port N          listen on 127.0.0.1 port N (0, the default, picks a free one)\n"
                 "  --port-file FILE  write the port listened on to FILE once listening\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Before the server's thread starts, so that every thread leaves the stop pending for the wait.
    const stopsignals::StopSignals stop;
    long port = 0;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port" || arg == "--port-file") && i + 1 >= argc) {
            return usage((arg + " needs a value").c_str());
        }
        if (arg == "--port") {
            char *end = nullptr;
            port = std::strtol(argv[++i], &end, 10);
            if (*argv[i] == '\0' || *end != '\0' || port < 0 || port > 65535) {
                return usage("--port takes a number from 0 to 65535");
            }
        } else if (arg == "--port-file") {
            portFile = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage("the sample's game server on loopback");
            return 0;
        } else {
            return usage(("unknown option \"" + arg + "\"").c_str());
        }
    }

    gameserver::GameServerStandIn server;
    installSampleReplies(server);
    if (!server.Start("127.0.0.1", static_cast<uint16_t>(port))) {
        std::fprintf(stderr, "game_server_standin: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    std::fprintf(stderr, "game_server_standin: listening on 127.0.0.1:%u\n", server.Port());
    if (!portFile.empty()) {
        // Written whole, then renamed: a reader never sees half a number.
        const std::string partial = portFile + ".part";
        FILE *out = std::fopen(partial.c_str(), "w");
        if (out == nullptr || std::fprintf(out, "%u\n", server.Port()) < 0 || std::fclose(out) != 0 ||
            std::rename(partial.c_str(), portFile.c_str()) != 0) {
            std::fprintf(stderr, "game_server_standin: cannot write the port to %s\n", portFile.c_str());
            return 1;
        }
    }
    stop.wait();
    server.Stop();
    return 0;
}
