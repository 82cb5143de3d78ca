// What a text field or a text view has laid out of its text, kept between draws: a draw, a click or a
// caret's move that changes nothing laid out lays nothing out again, and a long text is laid out only as far
// as its view can show it (a one-line field a stretch around its caret, a box its head, a scrolled box
// stretches wrapped whole).
#pragma once

#include "text/ParagraphDirections.h"
#include "text/TextDrawing.h"
#include "ui/TextSelection.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace host {
namespace ui {

// Bytes [from, to) of a text, as shown (one bullet a character in secure entry), laid out. Offsets into
// the text are the text's bytes; the text's own boundaries, never inside a character. What is laid out holds
// more than those bytes: a zero-width space at each cut between the pieces Pango shapes apart, a base of its
// own before a piece that starts with a mark, a mark of no width at the start of a paragraph that would run in
// another direction than in the whole text, and "…" after a head cut before the text's end; each stands for no
// byte of the text, and every offset is mapped across them. Main thread only.
class LaidOutText
{
public:
    // What the text was laid out for. A version no text has: the text is compared instead (a placeholder).
    static constexpr uint64_t kNoVersion = UINT64_MAX;
    // How many bytes a layout widened to fill its box takes at most: far more than any box shows of words
    // in the smallest type, and far fewer where what it laid out shows less than a line a KB (a run of marks
    // or of zero-width characters, which fills nothing however long).
    static constexpr size_t kMostLaid = 64 * 1024;
    static constexpr size_t kMostLaidSparse = 4 * 1024;
    struct Source
    {
        uint64_t version = kNoVersion; // of the text: every change of it counts one
        text::TextStyle style;
        bool secure = false;
        double width = 0; // the box; a line's is its own
        double height = 0;
        bool operator==(const Source &other) const
        {
            return version == other.version && style == other.style && secure == other.secure &&
                   width == other.width && height == other.height;
        }
    };

    // The head of `text` in the source's box: at least `bytes` of it, and twice as much again while that
    // shows whole (so the box is filled whatever its size and the font's), up to its mostLaid, or the
    // whole text. A box that loses its middle to an ellipsis gets the whole text. A box of as many lines as
    // fit shows whole lines only, the last ending in "…" where the text goes on, after a paragraph's end too.
    // Given the text's paragraph directions, each paragraph runs in its own.
    static std::unique_ptr<LaidOutText> head(cairo_t *cr, const std::string &text, const Source &source, size_t bytes,
                                             text::ParagraphDirections *directions = nullptr);
    // Bytes [from, to) of `text`, widened to whole characters, in one line however long.
    static std::unique_ptr<LaidOutText> line(cairo_t *cr, const std::string &text, const Source &source, size_t from,
                                             size_t to);
    // Bytes [from, to) of `text`, widened to whole characters, wrapped at the source's width with no
    // ellipsis in a box as tall as they are: the source's height is infinite. Its lines break from `from`,
    // as a paragraph's break from its start, and its end is `to` (not the text's beyond it).
    static std::unique_ptr<LaidOutText> wrapped(cairo_t *cr, const std::string &text, const Source &source,
                                                size_t from, size_t to,
                                                text::ParagraphDirections *directions = nullptr);

    LaidOutText(const LaidOutText &) = delete;
    LaidOutText &operator=(const LaidOutText &) = delete;

    // Whether this shows `text` as one laid out now for `source` on `cr` would. A head whose text changed
    // only past what it shows still does (and takes the new version).
    bool keeps(cairo_t *cr, const std::string &text, const Source &source);
    // Whether its paragraphs still run as the text's do, where they were laid out so: an edit outside what it
    // shows may have changed a direction its first or its last paragraph takes from there.
    bool directionsHold(const std::string &text, text::ParagraphDirections &directions) const;
    const Source &source() const { return m_source; }

    // kMostLaid, or kMostLaidSparse where what is laid out shows less than a line a KB.
    size_t mostLaid() const;

    size_t from() const { return m_from; }
    size_t to() const { return m_to; }
    const text::BoxLayout &layout() const { return *m_layout; }
    // The same bytes, now at `from` of a text `size` bytes long counted `version`: an edit before or after
    // them moved them.
    void moved(size_t from, size_t size, uint64_t version);
    // The text's boundary where the line at `y` begins (the first line above them all, the last below them)
    // and, in `top`, its top from the box's.
    size_t lineStart(double y, double *top) const;
    // Where in what is laid out the text's boundary `offset` lies, taken to the nearest end when outside.
    size_t shownOffset(size_t offset) const;
    // The text's boundary at `shown` in what is laid out; its end is the end of the whole text where more
    // follows unshown (a click past the ellipsis, or below the line).
    size_t textOffset(size_t shown) const;
    // The caret before the text's boundary `offset` (taken to the nearest end when outside): its left, top
    // and height from the box's top-left. False where nothing is laid out. The last answer is kept: a
    // caret hidden under an ellipsis costs the length of what it hides to place.
    bool caret(size_t offset, double *x, double *y, double *height) const;
    double caretX(size_t offset) const;
    // Where Left or Right takes the caret before the text's boundary `offset` over what is laid out, as
    // BoxLayout::caretBeside steps it, in the text's bytes (kBeforeText and kPastText as there). Where every
    // line runs left to right it steps as the text goes; otherwise as Pango steps, but where that leaps one of
    // Pango's clusters only, to the whole text's caret position that way, as the text goes (a long run of
    // marks, one cluster to Pango, is stepped in pieces). `text` is the text laid out, as it is now.
    size_t caretBeside(const std::string &text, size_t offset, bool right) const;
    // Whether the line that holds the text's boundary `offset` runs right to left.
    bool rightToLeftAt(size_t offset) const { return m_layout->rightToLeftAt(shownOffset(offset)); }


private:
    // `ellipsis`: "…" shown after the bytes, which end before the text does.
    LaidOutText(cairo_t *cr, const std::string &text, const Source &source, size_t from, size_t to, bool line,
                text::ParagraphDirections *directions = nullptr, bool ellipsis = false);
    // A head that shows less than its text, its last line whole, with "…" after that line: Pango leaves the
    // lines past the box out with no ellipsis where the last it shows ends a paragraph, and shows no more of a
    // head cut at its most.
    static std::unique_ptr<LaidOutText> ellipsized(cairo_t *cr, const std::string &text, std::unique_ptr<LaidOutText> head,
                                                   text::ParagraphDirections *directions);

    Source m_source;
    size_t m_from;
    size_t m_to;
    bool m_line;
    // A stretch wrapped whole (wrapped): its end is its own, not the text's.
    bool m_wrapped = false;
    // The whole text's length, where what is laid out ends before it.
    size_t m_textSize;
    // The text's bytes [from, to) as they stood, which the shown text refers to.
    std::string m_bytes;
    // A head cut with "…" put in: the bytes of the head it was cut from, whose lines decided where.
    std::string m_cutFrom;
    bool m_ellipsis = false;
    // Where its paragraphs take a direction from.
    std::optional<text::ParagraphDirections::Stretch> m_directions;
    ShownText m_shown;
    std::unique_ptr<text::BoxLayout> m_layout;
    struct Caret
    {
        size_t shown = SIZE_MAX;
        bool found = false;
        double x = 0, y = 0, height = 0;
    };
    mutable Caret m_caret;
};

} // namespace ui
} // namespace host
