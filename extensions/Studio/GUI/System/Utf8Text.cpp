/*
 * Counts and cuts UTF-8 text by testing each byte on its own, without decoding sequences.
 */
#include "Studio/GUI/System/Utf8Text.h"

namespace tern2d {
namespace ui {

namespace {

bool startsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

} // namespace

int utf8CharacterCount(const std::string &text)
{
    int count = 0;
    for (char c : text) {
        if (startsCharacter(c)) {
            ++count;
        }
    }
    return count;
}

size_t utf8PrefixLength(const std::string &text, int count)
{
    if (count <= 0) {
        return 0;
    }
    int seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // For "éa" (2 + 1 bytes) and a count of 1, the second start is at index 2, so 2 is
        // returned.
        if (startsCharacter(text[i]) && seen++ == count) {
            return i;
        }
    }
    return text.size();
}

} // namespace ui
} // namespace tern2d
