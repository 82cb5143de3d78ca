#pragma once

#include "gl/GLSurface.h"

struct GLFWwindow;

namespace host {

// A desktop window with a GLES 2.0 context (GLFW over X11, context through EGL). Its mouse and wheel
// reach the input entry points of GLSurface from pollEvents; its keyboard's typing, Backspace, Return,
// Tab, Escape and editing keys (Delete, the arrows, Home, End, Ctrl+A, C, X, V: KeyAction) reach the
// native layer's Keyboard. While a window is open the general pasteboard is the desktop's clipboard; closing
// the last one hands a copy still on it to the desktop's clipboard manager within a bound (X11Clipboard).
class GlfwWindowSurface : public GLSurface {
public:
    static std::unique_ptr<GlfwWindowSurface> create(const SurfaceConfig& config);
    ~GlfwWindowSurface() override;

    bool makeCurrent() override;
    bool pollEvents() override;
    int width() const override;
    int height() const override;
    bool isHeadless() const override { return false; }
    bool resize(int width, int height) override;

    GLFWwindow* window() const { return window_; }

protected:
    void present() override;
    float pixelRatio() const override;

private:
    GlfwWindowSurface() = default;
    void installCallbacks();
    GLFWwindow* window_ = nullptr;
    // The pointer's position in window coordinates as of the last motion event.
    double cursorX_ = 0;
    double cursorY_ = 0;
    bool cursorKnown_ = false;
};

} // namespace host
