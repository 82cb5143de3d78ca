#include "ui/TextField.h"

#include "dispatch/NotificationCenter.h"

#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>

namespace host {
namespace ui {

namespace {

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The byte length of the character at `i` and its UTF-16 units: a lead byte with its continuation bytes,
// or one byte alone when the sequence is broken.
size_t characterAt(const std::string &s, size_t i, size_t &units)
{
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (lead >= 0xF0 && lead < 0xF8) {
        n = 4;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        n = 3;
    } else if (lead >= 0xC0 && lead < 0xE0) {
        n = 2;
    }
    if (i + n > s.size()) {
        n = 1;
    }
    for (size_t k = 1; k < n; ++k) {
        if (!isContinuationByte(s[i + k])) {
            n = 1;
            break;
        }
    }
    units = n == 4 ? 2 : 1;
    return n;
}

// The byte offset of UTF-16 offset `units` in `s`; false when it lies past the end or inside a character.
bool byteOffset(const std::string &s, size_t units, size_t &offset)
{
    size_t i = 0;
    size_t counted = 0;
    while (counted < units && i < s.size()) {
        size_t u = 0;
        i += characterAt(s, i, u);
        counted += u;
    }
    offset = i;
    return counted == units;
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

size_t TextField::utf16Length(const std::string &utf8)
{
    size_t units = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t u = 0;
        i += characterAt(utf8, i, u);
        units += u;
    }
    return units;
}

std::optional<std::string> TextField::replacedText(const std::string &text, size_t location, size_t length,
                                                  const std::string &replacement)
{
    size_t start = 0;
    size_t end = 0;
    if (location > SIZE_MAX - length || !byteOffset(text, location, start) || !byteOffset(text, location + length, end)) {
        return std::nullopt;
    }
    return text.substr(0, start) + replacement + text.substr(end);
}

std::string TextField::prefixOfUnits(const std::string &text, size_t units)
{
    size_t i = 0;
    size_t counted = 0;
    while (i < text.size()) {
        size_t u = 0;
        const size_t n = characterAt(text, i, u);
        if (counted + u > units) {
            break;
        }
        counted += u;
        i += n;
    }
    return text.substr(0, i);
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    if (!window() || !canBecomeFirstResponder()) {
        return false;
    }
    if (m_shouldBegin) {
        const std::shared_ptr<View> keep = shared_from_this();
        const ShouldHandler copy = m_shouldBegin;
        if (!copy(*this)) {
            return false;
        }
    }
    if (!View::becomeFirstResponder()) {
        return false;
    }
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool TextField::resignFirstResponder()
{
    // A resign asked for by the handler itself is not asked again.
    if (isFirstResponder() && m_shouldEnd && !m_askingEnd) {
        const std::shared_ptr<View> keep = shared_from_this();
        const ShouldHandler copy = m_shouldEnd;
        m_askingEnd = true;
        const bool allowed = copy(*this);
        m_askingEnd = false;
        if (!allowed) {
            return false;
        }
    }
    const bool wasEditing = isFirstResponder();
    if (!View::resignFirstResponder()) {
        return false;
    }
    if (wasEditing) {
        NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidEndEditingNotification, this);
    }
    return true;
}

bool TextField::change(size_t start, size_t end, const std::string &text)
{
    if (m_shouldChange) {
        const ShouldChangeHandler copy = m_shouldChange;
        const size_t location = utf16Length(m_text.substr(0, start));
        const size_t length = utf16Length(m_text.substr(start, end - start));
        if (!copy(*this, location, length, text)) {
            return false;
        }
    }
    m_text.replace(start, end - start, text);
    setNeedsDisplay();
    run(m_onChange);
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidChangeNotification, this);
    return true;
}

bool TextField::replaceCharacters(size_t location, size_t length, const std::string &text)
{
    size_t start = 0;
    size_t end = 0;
    if (location > SIZE_MAX - length || !byteOffset(m_text, location, start) ||
        !byteOffset(m_text, location + length, end)) {
        return false;
    }
    if (length == 0 && text.empty()) {
        return false;
    }
    const std::shared_ptr<View> keep = shared_from_this();
    return change(start, end, text);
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
            change(m_text.size(), m_text.size(), piece);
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
    change(i, m_text.size(), std::string());
}

void TextField::touchesBegan(const std::vector<Touch> &) {}

void TextField::touchesMoved(const std::vector<Touch> &) {}

void TextField::touchesCancelled(const std::vector<Touch> &) {}

void TextField::touchesEnded(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (pointInside(convertFromWindow(touch.location))) {
            becomeFirstResponderFromClick();
            return;
        }
    }
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

Rect TextField::textRectForBounds(const Rect &bounds) const
{
    const float inset = 4.0f;
    return Rect{bounds.x + inset, bounds.y, bounds.width - 2 * inset, bounds.height};
}

void TextField::draw(cairo_t *cr, float width, float height)
{
    const Rect bounds{0, 0, width, height};
    const Rect area = isFirstResponder() ? editingRectForBounds(bounds) : textRectForBounds(bounds);
    text::TextStyle style;
    style.family = m_fontName;
    style.size = m_fontSize;
    const bool placeholder = m_text.empty();
    const Color c = placeholder ? Color{0.78f, 0.78f, 0.8f, 1.0f} : m_textColor;
    style.r = c.r;
    style.g = c.g;
    style.b = c.b;
    style.a = c.a;
    if (!isFirstResponder()) {
        text::drawText(cr, displayText(), area.x, area.y, area.width, area.height, style);
        return;
    }
    // While editing, the end of the text stays in view (a text wider than the field slides left under a
    // clip instead of losing its end to an ellipsis), and a caret after it shows which field has the keys.
    const double caretWidth = 2.0;
    const std::string shown = displayText();
    double textWidth = 0;
    if (!placeholder)
        text::measureText(shown, style, &textWidth, nullptr);
    const double room = std::max(0.0, static_cast<double>(area.width) - caretWidth);
    const double shift = std::max(0.0, textWidth - room);
    cairo_save(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    text::drawText(cr, shown, area.x - shift, area.y, placeholder ? area.width : textWidth + 1.0, area.height,
                   style);
    const double caretHeight = std::min(static_cast<double>(area.height), m_fontSize * 1.25);
    cairo_set_source_rgba(cr, kCaretColor.r, kCaretColor.g, kCaretColor.b, kCaretColor.a);
    cairo_rectangle(cr, area.x + textWidth - shift, area.y + (area.height - caretHeight) / 2, caretWidth,
                    caretHeight);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

bool TextField::canPerformAction(const std::string &action) const
{
    if (action == "copy:" || action == "cut:") {
        return !m_text.empty() && !m_secure;
    }
    if (action == "paste:") {
        return true;
    }
    if (action == "select:" || action == "selectAll:") {
        return !m_text.empty();
    }
    return false;
}

} // namespace ui
} // namespace host
