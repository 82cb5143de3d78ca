/*
 * Defers releases: an object added to a pool gives up the caller's reference now, and the pool's
 * entry is released when the pool is cleared. Each thread gets its own CCPoolManager from
 * sharedPoolManager(), and that manager passes objects to the pool on top of its stack. Entries
 * and autoreleaseCount have to change together, since removeObject() uses the count to decide how
 * often to search.
 */
#include "cocoa/CCAutoreleasePool.h"

#include "cocoa/CCArray.h"

namespace tern2d {

CCAutoreleasePool::CCAutoreleasePool()
{
    managedObjects = new CCArray();
    managedObjects->initWithCapacity(1);
}

CCAutoreleasePool::~CCAutoreleasePool()
{
    managedObjects->release();
}

void CCAutoreleasePool::addObject(CCObject *object)
{
    if (!object) {
        return;
    }
    managedObjects->addObject(object);
    ++object->autoreleaseCount;
    // The entry now holds the reference that the caller gave up.
    object->release();
}

void CCAutoreleasePool::removeObject(CCObject *object)
{
    // One pass for each pending autorelease, so an object added twice is searched for twice.
    // Passing false drops the entry without a release.
    for (unsigned int i = 0; i < object->autoreleaseCount; ++i) {
        managedObjects->removeObject(object, false);
    }
}

void CCAutoreleasePool::clear()
{
    ccArray *entries = managedObjects->storage;
    if (entries->count == 0) {
        return;
    }
    // Settle the pending counts first, so that destructors running during the releases below do not
    // search the pool for themselves.
    for (unsigned int i = entries->count; i > 0; --i) {
        CCObject *object = entries->items[i - 1];
        if (!object) {
            break;
        }
        --object->autoreleaseCount;
    }
    managedObjects->removeAllObjects();
}

namespace {

thread_local CCPoolManager *t_poolManager = nullptr;

// Purges the thread's manager when the thread ends.
struct PoolManagerReaper
{
    bool armed = false;
    ~PoolManagerReaper()
    {
        if (armed) {
            CCPoolManager::purgePoolManager();
        }
    }
};

thread_local PoolManagerReaper t_poolManagerReaper;

} // namespace

CCPoolManager *CCPoolManager::sharedPoolManager()
{
    if (!t_poolManager) {
        t_poolManager = new CCPoolManager();
        // Writing the flag also brings this thread's reaper into existence, so its destructor runs
        // at thread exit; t_poolManager is a plain pointer and deletes nothing by itself.
        t_poolManagerReaper.armed = true;
    }
    return t_poolManager;
}

void CCPoolManager::purgePoolManager()
{
    // The pointer is reset only after the delete, so destructors run by the final releases still
    // find this manager instead of creating another.
    delete t_poolManager;
    t_poolManager = nullptr;
}

CCPoolManager::CCPoolManager()
    : poolStack(new CCArray())
    , currentPool(nullptr)
{
    poolStack->initWithCapacity(1);
}

CCPoolManager::~CCPoolManager()
{
    finalize();
    currentPool = nullptr;
    if (poolStack->count() > 0) {
        poolStack->removeObjectAtIndex(0);
    }
    poolStack->release();
}

void CCPoolManager::finalize()
{
    ccArray *pools = poolStack->storage;
    for (unsigned int i = 0; i < pools->count; ++i) {
        static_cast<CCAutoreleasePool *>(pools->items[i])->clear();
    }
}

void CCPoolManager::push()
{
    CCAutoreleasePool *pool = new CCAutoreleasePool();
    currentPool = pool;
    poolStack->addObject(pool);
    pool->release();
}

void CCPoolManager::pop()
{
    if (!currentPool) {
        return;
    }
    unsigned int count = poolStack->count();
    currentPool->clear();
    // With three pools, index 2 is removed and index 1 becomes current; with one, the cleared pool
    // stays in use.
    if (count > 1) {
        poolStack->removeObjectAtIndex(count - 1);
        currentPool = static_cast<CCAutoreleasePool *>(poolStack->objectAtIndex(count - 2));
    }
}

void CCPoolManager::removeObject(CCObject *object)
{
    if (currentPool && object) {
        currentPool->removeObject(object);
    }
}

void CCPoolManager::addObject(CCObject *object)
{
    if (!currentPool) {
        push();
    }
    currentPool->addObject(object);
}

} // namespace tern2d
