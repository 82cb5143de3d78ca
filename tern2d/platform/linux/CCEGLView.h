// The engine's GL view on Linux: the director draws into a host GL surface (a window or a pbuffer)
// through it, and the surface's pointer reaches the engine as touches through it.
#pragma once

#include "platform/CCEGLViewProtocol.h"

#include <memory>

namespace host {
class GLSurface;
struct PointerEvent;
}

namespace tern2d {

// Main thread only.
class CCEGLView : public CCEGLViewProtocol
{
public:
    // The platform touch id of the pointer: one finger, whatever button presses make it.
    static const int kPointerTouchId = 1;

    // A view over `surface` (not owned, must outlive the view); the frame and the design resolution
    // start as the surface's size in pixels. The view takes the surface's pointer and resize reports.
    explicit CCEGLView(host::GLSurface *surface);
    virtual ~CCEGLView();

    // The process-wide view over the shared surface, made on the first call once the host has set that
    // surface; null without one (no context could be made).
    static CCEGLView *sharedOpenGLView();
    // The host's surface behind sharedOpenGLView(); set before the first call, as the host opens its
    // window before the engine starts. Null forgets it.
    static void setSharedSurface(host::GLSurface *surface);

    // Stops the frame driver and destroys this view (the director forgets it at once). Ending the
    // shared view also forgets the shared surface.
    virtual void end();
    // True while the view has a surface.
    virtual bool isOpenGLReady();
    // Presents the frame.
    virtual void swapBuffers();

    // Makes the surface's context current for the frame; false without a surface or when that fails.
    bool makeCurrent();
    // Both scales become `contentScaleFactor`; the surface is laid out again at the run loop's next pass.
    // Returns true.
    virtual bool setContentScaleFactor(float contentScaleFactor);

    // Takes the surface's current size (logged as "tern2d: surface size: WxH"), reports GL errors, and,
    // when this is the director's view, draws one frame at once so the new size shows before the next
    // tick. The surface runs it after each resize. The frame size stays the one taken at construction.
    void layoutSubviews();
    // The surface's size in pixels at the last layout.
    int getSurfaceWidth() const { return m_surfaceWidth; }
    int getSurfaceHeight() const { return m_surfaceHeight; }

private:
    void handlePointer(const host::PointerEvent &event);

    host::GLSurface *m_pSurface;
    int m_surfaceWidth;
    int m_surfaceHeight;
    // Expires with the view, so that a layout queued for later finds it gone.
    std::shared_ptr<char> m_alive;
};

} // namespace tern2d
