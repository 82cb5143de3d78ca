/*
 * Draws the attributed runs after the base label's own pass, so they land on top; with none set,
 * only that pass runs.
 */
#include "CustomUI/TZMGCustomLabel.h"

std::shared_ptr<TZMGCustomLabel> TZMGCustomLabel::initWithFrame(const host::ui::Rect &frame)
{
    return std::shared_ptr<TZMGCustomLabel>(new TZMGCustomLabel(frame));
}

void TZMGCustomLabel::draw(cairo_t *cr, float width, float height)
{
    host::ui::Label::draw(cr, width, height);
    if (m_attString) {
        host::text::drawRuns(cr, *m_attString, 0, 0, width, height);
    }
}
