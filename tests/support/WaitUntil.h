// Waiting in tests for a condition that another thread brings about, when the test must not run anything
// itself meanwhile (draining a queue, stepping frames) because what it checks is that nothing ran yet.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Polls `done` until it holds; false when `limit` passed first.
template <typename Pred> bool waitUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a polling step
    }
    return true;
}

} // namespace testsupport
