// Threads of their own that the process's end joins before its exit handlers run (ProcessExit): a thread
// goes on after its work returns (its closure let go, thread-local data and a library's per-thread state
// cleaned up), and that must not run beside the statics' teardown. A thread started here is joined once it
// has ended: by the next start (so that ended threads do not pile up), by joinBefore, or by the end.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace host {

class JoinedThreads
{
public:
    using Id = uint64_t;
    using Deadline = std::chrono::steady_clock::time_point;

    // Starts `body` on a thread of its own, which also lets go of what `body` holds. Answers the thread's
    // id, or 0 when no thread could be started (`body` is let go unrun then). What `body` throws is
    // logged. Any thread.
    static Id start(std::function<void()> body);
    // Joins the thread `id` once it has ended, waiting until `deadline` at the latest; true when it has
    // ended (so has an id joined already). Never from that thread itself.
    static bool joinBefore(Id id, Deadline deadline);
    // Joins every thread started here that has ended by now, and answers how many have not. Never from one
    // of those threads.
    static int joinEnded();
};

} // namespace host
