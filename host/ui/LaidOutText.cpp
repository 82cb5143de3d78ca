#include "ui/LaidOutText.h"

#include "text/TextBoundaries.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace ui {

LaidOutText::LaidOutText(cairo_t *cr, const std::string &text, const Source &source, size_t from, size_t to, bool line,
                         text::ParagraphDirections *directions, bool ellipsis)
    : m_source(source)
    , m_from(from)
    , m_to(to)
    , m_line(line)
    , m_textSize(text.size())
    , m_bytes(text, from, to - from)
    , m_shown(m_bytes, source.secure)
{
    if (directions)
        m_directions = directions->stretch(text, from, to);
    const std::string &bare = m_shown.shown();
    std::string marked;
    std::vector<size_t> marks; // where they are in what is laid out
    if (m_directions && !m_directions->marks.empty()) {
        size_t copied = 0;
        for (const auto &[at, direction] : m_directions->marks) {
            const size_t before = m_shown.shownOffset(at);
            marked.append(bare, copied, before - copied);
            copied = before;
            m_marks.push_back(before);
            marks.push_back(marked.size());
            marked += text::directionMark(direction);
        }
        marked.append(bare, copied, std::string::npos);
    }
    if (ellipsis)
        marked = (marks.empty() ? bare : marked) + "\xE2\x80\xA6"; // U+2026
    const std::string &shown = marks.empty() && !ellipsis ? bare : marked;
    if (line)
        m_layout = text::BoxLayout::line(cr, shown, source.height, source.style);
    else
        m_layout = std::make_unique<text::BoxLayout>(cr, shown, source.width, source.height, source.style, marks);
}

std::unique_ptr<LaidOutText> LaidOutText::head(cairo_t *cr, const std::string &text, const Source &source, size_t bytes,
                                               text::ParagraphDirections *directions)
{
    size_t to = source.style.ellipsizeMiddle ? text.size() : text::characterBoundaryAtOrAfter(text, std::max<size_t>(bytes, 1));
    for (;;) {
        std::unique_ptr<LaidOutText> head(new LaidOutText(cr, text, source, 0, to, false, directions));
        // A head that shows whole may end inside the box: the text after it would show too.
        if (to == text.size() || !head->layout().valid() || head->layout().cut())
            return source.style.lines == 0 ? ellipsized(cr, text, std::move(head), directions) : std::move(head);
        to = text::characterBoundaryAtOrAfter(text, to < text.size() / 2 ? 2 * to : text.size());
    }
}

std::unique_ptr<LaidOutText> LaidOutText::ellipsized(cairo_t *cr, const std::string &text,
                                                     std::unique_ptr<LaidOutText> head,
                                                     text::ParagraphDirections *directions)
{
    // Pango leaves out the lines past the box with no ellipsis where the last it shows ends a paragraph. Cut
    // after that line with one put in, the line shows it; where it does not fit, Pango's own ellipsis cuts the
    // line. Each try ends earlier.
    while (head->layout().valid() && head->layout().cut() && !head->layout().ellipsized()) {
        const size_t end = head->textOffset(head->layout().end());
        if (end >= head->m_to)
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
    // The same head: the text the same up to its end, and more of it after a head that was cut. A head cut after
    // a paragraph's end is the same where the text it was cut from is.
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
    const size_t bare = m_shown.shownOffset(std::clamp(offset, m_from, m_to) - m_from);
    // After a mark at the same place: a caret at a paragraph's start stands in it.
    const auto marks = std::upper_bound(m_marks.begin(), m_marks.end(), bare) - m_marks.begin();
    return bare + text::kDirectionMarkBytes * static_cast<size_t>(marks);
}

size_t LaidOutText::unmarked(size_t shown) const
{
    size_t before = 0;
    for (const size_t at : m_marks) {
        const size_t mark = at + text::kDirectionMarkBytes * before;
        if (shown < mark + text::kDirectionMarkBytes)
            return shown <= mark ? shown - text::kDirectionMarkBytes * before : at;
        ++before;
    }
    return shown - text::kDirectionMarkBytes * before;
}

size_t LaidOutText::textOffset(size_t shown) const
{
    const size_t bare = unmarked(shown);
    if (bare >= m_shown.shown().size() && m_to < m_textSize && !m_wrapped)
        return m_textSize;
    return m_from + m_shown.textOffset(bare);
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

} // namespace ui
} // namespace host
