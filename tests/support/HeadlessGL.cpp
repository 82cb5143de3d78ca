#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

namespace testsupport {

void HeadlessGLTest::SetUp()
{
    host::SurfaceConfig config;
    std::tie(config.width, config.height) = surfaceSize();
    surface_ = host::createSurface(config, /*headless=*/true);
    ASSERT_NE(surface_, nullptr) << "no headless EGL surface";
    ASSERT_TRUE(surface_->makeCurrent());
    glViewport(0, 0, config.width, config.height);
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
    glReadPixels(x, surface_->height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

} // namespace testsupport
