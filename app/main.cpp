#include "Options.h"
#include "Runner.h"

#include "fs/HomeHold.h"
#include "process/ProcessExit.h"

#include <cstdio>

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vantor: %s\n%s", error.c_str(), usageText());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    prepareProcess(options);
    // One game per home, checked before the game touches a file of it (DECISIONS D45). Here and not in
    // runVantor: tests drive the game in-process on homes they share with it on purpose.
    std::string message;
    if (!host::HomeHold::take(options.homeDir, message)) {
        std::fprintf(stderr, "vantor: %s\n", message.c_str());
        return 1;
    }
    if (!message.empty()) // the home could not be locked: the game runs unchecked
        std::fprintf(stderr, "vantor: %s\n", message.c_str());
    // Closing the window ends here: nothing still running in the background holds the end.
    host::ProcessExit::end(runVantor(options));
}
