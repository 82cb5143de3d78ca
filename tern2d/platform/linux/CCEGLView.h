// The engine's GL view on Linux: the director draws into a host GL surface (a window or a pbuffer)
// through it.
#pragma once

#include "platform/CCEGLViewProtocol.h"

namespace host {
class GLSurface;
}

namespace tern2d {

// Main thread only.
class CCEGLView : public CCEGLViewProtocol
{
public:
    // A view over `surface` (not owned, must outlive the view); the frame and the design resolution
    // start as the surface's size in pixels.
    explicit CCEGLView(host::GLSurface *surface);
    virtual ~CCEGLView();

    // The process-wide view over the shared surface, made on the first call once the host has set that
    // surface; null without one.
    static CCEGLView *sharedOpenGLView();
    // The host's surface behind sharedOpenGLView(); set before the first call, as the host opens its
    // window before the engine starts. Null forgets it.
    static void setSharedSurface(host::GLSurface *surface);

    // Stops the frame driver and destroys this view (the director forgets it at once). Ending the
    // shared view also forgets the shared surface.
    virtual void end();
    // True while the view has a surface.
    virtual bool isOpenGLReady();
    virtual void swapBuffers();

    // Makes the surface's context current for the frame; false without a surface or when that fails.
    bool makeCurrent();
    // Both scales become `contentScaleFactor`. Returns true.
    virtual bool setContentScaleFactor(float contentScaleFactor);

private:
    host::GLSurface *m_pSurface;
};

} // namespace tern2d
