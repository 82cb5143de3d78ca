// The analytics collector's stand-in as a program: confirms every ad-tracking post and every log upload
// on two loopback listeners (the second is the monitoring server's), lists what arrived at
// GET /standin/received, and runs until it is told to stop (SIGINT or SIGTERM). `make run` starts it
// beside the game and points the analytics at it.
#include "AnalyticsCollector.h"
#include "StopSignals.h"

#include "fs/AtomicFile.h"

#include <cstdio>
#include <string>

namespace {

int usage(const char *problem)
{
    std::fprintf(stderr,
                 "analytics_collector_standin: %s\n"
                 "usage: analytics_collector_standin [--port-file FILE] [--monitor-port-file FILE]\n"
                 "  --port-file FILE          write the port of the ad-tracking and log-upload listener to FILE\n"
                 "  --monitor-port-file FILE  write the port of the monitoring-upload listener to FILE\n",
                 problem);
    return 2;
}

bool writePort(const std::string &file, int port)
{
    std::string error;
    if (file.empty() || host::writeFileAtomically(file, std::to_string(port) + "\n", &error))
        return true;
    std::fprintf(stderr, "analytics_collector_standin: cannot write the port to %s: %s\n", file.c_str(),
                 error.c_str());
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Before the listeners' threads start, so that every thread leaves the stop pending for the wait.
    const stopsignals::StopSignals stop;
    std::string portFile;
    std::string monitorPortFile;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--port-file" || arg == "--monitor-port-file") && i + 1 >= argc)
            return usage((arg + " needs a value").c_str());
        if (arg == "--port-file") {
            portFile = argv[++i];
        } else if (arg == "--monitor-port-file") {
            monitorPortFile = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage("the analytics collector on loopback");
            return 0;
        } else {
            return usage(("unknown option \"" + arg + "\"").c_str());
        }
    }

    analyticscollector::AnalyticsCollector collector;
    std::fprintf(stderr,
                 "analytics_collector_standin: listening on %s and %s (monitoring); GET %s lists what arrived\n",
                 collector.baseUrl().c_str(), collector.monitorBaseUrl().c_str(),
                 analyticscollector::AnalyticsCollector::kReceived);
    // The monitoring port first: a reader that sees the main port finds both.
    if (!writePort(monitorPortFile, collector.monitorPort()) ||
        !writePort(portFile, collector.port()))
        return 1;
    stop.wait();
    return 0;
}
