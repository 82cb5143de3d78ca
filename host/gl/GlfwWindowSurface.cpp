#include "gl/GlfwWindowSurface.h"

#include "dispatch/EventPump.h"
#include "gl/KeyAction.h"
#include "gl/X11Clipboard.h"
#include "gl/X11Errors.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace host {
namespace {

int g_windows = 0;

void reportError(int code, const char* text)
{
    std::fprintf(stderr, "host: GLFW error 0x%x: %s\n", code, text);
}

GlfwWindowSurface* surfaceOf(GLFWwindow* window)
{
    return static_cast<GlfwWindowSurface*>(glfwGetWindowUserPointer(window));
}

// The desktop's clipboard as the general pasteboard's store while GLFW runs: GLFW holds our copy for the
// process, not for a window.
std::unique_ptr<X11Clipboard> g_clipboard;

} // namespace

std::unique_ptr<GlfwWindowSurface> GlfwWindowSurface::create(const SurfaceConfig& config)
{
    glfwSetErrorCallback(reportError);
    if (g_windows == 0 && !glfwInit())
        return nullptr;

    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);

    std::unique_ptr<GlfwWindowSurface> s(new GlfwWindowSurface());
    s->window_ = glfwCreateWindow(config.width, config.height, config.title.c_str(), nullptr, nullptr);
    if (!s->window_) {
        if (g_windows == 0)
            glfwTerminate();
        return nullptr;
    }
    ++g_windows;
    if (!s->makeCurrent())
        return nullptr;
    // The run loop paces the refreshes itself; waiting for the display's blanking as well would halve
    // the rate whenever the two drift apart.
    glfwSwapInterval(0);
    s->installCallbacks();
    // The desktop's clipboard: written through GLFW, which serves other programs while it polls; read on a
    // connection of its own within a bound, so an owner that never answers cannot hold the game.
    if (!g_clipboard) {
        g_clipboard = std::make_unique<X11Clipboard>();
        ui::Pasteboard::general().setStore(g_clipboard.get());
    }
    logGLErrors("GlfwWindowSurface::create", 0);
    return s;
}

void GlfwWindowSurface::installCallbacks()
{
    glfwSetWindowUserPointer(window_, this);
    // A press is placed where the last motion left the pointer: asking the server for the position now
    // would give where it is after every queued event, not where it was pressed.
    glfwSetMouseButtonCallback(window_, [](GLFWwindow* w, int button, int action, int) {
        GlfwWindowSurface* surface = surfaceOf(w);
        if (!surface->cursorKnown_) {
            glfwGetCursorPos(w, &surface->cursorX_, &surface->cursorY_);
            surface->cursorKnown_ = true;
        }
        if (button == GLFW_MOUSE_BUTTON_LEFT && action != GLFW_REPEAT)
            surface->mouseButton(0, action == GLFW_PRESS, surface->cursorX_, surface->cursorY_);
    });
    glfwSetCursorPosCallback(window_, [](GLFWwindow* w, double x, double y) {
        GlfwWindowSurface* surface = surfaceOf(w);
        surface->cursorX_ = x;
        surface->cursorY_ = y;
        surface->cursorKnown_ = true;
        surface->mouseMoved(x, y);
    });
    glfwSetWindowFocusCallback(window_, [](GLFWwindow* w, int focused) {
        if (!focused)
            surfaceOf(w)->focusLost();
        surfaceOf(w)->reportActivity(focused ? Activity::FocusGained : Activity::FocusLost);
    });
    glfwSetWindowIconifyCallback(window_, [](GLFWwindow* w, int iconified) {
        surfaceOf(w)->reportActivity(iconified ? Activity::Iconified : Activity::Restored);
    });
    // The wheel scrolls what lies under the pointer, from where the last motion left it.
    glfwSetScrollCallback(window_, [](GLFWwindow* w, double offsetX, double offsetY) {
        GlfwWindowSurface* surface = surfaceOf(w);
        if (!surface->cursorKnown_) {
            glfwGetCursorPos(w, &surface->cursorX_, &surface->cursorY_);
            surface->cursorKnown_ = true;
        }
        surface->mouseWheel(surface->cursorX_, surface->cursorY_, offsetX, offsetY);
    });
    // Typing reaches the native layer's first responder, as the on-screen keyboard's would: characters
    // as UTF-8, Backspace as a deletion, Enter as a line break; Delete, the arrows, Home and End (Shift
    // extending the selection) and Ctrl+A, C, X, V as the desktop's editing keys, by the letter the
    // layout's key types (KeyAction). Tab (Shift+Tab) moves to the next (previous) text field of the
    // screen, Escape hides the keyboard as its own hide key does. Each key goes to whatever screen is up
    // when it is handled, none to a field behind an alert (Keyboard holds them while one is up, as the
    // window holds the pointer and the wheel), and the editing keys do nothing where no field has the keys.
    glfwSetCharCallback(window_, [](GLFWwindow*, unsigned int codepoint) {
        host::ui::Keyboard::shared().typeCharacter(codepoint);
    });
    // The lock keys' state comes with each key: the keypad moves the caret only while Num Lock is off.
    glfwSetInputMode(window_, GLFW_LOCK_KEY_MODS, GLFW_TRUE);
    glfwSetKeyCallback(window_, [](GLFWwindow*, int key, int scancode, int action, int mods) {
        // The layout's name of the key matters only for Ctrl with a letter.
        const char* name = (mods & GLFW_MOD_CONTROL) != 0 ? glfwGetKeyName(key, scancode) : nullptr;
        keyAction(key, action, mods, name).perform(host::ui::Keyboard::shared());
    });
    glfwSetFramebufferSizeCallback(window_, [](GLFWwindow* w, int width, int height) {
        surfaceOf(w)->reportResize(width, height);
    });
    // The X server keeps no copy of what another window covers: the uncovered part shows that window's
    // picture until this one presents again, which a screen that does not change would never do.
    glfwSetWindowRefreshCallback(window_, [](GLFWwindow* w) { surfaceOf(w)->reportExposure(); });
}

bool GlfwWindowSurface::resize(int width, int height)
{
    if (width < 1 || height < 1 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "host: window size %dx%d refused\n", width, height);
        return false;
    }
    const float ratio = pixelRatio();
    glfwSetWindowSize(window_, static_cast<int>(std::lround(width / ratio)), static_cast<int>(std::lround(height / ratio)));
    return true;
}

float GlfwWindowSurface::pixelRatio() const
{
    int windowWidth = 0, windowHeight = 0, pixelWidth = 0, pixelHeight = 0;
    glfwGetWindowSize(window_, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window_, &pixelWidth, &pixelHeight);
    return windowWidth > 0 && pixelWidth > 0 ? static_cast<float>(pixelWidth) / windowWidth : 1.0f;
}

GlfwWindowSurface::~GlfwWindowSurface()
{
    if (!window_)
        return;
    // The window goes at once, whatever the clipboard's hand-over takes after it.
    glfwDestroyWindow(window_);
    if (--g_windows > 0)
        return;
    if (g_clipboard) {
        ui::Pasteboard::general().setStore(nullptr);
        g_clipboard->handOver();
        // Its connection closes with it.
        g_clipboard.reset();
    }
    glfwTerminate();
}

bool GlfwWindowSurface::makeCurrent()
{
    glfwMakeContextCurrent(window_);
    return glfwGetCurrentContext() == window_;
}

void GlfwWindowSurface::present()
{
    glfwSwapBuffers(window_);
}

bool GlfwWindowSurface::pollEvents()
{
    // Again each time: GLFW puts Xlib's own handler back after its calls that watch for errors, and what
    // another program provokes (a clipboard request whose window it destroyed) arrives as events are read.
    keepXErrorsFromEndingTheGame();
    glfwPollEvents();
    EventPump::run();
    return !glfwWindowShouldClose(window_);
}

int GlfwWindowSurface::width() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return w;
}

int GlfwWindowSurface::height() const
{
    int w = 0, h = 0;
    glfwGetFramebufferSize(window_, &w, &h);
    return h;
}

} // namespace host
