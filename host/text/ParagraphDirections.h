// The direction of each paragraph of a text that a view lays out a stretch at a time, so that a stretch cut
// from inside a paragraph runs as that paragraph does in the whole text, not as its own first strong
// character would have it.
#pragma once

#include "text/TextDrawing.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace host {
namespace text {

// A paragraph runs from a line break (LF, CR, CR LF or U+2029, where Pango's layout starts a paragraph) to the
// next, that break its own. It takes the direction of its first character of bidi class L, R or AL
// (strongDirectionAt); one with none takes the direction of the paragraph before it, and one before the text's
// first strong character that character's (left to right in a text with none), as Pango lays out the paragraphs
// of a text laid out whole. What was read is kept, carried through each edit: a paragraph with the offset of its
// first strong character and how far it is known to run without a break, and a run of paragraphs with none with
// the direction they take. So an edit after a paragraph's first strong character reads only what it puts in, and
// stretches anywhere in a megabyte of one paragraph read it once. Offsets are bytes of UTF-8 text. Main thread
// only.
class ParagraphDirections
{
public:
    // LeftToRight or RightToLeft: the direction of the paragraph holding byte `offset` of `text` (a line break
    // ends the paragraph it is in; the text's end is in its last).
    Direction at(const std::string &text, size_t offset);
    // After bytes [start, end) of the text were replaced by `inserted` bytes, which made `text`.
    void edited(const std::string &text, size_t start, size_t end, size_t inserted);
    // For a text set anew.
    void clear() { m_known.clear(); }

    // What bytes [from, to) of a text need, laid out as a text of their own (its paragraphs taking their
    // directions from what of them it holds), to run as in the whole text. Offsets from `from`.
    struct Stretch
    {
        // The paragraphs of the stretch that would run otherwise, with their own direction, for a mark at
        // their start. An empty one is left as it runs, as a mark would make its line taller.
        std::vector<std::pair<size_t, Direction>> marks;
        // What that depends on outside the stretch: the direction of the paragraph holding its start, and the
        // start of its last paragraph, where that begins inside it with no strong character there, with the
        // direction it takes (from after the stretch, or before it).
        Direction first = Direction::LeftToRight;
        std::optional<std::pair<size_t, Direction>> last;
    };
    Stretch stretch(const std::string &text, size_t from, size_t to);
    // Whether the stretch `stretch` found still runs so, now at `from` of `text` (an edit elsewhere may have
    // moved it, and changed what it depends on).
    bool holds(const std::string &text, const Stretch &stretch, size_t from);

private:
    struct Known
    {
        size_t start; // a paragraph's start
        // A paragraph with a strong character: how far from its start it is known to run without a line break.
        // A run of paragraphs with none: where the line break ending the last starts (the text's end).
        size_t end;
        // A paragraph's first strong character. A run at the text's start: the text's first strong character,
        // after it, which decides its direction (npos where there is none); npos for any other run.
        size_t strongAt;
        Direction direction;
        bool run;
        // A paragraph: no strong character starts after its first's start and before this. A run: where its last
        // paragraph starts (its start where it is one paragraph).
        size_t clearTo = 0;
    };

    // What is kept of the paragraph holding `at`, which no line break holds inside; null where nothing is.
    const Known *kept(size_t at);
    void keep(const Known &known);
    // The paragraph holding `at`, which nothing kept holds: its direction, kept, where it has a strong character;
    // else nothing, with its start and where the line break ending it starts (the text's end for the last).
    std::optional<Direction> read(const std::string &text, size_t at, size_t *start, size_t *end);
    // A run of paragraphs with none, through an edit: nothing where it may have changed.
    static std::optional<Known> editedRun(const Known &run, const std::string &text, size_t start, size_t end,
                                          size_t inserted);

    std::vector<Known> m_known;
};

} // namespace text
} // namespace host
