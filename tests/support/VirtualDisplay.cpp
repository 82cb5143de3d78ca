/*
 * Gives tests a private X screen, a window on it and the means to act on that window as a user or
 * another program would. VirtualDisplay runs the server and points the process's DISPLAY at it,
 * which has to happen before the window is created. XTestInput then opens a connection of its own
 * to that server, through functions looked up at run time. Its requests are buffered, so a test
 * sees their effect for certain only after a sync. The fixture's SetUp takes these steps in order
 * and skips the test where the machine lacks a part.
 */
#include "support/VirtualDisplay.h"
#include "support/ChildProcess.h"
#include "support/EngineDisplay.h"
#include "ui/TextField.h"
#include "ui/Window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

// GLFW's X11 window of a window (glfw3native.h declares it, but would need the Xrandr headers too).
extern "C" Window glfwGetX11Window(GLFWwindow *window);

namespace testsupport {

VirtualDisplay::~VirtualDisplay()
{
    // Set only once start has changed DISPLAY, so an object that never started leaves the
    // environment alone.
    if (displaySet_) {
        // The web engine's display, started meanwhile or before, is the one its web processes must find.
        if (!engineDisplay().empty()) {
            setenv("DISPLAY", engineDisplay().c_str(), 1);
        } else if (savedDisplay_) {
            setenv("DISPLAY", savedDisplay_->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    // The check matters beyond tidiness: pid_ starts as -1, and kill with -1 signals every process
    // the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitWithLimit(pid_);
    }
}

// Call it once per object, as the members hold the state of a single server. DISPLAY belongs to
// the whole process, so whatever opens the default display from here on reaches the new server.
bool VirtualDisplay::start(int width, int height)
{
    if (!launchXvfb(width, height, pid_, name_)) {
        return false;
    }
    // Copied before setenv replaces the value. An unset variable leaves savedDisplay_ empty, which
    // the destructor tells apart from one set to an empty text.
    if (const char *old = std::getenv("DISPLAY")) {
        savedDisplay_ = old;
    }
    setenv("DISPLAY", name_.c_str(), 1);
    displaySet_ = true;
    return true;
}

// Needs start to have succeeded, because EGL finds the server through DISPLAY. It goes only as far
// as asking for a matching configuration; no surface or context is made.
std::string VirtualDisplay::windowContextProblem() const
{
    const char *extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The extension text is checked as well as the pointer, since eglGetProcAddress may return a
    // non-null address for a function the implementation does not support.
    if (!extensions || !std::strstr(extensions, "EGL_EXT_platform_x11") || !getPlatformDisplay) {
        return "this machine's EGL has no X11 platform, so no X window can have a GL context";
    }
    // The default display of the X11 platform: EGL opens (and on termination closes) a connection of its
    // own to DISPLAY, so nothing is shared with the window under test.
    EGLDisplay egl = getPlatformDisplay(EGL_PLATFORM_X11_EXT, EGL_DEFAULT_DISPLAY, nullptr);
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%x", eglGetError());
        return "EGL cannot initialise the X display " + name_ + " (error " + code +
               "), so no X window can have a GL context on this machine";
    }
    // Attribute and value pairs closed by EGL_NONE. The colour sizes are minimums, so deeper
    // configurations match too.
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                             EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, hence the
    // second test.
    const bool found = eglChooseConfig(egl, wanted, &config, 1, &count) && count > 0;
    // Copied into a string before eglTerminate, as the text belongs to the display connection
    // being ended.
    const std::string vendor = eglQueryString(egl, EGL_VENDOR) ? eglQueryString(egl, EGL_VENDOR) : "?";
    eglTerminate(egl);
    if (!found) {
        return "EGL (" + vendor + ") offers no GLES 2.0 window configuration on the X display " + name_ +
               ", so no X window can have a GL context on this machine";
    }
    return {};
}

// When either library is missing, the function pointers all stay null and usable answers false;
// nothing is reported here.
XTestInput::XTestInput()
    : x11_(dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)), xtst_(dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL))
{
    if (!x11_ || !xtst_) {
        return;
    }
    openDisplay_ = reinterpret_cast<decltype(openDisplay_)>(dlsym(x11_, "XOpenDisplay"));
    closeDisplay_ = reinterpret_cast<decltype(closeDisplay_)>(dlsym(x11_, "XCloseDisplay"));
    sync_ = reinterpret_cast<decltype(sync_)>(dlsym(x11_, "XSync"));
    keysymToKeycode_ = reinterpret_cast<decltype(keysymToKeycode_)>(dlsym(x11_, "XKeysymToKeycode"));
    fakeMotion_ = reinterpret_cast<decltype(fakeMotion_)>(dlsym(xtst_, "XTestFakeMotionEvent"));
    fakeButton_ = reinterpret_cast<decltype(fakeButton_)>(dlsym(xtst_, "XTestFakeButtonEvent"));
    fakeKey_ = reinterpret_cast<decltype(fakeKey_)>(dlsym(xtst_, "XTestFakeKeyEvent"));
    // A name that is not found leaves its pointer null. A function added to this list belongs in
    // usable too, or a call could go through a null pointer.
    bind(defaultRoot_, x11_, "XDefaultRootWindow");
    bind(queryTree_, x11_, "XQueryTree");
    bind(fetchName_, x11_, "XFetchName");
    bind(free_, x11_, "XFree");
    bind(getWindowAttributes_, x11_, "XGetWindowAttributes");
    bind(translateCoordinates_, x11_, "XTranslateCoordinates");
    bind(getImage_, x11_, "XGetImage");
    bind(internAtom_, x11_, "XInternAtom");
    bind(sendEvent_, x11_, "XSendEvent");
    bind(flush_, x11_, "XFlush");
    bind(createSimpleWindow_, x11_, "XCreateSimpleWindow");
    bind(mapRaised_, x11_, "XMapRaised");
    bind(destroyWindow_, x11_, "XDestroyWindow");
    bind(unmapWindow_, x11_, "XUnmapWindow");
    bind(mapWindow_, x11_, "XMapWindow");
    bind(moveWindow_, x11_, "XMoveWindow");
    bind(resizeWindow_, x11_, "XResizeWindow");
    bind(changeProperty_, x11_, "XChangeProperty");
    bind(convertSelection_, x11_, "XConvertSelection");
    bind(checkTypedWindowEvent_, x11_, "XCheckTypedWindowEvent");
    bind(getWindowProperty_, x11_, "XGetWindowProperty");
}

// The null check is needed because glibc takes a null handle as RTLD_DEFAULT and would search the
// libraries already loaded in the process.
void *XTestInput::dlsymbol(void *library, const char *name)
{
    return library ? dlsym(library, name) : nullptr;
}

// The connection closes first, while the code that closes it is still loaded. libXtst goes before
// libX11, which it builds on.
XTestInput::~XTestInput()
{
    if (display_) {
        closeDisplay_(display_);
    }
    if (xtst_) {
        dlclose(xtst_);
    }
    if (x11_) {
        dlclose(x11_);
    }
}

bool XTestInput::usable() const
{
    return openDisplay_ && closeDisplay_ && sync_ && keysymToKeycode_ && fakeMotion_ && fakeButton_ && fakeKey_ &&
           defaultRoot_ && queryTree_ && fetchName_ && free_ && getWindowAttributes_ && translateCoordinates_ &&
           getImage_ && internAtom_ && sendEvent_ && flush_ && createSimpleWindow_ && mapRaised_ && destroyWindow_ &&
           unmapWindow_ && mapWindow_ && moveWindow_ && resizeWindow_ && changeProperty_ && convertSelection_ &&
           checkTypedWindowEvent_ && getWindowProperty_;
}

// One connection per object: a second call answers false and keeps the first. After a failed open
// display_ is still null, so another try is possible.
bool XTestInput::connect(const std::string &display)
{
    if (!usable() || display_) {
        return false;
    }
    display_ = openDisplay_(display.c_str());
    return display_ != nullptr;
}

void XTestInput::sync()
{
    // XSync sends the buffered requests and waits until the server has handled them. The 0 keeps
    // events already queued instead of discarding them.
    sync_(display_, 0);
}

void XTestInput::moveTo(int x, int y)
{
    // Screen -1 stands for the screen the pointer is on, and the last 0 asks for no delay. The
    // request is only buffered, here as in button, key and controlKey; the caller syncs.
    fakeMotion_(display_, -1, x, y, 0);
}

void XTestInput::button(unsigned int button, bool down)
{
    fakeButton_(display_, button, down ? 1 : 0, 0);
}

// The keysym only picks a key and does not bring Shift with it: 'A' and 'a' sit on the same key,
// so 'A' with shift false types a small a. The keysym has to be on the display's layout, as
// XKeysymToKeycode gives 0 for one that is not.
void XTestInput::key(unsigned long keysym, bool shift)
{
    const unsigned char code = keysymToKeycode_(display_, keysym);
    const unsigned char shiftCode = keysymToKeycode_(display_, XK_Shift_L);
    if (shift) {
        fakeKey_(display_, shiftCode, 1, 0);
    }
    // Each press a millisecond after what came before (here and in type): the window system takes a
    // press of a key at the same time as that key's previous press for a duplicate and drops its key
    // event (Tab twice), and nobody presses keys that fast.
    fakeKey_(display_, code, 1, 1);
    fakeKey_(display_, code, 0, 0);
    if (shift) {
        fakeKey_(display_, shiftCode, 0, 0);
    }
}

void XTestInput::controlKey(unsigned long keysym)
{
    const unsigned char code = keysymToKeycode_(display_, keysym);
    const unsigned char control = keysymToKeycode_(display_, XK_Control_L);
    // A millisecond apart, as in key.
    fakeKey_(display_, control, 1, 1);
    fakeKey_(display_, code, 1, 1);
    fakeKey_(display_, code, 0, 0);
    // Control is let go last, so the key's press and release both arrive with it held.
    fakeKey_(display_, control, 0, 0);
}

// For "aB" the server gets a down and up, then Shift down, b down and up, Shift up. One sync at
// the end covers the whole text.
void XTestInput::type(const std::string &text)
{
    const unsigned char shift = keysymToKeycode_(display_, XK_Shift_L);
    for (const char c : text) {
        // Printable ASCII keysyms are the characters themselves.
        const unsigned long keysym = c == ' ' ? XK_space : static_cast<unsigned char>(c);
        const unsigned char code = keysymToKeycode_(display_, keysym);
        // The symbols listed are those that need Shift on a US layout, so the display's keyboard
        // has to be laid out that way.
        const bool shifted = (c >= 'A' && c <= 'Z') || std::strchr("~!@#$%^&*()_+{}|:\"<>?", c);
        if (shifted) {
            fakeKey_(display_, shift, 1, 0);
        }
        fakeKey_(display_, code, 1, 1);
        fakeKey_(display_, code, 0, 0);
        if (shifted) {
            fakeKey_(display_, shift, 0, 0);
        }
    }
    sync();
}

// Each step is synced before the next, so the server has the pointer in place before the button
// goes down. The coordinates are the screen's: with a window at (10, 20), its point (5, 5) is
// clicked as (15, 25).
void XTestInput::click(int x, int y)
{
    moveTo(x, y);
    sync();
    button(1, true);
    sync();
    button(1, false);
    sync();
}

// Looks only at the root's direct children, which are the programs' own windows as long as no
// window manager wraps them in frames. XQueryTree lists them from the bottom of the stack up, so
// of several with the same name the lowest one is taken.
std::optional<XTestInput::WindowPlace> XTestInput::findWindow(const std::string &title)
{
    ::Display *display = static_cast<::Display *>(display_);
    const Window root = defaultRoot_(display);
    Window rootReturn = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!queryTree_(display, root, &rootReturn, &parent, &children, &count)) {
        return std::nullopt;
    }
    std::optional<WindowPlace> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (!fetchName_(display, children[i], &name) || !name) {
            continue;
        }
        const bool match = title == name;
        // The name is Xlib's memory and is freed before the tests below can skip to the next
        // window.
        free_(name);
        XWindowAttributes attributes;
        if (!match || !getWindowAttributes_(display, children[i], &attributes) ||
            attributes.map_state != IsViewable) {
            continue;
        }
        WindowPlace place;
        place.id = children[i];
        place.width = attributes.width;
        place.height = attributes.height;
        Window child = 0;
        // Turns the window's own corner (0, 0) into screen coordinates, which leaves out any
        // border; the attributes' x and y would count it.
        translateCoordinates_(display, children[i], root, 0, 0, &place.x, &place.y, &child);
        found = place;
    }
    if (children) {
        free_(children);
    }
    return found;
}

// The rectangle must lie wholly on the screen, as XGetImage demands. A screen of another pixel
// format gives the same empty image as a refusal, so callers should look at the result's size
// before reading pixels.
host::RgbaImage XTestInput::capture(int x, int y, int width, int height)
{
    host::RgbaImage image;
    ::Display *display = static_cast<::Display *>(display_);
    XImage *shot = static_cast<XImage *>(getImage_(display, defaultRoot_(display), x, y,
                                                    static_cast<unsigned>(width), static_cast<unsigned>(height),
                                                    AllPlanes, ZPixmap));
    if (!shot) {
        return image;
    }
    // A 24-bit TrueColor screen: each pixel a 32-bit word with the masks saying where the colours are.
    if (shot->bits_per_pixel == 32 && shot->red_mask == 0xFF0000 && shot->green_mask == 0xFF00 &&
        shot->blue_mask == 0xFF) {
        image.width = width;
        image.height = height;
        image.pixels.resize(static_cast<size_t>(width) * height * 4);
        for (int row = 0; row < height; ++row) {
            // Rows are found through bytes_per_line because the server may pad them. A word
            // 0x00112233 becomes the bytes 11 22 33 and alpha 255.
            const auto *in = reinterpret_cast<const uint32_t *>(shot->data + static_cast<size_t>(row) * shot->bytes_per_line);
            uint8_t *out = image.pixels.data() + static_cast<size_t>(row) * width * 4;
            for (int col = 0; col < width; ++col) {
                out[4 * col] = static_cast<uint8_t>(in[col] >> 16);
                out[4 * col + 1] = static_cast<uint8_t>(in[col] >> 8);
                out[4 * col + 2] = static_cast<uint8_t>(in[col]);
                out[4 * col + 3] = 255;
            }
        }
    }
    // The image carries its own destroy function, which frees the pixels as well, so no further
    // symbol has to be bound.
    shot->f.destroy_image(shot);
    return image;
}

// True means only that the event was sent. The window closes when its program next handles events
// and agrees to, so the caller has to poll for that.
bool XTestInput::closeWindow(unsigned long window)
{
    ::Display *display = static_cast<::Display *>(display_);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = internAtom_(display, "WM_PROTOCOLS", False);
    // Format 32 makes the data be read as longs: the protocol's atom first, then the time.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(internAtom_(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    const bool sent = sendEvent_(display, window, False, NoEventMask, &event) != 0;
    flush_(display);
    return sent;
}

// The caller ends the window with destroy; otherwise it stays until the connection closes.
unsigned long XTestInput::cover(int x, int y, int width, int height, unsigned long rgb)
{
    ::Display *display = static_cast<::Display *>(display_);
    // Its background is the whole picture: the server paints it wherever the window is exposed. On a
    // 24-bit TrueColor screen the pixel value is the colour.
    const Window window = createSimpleWindow_(display, defaultRoot_(display), x, y, static_cast<unsigned>(width),
                                              static_cast<unsigned>(height), 0, rgb, rgb);
    if (window) {
        mapRaised_(display, window);
    }
    // Makes sure the server has handled the mapping before the caller captures the screen or sends
    // input.
    sync();
    return window;
}

// Asks the owner to write its text into a property of a small window made here, waits for the
// notice that it did, and reads the property. The wait handles no other window's events, so an
// owner that depends on the calling thread for its events cannot answer during it.
std::optional<std::string> XTestInput::clipboardText(double seconds)
{
    ::Display *display = static_cast<::Display *>(display_);
    const Atom clipboard = internAtom_(display, "CLIPBOARD", False);
    const Atom utf8 = internAtom_(display, "UTF8_STRING", False);
    const Atom property = internAtom_(display, "VANTOR_TEST_CLIPBOARD", False);
    // A window of our own for the owner to put the text on; never mapped.
    const Window requestor = createSimpleWindow_(display, defaultRoot_(display), 0, 0, 1, 1, 0, 0, 0);
    if (!requestor) {
        return std::nullopt;
    }
    convertSelection_(display, clipboard, utf8, property, requestor, CurrentTime);
    flush_(display);
    std::optional<std::string> text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    XEvent event;
    bool answered = false;
    while (!answered && std::chrono::steady_clock::now() < deadline) {
        answered = checkTypedWindowEvent_(display, requestor, SelectionNotify, &event) != 0;
        if (!answered) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // No owner, or one that cannot give text, answers with no property.
    if (answered && event.xselection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char *data = nullptr;
        // The length counts 4-byte units, so up to 64 MiB are read at once, and True deletes the
        // property once it is read to the end. Text has format 8, where items is the number of
        // bytes. An owner sending in pieces answers with an INCR property of format 32, which
        // gives no text here.
        if (getWindowProperty_(display, requestor, property, 0, 1 << 24, True, AnyPropertyType, &type, &format,
                               &items, &left, &data) == Success &&
            data && format == 8) {
            text = std::string(reinterpret_cast<const char *>(data), items);
        }
        // Freed whatever the format was, since Xlib can return data that is not text.
        if (data) {
            free_(data);
        }
    }
    // Reached after a timeout too, so a late answer finds no window to write to.
    destroyWindow_(display, requestor);
    sync();
    return text;
}

void XTestInput::unmap(unsigned long window)
{
    unmapWindow_(static_cast<::Display *>(display_), window);
    sync();
}

void XTestInput::destroy(unsigned long window)
{
    destroyWindow_(static_cast<::Display *>(display_), window);
    sync();
}

// On return the server has moved the window, but its own program learns of it only when it next
// handles events; the same goes for resizeWindow.
void XTestInput::moveWindow(unsigned long window, int x, int y)
{
    moveWindow_(static_cast<::Display *>(display_), window, x, y);
    sync();
}

void XTestInput::resizeWindow(unsigned long window, int width, int height)
{
    resizeWindow_(static_cast<::Display *>(display_), window, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    sync();
}

void XTestInput::setIconified(unsigned long window, bool iconified)
{
    ::Display *display = static_cast<::Display *>(display_);
    // The client reads its state from WM_STATE (the state, then the icon window: none).
    const Atom state = internAtom_(display, "WM_STATE", False);
    // Xlib takes format 32 data as an array of long even where a long has 64 bits, so a 32-bit
    // integer type would be misread.
    const long value[2] = {iconified ? IconicState : NormalState, None};
    if (iconified) {
        unmapWindow_(display, window);
    } else {
        mapWindow_(display, window);
    }
    // WM_STATE is both the property's name and its type, which is why the atom appears twice; the
    // 2 counts longs, not bytes.
    changeProperty_(display, window, state, state, 32, PropModeReplace, reinterpret_cast<const unsigned char *>(value),
                    2);
    sync();
}

// Needs connect to have succeeded. The failure it adds does not end the test by itself, so a
// caller must check for the empty answer and return.
std::optional<std::pair<int, int>> XTestInput::settle(host::GlfwWindowSurface &window, double seconds)
{
    ::Display *display = static_cast<::Display *>(display_);
    const Window id = glfwGetX11Window(window.window());
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int x = 0, y = 0;
    bool viewable = false;
    int screenX = 0, screenY = 0;
    for (;;) {
        // Both sides are brought up to date before they are compared: GLFW by taking in its
        // events, the server by handling what this connection has sent. The comparison comes
        // before the time check, so even a limit of 0 gets one try.
        window.pollEvents();
        sync();
        glfwGetWindowPos(window.window(), &x, &y);
        XWindowAttributes attributes;
        // Worked out anew on each pass, so the message after the loop describes the last state
        // seen. The test of id keeps a missing X window from being queried.
        viewable = id && getWindowAttributes_(display, id, &attributes) && attributes.map_state == IsViewable;
        if (viewable) {
            Window child = 0;
            translateCoordinates_(display, id, defaultRoot_(display), 0, 0, &screenX, &screenY, &child);
            if (screenX == x && screenY == y) {
                return std::make_pair(x, y);
            }
        }
        if (std::chrono::steady_clock::now() >= end) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // a polling step
    }
    // Input sent now would land somewhere else: the caller stops here.
    if (!viewable) {
        ADD_FAILURE() << "the window was not mapped on the X server within " << seconds << " s";
    } else {
        ADD_FAILURE() << "the window did not come to where GLFW placed it within " << seconds << " s: GLFW says ("
                      << x << ", " << y << "), the X server (" << screenX << ", " << screenY << ")";
    }
    return std::nullopt;
}

// The order is binding: the server must be up and DISPLAY set before EGL is asked, and EGL must
// have answered before the window is made, so that a failure there can be put down to the window
// code.
void VirtualWindowTest::SetUp()
{
    if (!input.usable()) {
        GTEST_SKIP() << "libXtst (Debian package libxtst6) is not installed";
    }
    if (!display.start()) {
        GTEST_SKIP() << "no Xvfb server could be started";
    }
    const std::string problem = display.windowContextProblem();
    if (!problem.empty()) {
        GTEST_SKIP() << problem;
    }
    host::SurfaceConfig config;
    // Fits well inside the default 320 x 240 screen; fieldWithTheKeys uses the same measures for
    // its frames.
    config.width = 96;
    config.height = 64;
    window = host::GlfwWindowSurface::create(config);
    ASSERT_NE(window, nullptr) << "no window on " << display.name();
    ASSERT_TRUE(input.connect(display.name()));
}

// The handler keeps a reference to returns, so the counter must outlive the field. The field is
// taken out of the main window here only when it cannot get the keys; otherwise that is left to
// the caller.
std::shared_ptr<host::ui::TextField> VirtualWindowTest::fieldWithTheKeys(int &returns)
{
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 96, 64});
    auto field = host::ui::TextField::create(host::ui::Rect{0, 0, 96, 30});
    host::ui::Window::main().addSubview(field);
    field->setReturnHandler([&returns](host::ui::TextField &) { ++returns; });
    if (!field->becomeFirstResponder()) {
        field->removeFromSuperview();
        return nullptr;
    }
    return field;
}

// Says nothing about how it ended, so callers check their condition again afterwards. The
// condition is tested before the first poll: if it already holds, no events are handled at all.
void VirtualWindowTest::pollUntil(const std::function<bool()> &done, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        window->pollEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5)); // a polling step
    }
}

} // namespace testsupport
