#pragma once

#include <cstdint>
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

// A GLES 2.0 context with something to draw into: a window or an offscreen pbuffer.
// All calls happen on the thread that created the surface.
class GLSurface {
public:
    virtual ~GLSurface() = default;

    virtual bool makeCurrent() = 0;
    virtual void swapBuffers() = 0;
    // Processes window-system events; false once the user asked to close.
    virtual bool pollEvents() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isHeadless() const = 0;

    // Reads the current colour buffer as RGBA8, top row first.
    std::vector<uint8_t> readPixels() const;
};

// Opens a window when a display is available and `headless` is false, otherwise an offscreen
// pbuffer. Returns null and logs the reason when neither can be made.
std::unique_ptr<GLSurface> createSurface(const SurfaceConfig& config, bool headless);

bool displayAvailable();

} // namespace host
