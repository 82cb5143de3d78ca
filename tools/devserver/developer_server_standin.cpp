// The developer-server stand-in as a program: listens on a free 127.0.0.1 port, answers the sample's whole
// flow (the demo account and registered ones, the update, orders, charges) and runs until it is told to
// stop (SIGINT or SIGTERM). `make run` starts it beside the game. What it accepts is printed, kept in
// its data directory, and listed at GET /standin/charges.
#include "DeveloperStandIn.h"
#include "RememberedLogin.h"
#include "StopSignals.h"
#include "fs/AtomicFile.h"

#include <cstdio>
#include <string>

namespace {

// Seconds the update takes to download at the least, so a person sees the progress move.
constexpr double kUpdateSeconds = 2.0;

int usage(const char *problem)
{
    std::fprintf(stderr,
                 "developer_server_standin: %s\n"
                 "usage: developer_server_standin [--port-file FILE] [--remember-login HOME] [--data DIR]\n"
                 "                                [--patch ZIP | --no-update]\n"
                 "  --port-file FILE       write the port listened on to FILE once listening\n"
                 "  --remember-login HOME  store the demo login in the game's defaults under HOME\n"
                 "  --data DIR             keep accounts, orders and accepted charges in DIR\n"
                 "  --patch ZIP            the resource update to offer (default: the sample's patch);\n"
                 "                         its res/version is the version it brings\n"
                 "  --no-update            offer no update\n",
                 problem);
    return 2;
}

void say(const std::string &line)
{
    std::fprintf(stderr, "developer_server_standin: %s\n", line.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // Before the server's threads start, so that every thread leaves the stop pending for the wait.
    const stopsignals::StopSignals stop;
    std::string portFile;
    std::string home;
    std::string data;
    std::string patch = VANTOR_SAMPLE_PATCH;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--port-file" || arg == "--remember-login" || arg == "--data" || arg == "--patch";
        if (takesValue && i + 1 >= argc)
            return usage((arg + " needs a value").c_str());
        if (arg == "--port-file") {
            portFile = argv[++i];
        } else if (arg == "--remember-login") {
            home = argv[++i];
        } else if (arg == "--data") {
            data = argv[++i];
        } else if (arg == "--patch") {
            patch = argv[++i];
        } else if (arg == "--no-update") {
            patch.clear();
        } else if (arg == "-h" || arg == "--help") {
            usage("the developer's server on loopback, for the sample game");
            return 0;
        } else {
            return usage(("unknown option \"" + arg + "\"").c_str());
        }
    }

    if (!home.empty()) {
        std::string error, notStored;
        if (!devserver::rememberDemoLogin(home, error, &notStored)) {
            say("the demo login was not stored: " + error);
            return 1;
        }
        if (!notStored.empty())
            say(notStored);
    }
    devserver::Update update;
    if (!patch.empty()) {
        std::string error;
        if (!devserver::readUpdate(patch, update, error)) {
            say("no update offered: " + error);
            return 1;
        }
        update.seconds = kUpdateSeconds;
    }

    devserver::DeveloperServer server;
    devserver::DeveloperStandIn standIn(server, data);
    if (!standIn.loadProblem().empty())
        say(standIn.loadProblem() + "; starting empty and keeping nothing (the file is left as it is)");
    standIn.setReporter(say);
    if (!update.archive.empty())
        standIn.setUpdate(update);
    // How to log in is the run script's to say: a publisher build logs in with another account.
    say("listening on 127.0.0.1:" + std::to_string(server.port()));
    if (!portFile.empty()) {
        // Written whole, then renamed: a reader never sees half a number.
        std::string error;
        if (!host::writeFileAtomically(portFile, std::to_string(server.port()) + "\n", &error)) {
            say("cannot write the port to " + portFile + ": " + error);
            return 1;
        }
    }
    stop.wait();
    return 0;
}
