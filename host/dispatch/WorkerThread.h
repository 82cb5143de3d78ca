// Work on a thread of its own, for the few jobs that are neither a global-queue task nor an HTTP transfer
// (the resource update's downloads and unpacking). Each is counted while it runs, and its thread is joined
// at the process's end (JoinedThreads), so that the end knows whether such work still runs (ProcessExit).
#pragma once

#include <functional>

namespace host {

class WorkerThread
{
public:
    // Starts `work` on a thread of its own, counted from now until it returns; what it throws is logged. An
    // empty work, or one no thread could be started for, is refused (false). Any thread.
    static bool start(std::function<void()> work);
    // Started works that have not returned yet.
    static int running();
};

} // namespace host
