// One process-wide instance of T, made on first use (thread-safe) and ended at process exit.
#pragma once

template <class T>
class Corvel_Singleton
{
public:
    static T *GetInstancePtr()
    {
        static T instance;
        return &instance;
    }
};
