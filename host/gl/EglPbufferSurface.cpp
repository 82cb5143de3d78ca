/*
 * Provides an off-screen GLES 2.0 context that draws into a pbuffer. create() opens a display,
 * picks a config, makes the surface and the context, and binds them to the calling thread; a
 * failed step returns null, and the destructor releases the handles already made. resize() swaps
 * in a new surface under the same context and config, so textures, buffers and programs survive
 * it.
 */
#include "gl/EglPbufferSurface.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace host {
namespace {

// The EGL device that renders in software (Mesa's llvmpipe), or none when the driver offers no such device.
EGLDeviceEXT softwareDevice()
{
    // Extension functions are looked up by name at run time; without both of them no device can be
    // listed and judged.
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    auto queryString =
        reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(eglGetProcAddress("eglQueryDeviceStringEXT"));
    if (!queryDevices || !queryString)
        return EGL_NO_DEVICE_EXT;
    // At most 16 devices are considered; count is how many entries were filled in.
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (!queryDevices(16, devices, &count))
        return EGL_NO_DEVICE_EXT;
    for (EGLint i = 0; i < count; ++i) {
        const char *extensions = queryString(devices[i], EGL_EXTENSIONS);
        if (extensions && std::strstr(extensions, "EGL_MESA_device_software"))
            return devices[i];
    }
    return EGL_NO_DEVICE_EXT;
}

// Tries the software device, then Mesa's surfaceless platform, then the default display, moving on
// when one yields no display. LIBGL_ALWAYS_SOFTWARE set to any value, even an empty one, skips the
// first step and its notice.
EGLDisplay openSurfacelessDisplay()
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Software rendering, chosen through EGL itself, unless the caller chose otherwise with Mesa's
    // LIBGL_ALWAYS_SOFTWARE: results must not depend on a GPU. (Setting that variable here instead would
    // change the environment while other threads may read it.)
    if (getPlatformDisplay && !std::getenv("LIBGL_ALWAYS_SOFTWARE")) {
        const EGLDeviceEXT device = softwareDevice();
        if (device != EGL_NO_DEVICE_EXT) {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
            if (display != EGL_NO_DISPLAY)
                return display;
        }
        // One notice per process, however many surfaces are created and from whichever threads.
        static std::once_flag said;
        std::call_once(said, [] {
            std::fprintf(stderr, "host: EGL offers no software device; the pbuffer renders on the driver's "
                                 "default\n");
        });
    }
    if (getPlatformDisplay) {
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY)
            return display;
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

} // namespace

std::unique_ptr<EglPbufferSurface> EglPbufferSurface::create(const SurfaceConfig& config)
{
    std::unique_ptr<EglPbufferSurface> s(new EglPbufferSurface());
    s->display_ = openSurfacelessDisplay();
    EGLint major = 0, minor = 0;
    if (s->display_ == EGL_NO_DISPLAY || !eglInitialize(s->display_, &major, &minor)) {
        std::fprintf(stderr, "host: EGL display unavailable (0x%x)\n", eglGetError());
        // Makes the destructor return at once, so it makes no EGL calls on a display that was not
        // initialised.
        s->display_ = EGL_NO_DISPLAY;
        return nullptr;
    }
    // The bound API belongs to the thread and decides what kind of context eglCreateContext makes,
    // so it is set first.
    eglBindAPI(EGL_OPENGL_ES_API);

    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 24, EGL_STENCIL_SIZE, 8,
        EGL_SAMPLE_BUFFERS, 0,
        EGL_NONE};
    // A reference, so the chosen config lands in config_, where resize() needs it to make a
    // surface that matches the context. eglChooseConfig can succeed with no match, hence the test
    // of count.
    EGLConfig& eglConfig = s->config_;
    EGLint count = 0;
    if (!eglChooseConfig(s->display_, configAttribs, &eglConfig, 1, &count) || count < 1) {
        std::fprintf(stderr, "host: no RGBA8/D24/S8 pbuffer config (0x%x)\n", eglGetError());
        return nullptr;
    }

    const EGLint surfaceAttribs[] = {EGL_WIDTH, config.width, EGL_HEIGHT, config.height, EGL_NONE};
    s->surface_ = eglCreatePbufferSurface(s->display_, eglConfig, surfaceAttribs);
    if (s->surface_ == EGL_NO_SURFACE) {
        std::fprintf(stderr, "host: pbuffer %dx%d refused (0x%x)\n", config.width, config.height, eglGetError());
        return nullptr;
    }
    // Without this attribute EGL would make an ES 1 context.
    const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    s->context_ = eglCreateContext(s->display_, eglConfig, EGL_NO_CONTEXT, contextAttribs);
    if (s->context_ == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "host: GLES 2.0 context refused (0x%x)\n", eglGetError());
        return nullptr;
    }
    s->width_ = config.width;
    s->height_ = config.height;
    if (!s->makeCurrent())
        return nullptr;
    // GL calls need a current context, so this comes after makeCurrent().
    logGLErrors("EglPbufferSurface::create", 0);
    return s;
}

EglPbufferSurface::~EglPbufferSurface()
{
    if (display_ == EGL_NO_DISPLAY)
        return;
    // Unbound first, because EGL puts off destroying a context or surface that is still current.
    // This clears the calling thread's binding even if another surface's context was current
    // there.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != EGL_NO_CONTEXT)
        eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE)
        eglDestroySurface(display_, surface_);
    // The display stays initialised: other surfaces of the process may share it.
}

// A context can be current on only one thread at a time, so this fails while another thread still
// has it bound.
bool EglPbufferSurface::makeCurrent()
{
    if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
        std::fprintf(stderr, "host: eglMakeCurrent failed (0x%x)\n", eglGetError());
        return false;
    }
    return true;
}

// The new surface is made and bound before the old one is destroyed, so a refused size leaves the
// old surface and the stored size in place. The old picture is not copied; the next frame must be
// drawn in full.
bool EglPbufferSurface::resize(int width, int height)
{
    // Each side may be 1 to 8192: 8192x1 passes, 8193x1 is refused before EGL is asked.
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "host: pbuffer size %dx%d refused\n", width, height);
        return false;
    }
    const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface resized = eglCreatePbufferSurface(display_, config_, surfaceAttribs);
    if (resized == EGL_NO_SURFACE) {
        std::fprintf(stderr, "host: pbuffer %dx%d refused (0x%x)\n", width, height, eglGetError());
        return false;
    }
    if (!eglMakeCurrent(display_, resized, resized, context_)) {
        std::fprintf(stderr, "host: eglMakeCurrent on the resized pbuffer failed (0x%x)\n", eglGetError());
        eglDestroySurface(display_, resized);
        // Binds the old surface again, since surface_ has not been changed yet.
        makeCurrent();
        return false;
    }
    eglDestroySurface(display_, surface_);
    surface_ = resized;
    width_ = width;
    height_ = height;
    // Comes last, so whatever this call reaches finds the new surface bound and the new size
    // stored.
    reportResize(width, height);
    return true;
}

// Blocks until the GL commands issued so far are complete. There is no buffer swap here, as
// eglSwapBuffers has no effect on a pbuffer.
void EglPbufferSurface::present()
{
    // A pbuffer has a single buffer; finishing makes the frame readable.
    glFinish();
}

} // namespace host
