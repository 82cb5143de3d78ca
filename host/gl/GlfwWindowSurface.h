#pragma once

#include "gl/GLSurface.h"

struct GLFWwindow;

namespace host {

// A desktop window with a GLES 2.0 context (GLFW over X11, context through EGL).
class GlfwWindowSurface : public GLSurface {
public:
    static std::unique_ptr<GlfwWindowSurface> create(const SurfaceConfig& config);
    ~GlfwWindowSurface() override;

    bool makeCurrent() override;
    void swapBuffers() override;
    bool pollEvents() override;
    int width() const override;
    int height() const override;
    bool isHeadless() const override { return false; }

    GLFWwindow* window() const { return window_; }

private:
    GlfwWindowSurface() = default;
    GLFWwindow* window_ = nullptr;
};

} // namespace host
