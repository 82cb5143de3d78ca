#include "ui/ScrolledText.h"

#include "text/TextBoundaries.h"
#include "ui/View.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {
namespace ui {

namespace {

// An edited piece past this many bytes starts lower as it is laid out again, so typing on and on in one
// place costs no more than typing in a short text.
constexpr size_t kLargePiece = 4 * ScrolledText::kReach;
// How far past the first byte wanted a stretch looks for a word's start.
constexpr size_t kWordSearch = 64;
// How many margins one scroll moves at most.
constexpr double kMostMargins = 16;
// Points above and below its box that a stretch's drawn pixels keep for a scroll: a notch up and down.
constexpr double kKeptMargin = 2 * View::kWheelNotch;
// The most pixels kept of a stretch drawn (16 MB): a box larger than that draws each time.
constexpr double kMostKeptPixels = 4 << 20;

bool startsParagraph(const std::string &text, size_t at)
{
    return at > 0 && (text[at - 1] == '\n' || (text[at - 1] == '\r' && text[at] != '\n'));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Where a stretch that takes in about `bytes` before `at` starts: the first paragraph's start among them, else
// a word's start near the first of them (a cluster's where no space is near), so that its lines break as the
// text's own do, or as near to that as a stretch can.
size_t stretchStart(const std::string &text, size_t at, size_t bytes)
{
    if (at <= bytes)
        return 0;
    const size_t first = at - bytes;
    for (size_t p = first; p < at; ++p) {
        if (startsParagraph(text, p))
            return p;
    }
    for (size_t p = first; p < at && p < first + kWordSearch; ++p) {
        if (isSpace(text[p - 1]) && !isSpace(text[p]))
            return p;
    }
    const size_t character = text::characterBoundaryAtOrAfter(text, first);
    return text::previousCaretPosition(text, text::nextCaretPosition(text, character));
}

// Whether `a` and `b` break their lines alike: the same width and font (the colour is no matter).
bool sameLines(LaidOutText::Source a, LaidOutText::Source b)
{
    a.style.r = a.style.g = a.style.b = a.style.a = 0;
    b.style.r = b.style.g = b.style.b = b.style.a = 0;
    a.version = b.version;
    return a == b;
}

} // namespace

void ScrolledText::reset()
{
    ++m_generation;
    m_pieces.clear();
    m_topLine = 0;
    m_topDy = 0;
}

void ScrolledText::edited(size_t start, size_t end, size_t size, size_t textSize, uint64_t version)
{
    // An offset at or past the edit's end, where the same byte now stands.
    const auto moved = [&](size_t offset) { return offset - (end - start) + size; };
    ++m_generation;
    m_editedSinceSettle = true;
    if (m_topLine > start)
        m_topLine = m_topLine >= end ? moved(m_topLine) : start;
    if (m_pieces.empty())
        return;
    const size_t oldSize = textSize + (end - start) - size;
    // What the edit touches is laid out again as one piece: the bytes it replaces, the place it puts text in
    // (a piece's start takes what goes in there), and a piece's end or start it removes text at (joining what
    // the piece's start kept apart), the text's end included.
    const auto touches = [&](const Piece &p) {
        return (start < p.to && end > p.from) || (p.from <= start && start < p.to) ||
               (end > start && (start == p.to || end == p.from)) || (start == p.to && p.to == oldSize);
    };
    if (size > kReach || (start < m_pieces.front().from && touches(m_pieces.front()))) {
        // A long paste, or an edit from above the stretch: the caret's reveal places it anew.
        m_pieces.clear();
        return;
    }
    std::vector<Piece> pieces;
    bool joined = false;
    for (Piece &p : m_pieces) {
        const bool touched = touches(p);
        if (touched && joined) {
            pieces.back().to = moved(std::max(p.to, end));
            continue;
        }
        joined = touched;
        if (touched) {
            p.changedFrom = std::min(p.changedFrom, start);
            p.to = moved(std::max(p.to, end));
        } else {
            if (p.from >= end) {
                p.from = moved(p.from);
                p.to = moved(p.to);
                p.changedFrom = p.changedFrom == SIZE_MAX ? SIZE_MAX : moved(p.changedFrom);
            }
            p.laid->moved(p.from, textSize, version);
        }
        pieces.push_back(std::move(p));
    }
    m_pieces = std::move(pieces);
}

void ScrolledText::settle(cairo_t *cr, const std::string &text, const LaidOutText::Source &source, double boxHeight,
                          std::optional<size_t> caretAt)
{
    m_cr = cr;
    m_source = source;
    m_source.height = HUGE_VAL;
    m_box = std::max(0.0, boxHeight);
    m_margin = std::max(m_box, 2.0 * View::kWheelNotch);
    bool reflowed = false;
    bool relaid = false;
    redirect(text);
    const uint64_t laidOut = m_generation;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        Piece &p = m_pieces[i];
        if (p.changedFrom == SIZE_MAX && p.laid && p.laid->keeps(cr, text, m_source))
            continue;
        reflowed = reflowed || (p.laid && !sameLines(p.laid->source(), m_source));
        const size_t from = trimmedStart(p);
        if (from > p.from) {
            m_pieces.erase(m_pieces.begin(), m_pieces.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        }
        Piece &kept = m_pieces[i];
        kept.laid = wrap(text, from, kept.to);
        kept.from = kept.laid->from();
        kept.to = kept.laid->to();
        kept.changedFrom = SIZE_MAX;
        relaid = true;
    }
    if (relaid)
        stack();
    const bool reveal = caretAt && (m_reveal || reflowed);
    if (!holds(m_topLine, text.size())) {
        place(text, reveal ? *caretAt : m_topLine, reveal && *caretAt >= m_topLine);
        m_scroll += reveal ? 0.0 : m_topDy;
    } else if (m_generation != laidOut) {
        m_scroll = lineTop(m_topLine) + m_topDy;
    }
    if (reveal) {
        if (holds(*caretAt, text.size())) {
            // No further than it takes to show the caret's line whole, its top where the box is the lower.
            double y = 0, height = 0;
            caret(*caretAt, nullptr, &y, &height);
            y += m_scroll;
            m_scroll = std::clamp(m_scroll, std::min(y, y + height - m_box), y);
        } else {
            place(text, *caretAt, *caretAt >= m_topLine);
        }
    }
    m_reveal = m_reveal && !caretAt;
    cover(text);
    m_cr = nullptr;
}

void ScrolledText::redirect(const std::string &text)
{
    if (!std::exchange(m_editedSinceSettle, false) || !m_directions)
        return;
    for (Piece &p : m_pieces) {
        if (p.changedFrom == SIZE_MAX && p.laid && !p.laid->directionsHold(text, *m_directions))
            p.changedFrom = p.from;
    }
}

bool ScrolledText::scrollBy(const std::string &text, double dy)
{
    if (m_pieces.empty() || dy == 0 || !std::isfinite(dy) || atEnd(text.size(), dy > 0))
        return false;
    // A margin at a time, so that no line the box showed goes from what is laid out on the way; no further
    // than the text's end, nor than kMostMargins, which no wheel's turn or finger's move reaches at once (a
    // broken report costs no more than that).
    dy = std::clamp(dy, -kMostMargins * m_margin, kMostMargins * m_margin);
    while (dy != 0 && !atEnd(text.size(), dy > 0)) {
        const double step = std::clamp(dy, -m_margin, m_margin);
        m_scroll += step;
        dy -= step;
        cover(text);
    }
    return true;
}

bool ScrolledText::atEnd(size_t textSize, bool last) const
{
    return last ? m_pieces.back().to == textSize && m_scroll >= bottom() - m_box
                : m_pieces.front().from == 0 && m_scroll <= 0;
}

const ScrolledText::Piece &ScrolledText::pieceAt(size_t offset) const
{
    for (const Piece &p : m_pieces) {
        if (offset < p.to)
            return p;
    }
    return m_pieces.back();
}

void ScrolledText::stack()
{
    ++m_generation;
    double top = 0;
    for (Piece &p : m_pieces) {
        p.top = top;
        top += p.laid->layout().height();
    }
}

std::unique_ptr<LaidOutText> ScrolledText::wrap(const std::string &text, size_t from, size_t to) const
{
    return LaidOutText::wrapped(m_cr, text, m_source, from, to, m_directions);
}

size_t ScrolledText::trimmedStart(const Piece &p) const
{
    if (p.to - p.from <= kLargePiece || !p.laid || p.changedFrom == SIZE_MAX || !p.laid->layout().madeFor(m_cr))
        return p.from;
    if (m_topLine < p.from || m_topLine >= p.changedFrom)
        return p.from; // the box's top is above the piece, or in what changed
    double top = 0, reach = 0;
    p.laid->caret(m_topLine, nullptr, &top, nullptr);
    p.laid->caret(p.changedFrom - std::min(p.changedFrom - p.from, kReach), nullptr, &reach, nullptr);
    return std::max(p.from, p.laid->lineStart(std::min(top + m_topDy - m_margin, reach), nullptr));
}

double ScrolledText::lineTop(size_t offset) const
{
    const Piece &p = pieceAt(offset);
    double y = 0;
    p.laid->caret(offset, nullptr, &y, nullptr);
    return p.top + y;
}

bool ScrolledText::holds(size_t offset, size_t textSize) const
{
    return !m_pieces.empty() && offset >= m_pieces.front().from &&
           (offset < m_pieces.back().to || m_pieces.back().to == textSize);
}

void ScrolledText::place(const std::string &text, size_t at, bool atBottom)
{
    size_t above = kReach;
    size_t below = kReach;
    std::unique_ptr<LaidOutText> laid;
    double y = 0, height = 0;
    for (;;) {
        const size_t from = stretchStart(text, at, above);
        laid = wrap(text, from, at + std::min(below, text.size() - at));
        laid->caret(at, nullptr, &y, &height);
        // The box, and a margin past it each side.
        const double over = (atBottom ? m_box - height : 0.0) + m_margin;
        const double under = (atBottom ? 0.0 : m_box - height) + m_margin;
        // Each side no further than its most: past that, cover lays out pieces of their own.
        const bool short_above = y < over && laid->from() > 0 && above < laid->mostLaid();
        const bool short_below =
            laid->layout().height() - y - height < under && laid->to() < text.size() && below < laid->mostLaid();
        if (!short_above && !short_below)
            break;
        above *= short_above ? 2 : 1;
        below *= short_below ? 2 : 1;
    }
    m_pieces.clear();
    m_pieces.push_back(Piece{laid->from(), laid->to(), std::move(laid), SIZE_MAX, 0});
    stack();
    m_scroll = atBottom ? y + height - m_box : y;
}

void ScrolledText::cover(const std::string &text)
{
    // Below: the last piece laid out further, from a line of it at the margin above the box where that is in
    // it (the pieces and lines above that go), up to its most (LaidOutText::mostLaid); past that, the text
    // after it as pieces of their own, each a line at least.
    while (m_scroll + m_box + m_margin > bottom() && m_pieces.back().to < text.size()) {
        const Piece &last = m_pieces.back();
        size_t from = last.from;
        double cut = 0;
        if (m_scroll - m_margin > last.top)
            from = last.laid->lineStart(m_scroll - m_margin - last.top, &cut);
        const size_t most = last.laid->mostLaid();
        if (last.to - from >= most) {
            std::unique_ptr<LaidOutText> laid = wrap(text, last.to, last.to + std::min(kReach, text.size() - last.to));
            if (!(laid->layout().height() > 0))
                break;
            m_pieces.push_back(Piece{laid->from(), laid->to(), std::move(laid), SIZE_MAX, 0});
            stack();
            continue;
        }
        const double wanted = m_scroll + m_box + m_margin - last.top - cut;
        std::unique_ptr<LaidOutText> laid;
        for (size_t bytes = std::min(last.to - from + kReach, most);; bytes = std::min(2 * bytes, most)) {
            laid = wrap(text, from, from + std::min(bytes, text.size() - from));
            if (laid->to() == text.size() || laid->layout().height() >= wanted || bytes >= laid->mostLaid())
                break;
        }
        const double top = last.top;
        const bool trimmed = from > last.from;
        const bool grew = laid->to() > last.to;
        m_pieces.back() = Piece{laid->from(), laid->to(), std::move(laid), SIZE_MAX, 0};
        if (trimmed) {
            m_pieces.erase(m_pieces.begin(), m_pieces.end() - 1);
            m_scroll -= top + cut;
        }
        stack();
        if (!grew)
            break;
    }
    if (m_pieces.back().to == text.size())
        m_scroll = std::min(m_scroll, bottom() - m_box);
    // Above: the text before the stretch as pieces of their own, so that no line shown breaks otherwise.
    while (m_scroll < m_margin && m_pieces.front().from > 0) {
        const size_t end = m_pieces.front().from;
        std::unique_ptr<LaidOutText> laid;
        for (size_t bytes = kReach;; bytes = std::min(2 * bytes, LaidOutText::kMostLaid)) {
            laid = wrap(text, stretchStart(text, end, bytes), end);
            if (laid->from() == 0 || laid->layout().height() >= m_margin - m_scroll || bytes >= laid->mostLaid())
                break;
        }
        if (!(laid->layout().height() > 0))
            break;
        m_scroll += laid->layout().height();
        m_pieces.insert(m_pieces.begin(), Piece{laid->from(), end, std::move(laid), SIZE_MAX, 0});
        stack();
    }
    // Pieces far from the box go.
    while (m_pieces.size() > 1 && m_pieces.back().top > m_scroll + m_box + 2 * m_margin) {
        m_pieces.pop_back();
        ++m_generation;
    }
    while (m_pieces.size() > 1 && m_pieces[1].top < m_scroll - 2 * m_margin) {
        m_scroll -= m_pieces[1].top;
        m_pieces.erase(m_pieces.begin());
        stack();
    }
    clamp(text.size());
}

void ScrolledText::clamp(size_t textSize)
{
    if (m_pieces.back().to == textSize)
        m_scroll = std::min(m_scroll, bottom() - m_box);
    if (m_pieces.front().from == 0)
        m_scroll = std::max(m_scroll, 0.0);
    if (m_scroll == m_anchoredScroll && m_generation == m_anchoredGeneration)
        return;
    m_anchoredScroll = m_scroll;
    m_anchoredGeneration = m_generation;
    // Kept as the line at the box's top, which a piece laid out again (at another scale, say) still starts.
    const Piece *at = &m_pieces.front();
    for (const Piece &p : m_pieces) {
        if (p.top <= m_scroll)
            at = &p;
    }
    double top = 0;
    m_topLine = at->laid->lineStart(m_scroll - at->top, &top);
    m_topDy = m_scroll - at->top - top;
}

bool ScrolledText::caret(size_t offset, double *x, double *y, double *height) const
{
    if (m_pieces.empty() || offset < m_pieces.front().from || offset > m_pieces.back().to)
        return false;
    const Piece &p = pieceAt(offset);
    double top = 0;
    if (!p.laid->caret(offset, x, &top, height))
        return false;
    if (y)
        *y = p.top + top - m_scroll;
    return true;
}

std::vector<text::BoxLayout::Area> ScrolledText::selection(size_t start, size_t end) const
{
    std::vector<text::BoxLayout::Area> areas;
    for (const Piece &p : m_pieces) {
        if (start >= p.to || end <= p.from)
            continue;
        for (text::BoxLayout::Area a :
             p.laid->layout().selection(p.laid->shownOffset(start), p.laid->shownOffset(end))) {
            a.y += p.top - m_scroll;
            areas.push_back(a);
        }
    }
    return areas;
}

size_t ScrolledText::indexAt(double x, double y) const
{
    if (m_pieces.empty())
        return 0;
    const double at = m_scroll + y;
    const Piece *hit = &m_pieces.front();
    for (const Piece &p : m_pieces) {
        if (p.top <= at)
            hit = &p;
    }
    return hit->laid->textOffset(hit->laid->layout().indexAt(x, at - hit->top));
}

std::optional<size_t> ScrolledText::caretBeside(const std::string &text, size_t at, bool right) const
{
    if (!holds(at, text.size()))
        return std::nullopt;
    size_t i = static_cast<size_t>(&pieceAt(at) - m_pieces.data());
    size_t from = at;
    for (;;) {
        const size_t to = m_pieces[i].laid->caretBeside(text, from, right);
        if (to == text::BoxLayout::kBeforeText) {
            if (i == 0)
                return m_pieces.front().from == 0 ? std::optional<size_t>(at) : std::nullopt;
            // Onto the last line of the piece before, from its end: the byte where this one starts.
            from = m_pieces[--i].to;
        } else if (to == text::BoxLayout::kPastText) {
            if (i + 1 == m_pieces.size())
                return m_pieces.back().to == text.size() ? std::optional<size_t>(at) : std::nullopt;
            // Onto the first line of the next piece, at its start.
            return m_pieces[i + 1].from;
        } else {
            return to;
        }
    }
}

std::optional<size_t> ScrolledText::endBeside(size_t start, size_t end, bool right) const
{
    double startX = 0, startY = 0, endX = 0, endY = 0;
    const bool startShown = caret(start, &startX, &startY, nullptr);
    const bool endShown = caret(end, &endX, &endY, nullptr);
    if (startShown && endShown && startY == endY)
        return startX == endX ? std::nullopt : std::optional<size_t>((endX > startX) == right ? end : start);
    if (!startShown && !endShown)
        return std::nullopt;
    const size_t shown = endShown ? end : start;
    const bool rtl = pieceAt(shown).laid->rightToLeftAt(shown);
    return right != rtl ? end : start;
}

ScrolledText::~ScrolledText()
{
    if (m_drawn.surface)
        cairo_surface_destroy(m_drawn.surface);
}

void ScrolledText::drawPieces(cairo_t *cr, double x, double y, double top, double bottom) const
{
    for (const Piece &p : m_pieces) {
        const double at = p.top - m_scroll;
        if (at < bottom && at + p.laid->layout().height() > top)
            p.laid->layout().draw(cr, x, y + at);
    }
}

void ScrolledText::draw(cairo_t *cr, double x, double y, double boxHeight) const
{
    if (!drawKept(cr, x, y, boxHeight))
        drawPieces(cr, x, y, 0, boxHeight);
}

bool ScrolledText::inkWithinLines(double top, double bottom) const
{
    return std::all_of(m_pieces.begin(), m_pieces.end(), [&](const Piece &p) {
        const double at = p.top - m_scroll;
        return at >= bottom || at + p.laid->layout().height() <= top ||
               p.laid->layout().inkWithinLines(top - at, bottom - at);
    });
}

bool ScrolledText::drawKept(cairo_t *cr, double x, double y, double boxHeight) const
{
    // Kept only for an image scaled, not turned, so that copying whole pixels puts each glyph where drawing it
    // would.
    cairo_surface_t *target = cairo_get_group_target(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double deviceX = 0, deviceY = 0;
    cairo_surface_get_device_scale(target, &deviceX, &deviceY);
    if (m_pieces.empty() || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || deviceX != 1 ||
        deviceY != 1 || m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0))
        return false;
    double dx = x, dy = y;
    cairo_user_to_device(cr, &dx, &dy);
    const double ox = std::floor(dx), oy = std::floor(dy);
    const double matrix[4] = {m.xx, m.yy, dx - ox, dy - oy};
    const double width = std::ceil(m_source.width * m.xx + matrix[2]);
    const double height = std::ceil(boxHeight * m.yy + matrix[3]);
    if (!(width > 0) || !(height > 0) || width * height > kMostKeptPixels)
        return false;
    // Rows the kept pixels move up.
    const double shift = (m_scroll - m_drawn.scroll) * m.yy;
    const bool alike = m_drawn.surface && m_drawn.generation == m_generation && m_drawn.source == m_source &&
                       std::equal(matrix, matrix + 4, m_drawn.matrix) && static_cast<int>(width) == m_drawn.width &&
                       static_cast<int>(height) == m_drawn.height;
    const bool atRest = std::exchange(m_lastDrawn, m_generation) == m_generation;
    if (!alike || std::fabs(shift - std::round(shift)) > 1e-6 || shift < -m_drawn.above || shift > m_drawn.below) {
        // Margins for a scroll only where the stretch was drawn before as it is, so that a key's draw costs no
        // more than the box, and where no line there reaches over another (marks stacked high), whose ink a
        // draw of the box alone would leave out.
        const double margin = std::ceil(kKeptMargin * m.yy);
        const bool margins = atRest && width * (height + 2 * margin) <= kMostKeptPixels &&
                             inkWithinLines(-margin / m.yy, boxHeight + margin / m.yy);
        m_drawn.above = m_drawn.below = margins ? static_cast<int>(margin) : 0;
        const int rows = static_cast<int>(height) + m_drawn.above + m_drawn.below;
        if (m_drawn.surface && (cairo_image_surface_get_width(m_drawn.surface) != static_cast<int>(width) ||
                                cairo_image_surface_get_height(m_drawn.surface) != rows)) {
            cairo_surface_destroy(m_drawn.surface);
            m_drawn.surface = nullptr;
        }
        if (!m_drawn.surface)
            m_drawn.surface =
                cairo_surface_create_similar_image(target, CAIRO_FORMAT_ARGB32, static_cast<int>(width), rows);
        if (cairo_surface_status(m_drawn.surface) != CAIRO_STATUS_SUCCESS) {
            // No memory for it: drawn each time.
            cairo_surface_destroy(m_drawn.surface);
            m_drawn.surface = nullptr;
            m_drawn.generation = UINT64_MAX;
            return false;
        }
        cairo_t *kept = cairo_create(m_drawn.surface);
        cairo_set_operator(kept, CAIRO_OPERATOR_CLEAR);
        cairo_paint(kept);
        cairo_set_operator(kept, CAIRO_OPERATOR_OVER);
        cairo_matrix_t shifted = m;
        shifted.x0 -= ox;
        shifted.y0 -= oy - m_drawn.above;
        cairo_set_matrix(kept, &shifted);
        // Clipped as the caller clips the box, so that the same lines are drawn.
        cairo_rectangle(kept, x, y - m_drawn.above / m.yy, m_source.width,
                        boxHeight + (m_drawn.above + m_drawn.below) / m.yy);
        cairo_clip(kept);
        drawPieces(kept, x, y, -m_drawn.above / m.yy, boxHeight + m_drawn.below / m.yy);
        cairo_destroy(kept);
        m_drawn.generation = m_generation;
        m_drawn.source = m_source;
        std::copy(matrix, matrix + 4, m_drawn.matrix);
        m_drawn.scroll = m_scroll;
        m_drawn.width = static_cast<int>(width);
        m_drawn.height = static_cast<int>(height);
    }
    const double moved = (m_scroll - m_drawn.scroll) * m.yy;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, m_drawn.surface, ox, oy - m_drawn.above - std::round(moved));
    cairo_rectangle(cr, ox, oy, width, height);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

} // namespace ui
} // namespace host
