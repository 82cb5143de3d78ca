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
    bool pollEvents() override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    bool isHeadless() const override { return true; }
    // Replaces the pbuffer by one of the new size, keeping the context (and so every GL object); the
    // picture starts undefined.
    bool resize(int width, int height) override;

protected:
    void present() override;

private:
    EglPbufferSurface() = default;

    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLConfig config_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace host
