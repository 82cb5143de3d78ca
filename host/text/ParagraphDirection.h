// The direction of a text as one paragraph, for a view that lays out only a stretch of it: the stretch
// takes the whole text's direction, not that of its own first strong character.
#pragma once

#include "text/TextDrawing.h"

#include <cstddef>
#include <string>

namespace host {
namespace text {

// The longest UTF-8 sequence but one. Before an edit a lead byte set by program may stand short of its
// continuation bytes, which the edit puts in (or brings to it by a deletion), making a character that was in
// neither text: read from this far before the edit, it is read whole. Past what the edit put in, every
// character is one the text had.
constexpr size_t kJoinReach = 3;

// What the character at byte `at` of `text` tells of the direction of a paragraph it comes first in:
// LeftToRight or RightToLeft for one of bidi class L, or R and AL, Natural for any other (a byte that starts no
// valid sequence among them); its length in bytes in `length` (1 for such a byte).
Direction strongDirectionAt(const std::string &text, size_t at, size_t *length);

// The first character of bidi class L, R or AL decides: R and AL run right to left, and a text with none
// runs left to right. A character inside an isolate counts as any other, as it does in the direction Pango
// finds for a paragraph of its own, so that a long text runs as a short one with the same start does.
// Kept with that character's offset, and how far after it the text is known to hold no other, so that an
// edit reads no more than it can change: what it puts in, wherever it is, and where it removes the character,
// on from the edit past what is known to hold none to the next one (a text that had a single one, and that
// loses it, is read no further). Offsets are bytes of UTF-8 text; a byte that starts no valid sequence is
// neutral.
class ParagraphDirection
{
public:
    // Reads `text` up to its first strong character (all of it when it has none).
    explicit ParagraphDirection(const std::string &text);

    // After bytes [start, end) of the text were replaced by `inserted` bytes, which made `text`.
    void edited(const std::string &text, size_t start, size_t end, size_t inserted);

    // LeftToRight or RightToLeft.
    Direction direction() const { return m_direction; }
    // The byte offset of the first strong character; npos when there is none.
    size_t strongAt() const { return m_strongAt; }

private:
    // The first strong character that starts in bytes [from, to) of `text`, npos where there is none; its
    // direction and length in `direction` and `length`.
    static size_t first(const std::string &text, size_t from, size_t to, Direction *direction, size_t *length);
    // Takes the first strong character that starts in bytes [from, to) of `text`, if there is one: the text
    // after it is not known to hold none.
    bool find(const std::string &text, size_t from, size_t to);
    // What is known to hold none after the character: up to the next strong character that starts in bytes
    // [from, to) of `text`, else `clear` (the bytes between `to` and `clear` being known to hold none).
    void clearAfter(const std::string &text, size_t from, size_t to, size_t clear);

    size_t m_strongAt = std::string::npos;
    Direction m_direction = Direction::LeftToRight;
    // No strong character starts after the first's start and before this (where there is one).
    size_t m_clearTo = 0;
};

} // namespace text
} // namespace host
