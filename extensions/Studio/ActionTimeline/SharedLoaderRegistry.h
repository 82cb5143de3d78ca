#pragma once

#include "platform/CCPlatformMacros.h"

namespace studio {
namespace timeline {

// The process-wide instance of a registry whose loader functions (kept in its `m_funcs` dictionary)
// retain the registry itself. Made and initialised on first use; a registry that dies some other way
// forgets itself, so the next request makes a new one.
template <class Registry>
class SharedLoaderRegistry
{
public:
    static Registry *get()
    {
        if (!s_instance) {
            s_instance = new Registry();
            s_instance->init();
        }
        return s_instance;
    }

    // The loaders retain the registry that owns them: dropping them first breaks that cycle, so the
    // release below ends the registry unless someone else still holds it (then it lives on, empty of
    // loaders).
    static void destroy()
    {
        Registry *registry = s_instance;
        s_instance = nullptr;
        if (!registry)
            return;
        CC_SAFE_RELEASE_NULL(registry->m_funcs);
        registry->release();
    }

    static void forget(const Registry *registry)
    {
        if (s_instance == registry)
            s_instance = nullptr;
    }

private:
    static inline Registry *s_instance = nullptr;
};

} // namespace timeline
} // namespace studio
