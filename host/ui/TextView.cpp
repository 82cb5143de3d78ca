#include "ui/TextView.h"

#include "dispatch/NotificationCenter.h"
#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>

namespace host {
namespace ui {

namespace {

// The text's box: the view inset 8 points.
constexpr float kTextInset = 8.0f;
// How much of a long text the view lays out at least: its head, as much more as the box shows.
constexpr size_t kViewHeadBytes = 8192;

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
    return std::shared_ptr<TextView>(new TextView(frame));
}

TextView::TextView(const Rect &frame)
    : View(frame)
{
    setBackgroundColor(Color::white());
}

bool TextView::isKindOfClass(const std::string &className) const
{
    return className == "TextView" || View::isKindOfClass(className);
}

void TextView::setText(const std::string &text)
{
    m_text = text;
    ++m_textVersion;
    m_selection.collapse(m_text.size());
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
    if (!m_shouldChange) {
        return true;
    }
    const ShouldChangeHandler handler = m_shouldChange; // the handler may replace itself
    return handler(*this, replacement);
}

void TextView::editorTextChanged(size_t, size_t, size_t)
{
    NotificationCenter::defaultCenter().postNotification(UITextViewTextDidChangeNotification, this);
}

void TextView::editorSelectionChanged()
{
    setNeedsDisplay();
}

bool TextView::becomeFirstResponder()
{
    if (isFirstResponder()) {
        return true;
    }
    // An observer may drop the last other reference to this view.
    const std::shared_ptr<View> keep = shared_from_this();
    if (!View::becomeFirstResponder() || !isFirstResponder()) {
        return false;
    }
    m_selection.collapse(m_text.size());
    NotificationCenter::defaultCenter().postNotification(UITextViewTextDidBeginEditingNotification, this);
    return true;
}

bool TextView::resignFirstResponder()
{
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

const LaidOutText &TextView::laidOut(cairo_t *cr, float width, float height)
{
    LaidOutText::Source source;
    source.version = m_textVersion;
    source.style = viewStyle(*this);
    source.width = width - 2 * kTextInset;
    source.height = height - 2 * kTextInset;
    if (!m_laidOut || !m_laidOut->keeps(cr, m_text, source)) {
        m_laidOut = LaidOutText::head(cr, m_text, source, kViewHeadBytes);
    }
    return *m_laidOut;
}

size_t TextView::indexAt(const Point &point)
{
    const LaidOutText &laid = laidOut(nullptr, frame().width, frame().height);
    const text::BoxLayout &layout = laid.layout();
    const double x = point.x - kTextInset;
    const double y = point.y - kTextInset;
    // Below the last line is past the text.
    double endY = 0;
    double endHeight = 0;
    if (!laid.caret(laid.to(), nullptr, &endY, &endHeight) || y >= endY + endHeight) {
        return m_text.size();
    }
    return laid.textOffset(layout.indexAt(x, y));
}

void TextView::touchesEnded(const std::vector<Touch> &touches)
{
    if (touches.empty()) {
        return;
    }
    const Point point = convertFromWindow(touches.front().location);
    if (!pointInside(point)) {
        return;
    }
    // Where the click lands on the text as it stands now: the screen may move the view as it begins.
    const size_t at = indexAt(point);
    const uint64_t version = m_textVersion;
    const std::shared_ptr<View> keep = shared_from_this();
    if (becomeFirstResponderFromClick() && isFirstResponder() && version == m_textVersion) {
        m_selection.collapse(at);
        setNeedsDisplay();
    }
}

void TextView::draw(cairo_t *cr, float width, float height)
{
    const double boxWidth = width - 2 * kTextInset;
    const double boxHeight = height - 2 * kTextInset;
    const LaidOutText &laid = laidOut(cr, width, height);
    const text::BoxLayout &layout = laid.layout();
    const bool editing = isFirstResponder();
    if (editing && !m_selection.isEmpty()) {
        cairo_save(cr);
        cairo_rectangle(cr, kTextInset, kTextInset, boxWidth, boxHeight);
        cairo_clip(cr);
        cairo_set_source_rgba(cr, kSelectionColor.r, kSelectionColor.g, kSelectionColor.b, kSelectionColor.a);
        for (const text::BoxLayout::Area &a :
             layout.selection(laid.shownOffset(m_selection.start()), laid.shownOffset(m_selection.end()))) {
            cairo_rectangle(cr, kTextInset + a.x, kTextInset + a.y, a.width, a.height);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    }
    layout.draw(cr, kTextInset, kTextInset);
    if (!editing || !m_selection.isEmpty())
        return;
    // The caret shows which view takes the keys, where its line is drawn.
    double x = 0, y = 0, h = 0;
    if (!laid.caret(m_selection.caretAt(), &x, &y, &h))
        return;
    x += kTextInset;
    y += kTextInset;
    const double bottom = std::min(y + h, static_cast<double>(height) - kTextInset);
    if (bottom <= y)
        return;
    cairo_set_source_rgba(cr, kCaretColor.r, kCaretColor.g, kCaretColor.b, kCaretColor.a);
    cairo_rectangle(cr, std::min(x, static_cast<double>(width) - 10), y, 2.0, bottom - y);
    cairo_fill(cr);
}

} // namespace ui
} // namespace host
