#include "openal/CDAudioDevice.h"

#include "log/LogLevel.h"
#include "platform/CCCommon.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace TernAudio {

namespace {

// The ALSA library's error handler: (file, line, function, error number, format, ...).
void ignoreAlsaError(const char *, int, const char *, int, const char *, ...) {}

void quietAudioLibraries()
{
    if (host::logsDebug())
        return;
    // The ALSA library prints its configuration errors through a handler a process may replace. OpenAL
    // Soft loads the library when it looks for a device and finds it loaded already, handler set; it
    // stays loaded, since the handler is set in it. A machine without the library has nothing to quiet.
    if (void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
        using Handler = void (*)(const char *, int, const char *, int, const char *, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(ignoreAlsaError);
    }
}

} // namespace

void CDSetAudioEnvironment()
{
    // OpenAL Soft reads its log level from the environment only, at its first call.
    if (!host::logsDebug())
        setenv("ALSOFT_LOGLEVEL", "0", 0);
}

void CDPrepareAudioLibraries()
{
    static std::once_flag prepared;
    std::call_once(prepared, quietAudioLibraries);
}

ALCdevice *CDOpenOutputDevice()
{
    CDPrepareAudioLibraries();
    ALCdevice *device = alcOpenDevice(nullptr);
    static std::atomic<bool> said{false};
    if (!device && !said.exchange(true))
        tern2d::CCLog("TernAudio: no sound device could be opened; the game plays without sound");
    return device;
}

} // namespace TernAudio
