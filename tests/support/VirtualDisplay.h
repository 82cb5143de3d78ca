#pragma once

#include "WebEngineDisplay.h"
#include "gl/GlfwWindowSurface.h"
#include "image/PngFile.h"

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace host {
namespace ui {
class TextField;
}
} // namespace host

namespace testsupport {

// Starts an Xvfb server (WebEngineDisplay.h of tools/enginedisplay says how).
using enginedisplay::launchXvfb;

// An Xvfb server on a free display number. While it runs DISPLAY names it; the old value comes back
// and the server ends with the object.
class VirtualDisplay {
public:
    VirtualDisplay() = default;
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;
    ~VirtualDisplay();

    // False when Xvfb is missing or did not come up. The screen is `width` x `height` pixels, 24 bits deep.
    bool start(int width = 320, int height = 240);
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
    // Presses and releases the key that gives `keysym`, with Shift held where `shift` says so.
    void key(unsigned long keysym, bool shift = false);
    // The same with Control held (Ctrl+A: 'a'), by the key that gives `keysym` on the display's layout.
    void controlKey(unsigned long keysym);
    // Types printable ASCII text key by key (Shift where the character needs it).
    void type(const std::string &text);
    // Moves to x, y (screen pixels), presses and releases the left button.
    void click(int x, int y);

    // A top-level window of the display, as the X server places it.
    struct WindowPlace {
        unsigned long id = 0;
        int x = 0, y = 0, width = 0, height = 0;
    };
    // The mapped top-level window whose name is `title`, if there is one.
    std::optional<WindowPlace> findWindow(const std::string &title);
    // The pixels of the screen's rectangle as the X server holds them (what a person sees), RGBA with
    // alpha 255, top row first; empty when the server refuses.
    host::RgbaImage capture(int x, int y, int width, int height);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool closeWindow(unsigned long window);
    // A window of the plain colour `rgb` (0xRRGGBB, painted by the X server itself) mapped on top over
    // the screen's rectangle, as another program's window put over the game's; 0 when there is none.
    unsigned long cover(int x, int y, int width, int height, unsigned long rgb);
    // Takes a window off the screen (unmaps it), exposing what lay under it; it stays, to be put back.
    void unmap(unsigned long window);
    // Ends a window this connection made (cover).
    void destroy(unsigned long window);
    // The text of the desktop's clipboard (the CLIPBOARD selection, as UTF-8) as another program pastes
    // it: asked of its owner, who has up to `seconds` to answer. None when nobody owns it, or the owner
    // gave no text in time.
    std::optional<std::string> clipboardText(double seconds = 5);
    // Puts a top-level window's top-left corner at (x, y) of the screen, or gives it `width` x `height`
    // pixels, as another program may where no window manager stands between (the virtual display has none).
    void moveWindow(unsigned long window, int x, int y);
    void resizeWindow(unsigned long window, int width, int height);
    // Iconifies a top-level window, or restores it, as a window manager does: unmapped with its WM_STATE
    // Iconic, or mapped again with it Normal. (XIconifyWindow only asks a window manager to.)
    void setIconified(unsigned long window, bool iconified);

    // Polls the window's events until the X server shows it mapped where GLFW placed it (input sent
    // before then goes nowhere), for up to `seconds`. Answers the window's position on the screen; when
    // the time runs out, fails the calling test saying what it waited for and answers nothing.
    std::optional<std::pair<int, int>> settle(host::GlfwWindowSurface &window, double seconds = 10);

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
    template <typename F> void bind(F &pointer, void *library, const char *name)
    {
        pointer = reinterpret_cast<F>(dlsymbol(library, name));
    }
    static void *dlsymbol(void *library, const char *name);
    // The window-finding, capturing and closing calls (resolved with the rest).
    unsigned long (*defaultRoot_)(Display *) = nullptr;
    int (*queryTree_)(Display *, unsigned long, unsigned long *, unsigned long *, unsigned long **, unsigned int *) = nullptr;
    int (*fetchName_)(Display *, unsigned long, char **) = nullptr;
    int (*free_)(void *) = nullptr;
    int (*getWindowAttributes_)(Display *, unsigned long, void *) = nullptr;
    int (*translateCoordinates_)(Display *, unsigned long, unsigned long, int, int, int *, int *, unsigned long *) = nullptr;
    void *(*getImage_)(Display *, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    unsigned long (*internAtom_)(Display *, const char *, int) = nullptr;
    int (*sendEvent_)(Display *, unsigned long, int, long, void *) = nullptr;
    int (*flush_)(Display *) = nullptr;
    // The covering window's calls.
    unsigned long (*createSimpleWindow_)(Display *, unsigned long, int, int, unsigned int, unsigned int, unsigned int,
                                         unsigned long, unsigned long) = nullptr;
    int (*mapRaised_)(Display *, unsigned long) = nullptr;
    int (*destroyWindow_)(Display *, unsigned long) = nullptr;
    // Another program's calls on a window.
    int (*unmapWindow_)(Display *, unsigned long) = nullptr;
    int (*mapWindow_)(Display *, unsigned long) = nullptr;
    int (*moveWindow_)(Display *, unsigned long, int, int) = nullptr;
    int (*resizeWindow_)(Display *, unsigned long, unsigned int, unsigned int) = nullptr;
    int (*changeProperty_)(Display *, unsigned long, unsigned long, unsigned long, int, int, const unsigned char *,
                           int) = nullptr;
    // The clipboard's calls.
    int (*convertSelection_)(Display *, unsigned long, unsigned long, unsigned long, unsigned long,
                             unsigned long) = nullptr;
    int (*checkTypedWindowEvent_)(Display *, unsigned long, int, void *) = nullptr;
    int (*getWindowProperty_)(Display *, unsigned long, unsigned long, long, long, int, unsigned long,
                              unsigned long *, int *, unsigned long *, unsigned long *, unsigned char **) = nullptr;
};

// A 96 x 64 window on a virtual display of its own, and fake input to it. Skipped without Xvfb or the
// X test extension, or on a machine whose EGL cannot give an X window a GLES 2.0 context at all; once the
// machine can, a window the project's code fails to open fails the test.
class VirtualWindowTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A text field over the top of the main window that has the keys, counting the Returns typed in it in
    // `returns`; nullptr when it cannot take the keys.
    std::shared_ptr<host::ui::TextField> fieldWithTheKeys(int &returns);
    // Polls the window's events until `done` holds, for `seconds` at the most.
    void pollUntil(const std::function<bool()> &done, double seconds = 30);

    // Declared in the order they must go in reverse: the window, the input connection, the server.
    VirtualDisplay display;
    XTestInput input;
    std::unique_ptr<host::GlfwWindowSurface> window;
};

} // namespace testsupport
