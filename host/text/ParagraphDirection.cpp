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
    const bool found = m_strongAt != std::string::npos;
    // An edit begins on a boundary: one past the strong character's start is past the character.
    if (found && start > m_strongAt)
        return;
    const size_t from = start - std::min(start, kJoinReach);
    if (found && end <= m_strongAt) {
        // Before the character: it moves with the edit, unless what the edit put in comes first.
        const size_t moved = m_strongAt - end + start + inserted;
        if (!find(text, from, start + inserted))
            m_strongAt = moved;
    } else if (found) {
        // Over it: the next one may lie anywhere after the edit.
        m_strongAt = std::string::npos;
        m_direction = Direction::LeftToRight;
        find(text, from, text.size());
    } else {
        find(text, from, start + inserted);
    }
}

bool ParagraphDirection::find(const std::string &text, size_t from, size_t to)
{
    // A character that starts before `to` is read whole.
    for (size_t i = from; i < to;) {
        size_t length = 1;
        const Direction direction = strongDirectionAt(text, i, &length);
        if (direction != Direction::Natural) {
            m_strongAt = i;
            m_direction = direction;
            return true;
        }
        i += length;
    }
    return false;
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
