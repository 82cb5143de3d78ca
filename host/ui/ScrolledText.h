// What a text view lays out of its text while it scrolls, and where it is scrolled. It lays out a stretch
// of the text around what its box shows, a few KB each side, whole (wrapped at the box's width, no
// ellipsis), and keeps it between draws. The stretch starts at a paragraph's start where one is near, else at
// a word's start, and its lines break from there. The lines shown never jump: the stretch's start moves down
// only to a line start it has laid out, and scrolled up past its start the view gets the text above as a
// piece of its own, stacked over the stretch, whose last line ends where the stretch starts. Pieces the view
// has left far behind go. Placing the stretch anew (the caret taken far by Home, End, a long paste) may break
// the lines otherwise, as moving the caret there does. Main thread only.
#pragma once

#include "ui/LaidOutText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace host {
namespace ui {

class ScrolledText
{
public:
    // How far each side of what it must show a stretch reaches at least.
    static constexpr size_t kReach = 2048;

    // The text's paragraph directions, which each piece laid out runs in; the view keeps them through its edits.
    void setDirections(text::ParagraphDirections *directions) { m_directions = directions; }
    // At the text's top, with nothing laid out.
    void reset();
    // Whether it shows the text from its top.
    bool atTop() const { return m_topLine == 0 && m_topDy <= 0; }
    // Bytes [start, end) of the text were replaced by `size` bytes, making a text `textSize` bytes long
    // counted `version`: what lies before the edit or after it stays laid out.
    void edited(size_t start, size_t end, size_t size, size_t textSize, uint64_t version);
    // The caret's line comes into the box at the next settle, scrolled no further than that takes.
    void revealCaret() { m_reveal = true; }

    // Lays out what a box `source.width` x `boxHeight` shows of `text` and what lies near it, on `cr` (any
    // scale without one), laying out again only what changed. `caret`, while the text is edited, is brought
    // into the box where asked (revealCaret) or where the box's width or the font changed; without one, a
    // reveal asked for waits.
    void settle(cairo_t *cr, const std::string &text, const LaidOutText::Source &source, double boxHeight,
                std::optional<size_t> caret);
    // After settle: scrolls `dy` points (toward the text's end when positive), no further than its ends.
    // False where it is at the end it would scroll to.
    bool scrollBy(const std::string &text, double dy);

    // After settle, in the box's coordinates (its top-left the origin). The caret before the text's
    // boundary `offset`: false where that is not laid out.
    bool caret(size_t offset, double *x, double *y, double *height) const;
    // What the bytes [start, end) cover where they are laid out.
    std::vector<text::BoxLayout::Area> selection(size_t start, size_t end) const;
    // The text's boundary nearest to a point of the box.
    size_t indexAt(double x, double y) const;
    // Where Left or Right takes the caret at the boundary `at` of `text` as its lines are drawn: the caret
    // position beside it on its right (`right`) or its left, over the lines as Pango steps (a line that ends
    // one piece goes on into the next), `at` itself at the text's edge as drawn; nullopt where `at` or the
    // line the step goes to is not laid out.
    std::optional<size_t> caretBeside(const std::string &text, size_t at, bool right) const;
    // Of a selection's ends `start` and `end`, the one drawn on the right (`right`) or the left: on one line
    // by where each is drawn, on two by the way the arrow goes over the lines (Right on to later lines where
    // they run left to right); nullopt where neither is laid out.
    std::optional<size_t> endBeside(size_t start, size_t end, bool right) const;
    // Draws what is laid out at the scroll offset, the box's top-left at (x, y); the caller clips to the box.
    // Where nothing laid out changed since the last draw on a like target (a click, a notch), the pixels kept
    // from it are copied.
    void draw(cairo_t *cr, double x, double y, double boxHeight) const;

    ScrolledText() = default;
    ~ScrolledText();
    ScrolledText(const ScrolledText &) = delete;
    ScrolledText &operator=(const ScrolledText &) = delete;

private:
    struct Piece
    {
        size_t from = 0;
        size_t to = 0;
        // What is laid out of it: right for the bytes before `changedFrom` (all of it where that is SIZE_MAX).
        std::unique_ptr<LaidOutText> laid;
        size_t changedFrom = SIZE_MAX;
        double top = 0; // from the first piece's top
    };

    const Piece &pieceAt(size_t offset) const;
    double bottom() const { return m_pieces.back().top + m_pieces.back().laid->layout().height(); }
    void stack();
    std::unique_ptr<LaidOutText> wrap(const std::string &text, size_t from, size_t to) const;
    // Where an edited piece that grew large starts: at a line start laid out above the view and the edit.
    size_t trimmedStart(const Piece &piece) const;
    // The top of the line holding the text's boundary `offset`, which the stretch holds, from the first
    // piece's top.
    double lineTop(size_t offset) const;
    bool holds(size_t offset, size_t textSize) const;
    // A stretch around `at` alone, its line at the box's top or, `atBottom`, its bottom.
    void place(const std::string &text, size_t at, bool atBottom);
    // After an edit, the pieces it did not touch whose first or last paragraph now takes another direction from
    // outside them are laid out again.
    void redirect(const std::string &text);
    // Whether the box is at the text's end (`last`) or at its start.
    bool atEnd(size_t textSize, bool last) const;
    // Laid out as far as the box and a margin each side of it show, and no further than that by much; then
    // clamped.
    void cover(const std::string &text);
    // The box within the text's ends, and its top kept as the line there.
    void clamp(size_t textSize);

    // The pieces' glyphs as last drawn, on a clear image, for a box `width` x `height` device pixels and
    // `above` and `below` more: what a draw copies while nothing laid out changed and the scroll moved by whole
    // pixels, no further than it holds.
    struct Drawn
    {
        cairo_surface_t *surface = nullptr;
        uint64_t generation = UINT64_MAX;
        LaidOutText::Source source;
        double matrix[4] = {0, 0, 0, 0}; // scale, and the box's origin's fraction of a device pixel
        double scroll = 0;
        int width = 0, height = 0, above = 0, below = 0;
    };
    void drawPieces(cairo_t *cr, double x, double y, double top, double bottom) const;
    bool drawKept(cairo_t *cr, double x, double y, double boxHeight) const;
    // Whether no line laid out between `top` and `bottom` (from the box's top) draws ink past its own height.
    bool inkWithinLines(double top, double bottom) const;

    std::vector<Piece> m_pieces;
    mutable Drawn m_drawn;
    // The generation drawn last, kept or not: a stretch drawn twice alike is kept with margins for a scroll.
    mutable uint64_t m_lastDrawn = UINT64_MAX;
    // Where the box's top is: the text's boundary its line starts at, and points down from that line's top.
    size_t m_topLine = 0;
    double m_topDy = 0;
    bool m_reveal = false;
    text::ParagraphDirections *m_directions = nullptr;
    bool m_editedSinceSettle = false;
    // Set by settle for what follows it.
    cairo_t *m_cr = nullptr;
    LaidOutText::Source m_source;
    double m_box = 0;
    double m_margin = 0;
    double m_scroll = 0; // the box's top, from the first piece's top
    // Counts the changes of what is laid out, so that a draw that changes nothing finds nothing anew: the
    // scroll offset stands between settles, and the line at the box's top is found again only where the
    // pieces or the offset changed.
    uint64_t m_generation = 0;
    uint64_t m_anchoredGeneration = UINT64_MAX;
    double m_anchoredScroll = 0;
};

} // namespace ui
} // namespace host
