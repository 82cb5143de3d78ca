/*
 * Offers a choice between two kinds of prepaid card and passes the pending order on to the screen
 * for the chosen kind. The table asks for its rows from two parallel text lists, and a tap creates
 * the next screen, copies the order fields into it and pushes it. Whoever opens this screen must
 * set those order fields before a row is tapped, and backStyle before the back button is used.
 * Below the rows, three notice labels are laid directly on the table, which does not scroll.
 */
#include "Business/Payment/ViewControllers/TZMGPayChatCenterViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/Payment/Subviews/TZMGPayChartCell.h"
#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Business/Payment/ViewControllers/TZMGGameChartViewController.h"
#include "Business/Payment/ViewControllers/TZMGPhoneChartViewController.h"
#include "Common/TZMGResources.h"
#include "CustomUI/TZMGCustomLabel.h"

#include "Tzlib/Tzlib.h"
#include "text/FontMarkup.h"
#include "ui/NavigationController.h"

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

namespace {

// Indexed by row like m_catgry_arr and m_catgry_subarr, so the order of all three has to agree.
constexpr const char *kRowImages[] = {"ridedidar_phonechart_big.png", "ridedidar_gamechart_big.png"};
constexpr float kNoticeLeft = 18;
// The tops are 30 apart but each label is 44 high, so neighbours overlap by 14. initTableView
// gives them clear backgrounds so that none covers the text of another.
constexpr float kNoticeTops[] = {110, 140, 170};
constexpr float kNoticeHeight = 44;
constexpr float kNoticeFontSize = 11;

// The toolkit's dark grey: a third of white.
Color darkGray()
{
    return Color{1 / 3.0f, 1 / 3.0f, 1 / 3.0f, 1};
}

// A template, so one body serves both card screens through their equally named fields. The
// register id is the exception: it is stored under goods_reginer_id on the receiving side.
template <class Screen>
void handOrder(Screen &next, const TZMGPayChatCenterViewController &centre)
{
    next.proId = centre.proId;
    next.goodsPrice = centre.goodsPrice;
    next.orderNum = centre.orderNum;
    next.goods_reginer_id = centre.goods_register_id;
}

} // namespace

// The size of the first list sets the number of rows, and the second is read with the same index
// without a check of its own. An entry added to one needs its partner in the other, as well as an
// image, an event code and a target screen.
TZMGPayChatCenterViewController::TZMGPayChatCenterViewController()
    : m_catgry_arr{"手机充值卡", "游戏卡"},
      m_catgry_subarr{"支持移动、联通、电信的手机充值卡", "支持诺凡、骏网、网易、盛大、完美、征途一卡通"}
{
}

// Shared ownership has to exist before viewDidLoad runs, since that calls shared_from_this().
std::shared_ptr<TZMGPayChatCenterViewController> TZMGPayChatCenterViewController::create()
{
    return std::shared_ptr<TZMGPayChatCenterViewController>(new TZMGPayChatCenterViewController());
}

// Every row but 0 gives "MYX", so callers check the range first, as didSelectRowAtIndexPath does.
const char *TZMGPayChatCenterViewController::actionCode(int row)
{
    return row == 0 ? "MSJ" : "MYX";
}

void TZMGPayChatCenterViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    setTitle(kTitle);
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), shared_from_this(),
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGPayChatCenterViewController *>(target.get())
                                                         ->toback();
                                                 }),
                         0);
    view()->setBackgroundColor(Color::white());
    initTableView();
}

// Builds the table and the notice below its rows. The early return keeps a second call from adding
// another table and another set of labels.
void TZMGPayChatCenterViewController::initTableView()
{
    if (m_tableView)
        return;
    const Rect &bounds = view()->frame();
    m_tableView = host::ui::TableView::create(Rect{0, 0, bounds.width, bounds.height});
    m_tableView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_tableView->setScrollEnabled(false);
    auto self = std::static_pointer_cast<TZMGPayChatCenterViewController>(shared_from_this());
    // Set before reloadData, which takes the rows from this data source.
    m_tableView->setDataSource(std::static_pointer_cast<host::ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<host::ui::TableViewDelegate>(self));
    view()->addSubview(m_tableView);
    // The rows load now, as a table does when it first shows.
    m_tableView->reloadData();

    std::vector<host::text::TextRun> markup = host::text::parseFontMarkup(kNoticeMarkup, kNoticeFontSize);
    // Only the font family of each run is replaced; the rest of the style stays as the markup
    // parser produced it.
    for (host::text::TextRun &run : markup)
        run.style.family = "Arial";

    const float width = m_tableView->frame().width;
    auto title = host::ui::Label::create("温馨提示:", Rect{kNoticeLeft, kNoticeTops[0], width, kNoticeHeight});
    title->setFont(std::string(), 15);
    title->setTextColor(vesk::rgb255(10, 10, 10));
    title->setTag(kNoticeTitleTag);
    auto line = host::ui::Label::create("1.本充值只支持手机充值卡、游戏卡",
                                        Rect{kNoticeLeft, kNoticeTops[1], width, kNoticeHeight});
    line->setFont(std::string(), kNoticeFontSize);
    line->setTextColor(darkGray());
    line->setTag(kNoticeLineTag);
    auto marked = TZMGCustomLabel::initWithFrame(Rect{kNoticeLeft, kNoticeTops[2], width, kNoticeHeight});
    marked->setFont(std::string(), kNoticeFontSize);
    marked->setTextColor(darkGray());
    marked->setAttString(std::move(markup));
    marked->setTag(kNoticeMarkupTag);
    // The third label has a type of its own, so it is converted to the common label pointer; the
    // braced list needs elements of one type.
    for (const std::shared_ptr<host::ui::Label> &label : {title, line, std::shared_ptr<host::ui::Label>(marked)}) {
        label->setBackgroundColor(Color::clear());
        m_tableView->addSubview(label);
    }
}

void TZMGPayChatCenterViewController::viewWillAppear(bool animated)
{
    Tzlib::onEvent(vesk::pageEventText(kPageCode));
    TZMGBaseViewController::viewWillAppear(animated);
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
}

void TZMGPayChatCenterViewController::viewWillLayoutSubviews()
{
    // In place of the base's layout step.
    vesk::payment::placeNavigationBar(*this);
}

// The dismiss style closes the surrounding navigation controller, or this screen when there is
// none. With any other style, or none, the screen is popped, and without a navigation controller
// nothing happens.
void TZMGPayChatCenterViewController::toback()
{
    if (backStyle && *backStyle == kDismissStyle) {
        // Presented inside its own navigation controller: that is what leaves.
        host::ui::ViewController *presented = navigationController();
        (presented ? presented : this)->dismissViewController(true);
        return;
    }
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

int TZMGPayChatCenterViewController::numberOfRowsInSection(host::ui::TableView &, int)
{
    return static_cast<int>(m_catgry_arr.size());
}

// A reused cell still carries what its last use added, so the extra views are removed before the
// row is filled in. A row out of range gets the cell back without new text or image.
std::shared_ptr<host::ui::TableViewCell>
TZMGPayChatCenterViewController::cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                       const host::ui::IndexPath &indexPath)
{
    std::shared_ptr<TZMGPayChartCell> cell = std::dynamic_pointer_cast<TZMGPayChartCell>(
        tableView.dequeueReusableCellWithIdentifier(TZMGPayChartCell::kReuseIdentifier));
    if (!cell)
        cell = TZMGPayChartCell::initWithStyle(TZMGPayChartCell::kReuseIdentifier);
    View &content = *cell->contentView();
    // What an earlier configuration added: its separator line and its arrow.
    for (int tag : {static_cast<int>(kSeparatorTag), TZMGPayChartCell::kArrowTag})
        while (std::shared_ptr<View> extra = content.viewWithTag(tag))
            extra->removeFromSuperview();
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(m_catgry_arr.size()))
        return cell;

    cell->textLabel()->setText(m_catgry_arr[static_cast<size_t>(row)]);
    cell->textLabel()->setFont(std::string(), 15);
    cell->detailTextLabel()->setText(m_catgry_subarr[static_cast<size_t>(row)]);
    cell->detailTextLabel()->setFont(std::string(), 10);
    cell->detailTextLabel()->setTextColor(vesk::rgb255(129, 129, 129));

    // Starts one point above the content's bottom and is 1.5 high: in a content view 44 high it
    // runs from 43 to 44.5. The tag set below is how the next use of the cell finds and removes
    // it.
    auto line = View::create(Rect{0, content.frame().height - 1, view()->frame().width, 1.5f});
    line->setBackgroundColor(vesk::rgb255(244, 244, 244));
    line->setAutoresizingMask(View::kFlexibleWidth);
    line->setTag(kSeparatorTag);
    content.addSubview(line);

    cell->imageView()->setImage(vesk::imageNamedFromTZMGBundle(kRowImages[row == 0 ? 0 : 1]));
    cell->setNeedsLayout();
    cell->setNeedsDisplay();
    return cell;
}

// A row out of range is dropped before anything is recorded or created.
void TZMGPayChatCenterViewController::didSelectRowAtIndexPath(host::ui::TableView &,
                                                              const host::ui::IndexPath &indexPath)
{
    const int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(m_catgry_arr.size()))
        return;
    // Recorded before the next screen is made, so the choice is counted even when there is no
    // navigation controller to push onto.
    Tzlib::onEvent(vesk::pageActionText(kPageCode, actionCode(row)));
    std::shared_ptr<host::ui::ViewController> next;
    // The two screens are separate types, so each branch fills in the order while the exact type
    // is known, and only then stores the screen as a plain view controller. The fields are thus in
    // place before the push.
    if (row == 0) {
        auto phone = TZMGPhoneChartViewController::create();
        handOrder(*phone, *this);
        next = phone;
    } else {
        auto game = TZMGGameChartViewController::create();
        handOrder(*game, *this);
        next = game;
    }
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(next, true);
}
