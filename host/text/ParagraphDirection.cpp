#include "text/ParagraphDirection.h"

#include <fribidi.h>
#include <glib.h>

#include <algorithm>

namespace host {
namespace text {

ParagraphDirection::ParagraphDirection(const std::string &text)
{
    find(text, 0, text.size());
}

void ParagraphDirection::edited(const std::string &text, size_t start, size_t end, size_t inserted)
{
    const size_t from = start - std::min(start, kJoinReach);
    const size_t putIn = start + inserted;
    // Where an offset of the text before the edit, past what it removed, now stands.
    const auto moved = [&](size_t at) { return at - (end - start) + inserted; };
    if (m_strongAt == std::string::npos) {
        // A text with none: it has one only where the edit put one in, and none after what it put in.
        if (find(text, from, putIn))
            clearAfter(text, m_strongAt + 1, putIn, text.size());
        return;
    }
    // An edit begins on a boundary: one past the strong character's start is past the character.
    if (start > m_strongAt) {
        // After it: what it puts in may hold the next one, and what it replaces may have been known to hold none.
        if (from < m_clearTo)
            clearAfter(text, std::max(from, m_strongAt + 1), putIn, end <= m_clearTo ? moved(m_clearTo) : putIn);
        return;
    }
    if (end <= m_strongAt) {
        // Before the character: it moves with the edit, unless what the edit put in comes first; the text
        // between them holds none.
        const size_t strongAt = moved(m_strongAt);
        const size_t clearTo = moved(m_clearTo);
        if (find(text, from, putIn)) {
            clearAfter(text, m_strongAt + 1, putIn, strongAt);
        } else {
            m_strongAt = strongAt;
            m_clearTo = clearTo;
        }
        return;
    }
    // Over it: the next one lies in what the edit put in, or past what was known to hold none after it.
    const size_t clearTo = end <= m_clearTo ? moved(m_clearTo) : putIn;
    m_strongAt = std::string::npos;
    m_direction = Direction::LeftToRight;
    if (!find(text, from, putIn))
        find(text, clearTo, text.size());
}

size_t ParagraphDirection::first(const std::string &text, size_t from, size_t to, Direction *direction, size_t *length)
{
    // A character that starts before `to` is read whole.
    for (size_t i = from; i < to;) {
        *direction = strongDirectionAt(text, i, length);
        if (*direction != Direction::Natural)
            return i;
        i += *length;
    }
    return std::string::npos;
}

bool ParagraphDirection::find(const std::string &text, size_t from, size_t to)
{
    Direction direction = Direction::Natural;
    size_t length = 1;
    const size_t at = first(text, from, to, &direction, &length);
    if (at == std::string::npos)
        return false;
    m_strongAt = at;
    m_direction = direction;
    m_clearTo = at + length;
    return true;
}

void ParagraphDirection::clearAfter(const std::string &text, size_t from, size_t to, size_t clear)
{
    // From the character's end at the earliest: `from` may fall inside it.
    Direction direction = Direction::Natural;
    size_t length = 1;
    strongDirectionAt(text, m_strongAt, &length);
    const size_t next = first(text, std::max(from, m_strongAt + length), to, &direction, &length);
    m_clearTo = next != std::string::npos ? next : std::max(clear, m_strongAt + length);
}

Direction strongDirectionAt(const std::string &text, size_t at, size_t *length)
{
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    *length = 1;
    if (byte < 0x80) {
        // ASCII's letters are its only strong characters.
        return g_ascii_isalpha(byte) ? Direction::LeftToRight : Direction::Natural;
    }
    const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
        return Direction::Natural;
    *length = static_cast<size_t>(g_utf8_skip[byte]);
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    if (!FRIBIDI_IS_LETTER(type))
        return Direction::Natural;
    return FRIBIDI_IS_RTL(type) ? Direction::RightToLeft : Direction::LeftToRight;
}

} // namespace text
} // namespace host
