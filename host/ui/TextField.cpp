#include "ui/TextField.h"

namespace host {
namespace ui {

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::shared_ptr<TextField> TextField::create(const Rect &frame)
{
    return std::shared_ptr<TextField>(new TextField(frame));
}

bool TextField::isKindOfClass(const std::string &className) const
{
    return className == "TextField" || View::isKindOfClass(className);
}

std::string TextField::displayText() const
{
    if (m_text.empty()) {
        return m_placeholder;
    }
    if (!m_secure) {
        return m_text;
    }
    std::string bullets;
    for (char c : m_text) {
        if (!isContinuationByte(c)) {
            bullets += "\xE2\x80\xA2"; // U+2022 BULLET
        }
    }
    return bullets;
}

void TextField::run(const Handler &handler)
{
    if (handler) {
        const Handler copy = handler; // the handler may replace itself
        copy(*this);
    }
}

void TextField::insertText(const std::string &text)
{
    // A handler may drop the last reference to the field (closing its screen).
    const std::shared_ptr<View> keep = shared_from_this();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        const std::string piece = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (!piece.empty()) {
            m_text += piece;
            run(m_onChange);
        }
        if (newline == std::string::npos) {
            return;
        }
        run(m_onReturn);
        if (!isFirstResponder()) {
            return;
        }
        start = newline + 1;
    }
}

void TextField::deleteBackward()
{
    if (m_text.empty()) {
        return;
    }
    const std::shared_ptr<View> keep = shared_from_this();
    // Back over continuation bytes to the character's first byte, never before the text's start.
    size_t i = m_text.size() - 1;
    while (i > 0 && isContinuationByte(m_text[i])) {
        --i;
    }
    m_text.erase(i);
    run(m_onChange);
}

void TextField::touchesBegan(const std::vector<Touch> &) {}

void TextField::touchesMoved(const std::vector<Touch> &) {}

void TextField::touchesCancelled(const std::vector<Touch> &) {}

void TextField::touchesEnded(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (pointInside(convertFromWindow(touch.location))) {
            becomeFirstResponder();
            return;
        }
    }
}

} // namespace ui
} // namespace host
