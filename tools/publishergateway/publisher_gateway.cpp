// Runs the publisher-gateway stand-in until SIGINT or SIGTERM: prints its base URL on the first line
// of standard output (and into the port file), then one line per request received on standard error, or
// into the request log (never a header, body or sign, which may carry secrets).
//   --demo         the sample's publisher world: its app, the demo account and registration, goods,
//                  the order book with the payment company's cashier, customer service, and the
//                  publisher's web pages at the gateway's root (PublisherSite.h)
//   --data DIR     with --demo: the world's accounts, orders and work orders are kept in DIR across runs
//   --remember-login HOME
//                  with --demo: the demo account signs in, and its session is stored in the game's defaults
//                  under HOME, unless a login is remembered there already or the defaults cannot be read
//                  (PublisherRememberedLogin.h)
//   --routes FILE  apps, routes and scripted replies of a JSON description (GatewayScript.h)
//   --pages DIR    the web pages served under /pages/
//   --request-log FILE
//                  the request lines go to FILE (begun anew) instead of standard error, which keeps only
//                  what a person needs: problems and the registration's text messages
#include "PublisherDemo.h"
#include "PublisherRememberedLogin.h"
#include "fs/AtomicFile.h"
#include "GatewayScript.h"
#include "PublisherGateway.h"
#include "StopSignals.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

// The line and its new line in one write: the game and the other stand-ins share the terminal, and a line
// written in pieces is cut by theirs.
void writeLine(int fd, std::string line)
{
    line += '\n';
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

void say(const std::string &line)
{
    writeLine(STDERR_FILENO, line);
}

int usage()
{
    say("usage: publisher_gateway [--demo [--data DIR] [--remember-login HOME]] [--routes FILE.json]"
        " [--pages DIR] [--port-file FILE] [--request-log FILE]");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // Before the server's threads start, so that every thread leaves the stop pending for the wait.
    const stopsignals::StopSignals stop;
    std::string routesFile, pagesDir, portFile, dataDir, home, requestLog;
    bool demo = false;
    const std::pair<const char *, std::string *> valued[] = {{"--routes", &routesFile}, {"--pages", &pagesDir},
                                                             {"--port-file", &portFile}, {"--data", &dataDir},
                                                             {"--remember-login", &home},
                                                             {"--request-log", &requestLog}};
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
        say("publisher_gateway: --data keeps the demo world; it goes with --demo");
        return usage();
    }
    if (!home.empty() && !demo) {
        say("publisher_gateway: --remember-login stores the demo account's login; it goes with --demo");
        return usage();
    }
    std::error_code made;
    if (!dataDir.empty() && !std::filesystem::create_directories(dataDir, made) && made) {
        say("publisher_gateway: cannot make the data directory " + dataDir + ": " + made.message());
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
            say("publisher_gateway: " + world->loadProblem() + "; not started (the file is left as it is)");
            return 1;
        }
        // The verification code reaches the player as a text message would: here, on the terminal.
        world->accounts().setSmsSink([](const std::string &mobile, const std::string &text) {
            say("SMS to " + mobile + ": " + text);
        });
        // Stored before the address is given, so a game started once the address is there finds it.
        std::string error, notStored;
        if (!home.empty() && !publishergateway::rememberDemoLogin(*world, home, error, &notStored)) {
            say("publisher_gateway: the demo login was not stored: " + error);
            return 1;
        }
        if (!notStored.empty())
            say("publisher_gateway: " + notStored);
    }
    if (!routesFile.empty()) {
        std::ifstream in(routesFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        if (!in || !publishergateway::applyGatewayScript(gateway, text.str(), error)) {
            say("publisher_gateway: " + routesFile + ": " + (in ? error : std::string("cannot read the file")));
            return 1;
        }
    }

    int traceFd = STDERR_FILENO;
    if (!requestLog.empty()) {
        traceFd = ::open(requestLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (traceFd < 0) {
            say("publisher_gateway: cannot write the request log " + requestLog + ": " + std::strerror(errno));
            return 1;
        }
    }

    if (!gateway.start()) {
        say("publisher_gateway: cannot listen on 127.0.0.1");
        return 1;
    }
    std::cout << gateway.baseUrl() << std::endl;
    // Written whole, then renamed: a reader never sees half an address.
    if (!portFile.empty() && !host::writeFileAtomically(portFile, gateway.baseUrl() + "\n")) {
        say("publisher_gateway: cannot write the address to " + portFile);
        return 1;
    }

    // The request lines are written on a tick of 0.1 s while the stop is awaited, and once more after the
    // server stopped, so the requests of its last tenth of a second are written too.
    std::size_t shown = 0;
    const auto writeNewLines = [&] {
        auto log = gateway.requests();
        for (; shown < log.size(); ++shown) {
            const auto &entry = log[shown];
            std::string line = "#" + std::to_string(entry.order) + " " + entry.method + " " + entry.path + " " +
                               publishergateway::verdictName(entry.verdict);
            if (!entry.refusal.empty())
                line += " (" + entry.refusal + ")";
            writeLine(traceFd, line);
        }
    };
    stop.wait(std::chrono::milliseconds(100), writeNewLines);
    gateway.stop();
    writeNewLines();
    return 0;
}
