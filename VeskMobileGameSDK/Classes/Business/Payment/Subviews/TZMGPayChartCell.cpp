/*
 * Shows one row made of a picture, two stacked texts and an arrow, all placed by hand. The
 * constructor makes the picture view and both labels empty, for the owner to fill, and
 * layoutSubviews measures what they hold and centres it on the row's height. The arrow is
 * separate: drawRect makes it and finds it again by tag.
 */
#include "Business/Payment/Subviews/TZMGPayChartCell.h"

#include "Common/TZMGResources.h"

using host::ui::Rect;

namespace {

// The subtitle style's margins: the picture and the texts start 15 points in, the texts 15 points
// right of a picture.
constexpr float kMargin = 15;

} // namespace

TZMGPayChartCell::TZMGPayChartCell(const std::string &reuseIdentifier) : host::ui::TableViewCell(reuseIdentifier)
{
    setBackgroundColor(host::ui::Color::white());
    m_imageView = host::ui::ImageView::create();
    m_textLabel = host::ui::Label::create(std::string());
    m_detailTextLabel = host::ui::Label::create(std::string());
    for (const auto &label : {m_textLabel, m_detailTextLabel})
        label->setBackgroundColor(host::ui::Color::clear());
    contentView()->addSubview(m_imageView);
    contentView()->addSubview(m_textLabel);
    contentView()->addSubview(m_detailTextLabel);
}

std::shared_ptr<TZMGPayChartCell> TZMGPayChartCell::initWithStyle(const std::string &reuseIdentifier)
{
    return std::shared_ptr<TZMGPayChartCell>(new TZMGPayChartCell(reuseIdentifier));
}

bool TZMGPayChartCell::isKindOfClass(const std::string &className) const
{
    return className == "TZMGPayChartCell" || host::ui::TableViewCell::isKindOfClass(className);
}

void TZMGPayChartCell::layoutSubviews()
{
    const Rect &content = contentView()->frame();
    float textLeft = kMargin;
    // Without a picture the texts start at 15; with one 40 points wide they start at 15 + 40 + 15
    // = 70. The picture keeps its own point size and is not scaled to the row.
    if (const auto &image = m_imageView->image()) {
        const float width = image->pointWidth();
        const float height = image->pointHeight();
        m_imageView->setFrame(Rect{kMargin, (content.height - height) / 2, width, height});
        textLeft += width + kMargin;
    } else {
        m_imageView->setFrame(Rect());
    }
    // A row narrower than its margins gives zero here, so the labels are never measured or framed
    // with a negative width.
    const float textWidth = std::max(0.0f, content.width - textLeft - kMargin);
    const float titleHeight = m_textLabel->sizeThatFits(textWidth).y;
    const float subtitleHeight = m_detailTextLabel->sizeThatFits(textWidth).y;
    // The two texts are centred as one block: heights of 20 and 16 in a row of 60 give a top of
    // 12, so the title takes 12 to 32 and the subtitle 32 to 48.
    const float top = (content.height - titleHeight - subtitleHeight) / 2;
    m_textLabel->setFrame(Rect{textLeft, top, textWidth, titleHeight});
    m_detailTextLabel->setFrame(Rect{textLeft, top + titleHeight, textWidth, subtitleHeight});
}

void TZMGPayChartCell::drawRect(const Rect &rect)
{
    host::ui::TableViewCell::drawRect(rect);
    // The test is on the tag, not on m_imgview, so an arrow removed with the rest of the content
    // is made anew and the member follows it.
    if (!viewWithTag(kArrowTag)) {
        m_imgview = host::ui::ImageView::create();
        m_imgview->setImage(vesk::imageNamedFromTZMGBundle(kArrowImage));
        m_imgview->setTag(kArrowTag);
        contentView()->addSubview(m_imgview);
    }
    // In a row 320 wide the arrow runs from 288 to 304, which leaves 16 points to its right.
    if (m_imgview)
        m_imgview->setFrame(Rect{contentView()->frame().width - 32, 14, kArrowSide, kArrowSide});
}
