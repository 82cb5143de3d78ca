// Waiting in tests for work that finishes on other threads and completes on the main queue.
#pragma once

#include "dispatch/MainQueue.h"

#include <chrono>
#include <thread>

// Drains the main queue until `done` holds, waiting for real (transfer threads are at work); false when
// `limit` passed first.
template <typename Pred>
bool drainMainQueueUntil(Pred done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        host::MainQueue::shared().drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
