#include "gl/GlfwWindowSurface.h"

#include <GLFW/glfw3.h>

#include <cstdio>

namespace host {
namespace {

int g_windows = 0;

void reportError(int code, const char* text)
{
    std::fprintf(stderr, "host: GLFW error 0x%x: %s\n", code, text);
}

} // namespace

std::unique_ptr<GlfwWindowSurface> GlfwWindowSurface::create(const SurfaceConfig& config)
{
    glfwSetErrorCallback(reportError);
    if (g_windows == 0 && !glfwInit())
        return nullptr;

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);

    std::unique_ptr<GlfwWindowSurface> s(new GlfwWindowSurface());
    s->window_ = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
    if (!s->window_) {
        if (g_windows == 0)
            glfwTerminate();
        return nullptr;
    }
    ++g_windows;
    if (!s->makeCurrent())
        return nullptr;
    glfwSwapInterval(1);
    return s;
}

GlfwWindowSurface::~GlfwWindowSurface()
{
    if (!window_)
        return;
    glfwDestroyWindow(window_);
    if (--g_windows == 0)
        glfwTerminate();
}

bool GlfwWindowSurface::makeCurrent()
{
    glfwMakeContextCurrent(window_);
    return glfwGetCurrentContext() == window_;
}

void GlfwWindowSurface::swapBuffers()
{
    glfwSwapBuffers(window_);
}

bool GlfwWindowSurface::pollEvents()
{
    glfwPollEvents();
    return !glfwWindowShouldClose(window_);
}

int GlfwWindowSurface::width() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int GlfwWindowSurface::height() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

} // namespace host
