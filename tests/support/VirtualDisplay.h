#pragma once

#include "gl/GlfwWindowSurface.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

// An Xvfb server on a free display number. While it runs DISPLAY names it; the old value comes back
// and the server ends with the object.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    ~VirtualDisplay();

    // False when Xvfb is missing or did not come up.
    bool start();
    const std::string &name() const { return name_; }

    // Asks the machine itself, through EGL on its own connection to this display and not through the
    // project's window code, whether an X window can have a GLES 2.0 context here. Empty when it can,
    // otherwise why not.
    std::string windowContextProblem() const;

private:
    pid_t pid_ = -1;
    std::string name_;
    std::optional<std::string> savedDisplay_;
    bool displaySet_ = false;
};

// Fake input through the X test extension on one display connection, closed with the object (so it
// must go before the VirtualDisplay it talks to). The X libraries are loaded at run time so that the
// tests build and link without X headers or libraries.
class XTestInput {
public:
    XTestInput();
    XTestInput(const XTestInput &) = delete;
    XTestInput &operator=(const XTestInput &) = delete;
    ~XTestInput();

    // False when libX11 or libXtst is missing.
    bool usable() const;
    bool connect(const std::string &display);

    void sync();
    void moveTo(int x, int y);
    void button(unsigned int button, bool down);
    // Presses and releases the key that gives `keysym`.
    void key(unsigned long keysym);

    // Lets the window get mapped: polls its events and syncs the server `passes` times, 10 ms apart.
    // Answers the window's position on the screen.
    std::pair<int, int> settle(host::GlfwWindowSurface &window, int passes);

private:
    using Display = void; // kept opaque
    void *x11_ = nullptr;
    void *xtst_ = nullptr;
    Display *display_ = nullptr;
    Display *(*openDisplay_)(const char *) = nullptr;
    int (*closeDisplay_)(Display *) = nullptr;
    int (*sync_)(Display *, int) = nullptr;
    unsigned char (*keysymToKeycode_)(Display *, unsigned long) = nullptr;
    int (*fakeMotion_)(Display *, int, int, int, unsigned long) = nullptr;
    int (*fakeButton_)(Display *, unsigned int, int, unsigned long) = nullptr;
    int (*fakeKey_)(Display *, unsigned int, int, unsigned long) = nullptr;
};

// A 96 x 64 window on a virtual display of its own, and fake input to it. Skipped without Xvfb or the
// X test extension, or on a machine whose EGL cannot give an X window a GLES 2.0 context at all; once the
// machine can, a window the project's code fails to open fails the test.
class VirtualWindowTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Declared in the order they must go in reverse: the window, the input connection, the server.
    VirtualDisplay display;
    XTestInput input;
    std::unique_ptr<host::GlfwWindowSurface> window;
};

} // namespace testsupport
