// Runs the publisher-gateway stand-in until SIGINT or SIGTERM: prints its base URL on the first line
// of standard output, then one line per request received on standard error (never a header, body or
// sign, which may carry secrets).
#include "support/GatewayScript.h"
#include "support/PublisherGateway.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

int usage()
{
    std::cerr << "usage: publisher_gateway [--routes FILE.json] [--pages DIR]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string routesFile, pagesDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--routes" || arg == "--pages") && i + 1 < argc)
            (arg == "--routes" ? routesFile : pagesDir) = argv[++i];
        else
            return usage();
    }

    testsupport::PublisherGateway gateway;
    if (!pagesDir.empty())
        gateway.setPagesDir(pagesDir);
    if (!routesFile.empty()) {
        std::ifstream in(routesFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !testsupport::applyGatewayScript(gateway, text.str(), error)) {
            std::cerr << "publisher_gateway: " << routesFile << ": "
                      << (in ? error : std::string("cannot read the file")) << "\n";
            return 1;
        }
    }

    // Block the stop signals before the server's threads start, so that only sigtimedwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    if (!gateway.start()) {
        std::cerr << "publisher_gateway: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << gateway.baseUrl() << std::endl;

    std::size_t shown = 0;
    timespec tick{0, 100 * 1000 * 1000};
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        auto log = gateway.requests();
        for (; shown < log.size(); ++shown) {
            const auto& entry = log[shown];
            std::cerr << "#" << entry.order << " " << entry.method << " " << entry.path << " "
                      << testsupport::verdictName(entry.verdict);
            if (!entry.refusal.empty())
                std::cerr << " (" << entry.refusal << ")";
            std::cerr << "\n";
        }
    }
    gateway.stop();
    return 0;
}
