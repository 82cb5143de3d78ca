#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

class SurfaceTest : public testsupport::HeadlessGLTest {
protected:
    std::pair<int, int> surfaceSize() const override { return {40, 30}; }
};

TEST_F(SurfaceTest, HasTheRequiredFramebufferAndContext)
{
    EXPECT_EQ(surface().width(), 40);
    EXPECT_EQ(surface().height(), 30);
    GLint bits[6] = {};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    glGetIntegerv(GL_ALPHA_BITS, &bits[3]);
    glGetIntegerv(GL_DEPTH_BITS, &bits[4]);
    glGetIntegerv(GL_STENCIL_BITS, &bits[5]);
    EXPECT_EQ(bits[0], 8);
    EXPECT_EQ(bits[1], 8);
    EXPECT_EQ(bits[2], 8);
    EXPECT_EQ(bits[3], 8);
    EXPECT_GE(bits[4], 24);
    EXPECT_EQ(bits[5], 8);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;
}

TEST_F(SurfaceTest, ReadsBackWithTheTopRowFirst)
{
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Paint the bottom 10 GL rows red: they must come back as the last rows of the capture.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 40, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    surface().swapBuffers();

    host::RgbaImage image = capture();
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    auto at = [&](int x, int y) { return &image.pixels[(size_t(y) * 40 + x) * 4]; };
    EXPECT_EQ(at(5, 0)[2], 255);   // top: blue
    EXPECT_EQ(at(5, 0)[0], 0);
    EXPECT_EQ(at(5, 29)[0], 255);  // bottom: red
    EXPECT_EQ(at(5, 29)[2], 0);
    EXPECT_EQ(pixelAt(5, 29)[0], 255);
    EXPECT_EQ(pixelAt(5, 19)[2], 255);
}
