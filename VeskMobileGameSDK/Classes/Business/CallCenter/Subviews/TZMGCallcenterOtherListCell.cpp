/*
 * Lays out a work-order row from m_record in a fixed order: the panel, the question inside it, the
 * status or the answer, then the dot, the time and the ribbon. The question's final height is the
 * value that travels on: drawRect hands it to placeAnswer and prepareDetailsButton, which work out
 * their positions from it. Lookups by tag start at the content view and reach the parts nested in
 * the panel. The panel's frame has to be set before the helpers run, since they read its width and
 * height back from the view.
 */
#include "Business/CallCenter/Subviews/TZMGCallcenterOtherListCell.h"

#include "Business/CallCenter/Subviews/TZMGWorkOrderCellParts.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

#include <algorithm>

using host::ui::Button;
using host::ui::ImageView;
using host::ui::Label;
using host::ui::Point;
using host::ui::Rect;
using host::ui::View;
namespace parts = vesk::workorder;

namespace {

// The question and the answer are measured in Arial 12 within the panel's width less 88, and no
// taller than this.
const float kTextHeightBound = 2000000;
// The question's label takes the same font and size as its measurement; with different ones its
// lines would break elsewhere than measured.
const char *const kTextFont = "Arial";
const float kTextSize = 12;

// A null entry reads as an empty text, so callers can pass on what reply() returns without
// checking it.
std::string replyText(const std::shared_ptr<TZMGWorkOrderReplysModel> &reply)
{
    return reply ? parts::textOf(reply->reply_content()) : std::string();
}

// The local pointer keeps the view alive until it has left its superview. A tag that is not found
// is normal, as on a first draw.
void removeTagged(View &root, int tag)
{
    if (std::shared_ptr<View> view = root.viewWithTag(tag))
        view->removeFromSuperview();
}

} // namespace

// The constructor is protected, so make_shared could not call it. The cell has to be owned by a
// shared pointer, because prepareDetailsButton calls shared_from_this().
std::shared_ptr<TZMGCallcenterOtherListCell> TZMGCallcenterOtherListCell::initWithStyle(const std::string &reuseIdentifier)
{
    return std::shared_ptr<TZMGCallcenterOtherListCell>(new TZMGCallcenterOtherListCell(reuseIdentifier));
}

TZMGCallcenterOtherListCell::TZMGCallcenterOtherListCell(const std::string &reuseIdentifier)
    : TZMGWorkOrderCell(reuseIdentifier), m_ply(std::make_shared<TZMGWorkOrderReplysModel>()),
      m_accountDefaults(host::UserDefaultsStore::standard())
{
}

bool TZMGCallcenterOtherListCell::isKindOfClass(const std::string &className) const
{
    return className == "TZMGCallcenterOtherListCell" || TZMGWorkOrderCell::isKindOfClass(className);
}

// The order type, not the status, picks the picture: type 4 with kind 1 gives names[3], so
// "payment_orderlist_overdue.png". Without a record the type counts as 0, which is outside the
// table.
std::string TZMGCallcenterOtherListCell::getStatusImgNameWithType(int kind) const
{
    return stateImageName(kind, m_record ? m_record->order_type() : 0,
                          {"waiting", "error", "failure", "overdue", "success"});
}

// Reads order_status, whose values start at 0, unlike the order type behind the pictures. Without
// a record it counts as 0 and gives "未答复".
std::string TZMGCallcenterOtherListCell::getStatusMessage() const
{
    return stateText(m_record ? m_record->order_status() : 0, {"未答复", "处理中", "已答复"});
}

// Locking holds the receiver for the length of the call. The row goes out as it stands, so it is
// empty when the owner has set none.
void TZMGCallcenterOtherListCell::detailsClick(const std::shared_ptr<Button> &sender)
{
    if (std::shared_ptr<TextDelegate> receiver = delegate.lock())
        receiver->clicBtn(sender, index);
}

// drawRect makes the panel 20 lower than the content view, so the result is the content height
// plus 80: a content height of 180 gives a panel of 160 and a result of 260.
float TZMGCallcenterOtherListCell::hieght() const
{
    return (BcellBackgroundImgView ? BcellBackgroundImgView->frame().height : 0) + 100;
}

// Independent of the record and of the latest draw. A text that is present but empty also gives 0,
// because measured returns an empty size for it.
float TZMGCallcenterOtherListCell::cellHeight(const vesk::Text &text, float fontSize) const
{
    if (!text)
        return 0;
    return parts::measured(*text, std::string(), fontSize, 250, 300000).y;
}

// The layout comes from the cell's own frame and content view; `rect` only goes to the base class.
// A draw of a part of the cell therefore still places the whole row.
void TZMGCallcenterOtherListCell::drawRect(const Rect &rect)
{
    TZMGWorkOrderCell::drawRect(rect);
    // A cell that was never given a record has nothing to lay out yet; the pass after setModelData makes
    // its parts from the record.
    if (!m_record)
        return;
    const std::shared_ptr<View> content = contentView();
    const float width = frame().width;
    // A cell 320 wide with a content height of 180 gives a panel at (54, 20, 256, 160): it starts
    // where the dot ends (43 + 11) and stops 10 short of the cell's right edge.
    const Rect panelFrame{54, 20, width - 64, content->frame().height - 20};

    placeLine(frame().height);

    std::shared_ptr<View> panel = content->viewWithTag(kPanelTag);
    if (!panel) {
        auto image = ImageView::create();
        // Only the point after the middle of the picture stretches, so its frame keeps its width.
        if (std::shared_ptr<host::ui::Image> picture = parts::bundleImage("payment_orderlist_cellbackground.png"))
            image->setImage(picture->stretchableImage(static_cast<int>(picture->pointWidth() / 2),
                                                      static_cast<int>(picture->pointHeight() / 2)));
        image->setBackgroundColor(parts::panelGrey());
        image->setUserInteractionEnabled(true);
        image->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
        image->setTag(kPanelTag);
        content->addSubview(image);
        panel = image;
    }
    // Kept for hieght() and prepareDetailsButton. This pointer holds the panel even after the
    // content view has been emptied, until the next draw puts another in its place.
    BcellBackgroundImgView = panel;
    // Has to come before the parts are placed: placeStatus and placeAnswer take the panel's size
    // from its frame.
    panel->setFrame(panelFrame);

    // An order whose replies are missing or empty has no question entry; it draws like one without the
    // field, with an empty question.
    m_ply = m_record->reply(0);
    const std::string question = replyText(m_ply);

    if (!content->viewWithTag(kQuestionCaptionTag))
        panel->addSubview(parts::caption("问题描述:", Rect{21, 11, 53, 12}, kQuestionCaptionTag));

    std::shared_ptr<View> questionView = content->viewWithTag(kQuestionTag);
    if (!questionView) {
        // Only an entry whose content is a string and empty shows the placeholder. A missing entry
        // or a content of another kind leaves the label empty.
        const bool blank = m_ply && m_ply->reply_content().isString() && question.empty();
        auto made = parts::label(blank ? kUnknownQuestion : question, Rect{78, 11, panelFrame.width - 78, 44},
                                 parts::textGrey(), kTextSize, kTextFont);
        made->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
        made->setTag(kQuestionTag);
        panel->addSubview(made);
        questionView = made;
    }
    // Set before prepareDetailsButton reads it, so the button is selected at each draw.
    ClickFlagOpen = true;
    float questionHeight = questionView->frame().height;
    if (auto label = std::dynamic_pointer_cast<Label>(questionView)) {
        label->setNumberOfLines(0);
        label->setFont(kTextFont, kTextSize);
        // Measures the record's question, not the label's text. Where the placeholder stands in,
        // the measured size is empty and the height comes from sizeToFit alone. In a panel 256
        // wide the text wraps within 168, which leaves 10 free at the right (78 + 168 = 246).
        const Point size = parts::measured(question, kTextFont, kTextSize, panelFrame.width - 88, kTextHeightBound);
        label->setFrame(Rect{78, 11, size.x, size.y});
        label->sizeToFit();
        questionHeight = label->frame().height;
    }

    placeStatus(*content, *panel);
    // The number of entries decides the lower part: none gives neither status nor answer, one
    // gives the status line, and two or more give the answer from entry 1. Later entries are not
    // drawn.
    if (m_record->replyCount() >= 2)
        placeAnswer(*panel, questionHeight);

    parts::placeDot(*content, kDotTag, getStatusImgNameWithType(0));
    parts::placeTime(*content, kTimeTag, m_record->create_date());
    // At width - 80 and 70 wide, the ribbon ends at the panel's right edge, and its bottom (7 +
    // 13) meets the panel's top at 20.
    parts::placeRibbon(*content, kRibbonTag, width - 80, getStatusImgNameWithType(1),
                       parts::textOf(m_record->order_type_name()), Rect{20, 1.5f, 48, 10});
    panel->setFrame(panelFrame);

    prepareDetailsButton(questionHeight);
}

// Makes the two labels only for exactly one entry, and with an empty frame, since the end of this
// method places whatever it finds. A panel 160 high puts them at 143.
void TZMGCallcenterOtherListCell::placeStatus(View &content, View &panel)
{
    if (m_record->replyCount() == 1) {
        if (!content.viewWithTag(kStatusCaptionTag)) {
            auto caption = parts::caption("状态:", Rect{}, kStatusCaptionTag);
            panel.addSubview(caption);
        }
        if (!content.viewWithTag(kStatusTag)) {
            auto status = TZMGLabelFactory::boldLabelWithFontSize(12, Rect{});
            status->setTextColor(parts::statusRed());
            status->setText(getStatusMessage());
            status->setTag(kStatusTag);
            panel.addSubview(status);
        }
    }
    // Whatever the number of entries: the status line's top stays 17 above the panel's bottom.
    const float top = panel.frame().height - 17;
    if (std::shared_ptr<View> caption = content.viewWithTag(kStatusCaptionTag))
        caption->setFrame(Rect{21, top, 53, 12});
    if (std::shared_ptr<View> status = content.viewWithTag(kStatusTag))
        status->setFrame(Rect{61, top, 53, 12});
}

// Unlike the question, these parts are removed and made again at each draw, so a changed answer or
// question height shows without emptying the content view. With a question 28 high, which ends at
// 39, the separator lies at 49 and the answer starts at 59: 10 between each.
void TZMGCallcenterOtherListCell::placeAnswer(View &panel, float questionHeight)
{
    const float panelWidth = panel.frame().width;
    View &content = *contentView();
    removeTagged(content, kSeparatorTag);
    auto separator = View::create(Rect{21, questionHeight + 21, panelWidth - 21, 0.5f});
    separator->setBackgroundColor(vesk::rgb255(215, 211, 211));
    separator->setTag(kSeparatorTag);
    panel.addSubview(separator);

    removeTagged(content, kStatusCaptionTag);
    removeTagged(content, kAnswerCaptionTag);
    const host::ui::Color orange{1.0f, 0.5f, 0.0f, 1.0f};
    auto caption = parts::label("答复 :", Rect{21, questionHeight + 31, 53, 12}, orange, 12);
    caption->setTag(kAnswerCaptionTag);
    panel.addSubview(caption);

    removeTagged(content, kAnswerTag);
    const std::string answer = replyText(m_record->reply(1));
    auto label = parts::label(parts::runTogether(answer), Rect{}, parts::textGrey(), 12);
    label->setTag(kAnswerTag);
    panel.addSubview(label);
    // Measured as the server wrote it, spaces and line feeds included.
    const Point size = parts::measured(answer, kTextFont, kTextSize, panelWidth - 88, kTextHeightBound);
    // The frame gives sizeToFit the width to wrap in, and the line limit has to be lifted before
    // it runs. The final size then follows the shown text, which can be shorter than the measured
    // one.
    label->setFrame(Rect{78, questionHeight + 31, size.x, size.y});
    label->setNumberOfLines(0);
    label->sizeToFit();
}

// A details control is prepared at every draw but placed in no view, so it is neither drawn nor
// touched: the list screen opens rows itself and no height depends on it. Its tag (the row code) would
// also collide with the answer's tags in the first rows.
void TZMGCallcenterOtherListCell::prepareDetailsButton(float questionHeight)
{
    auto button = Button::create(m_accountDefaults.stringForKey(kTitleKey).value_or(std::string()));
    button->setBackgroundImage(parts::bundleImage("callcenter_list_down.png"));
    button->setTitleFont(10);
    button->setTitleColor(vesk::rgb255(173, 138, 185));
    // The cell owns the button and the button owns its action, so a strong pointer to either in
    // the action would form a cycle and neither would be released.
    std::weak_ptr<TZMGCallcenterOtherListCell> self =
        std::static_pointer_cast<TZMGCallcenterOtherListCell>(shared_from_this());
    std::weak_ptr<Button> sender = button;
    button->setAction([self, sender] {
        if (auto cell = self.lock())
            cell->detailsClick(sender.lock());
    });
    button->setTag(numtag);
    button->setSelected(ClickFlagOpen);
    const float panelWidth = BcellBackgroundImgView->frame().width;
    const float panelHeight = BcellBackgroundImgView->frame().height;
    // With an answer the button sits at the separator (a question 28 high gives 45), otherwise at
    // the status line (a panel 160 high gives 142). Its right edge stays 10 inside the panel.
    const float y = m_record->replyCount() >= 2 ? questionHeight + 17 : panelHeight - 18;
    button->setFrame(Rect{panelWidth - 45, y, 35, 13});
    // Replaces the button of the previous draw, which this field was holding.
    detailsButtn = button;
}
