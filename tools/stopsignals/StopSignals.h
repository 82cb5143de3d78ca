// How the stand-in programs wait to be told to stop (SIGINT or SIGTERM). Made first in main, before any
// thread starts, it blocks both signals, so every thread the program starts inherits the block and a stop
// that comes at any moment stays pending until wait() reads it: none is lost and none is handled by
// default. wait() reads them from a signalfd, which keeps them blocked in the waiting thread too (sigwait
// unblocks them there while it waits).
#pragma once

#include <chrono>
#include <csignal>
#include <functional>

namespace stopsignals {

class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals &) = delete;
    StopSignals &operator=(const StopSignals &) = delete;

    // Waits for SIGINT or SIGTERM and answers which came.
    int wait() const;
    // The same, calling onTick every `tick` while none has come (the gateway writes its request lines so).
    int wait(std::chrono::milliseconds tick, const std::function<void()> &onTick) const;

private:
    sigset_t stop_;
};

} // namespace stopsignals
