// A marquee: a label that is wider than the view slides left until its right edge meets the view's,
// pauses half a second, slides back, pauses, and so on; a label that fits stands still in the centre.
#pragma once

#include "ui/View.h"

class TZMGWZMarqueeView : public host::ui::View
{
public:
    // Seconds between the end of one slide and the start of the next.
    static constexpr double kPause = 0.5;

    static std::shared_ptr<TZMGWZMarqueeView> initWithFrame(const host::ui::Rect &frame);
    ~TZMGWZMarqueeView() override;

    // Callers set its text and font. A new text that is not empty resizes it to the text's size.
    const std::shared_ptr<host::ui::Label> &lable() const { return m_label; }
    // Seconds per slide; 5.0 at creation.
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }

    // The size of `text` in the font (family, size, bold), wrapped within 1000 x 200 points.
    static host::ui::Point sizeWithFont(const std::string &family, float size, bool bold, const std::string &text);
    // One slide when the label is wider than the view and has text; each slide schedules the next.
    void startAnimation();

protected:
    explicit TZMGWZMarqueeView(const host::ui::Rect &frame);
    // Centres the label (its own width, the view's height), then starts the slides.
    void layoutSubviews() override;

private:
    void textChanged(const std::string &text);

    std::shared_ptr<host::ui::Label> m_label;
    double m_duration = 5.0;
};
