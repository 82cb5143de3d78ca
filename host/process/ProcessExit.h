// Ending the process on purpose (a player's "exit" in a native alert): standard output is flushed, the
// HTTP client is closed (requests in flight end) and the process exits with the given status. Tests replace the ending with a hook of their own so that
// they can see the request and go on running.
#pragma once

#include <functional>

namespace host {

class ProcessExit
{
public:
    using Hook = std::function<void(int status)>;

    // Ends the process with `status`, or calls the installed hook instead (and returns). Main thread.
    static void exit(int status);
    // Installs the hook; an empty one restores the real exit.
    static void setHook(Hook hook);
};

} // namespace host
