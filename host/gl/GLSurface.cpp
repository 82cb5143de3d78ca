#include "gl/GLSurface.h"

#include "gl/EglPbufferSurface.h"
#include "gl/GlfwWindowSurface.h"

#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>

namespace host {

std::vector<uint8_t> GLSurface::readPixels() const
{
    const int w = width();
    const int h = height();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    const size_t stride = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> row(stride);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* top = pixels.data() + y * stride;
        uint8_t* bottom = pixels.data() + (h - 1 - y) * stride;
        std::memcpy(row.data(), top, stride);
        std::memcpy(top, bottom, stride);
        std::memcpy(bottom, row.data(), stride);
    }
    return pixels;
}

bool displayAvailable()
{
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
