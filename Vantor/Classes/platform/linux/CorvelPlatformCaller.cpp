/*
 * Keeps one shared instance, made on demand, and publishes its creation and destruction to scripts
 * as methods called by name.
 */
#include "platform/linux/CorvelPlatformCaller.h"

#include <cstdio>

#include "tern2d_support/platform/linux/CCNativeClassRegistry.h"

using tern2d::CCNativeClassRegistry;
using tern2d::CCNativeValue;

CorvelPlatformCaller *CorvelPlatformCaller::s_shared = nullptr;

CorvelPlatformCaller *CorvelPlatformCaller::sharedCorvelPlatFormCaller()
{
    if (s_shared == nullptr) {
        s_shared = new CorvelPlatformCaller();
    }
    return s_shared;
}

void CorvelPlatformCaller::destroy()
{
    delete s_shared;
    // Without this reset the next access would return the freed instance; a repeated destroy
    // merely deletes null.
    s_shared = nullptr;
}

void CorvelPlatformCaller::registerNativeClass()
{
    CCNativeClassRegistry *registry = CCNativeClassRegistry::sharedRegistry();
    // Scripts receive an instance as its description, as the phone's bridge gave them.
    registry->registerMethod("CorvelPlatformCaller", "sharedCorvelPlatFormCaller", "@",
                             [](const CCNativeValue::Dictionary *) {
                                 // Room to spare: 24 fixed characters, a 64-bit pointer printed as
                                 // 0x and at most 16 digits, and the terminator make 43.
                                 char description[64];
                                 // Asking for the description also makes the instance when there
                                 // is none yet.
                                 std::snprintf(description, sizeof(description), "<CorvelPlatformCaller: %p>",
                                               static_cast<void *>(sharedCorvelPlatFormCaller()));
                                 return CCNativeValue::other(description);
                             });
    registry->registerMethod("CorvelPlatformCaller", "destroy", "v", [](const CCNativeValue::Dictionary *) {
        destroy();
        return CCNativeValue();
    });
}
