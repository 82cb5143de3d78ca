#include "dispatch/JoinedThreads.h"

#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace host {

namespace {

// Never destroyed: a thread still running while the statics are torn down (an end that cut it off) must
// not find it gone.
struct Registry
{
    std::mutex mutex;
    std::map<JoinedThreads::Id, pthread_t> threads;
    JoinedThreads::Id last = 0;
};

Registry &registry()
{
    static Registry *const shared = new Registry;
    return *shared;
}

void *runBody(void *argument)
{
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()> *>(argument));
    try {
        (*body)();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "host: a thread's work threw: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "host: a thread's work threw\n");
    }
    // Let go here, on this thread, before it counts as ended.
    body.reset();
    return nullptr;
}

// Joins the ended threads among those registered; the registry's lock is held.
int joinEndedLocked(Registry &shared)
{
    for (auto it = shared.threads.begin(); it != shared.threads.end();) {
        if (pthread_tryjoin_np(it->second, nullptr) == 0)
            it = shared.threads.erase(it);
        else
            ++it;
    }
    return static_cast<int>(shared.threads.size());
}

} // namespace

JoinedThreads::Id JoinedThreads::start(std::function<void()> body)
{
    Registry &shared = registry();
    std::lock_guard<std::mutex> lock(shared.mutex);
    joinEndedLocked(shared);
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    const int failed = pthread_create(&thread, nullptr, runBody, owned.get());
    if (failed != 0) {
        std::fprintf(stderr, "host: no thread could be started: %s\n", std::strerror(failed));
        return 0;
    }
    static_cast<void>(owned.release()); // the thread owns it now
    shared.threads.emplace(++shared.last, thread);
    return shared.last;
}

bool JoinedThreads::joinBefore(Id id, Deadline deadline)
{
    Registry &shared = registry();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            const auto found = shared.threads.find(id);
            if (found == shared.threads.end())
                return true;
            if (pthread_tryjoin_np(found->second, nullptr) == 0) {
                shared.threads.erase(found);
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A polling step: what is left of an ended thread's cleanup lasts a moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

int JoinedThreads::joinEnded()
{
    Registry &shared = registry();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return joinEndedLocked(shared);
}

} // namespace host
