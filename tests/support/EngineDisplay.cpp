#include "support/EngineDisplay.h"

#include "support/VirtualDisplay.h"
#include "ui/WebEngine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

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
        std::fprintf(stderr, "testsupport: no Xvfb could be started for the web engine's display\n");
        return {};
    }
    startedDisplay() = name;
    // The web processes take their display from DISPLAY (a test's own virtual display puts it back here
    // when it ends).
    setenv("DISPLAY", name.c_str(), 1);
    return name;
}

// The engine's home for the program's life, taken away at its end: the tests' own homes come and go.
void makeEngineHome()
{
    static char pattern[] = "/tmp/vantor-web-XXXXXX";
    if (!mkdtemp(pattern))
        return;
    host::ui::WebEngine::setHome(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);
    });
}

} // namespace

void prepareTestProcess()
{
    makeEngineHome();
    const char *output = std::getenv("VANTOR_TEST_OUTPUT");
    host::ui::WebEngine::prepareEnvironment(std::string(output ? output : VANTOR_TEST_OUTPUT_DIR) + "/");
    host::ui::WebEngine::setDisplaySource(startXvfb);
}

const std::string &engineDisplay()
{
    return startedDisplay();
}

} // namespace testsupport
