#include "ui/LaidOutText.h"

#include "text/TextBoundaries.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

namespace {

// What a layout of bytes [from, to) of `text` puts in at its pieces' cuts: a zero-width space, where a line
// may break, and a base of its own for a piece that starts with a mark or a joiner, a no-break space that
// draws nothing, so that no piece shows a lone dotted circle where the text holds a letter far before.
std::vector<ShownText::Insertion> pieceInsertions(const std::string &text, size_t from, size_t to)
{
    static const std::string kBreak = "\xE2\x80\x8B";
    static const std::string kBase = "\xC2\xA0";
    std::vector<ShownText::Insertion> insertions;
    if (from > 0 && text::joinsPrevious(text, from))
        insertions.push_back({0, kBase});
    for (size_t cut : text::layoutCuts(text, from, to))
        insertions.push_back({cut - from, text::joinsPrevious(text, cut) ? kBreak + kBase : kBreak});
    return insertions;
}

} // namespace

LaidOutText::LaidOutText(cairo_t *cr, const std::string &text, const Source &source, size_t from, size_t to, bool line)
    : m_source(source)
    , m_from(from)
    , m_to(to)
    , m_line(line)
    , m_textSize(text.size())
    , m_bytes(text, from, to - from)
    , m_shown(m_bytes, source.secure, pieceInsertions(text, from, to))
    , m_layout(line ? text::BoxLayout::line(cr, m_shown.shown(), source.height, source.style)
                    : std::make_unique<text::BoxLayout>(cr, m_shown.shown(), source.width, source.height, source.style))
{
}

std::unique_ptr<LaidOutText> LaidOutText::head(cairo_t *cr, const std::string &text, const Source &source, size_t bytes)
{
    size_t to = source.style.ellipsizeMiddle ? text.size() : text::characterBoundaryAtOrAfter(text, std::max<size_t>(bytes, 1));
    for (;;) {
        std::unique_ptr<LaidOutText> head(new LaidOutText(cr, text, source, 0, to, false));
        // A head that shows whole may end inside the box: the text after it would show too.
        if (to == text.size() || !head->layout().valid() || head->layout().cut())
            return head;
        // A text that shows little for its bytes (marks, zero-width characters) is laid out no further
        // than kMostLaidSparse: the head then shows what that holds.
        const size_t most = head->mostLaid();
        if (to >= most)
            return head;
        to = text::characterBoundaryAtOrAfter(text, std::min({2 * to, most, text.size()}));
    }
}

std::unique_ptr<LaidOutText> LaidOutText::line(cairo_t *cr, const std::string &text, const Source &source, size_t from,
                                               size_t to)
{
    to = text::characterBoundaryAtOrAfter(text, std::min(to, text.size()));
    from = text::characterBoundaryAtOrBefore(text, std::min(from, to));
    return std::unique_ptr<LaidOutText>(new LaidOutText(cr, text, source, from, to, true));
}

std::unique_ptr<LaidOutText> LaidOutText::wrapped(cairo_t *cr, const std::string &text, const Source &source,
                                                  size_t from, size_t to)
{
    Source whole = source;
    whole.height = HUGE_VAL;
    to = text::characterBoundaryAtOrAfter(text, std::min(to, text.size()));
    from = text::characterBoundaryAtOrBefore(text, std::min(from, to));
    std::unique_ptr<LaidOutText> stretch(new LaidOutText(cr, text, whole, from, to, false));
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
    // The same head: the text the same up to its end, and more of it after a head that was cut.
    const bool same = m_to < m_textSize ? text.size() > m_to && text.compare(0, m_to, m_bytes) == 0 : text == m_bytes;
    if (same) {
        m_source.version = source.version;
        m_textSize = text.size();
    }
    return same;
}

size_t LaidOutText::shownOffset(size_t offset) const
{
    return m_shown.shownOffset(std::clamp(offset, m_from, m_to) - m_from);
}

size_t LaidOutText::textOffset(size_t shown) const
{
    if (shown >= m_shown.shown().size() && m_to < m_textSize && !m_wrapped)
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
    const size_t shown = shownOffset(offset);
    const size_t beside = m_layout->caretBeside(shown, right);
    if (beside == BoxLayout::kBeforeText || beside == BoxLayout::kPastText)
        return beside;
    const size_t to = m_from + m_shown.textOffset(beside);
    if (to == offset)
        return to;
    return m_layout->caretPositionBetween(shown, beside) ? to : step(offset, to > offset);
}

} // namespace ui
} // namespace host
