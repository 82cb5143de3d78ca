#pragma once

#include "image/PngFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Framebuffer layout every surface provides: RGBA8, depth 24, stencil 8, no multisampling.
struct SurfaceConfig {
    int width = 640;
    int height = 960;
    std::string title = "Vantor";
};

// One report of the pointer that stands in for a finger: the left mouse button pressed, dragged,
// released, or lost (the window lost the focus with the button down). Positions are in surface pixels,
// origin top-left.
struct PointerEvent {
    enum Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Began;
    float x = 0;
    float y = 0;
};

// One turn of the mouse wheel (a phone has none; on the desktop it scrolls what lies under the pointer):
// where the pointer is, in surface pixels, origin top-left, and how far the wheel turned, in notches.
// Positive `notchesY` turns toward the person (the content moves up to show what lies below), positive
// `notchesX` to the right; a smooth wheel or a touchpad gives fractions.
struct WheelEvent {
    float x = 0;
    float y = 0;
    float notchesX = 0;
    float notchesY = 0;
};

// A GLES 2.0 context with something to draw into: a window or an offscreen pbuffer.
// All calls happen on the thread that created the surface.
class GLSurface {
public:
    using PointerHandler = std::function<void(const PointerEvent&)>;
    using WheelHandler = std::function<void(const WheelEvent&)>;
    using ResizeHandler = std::function<void(int width, int height)>;
    // What the window system says of the window as a whole: it gained or lost the input focus, it was
    // iconified or restored. A pbuffer reports nothing.
    enum class Activity { FocusGained, FocusLost, Iconified, Restored };
    using ActivityHandler = std::function<void(Activity)>;

    virtual ~GLSurface() = default;

    virtual bool makeCurrent() = 0;
    // Presents the frame drawn since the last call: the native view tree's overlay is blended over it
    // first when the surface composes it, then a copy is kept when asked to.
    void swapBuffers();
    // Whether swapBuffers puts the view tree over each frame (the app's surface does; off by default so
    // that engine tests see their GL frame alone).
    void setComposesOverlay(bool composes) { composesOverlay_ = composes; }
    bool composesOverlay() const { return composesOverlay_; }
    // Processes window-system events (input included); false once the user asked to close.
    virtual bool pollEvents() = 0;
    // The drawable's size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isHeadless() const = 0;
    // Asks for a drawable of `width` x `height` pixels (each 1 to 8192). A pbuffer changes at once; a
    // window changes when the window system agrees, reported by pollEvents. The resize handler hears of
    // each change. False when the request is refused.
    virtual bool resize(int width, int height) = 0;

    // Reads the current colour buffer as RGBA8, top row first.
    std::vector<uint8_t> readPixels() const;
    // With `keep` on, every frame is copied just before it is presented (a window's back buffer is
    // undefined afterwards), for a screenshot of the last one.
    void setKeepsLastFrame(bool keep) { keepLastFrame_ = keep; }
    const RgbaImage& lastFrame() const { return lastFrame_; }

    // Receivers of the surface's reports (one each; an empty function removes it). Called on the
    // surface's thread, from pollEvents or from the input entry points below.
    void setPointerHandler(PointerHandler handler) { pointerHandler_ = std::move(handler); }
    void setWheelHandler(WheelHandler handler) { wheelHandler_ = std::move(handler); }
    void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }
    void setActivityHandler(ActivityHandler handler) { activityHandler_ = std::move(handler); }
    // The window system's report of a change of the window's activity (also the tests' entry).
    void reportActivity(Activity activity);
    // The window system's report that part of the window must be drawn again (another window lay over
    // it, it went off the screen and came back, it was restored): what shows there is not its picture
    // until the next frame is presented (also the tests' entry). A pbuffer has nothing to expose.
    void reportExposure() { exposed_ = true; }
    // Whether the window was exposed since it last presented a frame.
    bool exposed() const { return exposed_; }

    // Input entry points: the window system's mouse reports in window coordinates (points, origin
    // top-left). Only the left button (0) makes touches; a press while pressed and moves or releases
    // without a press are ignored.
    void mouseButton(int button, bool pressed, double x, double y);
    void mouseMoved(double x, double y);
    // The window lost the input focus: a pressed button is reported cancelled where it last was.
    void focusLost();
    // The wheel turned with the pointer at (x, y) window coordinates, by the window system's offsets
    // (positive `offsetY` away from the person, positive `offsetX` to the left). A turn of nothing, or
    // of a value that is not finite, is dropped.
    void mouseWheel(double x, double y, double offsetX, double offsetY);

protected:
    virtual void present() = 0;
    // Pixels per window coordinate (1 for a pbuffer; the framebuffer's density for a window).
    virtual float pixelRatio() const { return 1.0f; }
    void reportResize(int width, int height);

private:
    void reportPointer(PointerEvent::Phase phase, double x, double y);

    PointerHandler pointerHandler_;
    WheelHandler wheelHandler_;
    ResizeHandler resizeHandler_;
    ActivityHandler activityHandler_;
    bool keepLastFrame_ = false;
    bool composesOverlay_ = false;
    bool exposed_ = false;
    RgbaImage lastFrame_;
    bool leftButtonDown_ = false;
    double lastX_ = 0; // where the pointer was last reported, for a cancel
    double lastY_ = 0;
};

// Opens a window when a display is available and `headless` is false, otherwise an offscreen
// pbuffer. Returns null and logs the reason when neither can be made.
std::unique_ptr<GLSurface> createSurface(const SurfaceConfig& config, bool headless);

bool displayAvailable();

// Reports every pending GL error of the current context to standard output, one line each:
// "OpenGL error 0x%04X in <where> <position>". Returns how many there were; the work goes on.
int logGLErrors(const char* where, int position);

} // namespace host
