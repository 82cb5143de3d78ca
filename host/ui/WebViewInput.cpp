// The web view's input: the game's touches, wheel turns and keys made into the events a person gives a
// browser (a tap's click, a drag's scroll, key presses and edits), and the page's selection through the
// game's own clipboard (Pasteboard). GTK's clipboard is never used, so it never owns the desktop's.
#include "ui/Pasteboard.h"
#include "ui/WebViewEngine.h"

#include <cmath>

namespace host {
namespace ui {

namespace {

// The page's selected text, in a field (whose selection the page's selection does not hold) or elsewhere.
const char *const kSelectionScript = R"JS(
(function () {
  var e = document.activeElement;
  while (e && e.contentDocument && e.contentDocument.activeElement) e = e.contentDocument.activeElement;
  if (e && (e.tagName === 'INPUT' || e.tagName === 'TEXTAREA') && typeof e.selectionStart === 'number')
    return e.value.substring(e.selectionStart, e.selectionEnd);
  var w = e && e.ownerDocument ? e.ownerDocument.defaultView : window;
  return String(w.getSelection());
})()
)JS";

// Scrolls what lies under a point (CSS pixels of the page) by dx, dy: the innermost element that scrolls that
// way, else the page, as a finger on a phone moves what it lies on.
std::string scrollScript(double x, double y, double dx, double dy)
{
    char script[1024];
    std::snprintf(script, sizeof script, R"JS(
(function (x, y, dx, dy) {
  for (var e = document.elementFromPoint(x, y); e && e !== document.body && e !== document.documentElement;
       e = e.parentElement) {
    var s = getComputedStyle(e);
    var v = dy !== 0 && e.scrollHeight > e.clientHeight && /(auto|scroll)/.test(s.overflowY);
    var h = dx !== 0 && e.scrollWidth > e.clientWidth && /(auto|scroll)/.test(s.overflowX);
    if (v || h) { e.scrollBy(dx, dy); return; }
  }
  window.scrollBy(dx, dy);
})(%f, %f, %f, %f)
)JS",
                  x, y, dx, dy);
    return script;
}

// The time stamp of a synthesized event: the engine tells a double click from two clicks by it.
guint32 eventTime()
{
    return static_cast<guint32>(g_get_monotonic_time() / 1000);
}

} // namespace

void WebView::Engine::send(GdkEvent *event)
{
    GdkWindow *target = gtk_widget_get_window(GTK_WIDGET(view));
    if (!target) {
        gdk_event_free(event);
        return;
    }
    event->any.window = GDK_WINDOW(g_object_ref(target));
    event->any.send_event = TRUE;
    GdkSeat *seat = gdk_display_get_default_seat(gtk_widget_get_display(window));
    const bool key = event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE;
    gdk_event_set_device(event, key ? gdk_seat_get_keyboard(seat) : gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
}

void WebView::Engine::waitForInput()
{
    webengine::spinUntil([this] { return inputTaken >= inputSent; }, kScriptSeconds);
    inputTaken = inputSent;
}

void WebView::Engine::pressKey(guint keyval, guint state)
{
    ++inputSent;
    GdkKeymapKey *keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gtk_widget_get_display(window)), keyval, &keys,
                                      &count);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent *event = gdk_event_new(type);
        event->key.time = eventTime();
        event->key.keyval = keyval;
        event->key.state = state;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
        send(event);
    }
    g_free(keys);
}

namespace {

// A pointer event of `type` at a point of the engine's window.
GdkEvent *pointerEvent(GdkEventType type, const Point &at, guint state = 0)
{
    GdkEvent *event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
        event->motion.time = eventTime();
        event->motion.x = event->motion.x_root = at.x;
        event->motion.y = event->motion.y_root = at.y;
    } else {
        event->button.time = eventTime();
        event->button.x = event->button.x_root = at.x;
        event->button.y = event->button.y_root = at.y;
        event->button.button = 1;
        event->button.state = state;
    }
    return event;
}

} // namespace

void WebView::touchesBegan(const std::vector<Touch> &touches)
{
    if (touches.empty() || !m_engine)
        return;
    fitEngineToFrame();
    m_touching = true;
    m_dragging = false;
    m_dragCarry = Point{};
    m_touchStart = convertFromWindow(touches.front().location);
    m_touchLast = m_touchStart;
}

void WebView::touchesMoved(const std::vector<Touch> &touches)
{
    if (touches.empty() || !m_touching || !m_engine)
        return;
    const Point at = convertFromWindow(touches.front().location);
    if (!m_dragging && std::hypot(at.x - m_touchStart.x, at.y - m_touchStart.y) <= kTapSlop)
        return;
    m_dragging = true;
    // The page moves with the finger: what it drags up shows more of what lies below. The page scrolls by whole
    // CSS pixels; the rest is carried to the next move, so the page keeps to the finger.
    const float scale = pageScale();
    m_dragCarry.x += (m_touchLast.x - at.x) / scale;
    m_dragCarry.y += (m_touchLast.y - at.y) / scale;
    const float dx = std::trunc(m_dragCarry.x), dy = std::trunc(m_dragCarry.y);
    m_dragCarry.x -= dx;
    m_dragCarry.y -= dy;
    m_touchLast = at;
    if (dx != 0 || dy != 0)
        runScript(scrollScript(at.x / scale, at.y / scale, dx, dy));
}

void WebView::touchesEnded(const std::vector<Touch> &touches)
{
    if (!m_touching || !m_engine)
        return;
    m_touching = false;
    if (m_dragging || touches.empty())
        return;
    // A tap: the pointer comes to the place, presses and lets go, as a click there.
    const std::shared_ptr<View> keep = shared_from_this();
    const Point at = enginePoint(m_touchStart);
    m_engine->send(pointerEvent(GDK_MOTION_NOTIFY, at));
    m_engine->send(pointerEvent(GDK_BUTTON_PRESS, at));
    m_engine->send(pointerEvent(GDK_BUTTON_RELEASE, at, GDK_BUTTON1_MASK));
    ++m_engine->inputSent;
}

void WebView::touchesCancelled(const std::vector<Touch> &)
{
    m_touching = false;
    m_dragging = false;
}

bool WebView::scrollWheel(const Point &location, float notchesX, float notchesY)
{
    if (!m_engine)
        return true;
    fitEngineToFrame();
    const Point at = enginePoint(convertFromWindow(location));
    GdkEvent *event = gdk_event_new(GDK_SCROLL);
    event->scroll.time = eventTime();
    event->scroll.x = at.x;
    event->scroll.y = at.y;
    event->scroll.x_root = at.x;
    event->scroll.y_root = at.y;
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_x = notchesX;
    event->scroll.delta_y = notchesY;
    m_engine->send(event);
    return true;
}

void WebView::pageFocusChanged(bool fieldFocused)
{
    if (fieldFocused == m_pageFieldFocused)
        return;
    m_pageFieldFocused = fieldFocused;
    // The keys come to the view as a field of the page takes the focus, and go back as it loses it.
    if (fieldFocused)
        becomeFirstResponder();
    else if (isFirstResponder())
        View::resignFirstResponder();
}

bool WebView::resignFirstResponder()
{
    const bool resigned = View::resignFirstResponder();
    if (resigned && m_pageFieldFocused) {
        // The page's field lets go of the keys too, as it would when a person clicked beside it.
        m_pageFieldFocused = false;
        runScript("(function () { var e = document.activeElement; if (e && e.blur) e.blur(); })()");
    }
    return resigned;
}

bool WebView::canPerformAction(const std::string &action) const
{
    if (!m_pageFieldFocused)
        return false;
    return action == "copy:" || action == "cut:" || action == "paste:" || action == "selectAll:";
}

void WebView::insertText(const std::string &text)
{
    if (!m_engine)
        return;
    // Each character is a key, whatever its script (the engine takes a key for any code point), so that it
    // comes in order with the other keys; Return is the key itself (a form submits, a text area takes a line).
    const char *at = text.c_str();
    const char *end = at + text.size();
    while (at < end) {
        const gunichar c = g_utf8_get_char_validated(at, end - at);
        if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
            break; // not UTF-8: what is left is no text
        m_engine->pressKey(c == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(c));
        at = g_utf8_next_char(at);
    }
}

void WebView::deleteBackward()
{
    if (m_engine)
        m_engine->pressKey(GDK_KEY_BackSpace);
}

void WebView::deleteForward()
{
    if (m_engine)
        m_engine->pressKey(GDK_KEY_Delete);
}

void WebView::moveCaret(CaretMove move, bool extend)
{
    if (!m_engine)
        return;
    guint key = GDK_KEY_Left;
    switch (move) {
    case CaretMove::Left:
        key = GDK_KEY_Left;
        break;
    case CaretMove::Right:
        key = GDK_KEY_Right;
        break;
    case CaretMove::Home:
        key = GDK_KEY_Home;
        break;
    case CaretMove::End:
        key = GDK_KEY_End;
        break;
    }
    m_engine->pressKey(key, extend ? GDK_SHIFT_MASK : 0);
}

void WebView::selectAll()
{
    // The key, so that it comes after the keys before it.
    if (m_engine)
        m_engine->pressKey(GDK_KEY_a, GDK_CONTROL_MASK);
}

void WebView::copy()
{
    if (!m_engine)
        return;
    m_engine->waitForInput();
    const std::string selected = stringByEvaluatingJavaScript(kSelectionScript);
    if (!selected.empty())
        Pasteboard::general().setString(selected);
}

void WebView::cut()
{
    if (!m_engine)
        return;
    m_engine->waitForInput();
    const std::string selected = stringByEvaluatingJavaScript(kSelectionScript);
    if (selected.empty())
        return;
    Pasteboard::general().setString(selected);
    webkit_web_view_execute_editing_command(m_engine->view, "Delete");
}

void WebView::paste()
{
    if (!m_engine)
        return;
    m_engine->waitForInput();
    if (const std::optional<std::string> text = Pasteboard::general().string())
        webkit_web_view_execute_editing_command_with_argument(m_engine->view, "InsertText", text->c_str());
}

bool WebView::moveFocus(bool backwards)
{
    if (!m_engine)
        return false;
    // Tab moves between the page's own fields, as in a browser.
    if (backwards)
        m_engine->pressKey(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
    else
        m_engine->pressKey(GDK_KEY_Tab);
    return true;
}

} // namespace ui
} // namespace host
