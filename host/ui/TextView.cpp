/*
 * Edits, scrolls and draws a multi-line text inside an inset box. The keys go through a TextEditor
 * made for each call over the view's text, version and selection, and the editor methods here
 * answer its questions and keep the layouts in step. Drawing and hit testing take one of two
 * paths, chosen by showsHead(): a layout of the text's head, or m_scrolled, which is settled for
 * the current size before it is scrolled, asked or drawn. m_textVersion ties the text to the
 * selection's marks and to the layouts, so it has to change with the text. Touches either drag the
 * text or, when lifted as a tap, begin editing and place the caret.
 */
#include "ui/TextView.h"

#include "dispatch/NotificationCenter.h"
#include "text/TextBoundaries.h"
#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace host {
namespace ui {

namespace {

// The text's box: the view inset 8 points.
constexpr float kTextInset = 8.0f;
// How much of a long text the view lays out at least: its head, as much more as the box shows.
constexpr size_t kViewHeadBytes = 8192;
// Points a finger may wander before a touch counts as a drag rather than a tap, as over a scroll view.
constexpr float kTapSlop = 8.0f;

text::TextStyle viewStyle(const TextView &view)
{
    text::TextStyle style;
    style.family = view.fontFamily();
    style.size = view.fontSize();
    style.r = view.textColor().r;
    style.g = view.textColor().g;
    style.b = view.textColor().b;
    style.a = view.textColor().a;
    style.lines = 0;
    style.top = true;
    return style;
}

} // namespace

std::shared_ptr<TextView> TextView::create(const Rect &frame)
{
    // becomeFirstResponder and touchesEnded call shared_from_this, which needs a shared_ptr to own
    // the view already.
    return std::shared_ptr<TextView>(new TextView(frame));
}

TextView::TextView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(Color::white());
    // The head layout is given the same m_directions, so both ways of drawing work from one set.
    m_scrolled.setDirections(&m_directions);
}

bool TextView::isKindOfClass(const std::string &className) const
{
    return className == "TextView" || View::isKindOfClass(className);
}

void TextView::setText(const std::string &text)
{
    m_text = text;
    // The selection's marks are kept by version: without a new number, the next count would go on
    // from boundaries of the old text.
    ++m_textVersion;
    m_selection.collapse(m_text.size());
    // What was learned of the old text goes with it. Unlike an edit through the editor, this asks
    // no should-change handler and posts no notification.
    m_directions.clear();
    m_scrolled.reset();
    if (isFirstResponder()) {
        m_scrolled.revealCaret();
    }
    setNeedsDisplay();
}

TextRange TextView::selectedRange() const
{
    return m_selection.range(m_text, m_textVersion);
}

void TextView::setSelectedRange(const TextRange &range)
{
    m_selection.setRange(m_text, m_textVersion, range);
    setNeedsDisplay();
}

// No layout is dropped here: the new style reaches them through source(), which reads the font and
// color anew each time.
void TextView::setFont(const std::string &family, float size)
{
    m_family = family;
    m_fontSize = size;
    setNeedsDisplay();
}

void TextView::setTextColor(const Color &color)
{
    m_textColor = color;
    setNeedsDisplay();
}

bool TextView::canPerformAction(const std::string &action) const
{
    // These depend on there being text, not on a selection; paste is offered without looking at
    // the clipboard.
    if (action == "copy:" || action == "cut:" || action == "select:" || action == "selectAll:") {
        return !m_text.empty();
    }
    return action == "paste:";
}

TextEditor TextView::editor()
{
    return TextEditor(*this, *this, m_text, m_textVersion, m_selection, false, TextSelection::Step::Cluster);
}

bool TextView::editorShouldChange(size_t, size_t, const std::string &replacement)
{
    // Without a handler every change is allowed. The handler is given the replacement only, not
    // the range.
    if (!m_shouldChange) {
        return true;
    }
    const ShouldChangeHandler handler = m_shouldChange; // the handler may replace itself
    return handler(*this, replacement);
}

void TextView::editorTextChanged(size_t start, size_t end, size_t inserted)
{
    // The directions and the lines are brought up to date before the notification, since an
    // observer may read or change the view.
    m_directions.edited(m_text, start, end, inserted);
    m_scrolled.edited(start, end, inserted, m_text.size(), m_textVersion);
    NotificationCenter::defaultCenter().postNotification(UITextViewTextDidChangeNotification, this);
}

void TextView::editorSelectionChanged()
{
    m_scrolled.revealCaret();
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    // An observer may drop the last other reference to this view.
    const std::shared_ptr<View> keep = shared_from_this();
    // The status is asked again because it may be lost while it is being taken, even if the base
    // call answers true.
    if (!View::becomeFirstResponder() || !isFirstResponder()) {
        return false;
    }
    // Editing starts with the caret at the end; a click moves it afterwards, in touchesEnded. The
    // notification comes last, so what an observer selects is not overwritten here.
    m_selection.collapse(m_text.size());
    m_scrolled.revealCaret();
    setNeedsDisplay();
    NotificationCenter::defaultCenter().postNotification(UITextViewTextDidBeginEditingNotification, this);
    return true;
}

bool TextView::resignFirstResponder()
{
    // Read before the base call, which may end the status. A view that was not editing keeps a
    // selection set from outside.
    const bool wasEditing = isFirstResponder();
    if (!View::resignFirstResponder()) {
        return false;
    }
    if (wasEditing) {
        m_selection.collapse(m_text.size());
    }
    return true;
}

void TextView::insertText(const std::string &text)
{
    // Empty text is dropped here, so it does not replace a selection.
    if (!text.empty()) {
        editor().replaceSelection(text);
    }
}

void TextView::deleteBackward()
{
    editor().deleteBackward();
}

void TextView::deleteForward()
{
    editor().deleteForward();
}

void TextView::moveCaret(CaretMove move, bool extend)
{
    editor().moveCaret(move, extend);
}

void TextView::selectAll()
{
    editor().selectAll();
}

void TextView::copy()
{
    editor().copy();
}

void TextView::cut()
{
    editor().cut();
}

void TextView::paste()
{
    editor().paste();
}

void TextView::editorPasteText(const std::string &text)
{
    editor().replaceSelection(text);
}

const ScrolledText *TextView::editedLines()
{
    const Rect &f = frame();
    // Written as "not greater" so that a NaN size fails too. A box of 16 points or less has no
    // room between its insets, and without lines the two callers below answer nullopt.
    if (!isFirstResponder() || !(f.width > 2 * kTextInset) || !(f.height > 2 * kTextInset)) {
        return nullptr;
    }
    return &scrolled(nullptr, f.width, f.height);
}

std::optional<size_t> TextView::editorCaretBeside(size_t at, bool right)
{
    const ScrolledText *lines = editedLines();
    return lines ? lines->caretBeside(m_text, at, right) : std::nullopt;
}

std::optional<size_t> TextView::editorEndBeside(size_t start, size_t end, bool right)
{
    const ScrolledText *lines = editedLines();
    return lines ? lines->endBeside(start, end, right) : std::nullopt;
}

LaidOutText::Source TextView::source(float width, float height) const
{
    LaidOutText::Source source;
    source.version = m_textVersion;
    source.style = viewStyle(*this);
    // Both insets come off: a view 320 points wide lays its lines out 304 wide.
    source.width = width - 2 * kTextInset;
    source.height = height - 2 * kTextInset;
    return source;
}

const LaidOutText &TextView::laidOut(cairo_t *cr, float width, float height)
{
    const LaidOutText::Source shown = source(width, height);
    // The kept layout serves again only while it fits the text, version, style and size, and the
    // paragraph directions it was made with; the null test must come first.
    if (!m_laidOut || !m_laidOut->keeps(cr, m_text, shown) || !m_laidOut->directionsHold(m_text, m_directions)) {
        m_laidOut = LaidOutText::head(cr, m_text, shown, kViewHeadBytes, &m_directions);
    }
    return *m_laidOut;
}

const ScrolledText &TextView::scrolled(cairo_t *cr, float width, float height, bool asDrawn)
{
    // With `asDrawn` no caret is passed on even while editing, as a hit test needs the lines where
    // they stand on the screen. The reference returned is to m_scrolled itself, so a later call
    // changes what it shows.
    const bool caret = isFirstResponder() && !asDrawn;
    m_scrolled.settle(cr, m_text, source(width, height), height - 2 * kTextInset,
                      caret ? std::optional<size_t>(m_selection.caretAt()) : std::nullopt);
    return m_scrolled;
}

size_t TextView::indexAt(const Point &point)
{
    const double x = point.x - kTextInset;
    const double y = point.y - kTextInset;
    if (!showsHead()) {
        // On the line drawn there: one cut by the box's edge counts, what lies under the inset does not.
        const double box = frame().height - 2 * kTextInset;
        // In a view 100 points high the box is 84, so a point at 95 lies at 87 and is held at
        // 83.99, on the last visible line. The inner max keeps the bounds in order for a tiny
        // view, as clamp requires.
        return scrolled(nullptr, frame().width, frame().height, true)
            .indexAt(x, std::clamp(y, 0.0, std::max(0.0, box - 0.01)));
    }
    const LaidOutText &laid = laidOut(nullptr, frame().width, frame().height);
    // Below the last line is past the text.
    double endY = 0;
    double endHeight = 0;
    // A point below the laid-out lines gives the whole text's end, even where the head is only
    // part of it.
    if (!laid.caret(laid.to(), nullptr, &endY, &endHeight) || y >= endY + endHeight) {
        return m_text.size();
    }
    return laid.textOffset(laid.layout().indexAt(x, y));
}

void TextView::touchesBegan(const std::vector<Touch> &touches)
{
    if (touches.empty()) {
        return;
    }
    // One touch is followed by its id; others are ignored until it ends or is cancelled.
    m_touchId = touches.front().id;
    m_touchStartY = m_touchLastY = convertFromWindow(touches.front().location).y;
    m_dragging = false;
}

void TextView::touchesMoved(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (touch.id != m_touchId) {
            continue;
        }
        const float y = convertFromWindow(touch.location).y;
        // Only the start of a drag is held to the slop: once dragging, the finger may come back
        // near its start and still scroll.
        if (!m_dragging && std::fabs(y - m_touchStartY) < kTapSlop) {
            continue;
        }
        if (!m_dragging) {
            m_dragging = true;
            // The first step counts from where the finger came down, so the slop is not lost: from
            // 100 to 88 scrolls by 12.
            m_touchLastY = m_touchStartY;
        }
        // The text follows the finger.
        const Rect &f = frame();
        if (f.width > 0 && f.height > 2 * kTextInset) {
            // Called for its effect: the lines are settled for the current text and size before
            // they are scrolled.
            scrolled(nullptr, f.width, f.height);
            if (m_scrolled.scrollBy(m_text, m_touchLastY - y)) {
                setNeedsDisplay();
            }
        }
        // Kept up even when nothing could scroll, so that turning back at an edge moves the text
        // at once.
        m_touchLastY = y;
    }
}

void TextView::touchesCancelled(const std::vector<Touch> &touches)
{
    for (const Touch &touch : touches) {
        if (touch.id == m_touchId) {
            // -1 stands for no touch being followed.
            m_touchId = -1;
            m_dragging = false;
        }
    }
}

void TextView::touchesEnded(const std::vector<Touch> &touches)
{
    const auto touch = std::find_if(touches.begin(), touches.end(), [this](const Touch &t) { return t.id == m_touchId; });
    if (touch == touches.end()) {
        return;
    }
    m_touchId = -1;
    // Reads and clears the flag in one go; the end of a drag places no caret.
    if (std::exchange(m_dragging, false)) {
        return;
    }
    const Point point = convertFromWindow(touch->location);
    if (!pointInside(point)) {
        return;
    }
    // Where the click lands on the text as it stands now: the screen may move the view as it begins. On a
    // caret stop: a piece of a long run is drawn in smaller pieces than the keys step over.
    const size_t at = text::caretPositionAtOrBefore(m_text, indexAt(point));
    const uint64_t version = m_textVersion;
    const std::shared_ptr<View> keep = shared_from_this();
    // Observers of the begin-editing notification may set another text or take the keys away. `at`
    // is an offset into the old text, so it is used only while the version is unchanged.
    if (becomeFirstResponderFromClick() && isFirstResponder() && version == m_textVersion) {
        m_selection.collapse(at);
        editorSelectionChanged();
    }
}

bool TextView::scrollWheel(const Point &, float, float notchesY)
{
    const Rect &f = frame();
    if (notchesY == 0 || !(f.width > 0) || !(f.height > 2 * kTextInset)) {
        return false;
    }
    scrolled(nullptr, f.width, f.height);
    // False when the text did not move, as at an edge, so the caller can tell the wheel was not
    // used.
    if (!m_scrolled.scrollBy(m_text, notchesY * kWheelNotch)) {
        return false;
    }
    setNeedsDisplay();
    return true;
}

void TextView::draw(cairo_t *cr, float width, float height)
{
    // This path draws the text alone, without selection or caret.
    if (showsHead()) {
        laidOut(cr, width, height).layout().draw(cr, kTextInset, kTextInset);
        return;
    }
    const double boxWidth = width - 2 * kTextInset;
    const double boxHeight = height - 2 * kTextInset;
    const ScrolledText &shown = scrolled(cr, width, height);
    const bool editing = isFirstResponder();
    cairo_save(cr);
    // Clipped to the box, so a line cut by its edge does not run into the inset.
    cairo_rectangle(cr, kTextInset, kTextInset, boxWidth, boxHeight);
    cairo_clip(cr);
    if (editing && !m_selection.isEmpty()) {
        cairo_set_source_rgba(cr, kSelectionColor.r, kSelectionColor.g, kSelectionColor.b, kSelectionColor.a);
        for (const text::BoxLayout::Area &a : shown.selection(m_selection.start(), m_selection.end())) {
            cairo_rectangle(cr, kTextInset + a.x, kTextInset + a.y, a.width, a.height);
        }
        // The areas are filled as one path beneath the text: with cairo's default winding rule,
        // overlapping ones do not darken the translucent color twice.
        cairo_fill(cr);
    }
    shown.draw(cr, kTextInset, kTextInset, boxHeight);
    // The caret shows which view takes the keys, where its line is drawn.
    double x = 0, y = 0, h = 0;
    if (editing && m_selection.isEmpty() && shown.caret(m_selection.caretAt(), &x, &y, &h)) {
        cairo_set_source_rgba(cr, kCaretColor.r, kCaretColor.g, kCaretColor.b, kCaretColor.a);
        // Held inside the clip at the right: in a view 320 wide the caret starts at 310 at most
        // and ends at 312, the box's edge.
        cairo_rectangle(cr, std::min(kTextInset + x, static_cast<double>(width) - 10), kTextInset + y, 2.0, h);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace ui
} // namespace host
