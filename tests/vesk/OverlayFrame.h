// The SDK's golden tests' surface: a headless GL surface of width x height pixels on which the view
// tree's overlay is composited over a dark grey GL frame, as presented.
#pragma once

#include "support/HeadlessGL.h"

#include "gl/GLSurface.h"
#include "ui/Compositor.h"

#include <GLES2/gl2.h>

#include <array>
#include <memory>

class OverlayFrame
{
public:
    OverlayFrame(int width, int height) : m_surface(testsupport::makeCurrentHeadlessSurface(width, height))
    {
        host::ui::Compositor::shared().reset(false);
        if (m_surface) {
            m_surface->setKeepsLastFrame(true);
            m_surface->setComposesOverlay(true);
        }
    }
    ~OverlayFrame() { host::ui::Compositor::shared().reset(m_surface != nullptr); }

    // False when there is no headless EGL surface (the test fails).
    bool isReady() const { return m_surface != nullptr; }

    host::RgbaImage present()
    {
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        m_surface->swapBuffers();
        return m_surface->lastFrame();
    }

    static std::array<int, 4> pixel(const host::RgbaImage &image, int x, int y)
    {
        const uint8_t *p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

private:
    std::unique_ptr<host::GLSurface> m_surface;
};
