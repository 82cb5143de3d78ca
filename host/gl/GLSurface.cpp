/*
 * Takes a drawn frame to the screen and turns mouse reports into pointer and wheel events.
 * swapBuffers runs the steps that frames share and leaves the last one, present, to the subclass.
 * Mouse reports arrive in window coordinates, pass the left-button state kept here, are scaled by
 * pixelRatio and go to the handler set for them. createSurface picks the kind of surface, and
 * logGLErrors empties GL's error flags. The GL work needs this surface's context to be current.
 */
#include "gl/GLSurface.h"

#include "gl/EglPbufferSurface.h"
#include "gl/GlfwWindowSurface.h"
#include "ui/Compositor.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

std::vector<uint8_t> GLSurface::readPixels() const
{
    const int w = width();
    const int h = height();
    // Widened before multiplying, so the product is not computed in int: 640 x 960 gives 2457600
    // bytes.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    // The flip below takes rows to lie without gaps. An alignment of 8 left by other code would
    // pad rows of odd width and overrun the buffer. The setting stays in the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> row(stride);
    // Swaps mirrored rows and leaves the middle one of an odd height: with h = 5, rows 0 and 4,
    // then 1 and 3.
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* top = pixels.data() + y * stride;
        uint8_t* bottom = pixels.data() + (h - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return pixels;
}

void GLSurface::swapBuffers()
{
    if (composesOverlay_) {
        ui::Compositor::shared().compositeOver(*this);
    }
    // After the overlay, so that the copy holds it too.
    if (keepLastFrame_) {
        lastFrame_.width = width();
        lastFrame_.height = height();
        lastFrame_.pixels = readPixels();
    }
    present();
    exposed_ = false;
}

void GLSurface::mouseButton(int button, bool pressed, double x, double y)
{
    // After focusLost has cancelled a press, the button's late release matches the stored state
    // and stops here, so no Ended follows the Cancelled.
    if (button != 0 || pressed == leftButtonDown_) {
        return;
    }
    leftButtonDown_ = pressed;
    reportPointer(pressed ? PointerEvent::Began : PointerEvent::Ended, x, y);
}

void GLSurface::mouseMoved(double x, double y)
{
    if (leftButtonDown_) {
        reportPointer(PointerEvent::Moved, x, y);
    }
}

void GLSurface::focusLost()
{
    if (leftButtonDown_) {
        leftButtonDown_ = false;
        reportPointer(PointerEvent::Cancelled, lastX_, lastY_);
    }
}

void GLSurface::mouseWheel(double x, double y, double offsetX, double offsetY)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(offsetX) || !std::isfinite(offsetY) ||
        (offsetX == 0 && offsetY == 0) || !wheelHandler_) {
        return;
    }
    WheelEvent event;
    const float ratio = pixelRatio();
    event.x = static_cast<float>(x * ratio);
    event.y = static_cast<float>(y * ratio);
    // The signs flip between the two conventions: an offsetY of -1, toward the person, becomes
    // notchesY 1.
    event.notchesX = static_cast<float>(-offsetX);
    event.notchesY = static_cast<float>(-offsetY);
    // A copy: the handler may replace itself.
    const WheelHandler handler = wheelHandler_;
    handler(event);
}

void GLSurface::reportPointer(PointerEvent::Phase phase, double x, double y)
{
    // Kept unscaled and even without a handler: focusLost passes these back through here, where
    // the ratio is applied once.
    lastX_ = x;
    lastY_ = y;
    if (!pointerHandler_) {
        return;
    }
    PointerEvent event;
    event.phase = phase;
    const float ratio = pixelRatio();
    event.x = static_cast<float>(x * ratio);
    event.y = static_cast<float>(y * ratio);
    // A copy: the handler may replace itself.
    const PointerHandler handler = pointerHandler_;
    handler(event);
}

void GLSurface::reportActivity(Activity activity)
{
    if (activityHandler_) {
        const ActivityHandler handler = activityHandler_;
        handler(activity);
    }
}

void GLSurface::reportResize(int width, int height)
{
    if (resizeHandler_) {
        const ResizeHandler handler = resizeHandler_;
        handler(width, height);
    }
}

int logGLErrors(const char* where, int position)
{
    // Bounded: a lost context may keep answering with an error.
    int count = 0;
    // Each glGetError call returns one recorded error and clears it, hence the loop.
    for (GLenum error = glGetError(); error != GL_NO_ERROR && count < 64; error = glGetError()) {
        std::printf("OpenGL error 0x%04X in %s %d\n", error, where ? where : "?", position);
        ++count;
    }
    if (count) {
        std::fflush(stdout);
    }
    return count;
}

bool displayAvailable()
{
    // Looks at the environment only, an empty value counting as unset; no connection is tried, so
    // opening a window can still fail.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}

std::unique_ptr<GLSurface> createSurface(const SurfaceConfig& config, bool headless)
{
    if (!headless && displayAvailable()) {
        if (auto window = GlfwWindowSurface::create(config))
            return window;
        // A display that refuses a window still leaves the offscreen path.
    }
    return EglPbufferSurface::create(config);
}

} // namespace host
