#include "ui/LaidOutText.h"

#include "text/TextBoundaries.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

namespace {

const std::string kEllipsis = "\xE2\x80\xA6"; // U+2026

// What a layout of bytes [from, to) of `text` puts in, in the order it is shown: at its pieces' cuts a
// zero-width space, where a line may break, and a base of its own for a piece that starts with a mark or a
// joiner, a no-break space that draws nothing, so that no piece shows a lone dotted circle where the text
// holds a letter far before; a direction mark leading each paragraph the stretch would run otherwise (before
// a base put in at the same place, which the paragraph's marks stand on); and "…" after the end.
std::vector<ShownText::Insertion> insertions(const std::string &text, size_t from, size_t to,
                                             const std::optional<text::ParagraphDirections::Stretch> &directions,
                                             bool ellipsis)
{
    static const std::string kBreak = "\xE2\x80\x8B";
    static const std::string kBase = "\xC2\xA0";
    std::vector<ShownText::Insertion> pieces;
    if (from > 0 && text::joinsPrevious(text, from))
        pieces.push_back({0, kBase});
    for (size_t cut : text::layoutCuts(text, from, to))
        pieces.push_back({cut - from, text::joinsPrevious(text, cut) ? kBreak + kBase : kBreak});
    if (!directions && !ellipsis)
        return pieces;
    std::vector<ShownText::Insertion> all;
    auto piece = pieces.begin();
    if (directions) {
        for (const auto &[at, direction] : directions->marks) {
            for (; piece != pieces.end() && piece->at < at; ++piece)
                all.push_back(*piece);
            all.push_back({at, text::directionMark(direction), true});
        }
    }
    all.insert(all.end(), piece, pieces.end());
    if (ellipsis)
        all.push_back({to - from, kEllipsis});
    return all;
}

} // namespace

LaidOutText::LaidOutText(cairo_t *cr, const std::string &text, const Source &source, size_t from, size_t to, bool line,
                         text::ParagraphDirections *directions, bool ellipsis)
    : m_source(source)
    , m_from(from)
    , m_to(to)
    , m_line(line)
    , m_textSize(text.size())
    , m_bytes(text, from, to - from)
    , m_ellipsis(ellipsis)
    , m_directions(directions ? std::optional<text::ParagraphDirections::Stretch>(directions->stretch(text, from, to))
                              : std::nullopt)
    , m_shown(m_bytes, source.secure, insertions(text, from, to, m_directions, ellipsis))
{
    if (line) {
        m_layout = text::BoxLayout::line(cr, m_shown.shown(), source.height, source.style);
        return;
    }
    // Where the direction marks are in what is shown: each just before the boundary it leads.
    std::vector<size_t> marks;
    if (m_directions) {
        for (const auto &mark : m_directions->marks)
            marks.push_back(m_shown.shownOffset(mark.first) - text::kDirectionMarkBytes);
    }
    m_layout = std::make_unique<text::BoxLayout>(cr, m_shown.shown(), source.width, source.height, source.style, marks);
}

std::unique_ptr<LaidOutText> LaidOutText::head(cairo_t *cr, const std::string &text, const Source &source, size_t bytes,
                                               text::ParagraphDirections *directions)
{
    size_t to = source.style.ellipsizeMiddle ? text.size() : text::characterBoundaryAtOrAfter(text, std::max<size_t>(bytes, 1));
    for (;;) {
        std::unique_ptr<LaidOutText> head(new LaidOutText(cr, text, source, 0, to, false, directions));
        // A head that shows whole may end inside the box: the text after it would show too. A text that shows
        // little for its bytes (marks, zero-width characters) is laid out no further than kMostLaidSparse: the
        // head then shows what that holds.
        if (to == text.size() || !head->layout().valid() || head->layout().cut() || to >= head->mostLaid())
            return source.style.lines == 0 ? ellipsized(cr, text, std::move(head), directions) : std::move(head);
        to = text::characterBoundaryAtOrAfter(text, std::min({2 * to, head->mostLaid(), text.size()}));
    }
}

std::unique_ptr<LaidOutText> LaidOutText::ellipsized(cairo_t *cr, const std::string &text,
                                                     std::unique_ptr<LaidOutText> head,
                                                     text::ParagraphDirections *directions)
{
    // Cut after the last line shown (after its end, for a head laid out to its most that shows whole) with "…"
    // put in, so that line shows it; where it does not fit, Pango's own ellipsis cuts the line. Each try ends
    // earlier.
    const auto shownEnd = [&head] {
        const text::BoxLayout &layout = head->layout();
        return layout.cut() ? head->m_from + head->m_shown.textOffset(layout.end()) : head->m_to;
    };
    while (head->layout().valid() && !head->layout().ellipsized() &&
           (head->layout().cut() || (!head->m_ellipsis && head->m_to < text.size()))) {
        const size_t end = shownEnd();
        if (head->m_ellipsis && end >= head->m_to)
            break;
        std::string cutFrom = head->m_cutFrom.empty() ? std::move(head->m_bytes) : std::move(head->m_cutFrom);
        head.reset(new LaidOutText(cr, text, head->m_source, 0, end, false, directions, true));
        head->m_cutFrom = std::move(cutFrom);
    }
    return head;
}

std::unique_ptr<LaidOutText> LaidOutText::line(cairo_t *cr, const std::string &text, const Source &source, size_t from,
                                               size_t to)
{
    to = text::characterBoundaryAtOrAfter(text, std::min(to, text.size()));
    from = text::characterBoundaryAtOrBefore(text, std::min(from, to));
    return std::unique_ptr<LaidOutText>(new LaidOutText(cr, text, source, from, to, true));
}

std::unique_ptr<LaidOutText> LaidOutText::wrapped(cairo_t *cr, const std::string &text, const Source &source,
                                                  size_t from, size_t to, text::ParagraphDirections *directions)
{
    Source whole = source;
    whole.height = HUGE_VAL;
    to = text::characterBoundaryAtOrAfter(text, std::min(to, text.size()));
    from = text::characterBoundaryAtOrBefore(text, std::min(from, to));
    std::unique_ptr<LaidOutText> stretch(new LaidOutText(cr, text, whole, from, to, false, directions));
    stretch->m_wrapped = true;
    return stretch;
}

size_t LaidOutText::mostLaid() const
{
    return m_layout->lineCount() * 1024 < m_to - m_from ? kMostLaidSparse : kMostLaid;
}

void LaidOutText::moved(size_t from, size_t size, uint64_t version)
{
    m_to = from + (m_to - m_from);
    m_from = from;
    m_textSize = size;
    m_source.version = version;
}

size_t LaidOutText::lineStart(double y, double *top) const
{
    return textOffset(m_layout->lineStart(y, top));
}

bool LaidOutText::keeps(cairo_t *cr, const std::string &text, const Source &source)
{
    if (!m_layout->madeFor(cr))
        return false;
    if (source == m_source && source.version != kNoVersion)
        return true;
    Source unversioned = source;
    unversioned.version = m_source.version;
    if (m_line || m_from != 0 || !(unversioned == m_source))
        return false;
    // The same head: the text the same up to its end, and more of it after a head that was cut. A head cut
    // with "…" is the same where the text it was cut from is.
    const std::string &decided = m_cutFrom.empty() ? m_bytes : m_cutFrom;
    const bool same = decided.size() < m_textSize
                          ? text.size() > decided.size() && text.compare(0, decided.size(), decided) == 0
                          : text == decided;
    if (same) {
        m_source.version = source.version;
        m_textSize = text.size();
    }
    return same;
}

bool LaidOutText::directionsHold(const std::string &text, text::ParagraphDirections &directions) const
{
    return !m_directions || directions.holds(text, *m_directions, m_from);
}

size_t LaidOutText::shownOffset(size_t offset) const
{
    return m_shown.shownOffset(std::clamp(offset, m_from, m_to) - m_from);
}

size_t LaidOutText::textOffset(size_t shown) const
{
    // On "…", or past what is shown of a text that goes on.
    const size_t end = m_shown.shown().size() - (m_ellipsis ? kEllipsis.size() : 0);
    if (shown >= end && m_to < m_textSize && !m_wrapped)
        return m_textSize;
    return m_from + m_shown.textOffset(shown);
}

bool LaidOutText::caret(size_t offset, double *x, double *y, double *height) const
{
    const size_t shown = shownOffset(offset);
    if (shown != m_caret.shown) {
        m_caret.shown = shown;
        m_caret.found = m_layout->caret(shown, &m_caret.x, &m_caret.y, &m_caret.height);
    }
    if (x)
        *x = m_caret.x;
    if (y)
        *y = m_caret.y;
    if (height)
        *height = m_caret.height;
    return m_caret.found;
}

double LaidOutText::caretX(size_t offset) const
{
    double x = 0;
    caret(offset, &x, nullptr, nullptr);
    return x;
}

size_t LaidOutText::caretBeside(const std::string &text, size_t offset, bool right) const
{
    using text::BoxLayout;
    // The whole text's caret position before or after `at`.
    const auto step = [&text](size_t at, bool forward) {
        return forward ? text::nextCaretPosition(text, at) : text::previousCaretPosition(text, at);
    };
    if (m_layout->leftToRightOnly()) {
        const size_t to = step(offset, right);
        if (to == offset || to < m_from || to > m_to)
            return (to < offset || (to == offset && !right)) ? BoxLayout::kBeforeText : BoxLayout::kPastText;
        return to;
    }
    // A step that lands on what was put in (a direction mark, a cut's space or base) goes on past it: each
    // stands at a boundary, the one the caret is at where it lands beside it. Pango's caret positions beside
    // what was put in are none of the text's: a leap over a cut's space and the piece after it is one cluster's.
    const size_t start = shownOffset(offset);
    const auto ofTheText = [this](size_t shown) { return m_shown.shownOffset(m_shown.textOffset(shown)) == shown; };
    size_t from = start;
    for (int inserted = 0; inserted < 4; ++inserted) {
        const size_t beside = m_layout->caretBeside(from, right);
        if (beside == BoxLayout::kBeforeText || beside == BoxLayout::kPastText)
            return beside;
        const size_t to = m_from + m_shown.textOffset(beside);
        if (to != offset)
            return m_layout->caretPositionBetween(start, beside, ofTheText) ? to : step(offset, to > offset);
        from = beside;
    }
    return offset;
}

} // namespace ui
} // namespace host
