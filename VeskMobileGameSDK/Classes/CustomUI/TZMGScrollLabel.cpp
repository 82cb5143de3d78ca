/*
 * Scrolls a long text by redrawing it at a moving offset. updateLabel measures the text and starts
 * a repeating timer whose ticks only ask for a redraw; drawRect then moves the offset and draw
 * paints the text there. Leaving the window or being destroyed ends the timer.
 */
#include "CustomUI/TZMGScrollLabel.h"

#include "dispatch/Timer.h"
#include "text/TextDrawing.h"

#include <limits>

std::shared_ptr<TZMGScrollLabel> TZMGScrollLabel::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZMGScrollLabel>(new TZMGScrollLabel(frame));
}

TZMGScrollLabel::TZMGScrollLabel(const host::ui::Rect &frame) : host::ui::Label(std::string(), frame), m_sFrame(frame)
{
}

TZMGScrollLabel::~TZMGScrollLabel()
{
    stopRepeating();
}

void TZMGScrollLabel::updateLabel()
{
    // Measured until a positive width is found, then kept, so a later text or font does not change
    // the scroll range.
    if (m_max <= 0) {
        m_max = sizeThatFits(std::numeric_limits<float>::max()).x;
    }
    if (m_max < m_sFrame.width) {
        return;
    }
    setNeedsDisplay();
    if (m_timer) {
        return;
    }
    // The label owns the timer, so the timer's closure must not own the label in return.
    std::weak_ptr<host::ui::View> weak = weak_from_this();
    m_timer = host::Timer::schedule(kStepSeconds, true, [weak](host::Timer &timer) {
        auto self = std::static_pointer_cast<TZMGScrollLabel>(weak.lock());
        if (!self) {
            timer.invalidate();
            return;
        }
        self->setNeedsDisplay();
    });
}

void TZMGScrollLabel::didMoveToWindow()
{
    // A label off screen stops asking for redraws: nothing shows them, and the repeating step would
    // otherwise run for the rest of the process. Back on a window it waits for the owner's next
    // updateLabel.
    if (!window()) {
        stopRepeating();
    }
}

void TZMGScrollLabel::stopRepeating()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

void TZMGScrollLabel::drawRect(const host::ui::Rect &)
{
    m_num -= 1;
    m_drawn = m_num;
    // With a measured width of 400, -401 is still drawn, then the next drawing comes in from the
    // right at 399.
    if (m_num < -m_max) {
        m_num = m_max;
    }
}

void TZMGScrollLabel::draw(cairo_t *cr, float, float)
{
    host::text::TextStyle style;
    style.family = fontFamily();
    style.size = fontSize();
    style.bold = isBold();
    style.r = m_red;
    style.g = m_green;
    style.b = m_blue;
    style.a = 1.0f;
    host::text::drawText(cr, text(), m_drawn, 0, kDrawWidth, m_sFrame.height, style);
}
