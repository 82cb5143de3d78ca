/*
 * Checks the offscreen GL surface: its size, framebuffer bits and context version, the row order
 * of a captured picture, and the renderer behind it. The first two tests use the surface that
 * their fixture makes current. The last two work as a pair: one starts this same test program
 * again with a changed environment and a filter naming the other, which is disabled so that an
 * ordinary run passes it by. The child's verdict comes back through its exit status and its log.
 */
#include "support/HeadlessGL.h"
#include "support/ChildProcess.h"

#include <GLES2/gl2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
    // GL counts rows from the bottom, so this covers GL rows 0 to 9, which are rows 20 to 29 of a
    // 30-row picture with the top first. glClear respects the scissor box.
    glScissor(0, 0, 40, 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    surface().swapBuffers();

    host::RgbaImage image = capture();
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    // Four bytes a pixel and no padding between rows: (5, 29) starts at byte (29 * 40 + 5) * 4 =
    // 4660.
    auto at = [&](int x, int y) { return &image.pixels[(size_t(y) * 40 + x) * 4]; };
    EXPECT_EQ(at(5, 0)[2], 255);   // top: blue
    EXPECT_EQ(at(5, 0)[0], 0);
    EXPECT_EQ(at(5, 29)[0], 255);  // bottom: red
    EXPECT_EQ(at(5, 29)[2], 0);
    EXPECT_EQ(pixelAt(5, 29)[0], 255);
    // Row 19 is the last blue one above the red band, so a shift by a single row would show.
    EXPECT_EQ(pixelAt(5, 19)[2], 255);
}

namespace {

const char* const kChildMarker = "VANTOR_SURFACE_CHILD";

} // namespace

// Without LIBGL_ALWAYS_SOFTWARE in the environment (the tests' own environment sets it) the offscreen
// surface still renders in software, chosen through EGL, and the environment is left as it was: a process
// whose other threads read it must not see it change.
TEST(SurfaceRenderer, IsSoftwareWithoutTheVariableAndLeavesTheEnvironmentAlone)
{
    const std::string log = testsupport::outputDir() + "/surface-renderer-child.log";
    const std::string filter = "--gtest_filter=SurfaceRendererChild.DISABLED_IsSoftware";
    // These arrays hold bare pointers, so `filter` and `marker` must live until the spawn. Both
    // arrays end with a null pointer.
    std::vector<char*> argv = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()),
                               const_cast<char*>("--gtest_also_run_disabled_tests"), nullptr};
    const std::string marker = std::string(kChildMarker) + "=1";
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        // The "=" in the prefix keeps variables whose names merely begin the same way.
        if (std::string(*e).rfind("LIBGL_ALWAYS_SOFTWARE=", 0) != 0)
            envp.push_back(*e);
    }
    envp.push_back(const_cast<char*>(marker.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: stdout goes to the log first, then stderr is made a copy of it. Reversed,
    // stderr would follow the parent's stdout.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    const std::optional<int> status = testsupport::waitWithLimit(pid);
    // Read after the wait, when the child has finished writing, and before the checks, so that
    // their messages can show it.
    std::ifstream in(log);
    const std::string output{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(status) << "the child did not end within " << testsupport::kChildEndLimit.count() << " s\n" << output;
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
    // An exit status of 0 is not enough, as a filter that matches no test can also end with 0.
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The child half of the test above; it runs only when that test starts it.
TEST(SurfaceRendererChild, DISABLED_IsSoftware)
{
    ASSERT_NE(std::getenv(kChildMarker), nullptr) << "started by SurfaceRenderer only";
    ASSERT_EQ(std::getenv("LIBGL_ALWAYS_SOFTWARE"), nullptr);
    std::unique_ptr<host::GLSurface> surface = testsupport::makeCurrentHeadlessSurface(8, 8);
    ASSERT_NE(surface, nullptr);
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(renderer, nullptr);
    EXPECT_NE(std::string(renderer).find("llvmpipe"), std::string::npos) << renderer;
    // Asked again now that the surface exists: making it must not have set the variable.
    EXPECT_EQ(std::getenv("LIBGL_ALWAYS_SOFTWARE"), nullptr);
}
