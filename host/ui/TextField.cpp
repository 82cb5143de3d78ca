#include "ui/TextField.h"

#include "dispatch/NotificationCenter.h"

#include "text/TextBoundaries.h"
#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace host {
namespace ui {

namespace {

text::TextStyle fieldStyle(const TextField &field, bool placeholder)
{
    text::TextStyle style;
    style.family = field.fontName();
    style.size = field.fontSize();
    const Color c = placeholder ? Color{0.78f, 0.78f, 0.8f, 1.0f} : field.textColor();
    style.r = c.r;
    style.g = c.g;
    style.b = c.b;
    style.a = c.a;
    return style;
}

} // namespace

std::shared_ptr<TextField> TextField::create(const Rect &frame)
{
    return std::shared_ptr<TextField>(new TextField(frame));
}

bool TextField::isKindOfClass(const std::string &className) const
{
    return className == "TextField" || View::isKindOfClass(className);
}

void TextField::setText(const std::string &text)
{
    m_text = text;
    ++m_textVersion;
    m_selection.collapse(m_text.size());
    setNeedsDisplay();
}

TextRange TextField::selectedRange() const
{
    return m_selection.range(m_text, m_textVersion);
}

void TextField::setSelectedRange(const TextRange &range)
{
    m_selection.setRange(m_text, m_textVersion, range);
    editorSelectionChanged();
}

void TextField::editorSelectionChanged()
{
    if (keepsCaretAtEnd() && !m_selection.coversAll(m_text)) {
        m_selection.collapse(m_text.size());
    }
    setNeedsDisplay();
}

std::string TextField::displayText() const
{
    if (m_text.empty()) {
        return m_placeholder;
    }
    return m_secure ? ShownText(m_text, true).shown() : m_text;
}

void TextField::run(const Handler &handler)
{
    if (handler) {
        const Handler copy = handler; // the handler may replace itself
        copy(*this);
    }
}

size_t TextField::utf16Length(const std::string &utf8)
{
    return TextSelection::utf16Units(utf8, 0, utf8.size());
}

std::optional<std::string> TextField::replacedText(const std::string &text, size_t location, size_t length,
                                                  const std::string &replacement)
{
    if (location > SIZE_MAX - length) {
        return std::nullopt;
    }
    const std::optional<size_t> start = TextSelection::byteOffset(text, location);
    const std::optional<size_t> end = TextSelection::byteOffset(text, location + length);
    if (!start || !end) {
        return std::nullopt;
    }
    return text.substr(0, *start) + replacement + text.substr(*end);
}

std::string TextField::prefixOfUnits(const std::string &text, size_t units)
{
    // Back to a caret position, so that no flag, accent or joined emoji is split (DECISIONS D2).
    return text.substr(0, text::caretPositionAtOrBefore(text, TextSelection::lastBoundaryWithin(text, units)));
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    if (!window() || !canBecomeFirstResponder()) {
        return false;
    }
    if (m_shouldBegin) {
        const std::shared_ptr<View> keep = shared_from_this();
        const ShouldHandler copy = m_shouldBegin;
        if (!copy(*this)) {
            return false;
        }
    }
    if (!View::becomeFirstResponder()) {
        return false;
    }
    m_selection.collapse(m_text.size());
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidBeginEditingNotification, this);
    return true;
}

bool TextField::resignFirstResponder()
{
    // A resign asked for by the handler itself is not asked again.
    if (isFirstResponder() && m_shouldEnd && !m_askingEnd) {
        const std::shared_ptr<View> keep = shared_from_this();
        const ShouldHandler copy = m_shouldEnd;
        m_askingEnd = true;
        const bool allowed = copy(*this);
        m_askingEnd = false;
        if (!allowed) {
            return false;
        }
    }
    const bool wasEditing = isFirstResponder();
    if (!View::resignFirstResponder()) {
        return false;
    }
    if (wasEditing) {
        m_selection.collapse(m_text.size());
        m_shift = 0;
        NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidEndEditingNotification, this);
    }
    return true;
}

TextEditor TextField::editor()
{
    // A secure field shows a bullet a code point, and its keys step by bullets as its clicks do.
    return TextEditor(*this, *this, m_text, m_textVersion, m_selection, true,
                      m_secure ? TextSelection::Step::CodePoint : TextSelection::Step::Cluster);
}

bool TextField::editorShouldChange(size_t start, size_t end, const std::string &replacement)
{
    if (!m_shouldChange) {
        return true;
    }
    const ShouldChangeHandler copy = m_shouldChange; // the handler may replace itself
    const size_t before = m_selection.unitsBefore(m_text, m_textVersion, start);
    return copy(*this, before, m_selection.unitsBefore(m_text, m_textVersion, end) - before, replacement);
}

void TextField::editorTextChanged(size_t start, size_t end, size_t inserted)
{
    // The direction follows the edit while it held for the text the edit was made in.
    if (m_direction && m_directionVersion + 1 == m_textVersion) {
        m_direction->edited(m_text, start, end, inserted);
        m_directionVersion = m_textVersion;
    }
    run(m_onChange);
    NotificationCenter::defaultCenter().postNotification(UITextFieldTextDidChangeNotification, this);
}

bool TextField::replaceCharacters(size_t location, size_t length, const std::string &text)
{
    if (location > SIZE_MAX - length) {
        return false;
    }
    const std::optional<size_t> start = m_selection.byteOffset(m_text, m_textVersion, location);
    const std::optional<size_t> end = m_selection.byteOffset(m_text, m_textVersion, location + length);
    if (!start || !end || (length == 0 && text.empty())) {
        return false;
    }
    return editor().change(*start, *end, text);
}

void TextField::insertText(const std::string &text)
{
    // A handler may drop the last reference to the field (closing its screen).
    const std::shared_ptr<View> keep = shared_from_this();
    size_t start = 0;
    while (start <= text.size()) {
        const size_t newline = text.find('\n', start);
        const std::string piece = text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        if (!piece.empty()) {
            editor().replaceSelection(piece);
        }
        if (newline == std::string::npos) {
            return;
        }
        run(m_onReturn);
        if (!isFirstResponder()) {
            return;
        }
        start = newline + 1;
    }
}

void TextField::deleteBackward()
{
    editor().deleteBackward();
}

void TextField::deleteForward()
{
    editor().deleteForward();
}

void TextField::moveCaret(CaretMove move, bool extend)
{
    if (extend && keepsCaretAtEnd()) {
        return;
    }
    editor().moveCaret(move, extend);
}

void TextField::selectAll()
{
    editor().selectAll();
}

void TextField::copy()
{
    editor().copy();
}

void TextField::cut()
{
    editor().cut();
}

void TextField::paste()
{
    editor().paste();
}

void TextField::editorPasteText(const std::string &text)
{
    editor().replaceSelection(text);
}

void TextField::touchesBegan(const std::vector<Touch> &) {}

void TextField::touchesMoved(const std::vector<Touch> &) {}

void TextField::touchesCancelled(const std::vector<Touch> &) {}

void TextField::touchesEnded(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        const Point point = convertFromWindow(touch.location);
        if (!pointInside(point)) {
            continue;
        }
        // Where the click lands on the text as it stands now: the screen may move the field as it begins. On a
        // caret stop: a piece of a long run is drawn in smaller pieces than the keys step over.
        const size_t at = m_secure ? indexAt(point) : text::caretPositionAtOrBefore(m_text, indexAt(point));
        const uint64_t version = m_textVersion;
        const std::shared_ptr<View> keep = shared_from_this();
        // A text changed as the field began leaves the caret where beginning put it.
        if (becomeFirstResponderFromClick() && isFirstResponder() && version == m_textVersion) {
            m_selection.collapse(at);
            editorSelectionChanged();
        }
        return;
    }
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

Rect TextField::textRectForBounds(const Rect &bounds) const
{
    const float inset = 4.0f;
    return Rect{bounds.x + inset, bounds.y, bounds.width - 2 * inset, bounds.height};
}

namespace {

constexpr double kFieldCaretWidth = 2.0;
// How much of a long text a field lays out: while editing, a stretch reaching this far each side of the
// caret (kept while the caret stays within twice this past its start), otherwise the head.
constexpr size_t kFieldLineReach = 1024;
// How far the stretch widens at most, each side of the caret, to fill the field beside it. What is drawn
// beside the caret may lie far from it in the text: in "a" then a long run of Hebrew, the "a" is drawn left
// of a caret near the run's end. Past this the side is left short (the field shows less there than the
// whole text would), so that a key costs a layout of this much at most and not of the whole text; a run in
// the other direction this long fills any field many times over on its own side.
constexpr size_t kFieldWidestReach = 16 * kFieldLineReach;
constexpr size_t kFieldHeadBytes = 2048;

// How a field's stretch widens toward each side: a side stops widening once a step toward it showed so
// little for its bytes (marks, zero-width characters) that twice kFieldLineReach of such bytes would not
// fill the field, so that such a text costs a key about what a short one does rather than a layout of the
// widest stretch. Text drawn on the other side of the caret (the run after an "a" in the other direction)
// still widens it: it shows.
class Widening
{
public:
    // After each layout.
    void laidOut(const LaidOutText &line, double fieldWidth)
    {
        const size_t bytes = line.to() - line.from();
        const double width = line.layout().textWidth();
        if (m_side >= 0 && bytes > m_bytes &&
            (width - m_width) * static_cast<double>(2 * kFieldLineReach) / static_cast<double>(bytes - m_bytes) <
                fieldWidth) {
            m_stopped[static_cast<size_t>(m_side)] = true;
        }
        m_bytes = bytes;
        m_width = width;
    }
    bool mayWiden(bool towardStart) const { return !m_stopped[towardStart ? 0 : 1]; }
    void widen(bool towardStart) { m_side = towardStart ? 0 : 1; }
    // Which sides stopped so, toward the start and toward the end.
    std::array<bool, 2> stopped() const { return m_stopped; }

private:
    int m_side = -1;
    size_t m_bytes = 0;
    double m_width = 0;
    std::array<bool, 2> m_stopped{};
};

bool runsRightToLeft(const LaidOutText &line)
{
    return line.source().style.direction == text::Direction::RightToLeft;
}

// The caret's place in `line`: where the layout puts it, but at the end of what shows for the text's end
// where the layout shows only the first of its lines (a line break set by program).
double fieldCaretX(const LaidOutText &line, size_t caret, size_t textSize)
{
    if (caret >= textSize && line.layout().cut()) {
        return runsRightToLeft(line) ? 0.0 : line.layout().textWidth();
    }
    return line.caretX(caret);
}

// The caret's left edge. It stands beside its place on the side of the text's end, before it in a
// right-to-left paragraph: at the text's start it covers the text's edge in either direction, so the start
// sits at the field's edge while edited as at rest.
double fieldCaretLeft(const LaidOutText &line, size_t caret, size_t textSize)
{
    const double x = fieldCaretX(line, caret, textSize);
    return runsRightToLeft(line) ? x - kFieldCaretWidth : x;
}

} // namespace

text::Direction TextField::direction()
{
    if (m_secure) {
        return text::Direction::LeftToRight;
    }
    if (!m_direction || m_directionVersion != m_textVersion) {
        m_direction.emplace(m_text);
        m_directionVersion = m_textVersion;
    }
    return m_direction->direction();
}

const LaidOutText &TextField::laidOut(cairo_t *cr, const Rect &area, bool editing)
{
    if (editing && !m_text.empty()) {
        return editedLine(cr, area);
    }
    const bool placeholder = m_text.empty();
    LaidOutText::Source source;
    source.version = placeholder ? LaidOutText::kNoVersion : m_textVersion;
    source.style = fieldStyle(*this, placeholder);
    // The head runs as the whole text does, so that the field looks the same at rest as while edited.
    source.style.direction = placeholder ? text::Direction::Natural : direction();
    source.secure = m_secure && !placeholder;
    source.width = area.width;
    source.height = area.height;
    const std::string &shown = placeholder ? m_placeholder : m_text;
    if (m_laidOutEditing || !m_laidOut || !m_laidOut->keeps(cr, shown, source)) {
        m_laidOut = LaidOutText::head(cr, shown, source, kFieldHeadBytes);
        m_laidOutEditing = false;
    }
    if (editing) {
        // The placeholder, with the caret before it.
        m_shift = m_laidShift = 0;
    }
    return *m_laidOut;
}

const LaidOutText &TextField::editedLine(cairo_t *cr, const Rect &area)
{
    LaidOutText::Source source;
    source.version = m_textVersion;
    source.style = fieldStyle(*this, false);
    // A stretch runs as the whole text does, not as its own first strong character would have it.
    source.style.direction = direction();
    source.secure = m_secure;
    source.height = area.height;
    const bool rtl = source.style.direction == text::Direction::RightToLeft;
    const size_t caret = m_selection.caretAt();
    const size_t size = m_text.size();
    const double room = std::max(0.0, static_cast<double>(area.width) - kFieldCaretWidth);
    // The text's start is drawn at the left of a left-to-right paragraph and at the right of a right-to-left
    // one. How far `line` reaches beside the caret as drawn, toward the text's start or toward its end.
    const auto reach = [&](const LaidOutText &line, bool towardStart) {
        const double x = fieldCaretX(line, caret, size);
        return towardStart != rtl ? x : line.layout().textWidth() - x;
    };
    // Whether `line` may widen toward the text's start or toward its end: neither past the text's ends nor
    // past kFieldWidestReach from the caret.
    const auto widens = [&](const LaidOutText &line, bool towardStart) {
        return towardStart ? line.from() > 0 && caret - line.from() < kFieldWidestReach
                           : line.to() < size && line.to() - caret < kFieldWidestReach;
    };
    // Whether `line` holds all the field can show with the caret anywhere in it: a field's width of text
    // each side of the caret, or the text's own end, or as much as a side left short for showing too little.
    const auto fills = [&](const LaidOutText &line) {
        return caret >= line.from() && caret <= line.to() &&
               (!widens(line, true) || m_laidShort[0] || reach(line, true) >= area.width) &&
               (!widens(line, false) || m_laidShort[1] || reach(line, false) >= area.width);
    };
    // A shift set elsewhere (giving up the keys sets it to 0) counts from the text's start.
    std::unique_ptr<LaidOutText> old;
    if (m_laidOutEditing && m_shift == m_laidShift) {
        old = std::move(m_laidOut);
    }
    double shift = m_shift;
    if (old && old->keeps(cr, m_text, source) && fills(*old)) {
        m_laidOut = std::move(old);
    } else {
        // The line starts where the old one did while the caret stays near past that, so the shift stands;
        // it is laid out wider while it falls short of the field on either side of the caret.
        const size_t origin = old ? old->from() : 0;
        const bool sameText = old && old->source() == source;
        size_t from = origin <= caret && caret - origin <= 2 * kFieldLineReach ? origin
                                                                                : caret - std::min(caret, kFieldLineReach);
        size_t to = caret + kFieldLineReach;
        std::unique_ptr<LaidOutText> line;
        Widening widening;
        for (;;) {
            line = LaidOutText::line(cr, m_text, source, from, to);
            if (!line->layout().valid()) {
                break;
            }
            widening.laidOut(*line, area.width);
            if (widening.mayWiden(true) && widens(*line, true) && reach(*line, true) < area.width) {
                from = line->from() - std::min(line->from(), std::max(kFieldLineReach, caret - line->from()));
                widening.widen(true);
            } else if (widening.mayWiden(false) && widens(*line, false) && reach(*line, false) < area.width) {
                to = line->to() + std::max(kFieldLineReach, line->to() - caret);
                widening.widen(false);
            } else {
                break;
            }
        }
        m_laidShort = widening.stopped();
        // The shift carried to the new line through a place both lines hold (the old one's start or the new
        // one's), which stays where it was drawn. Where none is, the caret went out of sight (End, Home, a long
        // paste): it shows at the edge it went out by, on the side of the text's end when it moved toward it.
        std::optional<size_t> place;
        if (origin >= line->from() && origin <= line->to() && (sameText || origin <= caret)) {
            place = origin;
        } else if (sameText && line->from() >= old->from() && line->from() <= old->to()) {
            place = line->from();
        }
        if (place) {
            shift += line->caretX(*place) - (old ? old->caretX(*place) : 0.0);
        } else {
            const double left = fieldCaretLeft(*line, caret, size);
            shift = (caret >= origin) != rtl ? left - room : left;
        }
        m_laidOut = std::move(line);
        m_laidOutEditing = true;
    }
    const LaidOutText &line = *m_laidOut;
    const double caretLeft = fieldCaretLeft(line, caret, size);
    shift = std::clamp(shift, caretLeft - room, caretLeft);
    // No further than the text's ends: its start at the field's edge on its side, its end with the caret
    // beside it at the other; a text narrower than the field stays at its start's edge.
    const double width = line.layout().textWidth();
    double lowest = -HUGE_VAL;
    double highest = HUGE_VAL;
    if (!rtl) {
        lowest = line.from() == 0 ? 0.0 : lowest;
        highest = line.to() == size ? std::max(lowest, width - room) : highest;
    } else {
        highest = line.from() == 0 ? width - area.width : highest;
        lowest = line.to() == size ? std::min(highest, -kFieldCaretWidth) : lowest;
    }
    m_shift = m_laidShift = std::clamp(shift, lowest, highest);
    return line;
}

namespace {

// How near an end where a stretch was cut a step is not sure: a few clusters of any script.
constexpr size_t kNearCut = 64;

// Left or Right from the caret at `at` (in `shown`, the stretch the field shows) as drawn. Over a stretch cut
// from a longer text, a step is not sure where it leaves the stretch, nor where it starts or lands near a cut
// end: where things are drawn there hangs on where the cut fell (in a Hebrew word, 3 KB of Latin and a Hebrew
// word, the Latin's last letter is drawn beside the first word, but a stretch's last letter of it is drawn
// there instead). Such a step is taken again over a stretch twice as wide each side of the caret, up to
// kFieldWidestReach; past that the widest's answer stands (leaving it, the caret stays). At the text's own
// edge as drawn the caret stays.
size_t stepAsDrawn(const std::string &text, const LaidOutText &shown, size_t at, bool right)
{
    using text::BoxLayout;
    const size_t size = text.size();
    // The text's start is drawn at the right of a right-to-left paragraph.
    const bool towardStart = right == runsRightToLeft(shown);
    if ((at == 0 && towardStart) || (at == size && !towardStart))
        return at;
    // Whether the bytes from `a` to `b` come near an end where `line` was cut.
    const auto nearCut = [&](const LaidOutText &line, size_t a, size_t b) {
        return (line.from() > 0 && std::min(a, b) < line.from() + kNearCut) ||
               (line.to() < size && std::max(a, b) + kNearCut > line.to());
    };
    const LaidOutText *line = &shown;
    std::unique_ptr<LaidOutText> wider;
    for (;;) {
        const size_t to = line->caretBeside(text, at, right);
        const bool leaves = to == BoxLayout::kBeforeText || to == BoxLayout::kPastText;
        // A line with nothing right to left in it is drawn in the order of its bytes, cut or not.
        if (!leaves && (line->layout().leftToRightOnly() || !nearCut(*line, at, to)))
            return to;
        const size_t reach = 2 * std::max({at - line->from(), line->to() - at, kFieldLineReach});
        if ((line->from() == 0 && line->to() == size) || reach > kFieldWidestReach)
            return leaves ? at : to;
        wider = LaidOutText::line(nullptr, text, shown.source(), at - std::min(at, reach), at + reach);
        line = wider.get();
    }
}

} // namespace

const LaidOutText *TextField::editedLineShown()
{
    if (!isFirstResponder() || m_text.empty()) {
        return nullptr;
    }
    const LaidOutText &line = laidOut(nullptr, editingRectForBounds(Rect{0, 0, frame().width, frame().height}), true);
    const size_t caret = m_selection.caretAt();
    // A line break set by program shows the first line only: no step over it is as drawn.
    if (!line.layout().valid() || line.layout().cut() || caret < line.from() || caret > line.to()) {
        return nullptr;
    }
    return &line;
}

std::optional<size_t> TextField::editorCaretBeside(size_t at, bool right)
{
    const LaidOutText *shown = editedLineShown();
    if (!shown || at != m_selection.caretAt()) {
        return std::nullopt;
    }
    return stepAsDrawn(m_text, *shown, at, right);
}

std::optional<size_t> TextField::editorEndBeside(size_t start, size_t end, bool right)
{
    const LaidOutText *shown = editedLineShown();
    if (!shown) {
        return std::nullopt;
    }
    // Where each end is drawn, from the left: one outside the stretch lies on the side of the text's start or
    // of its end.
    const bool rtl = runsRightToLeft(*shown);
    const auto place = [&](size_t offset) {
        if (offset < shown->from() || offset > shown->to()) {
            return (offset < shown->from()) != rtl ? -HUGE_VAL : HUGE_VAL;
        }
        return shown->caretX(offset);
    };
    const double first = place(start);
    const double last = place(end);
    if (first == last) {
        return std::nullopt;
    }
    return (last > first) == right ? end : start;
}

size_t TextField::indexAt(const Point &point)
{
    if (m_text.empty()) {
        return 0;
    }
    const Rect bounds{0, 0, frame().width, frame().height};
    const bool editing = isFirstResponder();
    const Rect area = editing ? editingRectForBounds(bounds) : textRectForBounds(bounds);
    // Laid out as draw lays it out: the head in the text box, or while editing one line slid by the shift.
    const LaidOutText &laid = laidOut(nullptr, area, editing);
    const double x = point.x - area.x + (editing ? m_shift : 0.0);
    return laid.textOffset(laid.layout().indexAt(x, point.y - area.y));
}

void TextField::draw(cairo_t *cr, float width, float height)
{
    const Rect bounds{0, 0, width, height};
    const bool editing = isFirstResponder();
    const Rect area = editing ? editingRectForBounds(bounds) : textRectForBounds(bounds);
    const LaidOutText &laid = laidOut(cr, area, editing);
    if (!editing) {
        laid.layout().draw(cr, area.x, area.y);
        return;
    }
    // While editing, the caret stays in view: a text wider than the field slides under a clip instead of
    // losing its end to an ellipsis, as far as the caret needs and no further than its ends.
    const double caretLeft = m_text.empty() ? 0.0 : fieldCaretLeft(laid, m_selection.caretAt(), m_text.size());
    const double left = area.x - m_shift;
    cairo_save(cr);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    if (!m_selection.isEmpty()) {
        cairo_set_source_rgba(cr, kSelectionColor.r, kSelectionColor.g, kSelectionColor.b, kSelectionColor.a);
        for (const text::BoxLayout::Area &a :
             laid.layout().selection(laid.shownOffset(m_selection.start()), laid.shownOffset(m_selection.end()))) {
            cairo_rectangle(cr, left + a.x, area.y + a.y, a.width, a.height);
        }
        cairo_fill(cr);
    }
    laid.layout().draw(cr, left, area.y);
    if (m_selection.isEmpty()) {
        const double caretHeight = std::min(static_cast<double>(area.height), m_fontSize * 1.25);
        cairo_set_source_rgba(cr, kCaretColor.r, kCaretColor.g, kCaretColor.b, kCaretColor.a);
        cairo_rectangle(cr, left + caretLeft, area.y + (area.height - caretHeight) / 2, kFieldCaretWidth, caretHeight);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace ui
} // namespace host

namespace host {
namespace ui {

bool TextField::canPerformAction(const std::string &action) const
{
    if (action == "copy:" || action == "cut:") {
        return !m_text.empty() && !m_secure;
    }
    if (action == "paste:") {
        return true;
    }
    if (action == "select:" || action == "selectAll:") {
        return !m_text.empty();
    }
    return false;
}

} // namespace ui
} // namespace host
