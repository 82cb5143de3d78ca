#include "text/ParagraphDirection.h"

#include <fribidi.h>
#include <glib.h>

#include <algorithm>

namespace host {
namespace text {

namespace {

// The longest UTF-8 sequence but one. Before an edit a lead byte set by program may stand short of its
// continuation bytes, which the edit puts in (or brings to it by a deletion), making a character that was in
// neither text: read from this far before the edit, it is read whole. Past what the edit put in, every
// character is one the text had.
constexpr size_t kJoinReach = 3;

} // namespace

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
    const char *data = text.data();
    for (size_t i = from; i < to;) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        FriBidiCharType type = FRIBIDI_TYPE_ON;
        size_t length = 1;
        if (byte < 0x80) {
            // ASCII's letters are its only strong characters.
            if (g_ascii_isalpha(byte))
                type = FRIBIDI_TYPE_LTR;
        } else {
            const gunichar c = g_utf8_get_char_validated(data + i, static_cast<gssize>(text.size() - i));
            if (c != static_cast<gunichar>(-1) && c != static_cast<gunichar>(-2)) {
                type = fribidi_get_bidi_type(c);
                length = static_cast<size_t>(g_utf8_skip[byte]);
            }
        }
        if (FRIBIDI_IS_LETTER(type)) {
            m_strongAt = i;
            m_direction = FRIBIDI_IS_RTL(type) ? Direction::RightToLeft : Direction::LeftToRight;
            return true;
        }
        i += length;
    }
    return false;
}

} // namespace text
} // namespace host
