// Offscreen surfaces: resizing keeps the context, reports the new size, and GL errors are reported.
#include "support/HeadlessGL.h"

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <vector>

class SurfaceResizeTest : public testsupport::HeadlessGLTest {
protected:
    // The resize below goes to 24 x 50, so one side shrinks while the other grows.
    std::pair<int, int> surfaceSize() const override { return {40, 30}; }
};

TEST_F(SurfaceResizeTest, ANewSizeKeepsTheContextsObjects)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the first bind creates the object. Without it
    // glIsTexture would be false even in the same context.
    glBindTexture(GL_TEXTURE_2D, texture);
    std::vector<std::pair<int, int>> reported;
    surface().setResizeHandler([&](int w, int h) { reported.emplace_back(w, h); });

    ASSERT_TRUE(surface().resize(24, 50));
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{24, 50}}));
    EXPECT_EQ(surface().width(), 24);
    EXPECT_EQ(surface().height(), 50);
    EXPECT_TRUE(glIsTexture(texture)) << "same context";

    glViewport(0, 0, 24, 50);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    surface().swapBuffers();
    host::RgbaImage image = capture();
    ASSERT_EQ(image.width, 24);
    ASSERT_EQ(image.height, 50);
    // The last column and row of the new size; row 49 did not exist at the old height of 30.
    EXPECT_EQ(pixelAt(23, 49)[1], 255);

    // A negative size is refused and the handler is not called, so the count of reports stays at
    // 1.
    EXPECT_FALSE(surface().resize(-1, 10));
    EXPECT_EQ(reported.size(), 1u);
    glDeleteTextures(1, &texture);
}

TEST_F(SurfaceResizeTest, KeepsTheLastFrameOnlyWhenAsked)
{
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    surface().swapBuffers();
    EXPECT_TRUE(surface().lastFrame().empty());

    // The swap above left no frame behind; the setting takes effect from the next swap, which is
    // why the test swaps again before looking.
    surface().setKeepsLastFrame(true);
    surface().swapBuffers();
    const host::RgbaImage& frame = surface().lastFrame();
    ASSERT_EQ(frame.width, 40);
    ASSERT_EQ(frame.height, 30);
    EXPECT_EQ(frame.pixels[0], 255);
    EXPECT_EQ(frame.pixels[1], 0);
}

TEST_F(SurfaceResizeTest, PendingGLErrorsArePrintedOneALine)
{
    glEnable(0x1234);          // GL_INVALID_ENUM
    glBindTexture(0x1234, 0);  // GL_INVALID_ENUM again: GL keeps only the first until it is read
    glViewport(0, 0, -1, -1);  // GL_INVALID_VALUE is dropped while one is pending
    // Capturing has to start before the call, since the line goes to stdout, and it ends before
    // the checks so that their own output is not swallowed.
    testing::internal::CaptureStdout();
    const int count = host::logGLErrors("SurfaceResizeTest", 3);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(out, "OpenGL error 0x0500 in SurfaceResizeTest 3\n");
    // Reading an error clears it, so the first call has used up the pending one and this call
    // finds nothing to report.
    EXPECT_EQ(host::logGLErrors("SurfaceResizeTest", 4), 0);
}
