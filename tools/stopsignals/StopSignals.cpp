#include "StopSignals.h"

#include <cerrno>

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace stopsignals {

StopSignals::StopSignals()
{
    sigemptyset(&stop_);
    sigaddset(&stop_, SIGINT);
    sigaddset(&stop_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_, nullptr);
}

int StopSignals::wait() const
{
    return wait(std::chrono::milliseconds::zero(), {});
}

int StopSignals::wait(std::chrono::milliseconds tick, const std::function<void()> &onTick) const
{
    const bool ticking = onTick && tick > std::chrono::milliseconds::zero();
    const int fd = signalfd(-1, &stop_, SFD_CLOEXEC);
    pollfd ready{fd, POLLIN, 0};
    while (fd >= 0) {
        const int polled = poll(&ready, 1, ticking ? static_cast<int>(tick.count()) : -1);
        if (polled == 0) {
            onTick();
            continue;
        }
        if (polled < 0 && errno == EINTR)
            continue; // a signal outside the set, handled elsewhere
        signalfd_siginfo info;
        const ssize_t got = polled < 0 ? -1 : read(fd, &info, sizeof info);
        if (got == static_cast<ssize_t>(sizeof info)) {
            close(fd);
            return static_cast<int>(info.ssi_signo);
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // The descriptor failed: the wait goes on below rather than spin on it.
        close(fd);
        break;
    }
    // No descriptor (none to spare, or a failed one): sigtimedwait still takes the pending signal, only
    // unblocking it in this thread while it waits.
    const timespec step{static_cast<time_t>(tick.count() / 1000), static_cast<long>(tick.count() % 1000) * 1000000};
    for (;;) {
        const int signal = sigtimedwait(&stop_, nullptr, ticking ? &step : nullptr);
        if (signal > 0)
            return signal;
        if (errno == EAGAIN && ticking)
            onTick();
    }
}

} // namespace stopsignals
