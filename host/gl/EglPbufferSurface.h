#pragma once

#include "gl/GLSurface.h"

#include <EGL/egl.h>

namespace host {

// Offscreen GLES 2.0 surface on Mesa's surfaceless EGL platform (software rendering, so runs
// are deterministic and need no display or GPU).
class EglPbufferSurface : public GLSurface {
public:
    static std::unique_ptr<EglPbufferSurface> create(const SurfaceConfig& config);
    ~EglPbufferSurface() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    bool pollEvents() override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return true; }

private:
    EglPbufferSurface() = default;

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    int width_ = 0;
    int height_ = 0;
};

} // namespace host
