// UTF-8 character counting and cutting for the text widgets. A character starts at every byte that is
// not a continuation byte (10xxxxxx), so malformed text (stray continuation bytes, a sequence cut off
// at the end) is still counted and cut at those starts and never read past its length.
#pragma once

#include <string>

namespace tern2d {
namespace ui {

// Characters in the text.
int utf8CharacterCount(const std::string &text);
// The byte length of the text's first `count` whole characters (all of it when it has fewer; 0 for a
// count of 0 or less).
size_t utf8PrefixLength(const std::string &text, int count);

} // namespace ui
} // namespace tern2d
