#include "ui/TextSelection.h"

#include "text/TextBoundaries.h"
#include "text/TextDrawing.h"
#include "ui/Pasteboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {
namespace ui {

size_t TextSelection::characterAt(const std::string &text, size_t at, size_t *units)
{
    return text::characterLength(text, at, units);
}

size_t TextSelection::previousBoundary(const std::string &text, size_t at)
{
    return text::previousCharacter(text, at);
}

size_t TextSelection::nextBoundary(const std::string &text, size_t at)
{
    return at >= text.size() ? text.size() : at + characterAt(text, at);
}

size_t TextSelection::utf16Units(const std::string &text, size_t from, size_t to)
{
    size_t units = 0;
    to = std::min(to, text.size());
    for (size_t i = from; i < to;) {
        // An edit's range is counted from the text's start: a run of ASCII goes eight bytes at a time.
        uint64_t eight = 0;
        if (to - i >= sizeof eight) {
            std::memcpy(&eight, text.data() + i, sizeof eight);
            if ((eight & 0x8080808080808080ULL) == 0) {
                units += sizeof eight;
                i += sizeof eight;
                continue;
            }
        }
        size_t u = 0;
        i += characterAt(text, i, &u);
        units += u;
    }
    return units;
}

std::optional<size_t> TextSelection::byteOffset(const std::string &text, size_t units)
{
    size_t i = 0;
    size_t counted = 0;
    while (counted < units && i < text.size()) {
        size_t u = 0;
        i += characterAt(text, i, &u);
        counted += u;
    }
    if (counted != units) {
        return std::nullopt;
    }
    return i;
}

std::optional<std::string> TextSelection::pastedText(bool oneLine)
{
    std::optional<std::string> text = Pasteboard::general().string();
    if (!text) {
        return std::nullopt;
    }
    if (oneLine) {
        text->erase(std::min(text->find_first_of("\r\n"), text->size()));
    }
    if (text->empty()) {
        return std::nullopt;
    }
    return text::sanitizeUtf8(*text);
}

TextRange TextSelection::range(const std::string &text) const
{
    const size_t location = utf16Units(text, 0, start());
    return TextRange{location, utf16Units(text, start(), end())};
}

void TextSelection::setRange(const std::string &text, const TextRange &range)
{
    const size_t last = range.location > SIZE_MAX - range.length ? SIZE_MAX : range.location + range.length;
    size_t i = 0;
    size_t counted = 0;
    size_t first = text.size();
    bool firstFound = false;
    while (i < text.size()) {
        size_t u = 0;
        const size_t n = characterAt(text, i, &u);
        if (!firstFound && counted + u > range.location) {
            first = i;
            firstFound = true;
        }
        if (counted >= last) {
            break;
        }
        counted += u;
        i += n;
    }
    if (range.length == 0) {
        collapse(first);
    } else {
        select(first, std::max(first, i));
    }
}

size_t TextSelection::previousStop(const std::string &text, size_t at, Step step)
{
    return step == Step::Cluster ? text::previousCaretPosition(text, at) : previousBoundary(text, at);
}

size_t TextSelection::nextStop(const std::string &text, size_t at, Step step)
{
    return step == Step::Cluster ? text::nextCaretPosition(text, at) : nextBoundary(text, at);
}

void TextSelection::move(const std::string &text, CaretMove move, bool extend, Step step)
{
    size_t to = m_caret;
    switch (move) {
    case CaretMove::Left:
        to = !extend && !isEmpty() ? start() : previousStop(text, m_caret, step);
        break;
    case CaretMove::Right:
        to = !extend && !isEmpty() ? end() : nextStop(text, m_caret, step);
        break;
    case CaretMove::Home:
        to = 0;
        break;
    case CaretMove::End:
        to = text.size();
        break;
    }
    if (extend) {
        m_caret = to;
    } else {
        collapse(to);
    }
}

std::pair<size_t, size_t> TextSelection::deletion(const std::string &text, bool forward, Step step) const
{
    if (!isEmpty()) {
        return {start(), end()};
    }
    if (forward) {
        return {m_caret, nextStop(text, m_caret, step)};
    }
    const size_t from = step == Step::Cluster ? text::backspaceStart(text, m_caret) : previousBoundary(text, m_caret);
    return {from, m_caret};
}

namespace {

constexpr const char *kBullet = "\xE2\x80\xA2"; // U+2022 BULLET
constexpr size_t kBulletBytes = 3;

} // namespace

ShownText::ShownText(const std::string &text, bool secure)
    : m_text(text)
    , m_secure(secure)
{
    if (secure) {
        for (size_t i = 0; i < text.size(); i += TextSelection::characterAt(text, i)) {
            m_shown += kBullet;
        }
    } else {
        m_shown = text::sanitizeUtf8(text);
    }
    m_same = !secure && m_shown.size() == text.size();
}

size_t ShownText::shownLength(size_t at, size_t length) const
{
    return m_secure ? kBulletBytes : text::sanitizeUtf8(m_text.substr(at, length)).size();
}

size_t ShownText::shownOffset(size_t offset) const
{
    if (m_same) {
        return offset;
    }
    size_t shown = 0;
    for (size_t i = 0; i < offset && i < m_text.size();) {
        const size_t n = TextSelection::characterAt(m_text, i);
        shown += shownLength(i, n);
        i += n;
    }
    return shown;
}

size_t ShownText::textOffset(size_t shown) const
{
    if (m_same) {
        return std::min(shown, m_text.size());
    }
    size_t at = 0;
    size_t i = 0;
    while (i < m_text.size() && at < shown) {
        const size_t n = TextSelection::characterAt(m_text, i);
        at += shownLength(i, n);
        i += n;
    }
    return i;
}

} // namespace ui
} // namespace host
