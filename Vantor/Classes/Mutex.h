// The game's plain, non-recursive mutex with default attributes. Locking is Lock(); unlocking is the
// virtual Unlock().
#pragma once

#include <pthread.h>

class Mutex
{
public:
    Mutex() { pthread_mutex_init(&m_mutex, nullptr); }
    virtual ~Mutex() { pthread_mutex_destroy(&m_mutex); }
    Mutex(const Mutex &) = delete;
    Mutex &operator=(const Mutex &) = delete;

    void Lock() { pthread_mutex_lock(&m_mutex); }
    virtual void Unlock() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};

// Holds a Mutex for one scope, so a throwing statement inside cannot leave it locked.
class MutexLock
{
public:
    explicit MutexLock(Mutex &mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock &) = delete;
    MutexLock &operator=(const MutexLock &) = delete;

private:
    Mutex &m_mutex;
};
