// Ending the process on purpose: the window closed (the end of main) or a player's "exit" in a native
// alert. Nothing running in the background holds the end: the HTTP client is closed (requests in flight
// end), every wait on the clock ends (timer sources with them), the global queue takes no more tasks, and
// what was woken gets a moment to come to rest: its tasks done and its threads ended and joined, so that
// no thread's own cleanup runs beside the exit handlers. Work that does not (a download, a patch being put
// in place) is cut off as a kill would cut it: the process ends without running the statics' destructors
// under it (the patch installer's journal settles what it left at the next start). Tests replace the
// ending with a hook of their own so that they can see the request and go on running.
#pragma once

#include <functional>

namespace host {

class ProcessExit
{
public:
    using Hook = std::function<void(int status)>;

    // How long the end waits for the background work it woke to come to rest, in seconds of real time.
    static constexpr double kRestSeconds = 0.5;

    // Ends the process with `status` (end), or calls the installed hook instead (and returns). Main thread.
    static void exit(int status);
    // Ends the process with `status`, whatever hook is installed: the end of main. Main thread.
    [[noreturn]] static void end(int status);
    // Installs the hook; an empty one restores the real exit.
    static void setHook(Hook hook);
    // A step the end runs first, before anything is stopped (the web engine puts its cookies on disk and
    // ends its web processes). Steps run in the order they were added, each once. Main thread.
    static void atEnd(std::function<void()> step);
};

} // namespace host
