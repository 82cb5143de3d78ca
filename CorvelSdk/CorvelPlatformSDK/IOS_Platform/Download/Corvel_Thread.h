// Thread routines made from member functions: the routine calls the member on the object passed as
// the thread's argument.
#pragma once

namespace Corvel {

template <class T, void (T::*Method)()>
struct _thread_t
{
    static void *routine(void *object)
    {
        (static_cast<T *>(object)->*Method)();
        return nullptr;
    }
};

} // namespace Corvel
