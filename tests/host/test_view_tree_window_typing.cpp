// Typing in a real window on a virtual display reaches the view tree's first responder: characters as
// UTF-8, Backspace as a deletion, Enter as the return key.
#include "gl/GlfwWindowSurface.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

// An Xvfb server on a free display number, ended with the test.
class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool start()
    {
        if (std::system("command -v Xvfb > /dev/null") != 0) {
            return false;
        }
        int fds[2];
        if (pipe(fds) != 0) {
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "320x240x24", "-nolisten", "tcp",
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            return false;
        }
        name_ = ":" + number;
        return true;
    }

    const std::string &name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The X test extension, loaded at run time so that the test needs no X headers; X types stay opaque.
struct XKeys
{
    using Display = void;
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    Display *(*openDisplay)(const char *) = nullptr;
    int (*closeDisplay)(Display *) = nullptr;
    int (*sync)(Display *, int) = nullptr;
    unsigned char (*keysymToKeycode)(Display *, unsigned long) = nullptr;
    int (*fakeMotion)(Display *, int, int, int, unsigned long) = nullptr;
    int (*fakeKey)(Display *, unsigned int, int, unsigned long) = nullptr;

    XKeys()
    {
        if (!x11 || !xtst) {
            return;
        }
        openDisplay = reinterpret_cast<decltype(openDisplay)>(dlsym(x11, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype(closeDisplay)>(dlsym(x11, "XCloseDisplay"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(x11, "XSync"));
        keysymToKeycode = reinterpret_cast<decltype(keysymToKeycode)>(dlsym(x11, "XKeysymToKeycode"));
        fakeMotion = reinterpret_cast<decltype(fakeMotion)>(dlsym(xtst, "XTestFakeMotionEvent"));
        fakeKey = reinterpret_cast<decltype(fakeKey)>(dlsym(xtst, "XTestFakeKeyEvent"));
    }
    ~XKeys()
    {
        if (xtst) {
            dlclose(xtst);
        }
        if (x11) {
            dlclose(x11);
        }
    }
    bool usable() const { return openDisplay && closeDisplay && sync && keysymToKeycode && fakeMotion && fakeKey; }

    void press(Display *display, unsigned long keysym) const
    {
        const unsigned char code = keysymToKeycode(display, keysym);
        fakeKey(display, code, 1, 0);
        fakeKey(display, code, 0, 0);
    }
};

TEST(WindowTypingTest, KeysTypedInTheWindowReachTheFirstResponder)
{
    XKeys x;
    if (!x.usable()) {
        GTEST_SKIP() << "libXtst (Debian package libxtst6) is not installed";
    }
    VirtualDisplay xvfb;
    if (!xvfb.start()) {
        GTEST_SKIP() << "no Xvfb server could be started";
    }
    const char *oldDisplay = std::getenv("DISPLAY");
    const std::optional<std::string> saved = oldDisplay ? std::optional<std::string>(oldDisplay) : std::nullopt;
    setenv("DISPLAY", xvfb.name().c_str(), 1);

    host::SurfaceConfig config;
    config.width = 96;
    config.height = 64;
    std::unique_ptr<host::GlfwWindowSurface> window = host::GlfwWindowSurface::create(config);
    ASSERT_NE(window, nullptr) << "no window on " << xvfb.name();
    void *display = x.openDisplay(xvfb.name().c_str());
    ASSERT_NE(display, nullptr);

    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 96, 64});
    auto field = host::ui::TextField::create(host::ui::Rect{0, 0, 96, 30});
    host::ui::Window::main().addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    int returns = 0;
    field->setReturnHandler([&](host::ui::TextField &) { ++returns; });

    // Without a window manager the keyboard follows the pointer: put it over the window.
    for (int i = 0; i < 30; ++i) {
        window->pollEvents();
        x.sync(display, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int wx = 0, wy = 0;
    glfwGetWindowPos(window->window(), &wx, &wy);
    x.fakeMotion(display, -1, wx + 10, wy + 10, 0);
    x.press(display, 'h');
    x.press(display, 'i');
    x.press(display, 'x');
    x.press(display, 0xFF08); // BackSpace
    x.press(display, 0xFF0D); // Return
    x.sync(display, 0);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (returns == 0 && std::chrono::steady_clock::now() < deadline) {
        window->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(field->text(), "hi");
    EXPECT_EQ(returns, 1);

    field->removeFromSuperview();
    x.closeDisplay(display);
    window.reset();
    if (saved) {
        setenv("DISPLAY", saved->c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

} // namespace
