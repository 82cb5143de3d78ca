#include "ui/Keyboard.h"

#include "ui/KeyboardPanel.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace host {
namespace ui {

Keyboard &Keyboard::shared()
{
    // Never destroyed: views may resign while the process exits.
    static Keyboard *keyboard = new Keyboard();
    return *keyboard;
}

int Keyboard::addObserver(Observer observer)
{
    const int token = m_nextToken++;
    m_observers.push_back(Entry{token, std::move(observer)});
    return token;
}

void Keyboard::removeObserver(int token)
{
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [token](const Entry &e) { return e.token == token; }),
                      m_observers.end());
}

void Keyboard::post(const KeyboardNotification &notification)
{
    // Observers may add or remove observers while they hear it: a removed one hears no more.
    const std::vector<Entry> observers = m_observers;
    for (const Entry &entry : observers) {
        const bool stillThere = std::any_of(m_observers.begin(), m_observers.end(),
                                            [&entry](const Entry &e) { return e.token == entry.token; });
        if (stillThere) {
            entry.observer(notification);
        }
    }
}

Rect Keyboard::shownFrame() const
{
    const Rect &screen = Window::main().frame();
    const float height = screen.height >= screen.width ? kPortraitHeight : kLandscapeHeight;
    return Rect{0, screen.height - height, screen.width, height};
}

void Keyboard::clientChanged(bool takesText)
{
    if (takesText != m_visible) {
        postTransition(takesText);
    } else if (takesText) {
        keepPanelInFrontOfClient();
    }
}

void Keyboard::keepPanelInFrontOfClient()
{
    Window &window = Window::main();
    View *client = window.firstResponder();
    if (!m_panel || !m_visible || !client || client->window() != &window) {
        return;
    }
    if (m_panel->superview() && m_panel->superview() != &window) {
        return;
    }
    // The window's other subviews, back to front, and where the panel stands among them (in front of all
    // when it is not up yet).
    std::vector<View *> others;
    size_t at = SIZE_MAX;
    for (const std::shared_ptr<View> &view : window.subviews()) {
        if (view == m_panel) {
            at = others.size();
        } else {
            others.push_back(view.get());
        }
    }
    if (at == SIZE_MAX) {
        at = others.size();
    }
    View *screen = client;
    while (screen->superview() != &window) {
        screen = screen->superview();
    }
    const size_t screenAt =
        static_cast<size_t>(std::find(others.begin(), others.end(), screen) - others.begin());
    // The keys went to a field of a screen presented after the keyboard came up: the panel moves to just
    // in front of that screen, so that its hide key stays reachable and touches in its frame stop there.
    // It never stands in front of an alert over that screen: the alert holds the window until its
    // buttons dismiss it, and the panel would cover them.
    at = std::max(at, screenAt + 1);
    for (size_t i = screenAt + 1; i < others.size(); ++i) {
        if (!others[i]->isHidden() && Window::holdsWindow(*others[i])) {
            at = std::min(at, i);
            break;
        }
    }
    if (m_panel->superview() != &window || window.subviews()[at] != m_panel) {
        window.insertSubview(m_panel, at);
    }
}

void Keyboard::postTransition(bool show)
{
    const Rect shown = shownFrame();
    const Rect hidden{shown.x, shown.y + shown.height, shown.width, shown.height};
    KeyboardNotification n;
    n.frameBegin = show ? hidden : shown;
    n.frameEnd = show ? shown : hidden;
    n.animationDuration = kAnimationDuration;
    // Up from the will-show on, as the real keyboard starts moving then.
    m_visible = show;
    if (show) {
        showPanel(hidden, shown);
    } else if (m_panel) {
        m_panel->removeFromSuperview();
    }
    n.name = show ? KeyboardNotification::WillShow : KeyboardNotification::WillHide;
    post(n);
    n.name = show ? KeyboardNotification::DidShow : KeyboardNotification::DidHide;
    post(n);
}

void Keyboard::showPanel(const Rect &hidden, const Rect &shown)
{
    if (!m_panel) {
        m_panel = KeyboardPanel::create([] { Keyboard::shared().hide(); });
    }
    m_panel->setFrame(hidden);
    // Laid out now, so that its key can be tapped before the next frame's layout pass.
    m_panel->setNeedsLayout();
    m_panel->layoutIfNeeded();
    // In front of everything the window holds now but the alerts over the field's screen; what is
    // presented later (an alert) comes over it.
    keepPanelInFrontOfClient();
    View::animate(kAnimationDuration, [&] { m_panel->setFrame(shown); });
}

bool Keyboard::heldByAlert() const
{
    Window &window = Window::main();
    if (!window.modalView()) {
        return false;
    }
    View *responder = window.firstResponder();
    return !responder || !window.takesInput(*responder);
}

bool Keyboard::hide()
{
    Window &window = Window::main();
    View *responder = window.firstResponder();
    if (!responder || !responder->textInput() || heldByAlert()) {
        return false;
    }
    const std::shared_ptr<View> field = responder->shared_from_this();
    for (View *view = field.get(); view; view = view->superview()) {
        if (view->keyboardHideAction()) {
            // Kept, with the action: the routine may take the screen away.
            const std::shared_ptr<View> keep = view->shared_from_this();
            const std::function<void()> action = view->keyboardHideAction();
            action();
            break;
        }
    }
    if (window.firstResponder() == field.get()) {
        field->resignFirstResponder();
    }
    return window.firstResponder() != field.get();
}

bool Keyboard::pressTab(bool backwards)
{
    if (heldByAlert())
        return false;
    if (TextInput *input = client(); input && input->moveFocus(backwards))
        return true;
    return Window::main().focusNextTextField(backwards);
}

TextInput *Keyboard::client() const
{
    View *responder = Window::main().firstResponder();
    return responder ? responder->textInput() : nullptr;
}

TextInput *Keyboard::clientInSight()
{
    if (View *responder = Window::main().firstResponder()) {
        Window::main().scrollIntoSight(*responder);
    }
    // A scroll observer may have ended the editing.
    return client();
}

bool Keyboard::insertText(const std::string &utf8)
{
    if (!client() || utf8.empty() || heldByAlert()) {
        return false;
    }
    // Return in a text field types nothing (it runs the field's return action), so it moves nothing either.
    const bool types = utf8.find_first_not_of('\n') != std::string::npos ||
                       !Window::main().firstResponder()->isKindOfClass("TextField");
    TextInput *input = types ? clientInSight() : client();
    if (!input) {
        return false;
    }
    input->insertText(utf8);
    return true;
}

bool Keyboard::toClient(bool edits, const std::function<void(TextInput &)> &key)
{
    if (!client() || heldByAlert()) {
        return false;
    }
    TextInput *input = edits ? clientInSight() : client();
    if (!input) {
        return false;
    }
    key(*input);
    return true;
}

bool Keyboard::deleteBackward()
{
    return toClient(true, [](TextInput &input) { input.deleteBackward(); });
}

bool Keyboard::deleteForward()
{
    return toClient(true, [](TextInput &input) { input.deleteForward(); });
}

bool Keyboard::moveCaret(CaretMove move, bool extend)
{
    return toClient(false, [&](TextInput &input) { input.moveCaret(move, extend); });
}

bool Keyboard::selectAll()
{
    return toClient(false, [](TextInput &input) { input.selectAll(); });
}

bool Keyboard::copy()
{
    return toClient(false, [](TextInput &input) { input.copy(); });
}

bool Keyboard::cut()
{
    return toClient(true, [](TextInput &input) { input.cut(); });
}

bool Keyboard::paste()
{
    return toClient(true, [](TextInput &input) { input.paste(); });
}

bool Keyboard::typeCharacter(uint32_t codepoint)
{
    std::string text;
    if (!appendUtf8(codepoint, text)) {
        std::fprintf(stderr, "host: typed character U+%X refused: not a Unicode scalar value\n", codepoint);
        return false;
    }
    return insertText(text);
}

bool Keyboard::pressReturn()
{
    return insertText("\n");
}

bool Keyboard::appendUtf8(uint32_t cp, std::string &out)
{
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        return false;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return true;
}

} // namespace ui
} // namespace host
