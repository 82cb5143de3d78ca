// The engine's GTK side, for the web view's own files only: the shared web context, the registry of the
// views' WebKit views (which the engine's end reaches), the wait that spins the engine's events alone, and
// the guard that gives the game its GL context back after the engine ran.
#pragma once

#include <webkit2/webkit2.h>

#include <EGL/egl.h>

#include <functional>

namespace host {
namespace ui {
namespace webengine {

// The process's one web context; null while the engine does not run.
WebKitWebContext *context();

// The WebKit views of the game's web views, which the engine's end settles and ends the web processes of;
// `inputTaken` says whether the page has taken all the input sent to it.
void addView(WebKitWebView *view, std::function<bool()> inputTaken);
void removeView(WebKitWebView *view);

// The engine is ending (WebEngine::end): the views' processes are ended with it, which no view reports.
bool ending();

// Runs the engine's events alone (the game's frame, main queue and timers wait) until `done` holds or
// `seconds` have passed; true when `done` held. Nested waits are allowed.
bool spinUntil(const std::function<bool()> &done, double seconds);

// Remembers the EGL context current on this thread and makes it current again when it goes: WebKit may
// leave it not current while GLFW still names it current.
class KeepGlContext
{
public:
    KeepGlContext();
    ~KeepGlContext();
    KeepGlContext(const KeepGlContext &) = delete;
    KeepGlContext &operator=(const KeepGlContext &) = delete;

private:
    EGLDisplay m_display;
    EGLSurface m_draw;
    EGLSurface m_read;
    EGLContext m_context;
};

} // namespace webengine
} // namespace ui
} // namespace host
