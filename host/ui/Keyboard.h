// The on-screen keyboard as the native layer sees it. There is none on the desktop, but the system
// behaves as if there were: while the main window's first responder takes text, the keyboard is up at
// the bottom of the window, and showing or hiding it posts the keyboard notifications. While it is up
// its frame shows a keyboard panel (KeyboardPanel) in front of the window's other views, with a key that
// hides it; when the keys move to a field of a screen presented later, the panel comes in front of that
// screen. The panel never stands in front of an alert over the field's screen. Typed text comes from the
// window's character input, or from tests, and goes to the first responder, as do the desktop's editing
// keys: Delete, the arrows, Home and End (with Shift, extending the selection), select-all, copy, cut and
// paste; a text input without a caret (the game's view) takes those as nothing. While an alert holds the
// window (Window::modalView) no key reaches a first responder behind it: text, Backspace, the editing
// keys, Return, Tab and Escape do nothing.
#pragma once

#include "ui/TextInput.h"
#include "ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace ui {

struct KeyboardNotification
{
    enum Name
    {
        WillShow,
        DidShow,
        WillHide,
        DidHide,
    };

    Name name = WillShow;
    // The keyboard's frame before and after the animation, in window points (y downward).
    Rect frameBegin;
    Rect frameEnd;
    // Seconds.
    float animationDuration = 0;
};

// Main thread only.
class Keyboard
{
public:
    // Points: the keyboard's height when the window is taller than wide, and when it is wider.
    static constexpr float kPortraitHeight = 216.0f;
    static constexpr float kLandscapeHeight = 162.0f;
    static constexpr float kAnimationDuration = 0.25f;

    using Observer = std::function<void(const KeyboardNotification &)>;

    static Keyboard &shared();

    // Observers hear every notification, in the order they were added, at once (the call posting it
    // waits for them). The token removes the observer; unknown tokens are ignored.
    int addObserver(Observer observer);
    void removeObserver(int token);
    // Sends `notification` to every observer (the keyboard's own, or one posted again by a caller).
    void post(const KeyboardNotification &notification);

    bool isVisible() const { return m_visible; }
    // Where the keyboard stands while shown: across the bottom of the main window.
    Rect shownFrame() const;

    // Typing into the main window's first responder, which first comes into sight above the panel; false
    // (nothing typed) when it takes no text or an alert holds the window in front of it.
    bool insertText(const std::string &utf8);
    bool deleteBackward();
    // The editing keys, each to the first responder's text input (TextInput), false when none took it.
    // Those that edit (Delete, cut, paste) bring the first responder into sight first, as typing does;
    // the moves, select-all and copy move nothing.
    bool deleteForward();
    bool moveCaret(CaretMove move, bool extend);
    bool selectAll();
    bool copy();
    bool cut();
    bool paste();
    // One character from the window system, as a code point; invalid code points are refused (false,
    // logged).
    bool typeCharacter(uint32_t codepoint);
    // The return key: inserts "\n".
    bool pressReturn();
    // The panel's hide key, and Escape: the screen's own routine for closing the keyboard runs (the
    // keyboard hide action nearest up from the first responder, View::setKeyboardHideAction); where there
    // is none, or it left the field editing, the first responder resigns. True when the keyboard went.
    bool hide();
    // Tab: the next text field of the screen takes the keys (Window::focusNextTextField).
    bool pressTab(bool backwards = false);
    // The panel drawn in the keyboard's frame; null while the keyboard was never up.
    const std::shared_ptr<View> &panel() const { return m_panel; }

    // UTF-8 of a Unicode scalar value; false (nothing appended) for NUL, surrogates and values past
    // U+10FFFF.
    static bool appendUtf8(uint32_t codepoint, std::string &out);

    // For Window: the first responder changed; `takesText` tells whether the new one takes text.
    void clientChanged(bool takesText);

private:
    Keyboard() = default;
    TextInput *client() const;
    // What is typed goes where the person sees it, as on the phone: the first responder comes into sight
    // first (Window::scrollIntoSight). Its text input after that, if it still takes the keys.
    TextInput *clientInSight();
    void postTransition(bool show);
    void showPanel(const Rect &hidden, const Rect &shown);
    // When the keyboard comes up, and while it stays up and the keys move: the panel in front of the
    // client's screen, behind the alerts over it.
    void keepPanelInFrontOfClient();
    // An alert holds the window and the first responder (if any) lies behind it: keys reach nothing.
    bool heldByAlert() const;
    // Hands a key to the first responder's text input, brought into sight first where `edits`; false
    // when there is none or an alert holds it.
    bool toClient(bool edits, const std::function<void(TextInput &)> &key);

    struct Entry
    {
        int token;
        Observer observer;
    };
    std::vector<Entry> m_observers;
    int m_nextToken = 1;
    bool m_visible = false;
    std::shared_ptr<View> m_panel;
};

} // namespace ui
} // namespace host
