// Where the caret of a text being edited may stand: between what a person sees as one character (a
// letter and its marks, a flag, an emoji sequence, a Hangul syllable written as jamo, CR LF), as Pango
// finds it, so the keys agree with the clicks that Pango places.
//
// Offsets are bytes of UTF-8 that may hold broken sequences. A character is a lead byte with its
// continuation bytes, or a broken sequence (a lead byte short of its continuation bytes, or continuation
// bytes with no lead) with the continuation bytes after it; a broken one counts as one U+FFFD, so every
// position found falls between characters. Each answer is found over a stretch of the text around the
// offset, widened only until the answer is the one the whole text gives: it costs no more in a long text
// than in a short one, unless the text runs on in characters that hold to each other (a line of flags), or
// in joined emoji with no letter of any script near.
#pragma once

#include <cstddef>
#include <string>

namespace host {
namespace text {

// The byte length of the character at byte `at` (a character boundary) and, in `units`, its UTF-16
// length: 2 for a four-byte sequence, 1 for another whole one, a unit a byte for a broken one.
size_t characterLength(const std::string &utf8, size_t at, size_t *units = nullptr);
// The character boundary before byte `at` (0 at the start).
size_t previousCharacter(const std::string &utf8, size_t at);

// The caret position before the boundary `at` (0 at the start) and after it (the text's size at the end).
size_t previousCaretPosition(const std::string &utf8, size_t at);
size_t nextCaretPosition(const std::string &utf8, size_t at);
// Where Backspace with the caret at `at` starts removing: the cluster before it whole, but its last
// character alone where the cluster ends in a sign of a script written with them (a vowel sign or tone
// mark of Devanagari or Thai, a Hangul jamo), as desktops writing those scripts do.
size_t backspaceStart(const std::string &utf8, size_t at);
// The last caret position at or before the boundary `at`: where a cut to a limit keeps whole characters.
size_t caretPositionAtOrBefore(const std::string &utf8, size_t at);

} // namespace text
} // namespace host
