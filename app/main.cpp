#include "Options.h"
#include "Runner.h"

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
    // Closing the window ends here: nothing still running in the background holds the end.
    host::ProcessExit::end(runVantor(options));
}
