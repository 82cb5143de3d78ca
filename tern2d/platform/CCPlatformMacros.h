// Small one-line helpers for the engine's reference-counted objects.
#pragma once

#include <cstdlib>

// Default `create` factory for a class with a no-argument init(): a new autoreleased object, or null
// when init() fails.
#define CREATE_FUNC(__TYPE__)              \
    static __TYPE__ *create()              \
    {                                      \
        __TYPE__ *pRet = new __TYPE__();   \
        if (pRet->init()) {                \
            pRet->autorelease();           \
            return pRet;                   \
        }                                  \
        delete pRet;                       \
        return nullptr;                    \
    }

#define CC_SAFE_DELETE(p)       do { delete (p); (p) = nullptr; } while (0)
#define CC_SAFE_DELETE_ARRAY(p) do { delete[] (p); (p) = nullptr; } while (0)
#define CC_SAFE_FREE(p)         do { free(p); (p) = nullptr; } while (0)
#define CC_SAFE_RELEASE(p)      do { if (p) { (p)->release(); } } while (0)
#define CC_SAFE_RELEASE_NULL(p) do { if (p) { (p)->release(); (p) = nullptr; } } while (0)
#define CC_SAFE_RETAIN(p)       do { if (p) { (p)->retain(); } } while (0)
#define CC_BREAK_IF(cond)       if (cond) break
