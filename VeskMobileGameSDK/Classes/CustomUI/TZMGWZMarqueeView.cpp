/*
 * Slides a text that is wider than its view back and forth. A change of text resizes the inner
 * label to the measured text, layout centres the label and starts the sliding, and each finished
 * slide schedules the next after a pause. Every round reads the label's text and frame anew, so
 * the sliding ends by itself once the text is empty or fits.
 */
#include "CustomUI/TZMGWZMarqueeView.h"

#include "device/DeviceProfile.h"
#include "dispatch/Timer.h"
#include "text/TextDrawing.h"

#include <algorithm>
#include <cmath>

using host::ui::Label;
using host::ui::Point;
using host::ui::Rect;

std::shared_ptr<TZMGWZMarqueeView> TZMGWZMarqueeView::initWithFrame(const Rect &frame)
{
    std::shared_ptr<TZMGWZMarqueeView> marquee(new TZMGWZMarqueeView(frame));
    marquee->addSubview(marquee->m_label);
    return marquee;
}

TZMGWZMarqueeView::TZMGWZMarqueeView(const Rect &frame)
    : host::ui::View(frame)
    , m_label(Label::create(std::string(), Rect{0, 0, frame.width, frame.height}))
{
    setClipsToBounds(true);
    m_label->setBackgroundColor(host::ui::Color::clear());
    m_label->setTextChangeHandler([this](const std::string &text) { textChanged(text); });
}

TZMGWZMarqueeView::~TZMGWZMarqueeView()
{
    // The handler holds a bare this, and the label can outlive the marquee if something else also
    // owns it.
    m_label->setTextChangeHandler(nullptr);
}

void TZMGWZMarqueeView::textChanged(const std::string &text)
{
    // Empty text leaves the label's old frame in place; startAnimation tests for it separately.
    if (text.empty()) {
        return;
    }
    const Point size = sizeWithFont(m_label->fontFamily(), m_label->fontSize(), m_label->isBold(), text);
    const Rect f = m_label->frame();
    m_label->setFrame(Rect{f.x, f.y, size.x, size.y});
}

Point TZMGWZMarqueeView::sizeWithFont(const std::string &family, float size, bool bold, const std::string &text)
{
    // Before version 7 and after, the same measure: word-wrapped within 1000 x 200.
    host::text::TextStyle style;
    style.family = family;
    style.size = size;
    style.bold = bold;
    style.lines = 0;
    double width = 0;
    double height = 0;
    host::text::measureWrapped(text, style, 1000, &width, &height);
    // Rounding up keeps the frame from being narrower than the text: a width of 83.2 gives 84,
    // while a height of 230 is cut to 200.
    return Point{static_cast<float>(std::ceil(width)), static_cast<float>(std::min(200.0, std::ceil(height)))};
}

void TZMGWZMarqueeView::layoutSubviews()
{
    const Rect bounds = frame();
    const float width = m_label->frame().width;
    // With a view 100 wide and a label 160 wide, x becomes -30, so the first slide goes to 0 and
    // later ones alternate between -60 and 0.
    m_label->setFrame(Rect{(bounds.width - width) / 2, 0, width, bounds.height});
    m_label->setAlignment(Label::Alignment::Center);
    startAnimation();
}

void TZMGWZMarqueeView::startAnimation()
{
    const Rect f = m_label->frame();
    if (m_label->text().empty() || !(f.width > frame().width)) {
        return;
    }
    // The pending slide holds the marquee only weakly: a marquee nothing else keeps stops sliding.
    std::weak_ptr<host::ui::View> weak = shared_from_this();
    host::ui::View::animate(
        m_duration,
        [&] {
            if (f.x == 0) {
                m_label->setFrame(Rect{frame().width - f.width, f.y, f.width, f.height});
            } else if (f.x < 0) {
                m_label->setFrame(Rect{0, f.y, f.width, f.height});
            }
        },
        [weak](bool) {
            host::Timer::schedule(kPause, false, [weak](host::Timer &) {
                if (std::shared_ptr<host::ui::View> self = weak.lock()) {
                    static_cast<TZMGWZMarqueeView *>(self.get())->startAnimation();
                }
            });
        });
}
