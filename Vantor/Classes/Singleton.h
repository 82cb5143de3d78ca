// The game's single-instance template: GetSingleton() builds the one instance on first use (the
// language guards a function-local static, so two threads arriving at once still build it once) and
// the instance lives until process exit.
#pragma once

template <class T> class Singleton
{
public:
    static T &GetSingleton()
    {
        static T instance;
        return instance;
    }

    Singleton(const Singleton &) = delete;
    Singleton &operator=(const Singleton &) = delete;

protected:
    Singleton() = default;
    ~Singleton() = default;
};
