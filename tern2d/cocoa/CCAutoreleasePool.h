// Autorelease pools: deferred release of the references that `create` factories give up.
#pragma once

#include "cocoa/CCObject.h"

namespace tern2d {

class CCArray;

// Each pending autorelease is one entry of managedObjects; that entry's reference is the one the pool
// gives up when it is cleared.
class CCAutoreleasePool : public CCObject
{
public:
    CCAutoreleasePool();
    virtual ~CCAutoreleasePool();

    // Takes over one reference of `object` (null is ignored).
    void addObject(CCObject *object);
    // Drops every pending entry of `object` without releasing it (the object is dying).
    void removeObject(CCObject *object);
    // Releases every entry, last first.
    void clear();

private:
    CCArray *managedObjects;
};

// The stack of pools of one thread. Every thread has its own manager, so a worker thread's autoreleased
// objects never land in the main thread's pool; the main thread's director pushes the first pool and pops
// once a frame. A thread's manager is purged when the thread ends.
class CCPoolManager
{
public:
    CCPoolManager();
    ~CCPoolManager();

    // The calling thread's manager, created on first use with no pool.
    static CCPoolManager *sharedPoolManager();
    // Deletes the calling thread's manager (clearing its pools); the next sharedPoolManager() makes a new one.
    static void purgePoolManager();

    // Clears every pool, bottom first.
    void finalize();
    void push();
    // Clears the top pool; removes it unless it is the only one (the bottom pool is never popped).
    void pop();

    void removeObject(CCObject *object);
    // Pushes the first pool when there is none.
    void addObject(CCObject *object);

    CCAutoreleasePool *getCurrentPool() const { return currentPool; }

private:
    CCPoolManager(const CCPoolManager &) = delete;
    CCPoolManager &operator=(const CCPoolManager &) = delete;

    CCArray *poolStack;             // owned; the bottom pool at index 0
    CCAutoreleasePool *currentPool; // top of the stack, not separately retained
};

} // namespace tern2d
