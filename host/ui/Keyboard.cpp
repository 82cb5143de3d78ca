#include "ui/Keyboard.h"

#include "ui/TextInput.h"
#include "ui/Window.h"

#include <algorithm>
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
    n.name = show ? KeyboardNotification::WillShow : KeyboardNotification::WillHide;
    post(n);
    n.name = show ? KeyboardNotification::DidShow : KeyboardNotification::DidHide;
    post(n);
}

TextInput *Keyboard::client() const
{
    View *responder = Window::main().firstResponder();
    return responder ? responder->textInput() : nullptr;
}

bool Keyboard::insertText(const std::string &utf8)
{
    TextInput *input = client();
    if (!input || utf8.empty()) {
        return false;
    }
    input->insertText(utf8);
    return true;
}

bool Keyboard::deleteBackward()
{
    TextInput *input = client();
    if (!input) {
        return false;
    }
    input->deleteBackward();
    return true;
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
