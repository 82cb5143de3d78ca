// A label that draws an attributed string (runs of text in their own fonts and colours) over its
// ordinary text, from its top-left, wrapped within its bounds.
#pragma once

#include "text/TextDrawing.h"
#include "ui/View.h"

#include <optional>
#include <vector>

class TZMGCustomLabel : public host::ui::Label
{
public:
    using AttributedString = std::vector<host::text::TextRun>;

    static std::shared_ptr<TZMGCustomLabel> initWithFrame(const host::ui::Rect &frame);

    const std::optional<AttributedString> &attString() const { return m_attString; }
    // Kept for the next drawing; no drawing is asked for.
    void setAttString(std::optional<AttributedString> text) { m_attString = std::move(text); }
    // Kept, never used.
    float frameXOffset = 0;
    float frameYOffset = 0;

protected:
    explicit TZMGCustomLabel(const host::ui::Rect &frame) : host::ui::Label(std::string(), frame) {}
    void draw(cairo_t *cr, float width, float height) override;

private:
    std::optional<AttributedString> m_attString;
};
