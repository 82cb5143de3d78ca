/*
 * Shows a panel over a host view on which one order is picked from a table, and reports the pick
 * or the cancel to a weakly held delegate. showInView builds the views and asks for load type 0;
 * pulling the table goes through startLoad with type 0 or 1. The client answers with
 * reloadAbnormalView, which copies the orders into m_orders and switches between the table and the
 * no-data notice. Row buttons and table selection meet in choose, the close buttons in
 * closeButtonClicked, and both paths run hideView. The delegate has to be set before showInView,
 * or the first load is not asked for.
 */
#include "Business/CallCenter/Subviews/TZMGCallCenterAbnormalOrderSelectView.h"

#include "Business/CallCenter/Subviews/TZMGWorkOrderCellParts.h"
#include "Common/TZMGResources.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

#include "dispatch/NotificationCenter.h"

using host::ui::Button;
using host::ui::Color;
using host::ui::ImageView;
using host::ui::Label;
using host::ui::Rect;
using host::ui::View;

namespace {

const Color kRuleGrey = vesk::rgb255(226, 226, 226);
const Color kRowText = vesk::rgb255(161, 161, 161);
const Color kCloseText = vesk::rgb255(137, 65, 154);
const Color kHalfGrey{0.5f, 0.5f, 0.5f, 1.0f};

// A bundle picture at `x`, `y` in its own size (an empty view where the picture is missing).
std::shared_ptr<ImageView> picture(const std::string &name, float x, float y)
{
    // The view starts without a size, so a missing picture takes no room: right() then gives `x`
    // itself, and the row's time label would start at 9, where the clock should stand.
    auto view = ImageView::create(Rect{x, y, 0, 0});
    if (auto image = vesk::imageNamedFromTZMGBundle(name)) {
        view->setImage(image);
        view->setFrame(Rect{x, y, image->pointWidth(), image->pointHeight()});
    }
    return view;
}

std::shared_ptr<Label> rowLabel(const std::string &text, const Rect &frame)
{
    auto label = TZMGLabelFactory::labelWithFontSize(11, frame);
    label->setText(text);
    label->setAlignment(Label::Alignment::Center);
    label->setTextColor(kRowText);
    return label;
}

// The edge is in the coordinates of the view's parent, so it serves to place siblings only.
float right(const View &view)
{
    return view.frame().x + view.frame().width;
}

float bottom(const View &view)
{
    return view.frame().y + view.frame().height;
}

} // namespace

// The constructor is protected, which rules out make_shared. The shared_ptr made here is also what
// self() and weak_from_this() depend on.
std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> TZMGCallCenterAbnormalOrderSelectView::initWithFrame(const Rect &frame)
{
    return std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView>(new TZMGCallCenterAbnormalOrderSelectView(frame));
}

TZMGCallCenterAbnormalOrderSelectView::TZMGCallCenterAbnormalOrderSelectView(const Rect &frame) : View(frame) {}

// Both pull views are null when showInView never built the panel, hence the checks.
TZMGCallCenterAbnormalOrderSelectView::~TZMGCallCenterAbnormalOrderSelectView()
{
    // The pull views hold the table weakly and their callbacks hold the picker weakly: detaching them
    // is all that is left (the picker observes no notification).
    if (m_header)
        m_header->detach();
    if (m_footer)
        m_footer->detach();
}

bool TZMGCallCenterAbnormalOrderSelectView::isKindOfClass(const std::string &className) const
{
    return className == "TZMGCallCenterAbnormalOrderSelectView" || View::isKindOfClass(className);
}

// Needs a shared_ptr that already owns the picker: called from the constructor or the destructor,
// shared_from_this would throw std::bad_weak_ptr.
std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> TZMGCallCenterAbnormalOrderSelectView::self()
{
    return std::static_pointer_cast<TZMGCallCenterAbnormalOrderSelectView>(shared_from_this());
}

void TZMGCallCenterAbnormalOrderSelectView::showInView(const std::shared_ptr<View> &host)
{
    if (!host)
        return;
    // Keeps the picker alive while it changes superviews, as the old one may hold the last
    // reference.
    const std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> keep = self();
    removeFromSuperview();
    host->addSubview(keep);
    // The fade-in works on the host, so its whole content drops to half and comes back together
    // with the picker; hideView fades the picker alone.
    host->setAlpha(0.5f);
    View::animate(kFadeSeconds, [host] { host->setAlpha(1.0f); });

    const Rect hostFrame = host->frame();
    const float panelWidth = hostFrame.width - 16;
    // Five eighths of the host's height, with 8 points free at each side: a host of 320 by 480 at
    // the origin gives a panel of 304 by 300 at 8, 90.
    const float panelHeight = hostFrame.height * 5 / 8;
    // Centred on the host's centre point, which lies in the host's superview's coordinates.
    m_blackFrame = View::create(Rect{hostFrame.x + hostFrame.width / 2 - panelWidth / 2,
                                     hostFrame.y + hostFrame.height / 2 - panelHeight / 2, panelWidth, panelHeight});
    m_blackFrame->setBackgroundColor(vesk::rgb255(112, 112, 112));
    m_blackFrame->setCornerRadius(5);
    m_blackFrame->setClipsToBounds(true);
    addSubview(m_blackFrame);

    m_titleLabel = TZMGLabelFactory::labelWithFontSize(14, Rect{10, 10, 220, 15});
    m_titleLabel->setText("请选择支付异常的订单：");
    m_titleLabel->setTextColor(Color::white());
    m_blackFrame->addSubview(m_titleLabel);

    // The action captures nothing: it gets the picker back as its first argument and casts it
    // without a check, so the target handed over has to be this very object.
    const vesk::Object target = keep;
    const vesk::Action close = [](const vesk::Object &picker, const vesk::Object &sender) {
        static_cast<TZMGCallCenterAbnormalOrderSelectView *>(picker.get())
            ->closeButtonClicked(std::static_pointer_cast<View>(sender));
    };
    m_closeButton = TZMGButtonFactory::buttonWithImageName(std::string("callcenter_abnormal_close.png"), std::nullopt);
    m_closeButton->setFrame(Rect{panelWidth - 40, m_titleLabel->frame().y, 44, 44});
    TZMGButtonFactory::addTargetAction(*m_closeButton, target, close);
    m_blackFrame->addSubview(m_closeButton);

    // Leaves 7 points at the sides and 14 below: a panel of 304 by 300 gives a container of 290 by
    // 254 that ends at 286.
    m_container = View::create(Rect{7, 32, panelWidth - 14, panelHeight - 46});
    m_container->setBackgroundColor(Color::white());
    m_container->setCornerRadius(5);
    m_container->setClipsToBounds(true);
    m_blackFrame->addSubview(m_container);

    m_columnHeader = setupTableViewHeaderViewWithFrame(Rect{0, 0, panelWidth - 14, 40});
    // The column titles and the grey line stay hidden until reloadAbnormalView has orders to put
    // under them.
    m_columnHeader->setHidden(true);
    m_container->addSubview(m_columnHeader);

    const Rect header = m_columnHeader->frame();
    // The height of 1111 only has to outrun the container, whose clipping cuts the line off at the
    // bottom edge.
    m_grayLine = View::create(Rect{header.x + 12, bottom(*m_columnHeader), 1, 1111});
    m_grayLine->setBackgroundColor(kRuleGrey);
    m_grayLine->setHidden(true);
    m_container->addSubview(m_grayLine);

    // Takes what the column titles leave: in a container 254 high the table starts at 40 and is
    // 214 high.
    m_tableView = host::ui::TableView::create(
        Rect{header.x, bottom(*m_columnHeader), header.width, m_container->frame().height - header.height});
    m_tableView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    m_tableView->setRowHeight(kRowHeight);
    // The table lies above the grey line, so the table and its cells need clear backgrounds for
    // the line to show through.
    m_tableView->setBackgroundColor(Color::clear());
    m_tableView->setDataSource(std::static_pointer_cast<host::ui::TableViewDataSource>(keep));
    m_tableView->setDelegate(std::static_pointer_cast<host::ui::TableViewDelegate>(keep));
    m_container->addSubview(m_tableView);
    addHeader();
    addFooter();

    // Comes last because the delegate may call reloadAbnormalView from inside this call, which
    // needs the container, the column titles and the table in place. On a first show m_refresh is
    // still null, as no pull started this load.
    if (auto client = delegate.lock())
        client->loadDataWithType(0);
}

// Each column is placed from the right edge of the part before it, so the calls have to run from
// left to right. At a width of 300 the time column ends at 99, the first line stands at 100, and
// the amount starts 2 points past that line's right edge.
std::shared_ptr<View> TZMGCallCenterAbnormalOrderSelectView::setupTableViewHeaderViewWithFrame(const Rect &frame)
{
    auto header = View::create(frame);
    header->setAutoresizingMask(kFlexibleWidth);
    header->setBackgroundColor(vesk::rgb255(186, 131, 212));
    const float third = frame.width / 3;
    auto column = [&](const char *title, float x, float width) {
        auto label = TZMGLabelFactory::boldLabelWithFontSize(15, Rect{x, 0, width, frame.height});
        label->setText(title);
        label->setTextColor(Color::white());
        label->setAlignment(Label::Alignment::Center);
        label->setAutoresizingMask(kFlexibleWidth | kFlexibleLeftMargin | kFlexibleRightMargin);
        header->addSubview(label);
        return label;
    };
    auto separator = [&](const View &before) {
        auto line = picture("callcenter_abnormal_whiteline_portrait.png", right(before) + 1, 14);
        header->addSubview(line);
        return line;
    };
    auto time = column("时间", 0, third - 1);
    auto first = separator(*time);
    auto amount = column("支付金额", right(*first) + 2, third - 1);
    auto second = separator(*amount);
    column("订单状态", right(*second) + 2, third);
    return header;
}

void TZMGCallCenterAbnormalOrderSelectView::addHeader()
{
    m_header = host::ui::RefreshHeaderView::create();
    m_header->attachTo(m_tableView);
    // The picker owns m_header and m_header owns the callback, so a strong capture would close a
    // cycle and neither would be freed.
    std::weak_ptr<View> weak = weak_from_this();
    m_header->setBeginRefreshingCallback([weak](host::ui::RefreshView &view) {
        if (auto picker = std::static_pointer_cast<TZMGCallCenterAbnormalOrderSelectView>(weak.lock()))
            picker->startLoad(view, 0);
    });
}

// Wired like addHeader, but a pull here asks for type 1. It needs m_tableView, so it can run only
// after the table is made.
void TZMGCallCenterAbnormalOrderSelectView::addFooter()
{
    m_footer = host::ui::RefreshFooterView::create();
    m_footer->attachTo(m_tableView);
    std::weak_ptr<View> weak = weak_from_this();
    m_footer->setBeginRefreshingCallback([weak](host::ui::RefreshView &view) {
        if (auto picker = std::static_pointer_cast<TZMGCallCenterAbnormalOrderSelectView>(weak.lock()))
            picker->startLoad(view, 1);
    });
}

void TZMGCallCenterAbnormalOrderSelectView::startLoad(host::ui::RefreshView &view, int type)
{
    // Remembers which view was pulled so that reloadAbnormalView can end its refreshing. This is a
    // bare pointer to a view owned through m_header or m_footer. It is set before the delegate is
    // called, since the answer may come from inside that call.
    m_refresh = &view;
    if (auto client = delegate.lock())
        client->loadDataWithType(type);
}

void TZMGCallCenterAbnormalOrderSelectView::reloadAbnormalView()
{
    // Comes before the checks below, so the pulled view stops refreshing even when the data source
    // is gone or gives nullopt.
    if (m_refresh)
        m_refresh->endRefreshing();
    std::shared_ptr<TZMGCallCenterAbnormalOrderViewDataSource> source = dataSource.lock();
    // nullopt leaves the old orders and views as they are, whereas an empty array counts as an
    // answer and brings up the no-data notice.
    std::optional<TZMGOrderInfoList> orders = source ? source->getAbnormalOrderViewOrderArray() : std::nullopt;
    if (!orders)
        return;
    // Replaces the whole list instead of appending, because the source hands over all the orders
    // loaded so far and not just the new page.
    m_orders = std::move(*orders);
    // A reload before showInView has nothing to show the orders in.
    if (!m_container)
        return;
    const bool none = m_orders.empty();
    m_columnHeader->setHidden(none);
    m_grayLine->setHidden(none);
    m_tableView->setHidden(none);
    setErrorViewHidden(!none);
    // With no orders the table has just been hidden, so its rows are left alone.
    if (!none)
        m_tableView->reloadData();
}

// The notice's parts are found by tag and not kept in fields. The result is null before showInView
// has made the container and until setErrorViewHidden has made the part.
std::shared_ptr<View> TZMGCallCenterAbnormalOrderSelectView::noDataPart(int tag) const
{
    return m_container ? m_container->viewWithTag(tag) : nullptr;
}

std::shared_ptr<View> TZMGCallCenterAbnormalOrderSelectView::CimageView() const
{
    return noDataPart(kNoDataImageTag);
}

std::shared_ptr<View> TZMGCallCenterAbnormalOrderSelectView::CreportLabel() const
{
    return noDataPart(kNoDataTextTag);
}

std::shared_ptr<View> TZMGCallCenterAbnormalOrderSelectView::CCcloseBtn() const
{
    return noDataPart(kNoDataCloseTag);
}

// Makes whichever parts are absent and then sets all three, so even a call with true creates them.
// Each part is placed under the one before: the picture from 30 to 105, the text from 115 to 128,
// the button from 158 to 188.
void TZMGCallCenterAbnormalOrderSelectView::setErrorViewHidden(bool hidden)
{
    if (!m_container)
        return;
    const float width = m_container->frame().width;
    std::shared_ptr<View> image = CimageView();
    if (!image) {
        auto view = picture("callcenter_abnormal_nodata.png", 0, 30);
        view->setFrame(Rect{(width - view->frame().width) / 2, 30, 70, 75});
        view->setTag(kNoDataImageTag);
        m_container->addSubview(view);
        image = view;
    }
    std::shared_ptr<View> text = CreportLabel();
    if (!text) {
        auto label = TZMGLabelFactory::boldLabelWithFontSize(12, Rect{0, bottom(*image) + 10, width, 13});
        label->setText(kNoAbnormalText);
        label->setAlignment(Label::Alignment::Center);
        label->setTextColor(kHalfGrey);
        label->setTag(kNoDataTextTag);
        m_container->addSubview(label);
        text = label;
    }
    std::shared_ptr<View> close = CCcloseBtn();
    if (!close) {
        auto button = TZMGButtonFactory::buttonWithTitle(std::string("关闭"), kCloseText, Color::clear(), kCloseText, 5);
        button->setFrame(Rect{(width - 98) / 2, bottom(*text) + 30, 98, 30});
        button->setTag(kNoDataCloseTag);
        // Takes the same path as the button in the panel's corner, so closing from the notice also
        // reports cancel type 1 and posts the notification.
        TZMGButtonFactory::addTargetAction(*button, self(), [](const vesk::Object &picker, const vesk::Object &sender) {
            static_cast<TZMGCallCenterAbnormalOrderSelectView *>(picker.get())
                ->closeButtonClicked(std::static_pointer_cast<View>(sender));
        });
        m_container->addSubview(button);
        close = button;
    }
    for (const auto &part : {image, text, close})
        part->setHidden(hidden);
}

int TZMGCallCenterAbnormalOrderSelectView::numberOfRowsInSection(host::ui::TableView &, int)
{
    return static_cast<int>(m_orders.size());
}

std::shared_ptr<host::ui::TableViewCell>
TZMGCallCenterAbnormalOrderSelectView::cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                            const host::ui::IndexPath &indexPath)
{
    // A reused cell is emptied and filled anew, because its texts and its button's tag still
    // belong to the row it showed before.
    std::shared_ptr<host::ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell) {
        // Loops over a copy, since removing a part changes the content view's own list.
        const std::vector<std::shared_ptr<View>> parts = cell->contentView()->subviews();
        for (const auto &part : parts)
            part->removeFromSuperview();
    } else {
        cell = host::ui::TableViewCell::create(kCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        cell->contentView()->setBackgroundColor(Color::clear());
    }
    const float width = tableView.frame().width;
    cell->setFrame(Rect{0, 0, width, kRowHeight});
    const int row = indexPath.row;
    // Stays null for an index outside m_orders, which gives a row with empty texts instead of a
    // read past the end.
    std::shared_ptr<TZMGOrderInfoModel> order;
    if (row >= 0 && static_cast<size_t>(row) < m_orders.size())
        order = m_orders[static_cast<size_t>(row)];

    auto clock = picture("callcenter_abnormal_clock.png", 9, 14);
    cell->contentView()->addSubview(clock);
    const float clockRight = right(*clock);
    // The clock's right edge comes off the label's width, so the column ends at the same place
    // whatever the picture's size: at a width of 300 the time ends at 99, the amount runs from 101
    // to 200, and the status starts at 202.
    auto time = rowLabel(order ? vesk::workorder::textOf(order->create_date()) : std::string(),
                         Rect{clockRight, 0, width / 3 - 1 - clockRight, kRowHeight});
    time->setNumberOfLines(2);
    cell->contentView()->addSubview(time);
    auto amount = rowLabel(order ? order->price().plainText() + "元" : std::string(),
                           Rect{right(*time) + 2, 0, width / 3 - 1, kRowHeight});
    cell->contentView()->addSubview(amount);
    auto status = rowLabel(order ? vesk::workorder::textOf(order->order_status_msg()) : std::string(),
                           Rect{right(*amount) + 2, 0, width / 3, kRowHeight});
    cell->contentView()->addSubview(status);
    // Fills the last of the row's 40 points, so it divides this row from the next.
    auto rule = View::create(Rect{20, 39, width - 20, 1});
    rule->setBackgroundColor(kRuleGrey);
    cell->contentView()->addSubview(rule);

    // Added last so that it lies over the other parts and takes the taps of the whole row. Its tag
    // carries the row: row 3 gets 100003, which cellClicked turns back into 3.
    auto button = TZMGButtonFactory::customButton(Rect{0, 0, width, kRowHeight});
    button->setTag(kRowButtonTag + row);
    TZMGButtonFactory::addTargetAction(*button, self(), [](const vesk::Object &picker, const vesk::Object &sender) {
        static_cast<TZMGCallCenterAbnormalOrderSelectView *>(picker.get())
            ->cellClicked(std::static_pointer_cast<View>(sender));
    });
    cell->contentView()->addSubview(button);
    return cell;
}

// The table's own selection ends in the same place as a tap on the row's button.
void TZMGCallCenterAbnormalOrderSelectView::didSelectRowAtIndexPath(host::ui::TableView &,
                                                                   const host::ui::IndexPath &indexPath)
{
    choose(indexPath.row);
}

// Without a sender there is no row to work out, so nothing is reported and the picker stays open.
void TZMGCallCenterAbnormalOrderSelectView::cellClicked(const std::shared_ptr<View> &sender)
{
    if (sender)
        choose(sender->tag() - kRowButtonTag);
}

void TZMGCallCenterAbnormalOrderSelectView::choose(int index)
{
    // The index counts m_orders as copied at the last reload, while the client applies it to its
    // own array. The client therefore has to call reloadAbnormalView whenever that array changes.
    // It hears of the choice before the fade starts.
    if (auto client = delegate.lock())
        client->didSelectRowAtIndex(index);
    hideView();
}

void TZMGCallCenterAbnormalOrderSelectView::hideView()
{
    // Both closures own the picker, so it outlives the fade even if the client lets go of it at
    // once; the second one takes it out of its superview.
    const std::shared_ptr<TZMGCallCenterAbnormalOrderSelectView> keep = self();
    View::animate(kFadeSeconds, [keep] { keep->setAlpha(0); },
                  [keep](bool) { keep->removeFromSuperview(); });
}

void TZMGCallCenterAbnormalOrderSelectView::hideViewWithCancelType(int type)
{
    // The fade is started before the client hears of the cancel, the reverse of the order in
    // choose.
    hideView();
    if (auto client = delegate.lock())
        client->userCancelSelectionActionWithType(type);
}

void TZMGCallCenterAbnormalOrderSelectView::closeButtonClicked(const std::shared_ptr<View> &)
{
    // The delegate is told of the cancel first, so the notification goes out only after the
    // client's handler has returned.
    hideViewWithCancelType(1);
    host::NotificationCenter::defaultCenter().postNotification(kReopenNotification);
}

void TZMGCallCenterAbnormalOrderSelectView::viewDidTapped(const std::shared_ptr<View> &)
{
    hideViewWithCancelType(0);
}

// The rows show the record's own order_status_msg and do not come through here. Codes outside 1 to
// 5, 0 included, give the unknown text.
std::string TZMGCallCenterAbnormalOrderSelectView::getOrderStatusDisplayNameWithStatusCode(int code)
{
    switch (code) {
    case 1:
        return "未支付";
    case 2:
        return "充值成功";
    case 3:
        return "处理中";
    case 4:
        return "充值异常";
    case 5:
        return "已失效";
    default:
        return "未知订单类型";
    }
}
