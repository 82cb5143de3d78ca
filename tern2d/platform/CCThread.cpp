#include "platform/CCThread.h"

#include "cocoa/CCAutoreleasePool.h"
#include "platform/CCCommon.h"

namespace tern2d {

CCThread::CCThread()
    : m_pAutoreleasePool(nullptr)
{
}

CCThread::~CCThread()
{
    if (!m_pAutoreleasePool) {
        return;
    }
    if (m_thread != std::this_thread::get_id()) {
        // Another thread's pools are not this thread's to drain; its own manager drains them when it ends.
        CCLog("CCThread: destroyed off the thread that made its pool; the pool is left to that thread");
        return;
    }
    CCPoolManager *manager = CCPoolManager::sharedPoolManager();
    if (manager->getCurrentPool() != m_pAutoreleasePool) {
        // Popping now would drain a pool the work pushed and still uses; the thread's end drains both.
        CCLog("CCThread: its pool is not the thread's current pool, left for the thread's end");
        return;
    }
    // Drains it; the bottom pool of the thread stays on the stack, cleared.
    manager->pop();
}

void CCThread::createAutoreleasePool()
{
    if (m_pAutoreleasePool) {
        return;
    }
    CCPoolManager *manager = CCPoolManager::sharedPoolManager();
    manager->push();
    m_pAutoreleasePool = manager->getCurrentPool();
    m_thread = std::this_thread::get_id();
}

} // namespace tern2d
