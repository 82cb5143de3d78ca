// Where the caret of a text being edited may stand: between what a person sees as one character (a
// letter and its marks, a flag, an emoji sequence, a Hangul syllable written as jamo, CR LF), as Pango
// finds it, so the keys agree with the clicks that Pango places.
//
// Offsets are bytes of UTF-8 that may hold broken sequences. A character is a lead byte with its
// continuation bytes, or a broken sequence (a lead byte short of its continuation bytes, or continuation
// bytes with no lead) with the continuation bytes after it; a broken one counts as one U+FFFD, so every
// position found falls between characters. Each answer is found over a stretch of the text around the
// offset, widened only until the answer is the one the whole text gives, or until it reaches 4 KB each side,
// so a key reads a bounded number of bytes whatever the text. What a cluster holds to far before it is found
// without Pango reading that far: a run of flags, which pair from its start, and a run of spaces, over which
// a Hangul jamo before it holds the last space to a jamo after it, are scanned back in their bytes to that
// start; whether a Sinhala conjunct is open at a virama is known from the nearest consonant closing one or
// virama and joiner opening one; a joiner within joined emoji holds them whatever script Pango gives it, so
// no letter is looked for. Two answers depart from Pango's. A text whose 512 bytes before a multiple of 512
// hold no character starting a cluster of its own (a run of marks, joiners, joined emoji or digits, a
// conjunct's consonants, jamo, flags or spaces, longer than any text a person writes) is cut there, and each
// piece is read as a text of its own, so the caret stops at the cuts (kPiece in TextBoundaries.cpp). And an
// answer that hangs on more than the widest stretch holds (a joiner's script told by a letter far before it,
// a Sinhala conjunct opened far before) is the one that stretch gives as if the text began and ended there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {
namespace text {

// The byte length of the character at byte `at` (a character boundary) and, in `units`, its UTF-16
// length: 2 for a four-byte sequence, 1 for another whole one, a unit a byte for a broken one.
size_t characterLength(const std::string &utf8, size_t at, size_t *units = nullptr);
// The character boundary before byte `at` (0 at the start).
size_t previousCharacter(const std::string &utf8, size_t at);
// The character boundary at or before byte `at` (the start of the character holding it), and the one at or
// after it; the text's end past it.
size_t characterBoundaryAtOrBefore(const std::string &utf8, size_t at);
size_t characterBoundaryAtOrAfter(const std::string &utf8, size_t at);

// The caret position before the boundary `at` (0 at the start) and after it (the text's size at the end).
// An offset inside a character is taken as the character's start.
size_t previousCaretPosition(const std::string &utf8, size_t at);
size_t nextCaretPosition(const std::string &utf8, size_t at);
// Where Backspace with the caret at `at` starts removing: the cluster before it whole, but its last code
// point alone where Pango marks the boundary `backspace_deletes_character` and that code point has a
// script of its own (not Common, Inherited or Unknown): a sign of Devanagari, Bengali, Tamil, Thai, Sinhala,
// Myanmar or Khmer, a virama (क् leaves क), a Hebrew point, a Hangul jamo; not an accent, a variation
// selector or an Arabic vowel sign, nor the LF of a CR LF.
size_t backspaceStart(const std::string &utf8, size_t at);
// The last caret position at or before the boundary `at`: where a cut to a limit keeps whole characters.
size_t caretPositionAtOrBefore(const std::string &utf8, size_t at);

// Where bytes (from, to) of a text are cut into pieces that Pango shapes and wraps apart, so that no piece
// holds more than 64 bytes of one cluster nor 512 of one word: where the 64 bytes before a multiple of 64
// hold no character starting a cluster of its own (so at the cuts the caret stops at, see above, and
// between them), and where the 512 bytes before a multiple of 512 hold no space, line break or zero-width
// space; at a character starting a cluster of its own where one is near. Each found from the bytes around
// it alone.
std::vector<size_t> layoutCuts(const std::string &utf8, size_t from, size_t to);
// Whether the character at `at` joins what precedes it into one cluster (a mark, a joiner, a modifier): a
// piece that starts with it is shaped on a base of its own.
bool joinsPrevious(const std::string &utf8, size_t at);

} // namespace text
} // namespace host
