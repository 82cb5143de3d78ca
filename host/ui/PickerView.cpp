/*
 * Turns touches into whole-row moves of a wheel and paints the rows around the selected one. Rows
 * reach it through reloadAllComponents, which copies the titles into m_titles; from then on
 * drawing, bounds checks and touches use that copy and ask nobody. A touch is followed from begin
 * to end, and only its end picks a row and passes it to scrollToRow. That goes through selectRow,
 * the step that checks the range and moves m_selected, before the delegate hears of it.
 */
#include "ui/PickerView.h"

#include "text/TextDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace host {
namespace ui {

namespace {

// A finger that moves less than this is a tap.
const float kTapSlop = 6.0f;

} // namespace

std::shared_ptr<PickerView> PickerView::create(const Rect &frame)
{
    return std::shared_ptr<PickerView>(new PickerView(frame));
}

PickerView::PickerView(const Rect &frame)
    : View(Rect{frame.x, frame.y, frame.width, kStandardHeight})
{
}

bool PickerView::isKindOfClass(const std::string &className) const
{
    return className == "PickerView" || View::isKindOfClass(className);
}

Rect PickerView::constrainFrame(const Rect &frame) const
{
    return Rect{frame.x, frame.y, frame.width, kStandardHeight};
}

// Loads nothing by itself: the rows change at the next reloadAllComponents.
void PickerView::setDataSource(const std::weak_ptr<PickerViewDataSource> &dataSource)
{
    m_dataSource = dataSource;
}

void PickerView::setDelegate(const std::weak_ptr<PickerViewDelegate> &delegate)
{
    m_delegate = delegate;
}

void PickerView::reloadAllComponents()
{
    // Emptied before the source is asked, so numberOfRows() is 0 if the source looks at the picker
    // during its answer, and grows row by row while the delegate gives titles.
    m_titles.clear();
    const std::shared_ptr<PickerViewDataSource> source = m_dataSource.lock();
    const int rows = source ? std::max(0, source->numberOfRowsInPickerView(*this)) : 0;
    const std::shared_ptr<PickerViewDelegate> delegate = m_delegate.lock();
    for (int row = 0; row < rows; ++row) {
        m_titles.push_back(delegate ? delegate->titleForRow(*this, row) : std::string());
    }
    // With 5 rows a selection of 7 becomes 4, and -1 becomes 0. No rows is a case apart because
    // std::clamp must not get an upper bound (-1) below its lower one (0).
    m_selected = rows == 0 ? -1 : std::clamp(m_selected, 0, rows - 1);
    setNeedsDisplay();
}

std::string PickerView::titleForRow(int row) const
{
    return row >= 0 && row < numberOfRows() ? m_titles[static_cast<size_t>(row)] : std::string();
}

bool PickerView::selectRow(int row, bool animated)
{
    (void)animated;
    if (row < 0 || row >= numberOfRows()) {
        return false;
    }
    m_selected = row;
    setNeedsDisplay();
    return true;
}

// Tells the delegate even when the row was already the selected one; touchesEnded filters that
// case out itself. The selection has moved by the time the delegate is called, so selectedRow()
// gives it the new row. shared_from_this needs a picker owned by a shared_ptr, as create returns.
bool PickerView::scrollToRow(int row)
{
    if (!selectRow(row, true)) {
        return false;
    }
    // The delegate may drop the picker from its tree while it hears of the row.
    const std::shared_ptr<View> keep = shared_from_this();
    if (const std::shared_ptr<PickerViewDelegate> delegate = m_delegate.lock()) {
        delegate->didSelectRow(*this, row);
    }
    return true;
}

void PickerView::setShowsSelectionIndicator(bool shows)
{
    m_showsIndicator = shows;
    setNeedsDisplay();
}

void PickerView::touchesBegan(const std::vector<Touch> &touches)
{
    // A begin with several touches leaves the tracking as it was.
    if (touches.size() != 1) {
        return;
    }
    m_tracking = true;
    m_touchStart = touches.front().location;
    m_dragged = 0;
}

void PickerView::touchesMoved(const std::vector<Touch> &touches)
{
    if (m_tracking && !touches.empty()) {
        m_dragged = touches.front().location.y - m_touchStart.y;
    }
}

// Picks the target from the start and end points alone. Leaving early when there are no rows also
// keeps the clamp below from getting an upper bound of -1.
void PickerView::touchesEnded(const std::vector<Touch> &touches)
{
    if (!m_tracking || touches.empty() || numberOfRows() == 0) {
        m_tracking = false;
        return;
    }
    m_tracking = false;
    const Point end = touches.front().location;
    const float dy = end.y - m_touchStart.y;
    int target = m_selected;
    // Both axes must stay under the slop: a sideways swipe is no tap, and with little vertical
    // movement it rounds to no turn at all.
    if (std::fabs(dy) < kTapSlop && std::fabs(end.x - m_touchStart.x) < kTapSlop) {
        // A tap: the row under the finger, counted from the middle row.
        const float y = convertFromWindow(end).y;
        // In a picker 216 high the centre is at 108: a tap at y 150 gives 42 / 32 = 1.3, so one
        // row down; a tap at 100 rounds to 0 and changes nothing.
        target += static_cast<int>(std::lround((y - frame().height / 2) / kRowHeight));
    } else {
        // Dragging down brings the rows above into the middle.
        target -= static_cast<int>(std::lround(dy / kRowHeight));
    }
    // A long drag stops at the first or last row. From row 1, dragging down 100 points gives 1 - 3
    // = -2, which becomes 0.
    target = std::clamp(target, 0, numberOfRows() - 1);
    if (target != m_selected) {
        scrollToRow(target);
    }
}

void PickerView::touchesCancelled(const std::vector<Touch> &)
{
    m_tracking = false;
}

void PickerView::draw(cairo_t *cr, float width, float height)
{
    const double middle = (height - kRowHeight) / 2.0;
    if (m_showsIndicator) {
        cairo_set_source_rgba(cr, 0.78, 0.78, 0.8, 1);
        cairo_set_line_width(cr, 1);
        // The half point centres a line of width 1 on a whole unit, which keeps it sharp at a
        // scale of one.
        for (double y : {middle + 0.5, middle + kRowHeight - 0.5}) {
            cairo_move_to(cr, 0, y);
            cairo_line_to(cr, width, y);
        }
        cairo_stroke(cr);
    }
    if (m_selected < 0) {
        return;
    }
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    // At the standard height middle is 92, so reach is ceil(2.875) = 3. The outermost rows start
    // at 92 - 96 = -4 and are partly cut, which is why the clip is set first.
    const int reach = static_cast<int>(std::ceil(middle / kRowHeight));
    for (int offset = -reach; offset <= reach; ++offset) {
        const int row = m_selected + offset;
        if (row < 0 || row >= numberOfRows()) {
            continue;
        }
        text::TextStyle style;
        style.size = offset == 0 ? 20.0f : 18.0f;
        style.alignment = text::Alignment::Center;
        // Rows further from the middle fade, as on a turned wheel.
        const float shade = offset == 0 ? 0.0f : std::min(0.75f, 0.35f + 0.12f * std::abs(offset));
        style.r = style.g = style.b = shade;
        text::drawText(cr, m_titles[static_cast<size_t>(row)], 8, middle + offset * kRowHeight, width - 16,
                       kRowHeight, style);
    }
    cairo_restore(cr);
}

} // namespace ui
} // namespace host
