/*
 * Gives each test a fresh offscreen GL context in SetUp, reads its pixels back, and drops it in
 * TearDown.
 */
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

namespace testsupport {

std::unique_ptr<host::GLSurface> makeCurrentHeadlessSurface(int width, int height)
{
    host::SurfaceConfig config;
    config.width = width;
    config.height = height;
    std::unique_ptr<host::GLSurface> surface = host::createSurface(config, /*headless=*/true);
    if (!surface || !surface->makeCurrent())
        return nullptr;
    glViewport(0, 0, width, height);
    return surface;
}

void HeadlessGLTest::SetUp()
{
    const auto size = surfaceSize();
    surface_ = makeCurrentHeadlessSurface(size.first, size.second);
    // A fatal failure here makes gtest skip the test body, so tests can use surface() without
    // checking it.
    ASSERT_NE(surface_, nullptr) << "no headless EGL surface";
}

void HeadlessGLTest::TearDown()
{
    surface_.reset();
}

host::RgbaImage HeadlessGLTest::capture() const
{
    return captureSurface(*surface_);
}

std::array<uint8_t, 4> HeadlessGLTest::pixelAt(int x, int y) const
{
    std::array<uint8_t, 4> rgba{};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom: at height 64, y = 0 reads row 63.
    glReadPixels(x, surface_->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace testsupport
