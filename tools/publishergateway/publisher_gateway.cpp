// Runs the publisher-gateway stand-in until SIGINT or SIGTERM: prints its base URL on the first line
// of standard output (and into the port file), then one line per request received on standard error
// (never a header, body or sign, which may carry secrets).
//   --demo         the sample's publisher world: its app, the demo account and registration, goods,
//                  the order book with the payment company's cashier, customer service
//   --data DIR     with --demo: the world's accounts, orders and work orders are kept in DIR across runs
//   --remember-login HOME
//                  with --demo: the demo account signs in, and its session is stored in the game's defaults
//                  under HOME, unless a login is remembered there already (PublisherRememberedLogin.h)
//   --routes FILE  apps, routes and scripted replies of a JSON description (GatewayScript.h)
//   --pages DIR    the web pages served under /pages/
#include "PublisherDemo.h"
#include "PublisherRememberedLogin.h"
#include "fs/AtomicFile.h"
#include "GatewayScript.h"
#include "PublisherGateway.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

int usage()
{
    std::cerr << "usage: publisher_gateway [--demo [--data DIR] [--remember-login HOME]] [--routes FILE.json]"
                 " [--pages DIR] [--port-file FILE]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::string routesFile, pagesDir, portFile, dataDir, home;
    bool demo = false;
    const std::pair<const char *, std::string *> valued[] = {{"--routes", &routesFile}, {"--pages", &pagesDir},
                                                             {"--port-file", &portFile}, {"--data", &dataDir},
                                                             {"--remember-login", &home}};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string *value = nullptr;
        for (const auto &[name, target] : valued)
            if (arg == name)
                value = target;
        if (arg == "--demo")
            demo = true;
        else if (value && i + 1 < argc)
            *value = argv[++i];
        else
            return usage();
    }
    if (!dataDir.empty() && !demo) {
        std::cerr << "publisher_gateway: --data keeps the demo world; it goes with --demo\n";
        return usage();
    }
    if (!home.empty() && !demo) {
        std::cerr << "publisher_gateway: --remember-login stores the demo account's login; it goes with --demo\n";
        return usage();
    }
    std::error_code made;
    if (!dataDir.empty() && !std::filesystem::create_directories(dataDir, made) && made) {
        std::cerr << "publisher_gateway: cannot make the data directory " << dataDir << ": " << made.message() << "\n";
        return 1;
    }

    publishergateway::PublisherGateway gateway;
    if (!pagesDir.empty())
        gateway.setPagesDir(pagesDir);
    std::unique_ptr<publishergateway::PublisherDemo> world;
    if (demo) {
        world = std::make_unique<publishergateway::PublisherDemo>(gateway, dataDir);
        // A world it cannot read is not served as a new one: its orders would be refused as unknown,
        // and clients drop a payment the gateway refuses.
        if (!world->loadProblem().empty()) {
            std::cerr << "publisher_gateway: " << world->loadProblem() << "; not started (the file is left as it is)\n";
            return 1;
        }
        // The verification code reaches the player as a text message would: here, on the terminal.
        world->accounts().setSmsSink([](const std::string &mobile, const std::string &text) {
            std::cerr << "SMS to " << mobile << ": " << text << std::endl;
        });
        // Stored before the address is given, so a game started once the address is there finds it.
        std::string error;
        if (!home.empty() && !publishergateway::rememberDemoLogin(*world, home, error)) {
            std::cerr << "publisher_gateway: the demo login was not stored: " << error << "\n";
            return 1;
        }
    }
    if (!routesFile.empty()) {
        std::ifstream in(routesFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !publishergateway::applyGatewayScript(gateway, text.str(), error)) {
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
    // Written whole, then renamed: a reader never sees half an address.
    if (!portFile.empty() && !host::writeFileAtomically(portFile, gateway.baseUrl() + "\n")) {
        std::cerr << "publisher_gateway: cannot write the address to " << portFile << "\n";
        return 1;
    }

    std::size_t shown = 0;
    timespec tick{0, 100 * 1000 * 1000};
    while (sigtimedwait(&stopSignals, nullptr, &tick) < 0) {
        auto log = gateway.requests();
        for (; shown < log.size(); ++shown) {
            const auto &entry = log[shown];
            std::cerr << "#" << entry.order << " " << entry.method << " " << entry.path << " "
                      << publishergateway::verdictName(entry.verdict);
            if (!entry.refusal.empty())
                std::cerr << " (" << entry.refusal << ")";
            std::cerr << "\n";
        }
    }
    gateway.stop();
    return 0;
}
