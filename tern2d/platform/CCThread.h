// The autorelease pool holder of a worker thread: objects autoreleased by the thread's work land in the
// thread's own pool, which is drained when the holder goes.
#pragma once

#include <thread>

namespace tern2d {

class CCAutoreleasePool;

// Made, used and destroyed on one worker thread, around one work item.
class CCThread
{
public:
    CCThread();
    // Drains and removes the pool, when one was created.
    ~CCThread();

    // Pushes a new autorelease pool on the calling thread's pool stack; it takes the thread's autoreleased
    // objects until this holder is destroyed. Only one pool per holder: a second call does nothing.
    void createAutoreleasePool();

private:
    CCThread(const CCThread &) = delete;
    CCThread &operator=(const CCThread &) = delete;

    CCAutoreleasePool *m_pAutoreleasePool; // the pool pushed by this holder, not retained
    std::thread::id m_thread;
};

} // namespace tern2d
