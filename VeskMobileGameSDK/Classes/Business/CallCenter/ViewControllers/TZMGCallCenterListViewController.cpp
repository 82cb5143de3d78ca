/*
 * Loads a player's work orders page by page and shows them in a table grouped by day. A pull-down,
 * a segment switch and the first layout pass lead to headerBeganRefreshing, which empties the list
 * and starts a new generation, while a pull-up asks for the next page. Both meet in
 * requestWorkOrderList, whose reply returns to replyArrived with a record of what was asked and is
 * dropped if the list has changed since. An accepted page is merged into m_groupedArray, from
 * which the table methods read, so a change to that array needs a table reload after it.
 */
#include "Business/CallCenter/ViewControllers/TZMGCallCenterListViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/CallCenter/Services/TZMGWorkOrderListService.h"
#include "Business/CallCenter/Subviews/TZMGWorkOrderCellParts.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

#include "Tzlib/Tzlib.h"
#include "defaults/UserDefaultsStore.h"
#include "device/DeviceProfile.h"
#include "log/LogLevel.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

using host::ui::Color;
using host::ui::ImageView;
using host::ui::IndexPath;
using host::ui::Label;
using host::ui::Rect;
using host::ui::RefreshView;
using host::ui::View;
namespace parts = vesk::workorder;

namespace {

const Color kLineGrey = vesk::rgb255(162, 162, 162);
const Color kEmptyTextGrey{0.5f, 0.5f, 0.5f, 1.0f};
const float kSegmentWidth = 304;
const float kSegmentHeight = 34;

// The row height's text measurement: Arial 12 within the view's width less 88 and 64.
const char *const kMeasureFont = "Arial";
const float kMeasureSize = 12;
const float kMeasureBound = 2000000;
const float kMeasureInset = 88 + 64;
// Divisor for the extra row height of an answer: one point per 52 UTF-16 units below system 7.0,
// three points per 52 from 7.0 on.
const unsigned kCharactersPerPoint = 52;

host::ui::View *keyWindow()
{
    return &host::ui::Window::main();
}

// Both 1 and 2 count as portrait. Another value, 0 included, takes the landscape spacing, which
// starts the empty-state notice at 50 instead of 100.
bool isPortrait()
{
    const int orientation = host::ui::Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

float bottom(const View &view)
{
    return view.frame().y + view.frame().height;
}

// An entry the order cannot supply gives an empty text, so the height calculation needs no null
// test of its own.
std::string replyText(const TZMGWorkOrderModel &order, size_t index)
{
    std::shared_ptr<TZMGWorkOrderReplysModel> reply = order.reply(index);
    return reply ? parts::textOf(reply->reply_content()) : std::string();
}

} // namespace

std::shared_ptr<TZMGCallCenterListViewController> TZMGCallCenterListViewController::create()
{
    return std::shared_ptr<TZMGCallCenterListViewController>(new TZMGCallCenterListViewController());
}

TZMGCallCenterListViewController::~TZMGCallCenterListViewController()
{
    // The casts give both pointers the one type that the braced list needs. Either is null if the
    // table was not set up before the screen went away.
    for (RefreshView *view : {static_cast<RefreshView *>(m_header.get()), static_cast<RefreshView *>(m_footer.get())})
        if (view)
            view->detach();
}

void TZMGCallCenterListViewController::viewDidLoad()
{
    // The table comes before the base class's viewDidLoad and the segment control after it. A load
    // that starts from here therefore finds no control yet, which selectedSegment reads as segment
    // 0.
    initTableView();
    setTitle("反馈查询");
    m_flagIndexpath.reset();
    const vesk::Object self = shared_from_this();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGCallCenterListViewController *>(target.get())
                                                         ->popself();
                                                 }),
                         0);
    TZMGBaseViewController::viewDidLoad();
    // Has to follow the base call above, because the segment control takes its title looks from
    // the appearance set there.
    initPageStaff();
    view()->setBackgroundColor(vesk::lightGrey());
}

void TZMGCallCenterListViewController::initTableView()
{
    // A second call must not stack another table and another pair of pull views on the screen.
    if (m_tableView)
        return;
    const Rect bounds = view()->frame();
    // Added before the table and so lying behind it. The table's clear background lets the line
    // show through.
    m_orderline = View::create(Rect{48, 0, 1, bounds.height});
    m_orderline->setBackgroundColor(kLineGrey);
    view()->addSubview(m_orderline);

    m_tableView = host::ui::TableView::create(Rect{0, 0, bounds.width, bounds.height});
    m_tableView->setBackgroundColor(Color::clear());
    m_tableView->setSectionHeaderHeight(kHeaderHeight);
    m_tableView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    view()->addSubview(m_tableView);
    // shared_from_this gives a pointer to a base class, so it is cast down to this class first and
    // from there up to the table interfaces.
    auto self = std::static_pointer_cast<TZMGCallCenterListViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<host::ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<host::ui::TableViewDelegate>(self));
    // The pull views come last: attachPullView needs m_tableView, and a header that starts
    // refreshing at once reloads the table, which should know its data source and delegate by
    // then.
    addHeader();
    addFooter();
}

void TZMGCallCenterListViewController::initPageStaff()
{
    const vesk::Object self = shared_from_this();
    const std::shared_ptr<host::ui::Image> phone = vesk::imageNamedFromTZMGBundle("payment_orderlist_phone.png");
    addRightBarItemWithTitle(std::string(), phone, phone, self, [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGCallCenterListViewController *>(target.get())->toConmunicationNo();
    });

    // A starting position only; viewWillLayoutSubviews centres the bar for the real width.
    m_segmentBar = View::create(Rect{8, 8, kSegmentWidth, kSegmentHeight});
    m_segmentBar->setBackgroundColor(vesk::lightGrey());
    view()->addSubview(m_segmentBar);
    // The title looks (purple 14 normal, white 14 selected, no shadow) are the appearance the base
    // screen set before this control is made.
    m_segment = TZMGSegmentedControlFactory::segmentedControlWithTitleArray(
        {"未答复", "已答复"}, 13, self,
        [](const vesk::Object &target, const vesk::Object &) {
            static_cast<TZMGCallCenterListViewController *>(target.get())->segmentAction();
        },
        Rect{0, 0, kSegmentWidth, kSegmentHeight});
    if (host::DeviceProfile::current().systemVersionNumber() < 7.0) {
        m_segment->setBorder(1, vesk::brandPurple());
        m_segment->setCornerRadius(4);
        // Without clipping, the square corners of the segments would show outside the rounded
        // border.
        m_segment->setClipsToBounds(true);
    }
    m_segmentBar->addSubview(m_segment);
}

// Ties a pull view to the table and sends its start of refreshing to the member function given, so
// header and footer differ only in that function.
void TZMGCallCenterListViewController::attachPullView(RefreshView &view,
                                                      void (TZMGCallCenterListViewController::*began)(RefreshView &))
{
    view.attachTo(m_tableView);
    // The screen owns the pull view and the pull view keeps this callback. A shared pointer here
    // would close a circle, and the destructor that detaches the views would not run.
    std::weak_ptr<ViewController> weak = weak_from_this();
    view.setBeginRefreshingCallback([weak, began](RefreshView &pulled) {
        if (auto self = std::static_pointer_cast<TZMGCallCenterListViewController>(weak.lock()))
            (self.get()->*began)(pulled);
    });
}

void TZMGCallCenterListViewController::addHeader()
{
    m_header = host::ui::RefreshHeaderView::create();
    // The callback has to be in place before beginRefreshing below, or the first load would have
    // nothing to call.
    attachPullView(*m_header, &TZMGCallCenterListViewController::headerBeganRefreshing);
    // Off screen the first load waits for the first layout pass, when the segment bar exists.
    if (view()->window())
        m_header->beginRefreshing();
    else
        m_firstLoadPending = true;
}

void TZMGCallCenterListViewController::addFooter()
{
    m_footer = host::ui::RefreshFooterView::create();
    attachPullView(*m_footer, &TZMGCallCenterListViewController::footerBeganRefreshing);
}

void TZMGCallCenterListViewController::headerBeganRefreshing(RefreshView &view)
{
    // Emptied when the pull starts, not when the reply comes, so page 1 is merged into an empty
    // list. If the request fails, the list stays empty.
    m_groupedArray.clear();
    // Every earlier reply now belongs to an old list.
    ++m_generation;
    // No row may stay on screen drawn from the cleared list.
    m_tableView->reloadData();
    // Remembered so that the request can note which pull view to end when its reply arrives.
    m_refresh = &view;
    m_pageNo = 1;
    m_pageSize = kPageSize;
    requestWorkOrderList();
}

void TZMGCallCenterListViewController::footerBeganRefreshing(RefreshView &view)
{
    // A page loaded while the first page is being reloaded would land in the wrong list or order.
    if (m_header && m_header->isRefreshing()) {
        // The pull is ended at once and m_pageNo is left alone, so the next pull-up still asks for
        // the page that is due.
        view.endRefreshing();
        return;
    }
    m_refresh = &view;
    // Raised before the request goes out. After page 1 this asks for page 2, and if the network
    // fails, the error view's button asks for page 2 again because the number stays.
    m_pageNo += 1;
    requestWorkOrderList();
}

int TZMGCallCenterListViewController::selectedSegment() const
{
    // Any index but 0 stands for the answered list.
    return m_segment && m_segment->selectedSegmentIndex() != 0 ? 1 : 0;
}

// Runs after the control has changed, so selectedSegment already gives the new segment. Going from
// 0 to 1, the notice of segment 0 is taken away and the answered list is loaded from page 1.
void TZMGCallCenterListViewController::segmentAction()
{
    removeEmptyState(selectedSegment() == 0 ? 1 : 0);
    // A switch during a pull-down still asks for its own list.
    if (m_header->isRefreshing())
        headerBeganRefreshing(*m_header);
    else
        m_header->beginRefreshing();
}

// Asks for the page that m_pageNo and m_pageSize name and changes neither, so callers set them
// first and a repeated call fetches the same page again.
void TZMGCallCenterListViewController::requestWorkOrderList()
{
    // The button text is one stored value under a key shared with the cell class, not one value
    // per row. A new load sets it back from the "收起" that clicBtn stores for an opened row.
    host::UserDefaultsStore::standard().setString(kTitleKey, "详细");
    if (auto cell = m_lastCell.lock())
        cell->refreshFLAG = true;
    const int segment = selectedSegment();
    // The service's status is not the segment index: segment 0 asks for status 0, segment 1 for
    // status 2.
    const int32_t status = segment == 0 ? 0 : 2;
    // Put on the window, so the reply must take it off there too. showWorkOrders and showFailure
    // do so; a dropped reply leaves it to the request that replaced it.
    ToastUtils::showLoadingAnimationForView(keyWindow(), kLoadingText);

    // Copied now, because the segment, the generation and m_refresh may have changed when the
    // reply comes. The plain pull-view pointer relies on the block below holding the screen, which
    // owns both pull views.
    const Asked asked{segment, m_generation, m_refresh};
    // The block holds the screen: a reply that arrives after it was popped is still applied to it.
    auto self = std::static_pointer_cast<TZMGCallCenterListViewController>(shared_from_this());
    TZMGWorkOrderListService::clientInstance()->requestWorkOrderListWithUserAccount(
        TZMGGameInfo::sharedInstance()->userAccount(), status, m_pageNo, m_pageSize,
        [self, asked](const TZMGModelResult &result, const auto &) { self->replyArrived(asked, result); });
}

void TZMGCallCenterListViewController::replyArrived(const Asked &asked, const TZMGModelResult &result)
{
    // Done before the test for an earlier list, so that a dropped reply also ends its pull view.
    // The pointer is null if a load was asked for before any pull.
    if (asked.refresh)
        asked.refresh->endRefreshing();
    // Example: a request leaves with generation 4, the player pulls down again and m_generation
    // becomes 5, so the first reply is dropped and cannot add its rows to the new list. The
    // segment test also drops a reply when the control has already moved on but no new generation
    // has begun.
    if (asked.segment != selectedSegment() || asked.generation != m_generation) {
        host::debugLog("TZMGCallCenterListViewController: a reply for an earlier list is dropped");
        return;
    }
    // An array is a page of orders and a single model is an error. A reply with neither is shown
    // as an error of the JSON structure, so it does not pass without notice.
    if (result.isArray)
        showWorkOrders(result);
    else if (result.model)
        showFailure(*result.model);
    else
        showFailure(*TZMGBaseModel::errorOfJsonStructure());
}

void TZMGCallCenterListViewController::showWorkOrders(const TZMGModelResult &result)
{
    std::vector<std::shared_ptr<TZMGWorkOrderModel>> orders;
    orders.reserve(result.models.size());
    for (const auto &model : result.models)
        orders.push_back(TZMGBaseModel::as<TZMGWorkOrderModel>(model));
    // The page is grouped by day on its own and then merged into what is already loaded. The table
    // reads the merged array, so the reload has to come after.
    mergeNewArrayWithLocalGroupedArray(getGroupDataArrayFrom(orders));
    m_tableView->reloadData();
    ToastUtils::hideAllLoadingAnimationForView(keyWindow());
    // Judged on the whole list, not on this page: an empty page 2 brings no notice while page 1
    // has rows.
    if (m_groupedArray.empty())
        showEmptyState(selectedSegment());
}

void TZMGCallCenterListViewController::showFailure(const TZMGBaseModel &error)
{
    if (error.isNetworkError()) {
        // One error view at a time: a second failure finds it still over the screen.
        if (!m_errorView.lock()) {
            // The frame starts at 0, 0 because the error view is placed in this view's own
            // coordinates, while view()->frame() is given in its parent's.
            auto errorView = ErrorView::initWithFrame(Rect{0, 0, view()->frame().width, view()->frame().height});
            errorView->setTag(kErrorViewTag);
            errorView->setDelegate(std::static_pointer_cast<ErrorViewRefreshDelegate>(
                std::static_pointer_cast<TZMGCallCenterListViewController>(shared_from_this())));
            view()->addSubview(errorView);
            m_errorView = errorView;
        }
    } else {
        ToastUtils::showToastViewWithMessage(parts::textOf(error.client_message()), view().get(), 2.0);
    }
    // Reached by both branches, as the loading animation would otherwise stay over the error view
    // or the toast.
    ToastUtils::hideAllLoadingAnimationForView(keyWindow());
}

// The segment must be 0 or 1, since it indexes the arrays unchecked; selectedSegment gives nothing
// else. Image and text are tested separately, so a part that is still there is not made twice.
void TZMGCallCenterListViewController::showEmptyState(int segment)
{
    const float width = view()->frame().width;
    const float y = isPortrait() ? 100 : 50;
    if (!m_emptyImage[segment].lock()) {
        m_orderline->setHidden(true);
        auto image = ImageView::create(Rect{width / 2 - 35, y, 52, 55});
        image->setImage(vesk::imageNamedFromTZMGBundle("payment_orderlist_no.png"));
        image->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
        // In the list's scrolled content, so that a pull or the wheel moves it with the rows.
        m_tableView->contentView()->addSubview(image);
        m_emptyImage[segment] = image;
    }
    if (!m_emptyText[segment].lock()) {
        m_orderline->setHidden(true);
        // The text hangs below the image, so the image has to exist first. In portrait a new image
        // at 100 with height 55 puts the text at 155, until placeEmptyState sets the layout sizes.
        auto image = m_emptyImage[segment].lock();
        auto label = Label::create(segment == 0 ? kEmptyText0 : kEmptyText1, Rect{0, bottom(*image), width, 44});
        label->setFont(std::string(), 12);
        label->setTextColor(kEmptyTextGrey);
        label->setAlignment(Label::Alignment::Center);
        label->setBackgroundColor(Color::clear());
        label->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
        m_tableView->contentView()->addSubview(label);
        m_emptyText[segment] = label;
    }
}

void TZMGCallCenterListViewController::removeEmptyState(int segment)
{
    if (auto image = m_emptyImage[segment].lock())
        image->removeFromSuperview();
    if (auto text = m_emptyText[segment].lock())
        text->removeFromSuperview();
    // Reset by hand so that showEmptyState makes a new notice even if something still holds the
    // removed view for a moment.
    m_emptyImage[segment].reset();
    m_emptyText[segment].reset();
}

std::shared_ptr<View> TZMGCallCenterListViewController::emptyImage(int segment) const
{
    // Another index gives null instead of reading outside the two-element array.
    return segment == 0 || segment == 1 ? m_emptyImage[segment].lock() : nullptr;
}

std::shared_ptr<View> TZMGCallCenterListViewController::emptyText(int segment) const
{
    return segment == 0 || segment == 1 ? m_emptyText[segment].lock() : nullptr;
}

void TZMGCallCenterListViewController::refreshCurrentView()
{
    if (auto errorView = m_errorView.lock())
        errorView->removeFromSuperview();
    m_errorView.reset();
    // Page, generation and m_refresh are untouched, so the reply counts as part of the current
    // list: if page 3 failed, page 3 is asked for and its rows join pages 1 and 2.
    requestWorkOrderList();
}

TZMGWorkOrderGroups
TZMGCallCenterListViewController::getGroupDataArrayFrom(const std::vector<std::shared_ptr<TZMGWorkOrderModel>> &orders)
{
    return vesk::groupWorkOrdersByDay(orders);
}

void TZMGCallCenterListViewController::mergeNewArrayWithLocalGroupedArray(const TZMGWorkOrderGroups &newGroups)
{
    vesk::mergeWorkOrderGroups(newGroups, m_groupedArray);
}

void TZMGCallCenterListViewController::viewWillAppear(bool animated)
{
    Tzlib::onEvent(vesk::pageEventText("PB06"));
    TZMGBaseViewController::viewWillAppear(animated);
}

void TZMGCallCenterListViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    const float width = view()->frame().width;
    const float height = view()->frame().height;
    // Centred for the present width: at 320 the left edge is (320 - 304) / 2 = 8, at 568 it is
    // 132.
    m_segmentBar->setFrame(Rect{(width - kSegmentWidth) / 2, 8, kSegmentWidth, kSegmentHeight});
    // The table starts at the bar's lower edge, 8 + 34 = 42, so the bar must be placed first. In a
    // view 480 high it is 426 high and ends at 468.
    m_tableView->setFrame(Rect{0, bottom(*m_segmentBar), width, height - 54});
    placeEmptyState(0);
    placeEmptyState(1);
    if (auto ribbon = m_lastRibbon.lock())
        ribbon->setFrame(Rect{(width - ribbon->frame().width) / 2, 16, ribbon->frame().width, ribbon->frame().height});
    if (m_firstLoadPending && view()->window()) {
        // Cleared before the refresh starts, so that a further layout pass does not start the
        // first load again.
        m_firstLoadPending = false;
        m_header->beginRefreshing();
    }
}

// Does nothing for a notice that is not shown. The image becomes 70 by 75, so the text below it
// starts at 175 in portrait and at 125 in landscape; a text without its image keeps its height on
// the screen.
void TZMGCallCenterListViewController::placeEmptyState(int segment)
{
    const float width = view()->frame().width;
    auto image = m_emptyImage[segment].lock();
    if (image)
        image->setFrame(Rect{width / 2 - 35, isPortrait() ? 100.0f : 50.0f, 70, 75});
    if (auto text = m_emptyText[segment].lock())
        text->setFrame(Rect{0, image ? bottom(*image) : text->frame().y, width, 44});
}

void TZMGCallCenterListViewController::popself()
{
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void TZMGCallCenterListViewController::toConmunicationNo()
{
    const std::string url = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    // Asked first because a device may have nothing that handles the call address; the player then
    // gets a toast.
    if (host::ui::UrlOpener::canOpenURL(url))
        host::ui::UrlOpener::openURL(url);
    else
        ToastUtils::showToastViewWithMessage(kCannotCall, view().get(), 2.0);
}

// ---- the table ---------------------------------------------------------------------------------------

int TZMGCallCenterListViewController::numberOfSectionsInTableView(host::ui::TableView &)
{
    return static_cast<int>(m_groupedArray.size());
}

// Gives 0 for a section outside the list. The cell, height and button methods rely on this: a row
// that passes their test against this count has a valid section as well.
int TZMGCallCenterListViewController::numberOfRowsInSection(host::ui::TableView &, int section)
{
    if (section < 0 || static_cast<size_t>(section) >= m_groupedArray.size())
        return 0;
    return static_cast<int>(m_groupedArray[static_cast<size_t>(section)]->groupArray.size());
}

std::shared_ptr<View> TZMGCallCenterListViewController::viewForHeaderInSection(host::ui::TableView &, int section)
{
    return setupTableViewHeaderViewWithSection(section);
}

std::shared_ptr<View> TZMGCallCenterListViewController::setupTableViewHeaderViewWithSection(int section)
{
    const float width = view()->frame().width;
    // The background covers the long line behind the table, so the header draws its own piece of
    // it below, at the same x of 48 and as tall as the section header, 32.
    auto container = View::create(Rect{0, 0, width, 40});
    container->setAutoresizingMask(View::kFlexibleWidth);
    container->setBackgroundColor(vesk::lightGrey());

    auto ribbon = ImageView::create();
    if (auto image = vesk::imageNamedFromTZMGBundle("payment_orderlist_headerview.png")) {
        ribbon->setImage(image);
        ribbon->setFrame(Rect{(width - image->pointWidth()) / 2, 16, image->pointWidth(), image->pointHeight()});
    }
    container->addSubview(ribbon);
    // Kept so that viewWillLayoutSubviews can centre the ribbon again when the width changes.
    m_lastRibbon = ribbon;

    auto line = View::create(Rect{48, 0, 1, 32});
    line->setBackgroundColor(kLineGrey);
    container->addSubview(line);

    auto day = TZMGLabelFactory::labelWithFontSize(12, Rect{27, -1, 200, 18});
    day->setTextColor(Color::white());
    if (section >= 0 && static_cast<size_t>(section) < m_groupedArray.size())
        day->setText(m_groupedArray[static_cast<size_t>(section)]->create_date);
    // The label sits inside the ribbon and moves with it. If the section is out of range it stays
    // without a date.
    ribbon->addSubview(day);
    return container;
}

std::shared_ptr<host::ui::TableViewCell>
TZMGCallCenterListViewController::cellForRowAtIndexPath(host::ui::TableView &tableView, const IndexPath &indexPath)
{
    // Stays null for an index without a row, as after the list was emptied. The table still gets a
    // cell.
    std::shared_ptr<TZMGWorkOrderModel> order;
    if (indexPath.row >= 0 && indexPath.row < numberOfRowsInSection(tableView, indexPath.section))
        order = m_groupedArray[static_cast<size_t>(indexPath.section)]->groupArray[static_cast<size_t>(indexPath.row)];

    // The result is null if no cell is waiting for reuse or if it is of another class, and a new
    // cell is made in both cases.
    std::shared_ptr<TZMGCallcenterOtherListCell> cell = std::dynamic_pointer_cast<TZMGCallcenterOtherListCell>(
        tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = TZMGCallcenterOtherListCell::initWithStyle(kCellIdentifier);
    // The cell makes its parts again from the work order when it is drawn.
    const std::vector<std::shared_ptr<View>> content = cell->contentView()->subviews();
    for (const auto &part : content)
        part->removeFromSuperview();
    cell->delegate = std::static_pointer_cast<TextDelegate>(
        std::static_pointer_cast<TZMGCallCenterListViewController>(shared_from_this()));
    cell->setModelDataOther(order);
    // Packs section and row into one number: section 2, row 3 gives 20000 + 3 + 1000 = 21003. The
    // numbers stay distinct while a section has fewer than 10000 rows.
    cell->numtag = indexPath.section * 10000 + indexPath.row + 1000;
    cell->index = indexPath;
    cell->setNeedsDisplay();
    // requestWorkOrderList sets refreshFLAG on this cell when the next load starts.
    m_lastCell = cell;
    return cell;
}

// Adds the measured texts to a fixed part that depends on the entries and the system. Suppose a
// view 320 wide, so texts wrap at 168, with a question 15 high and an answer 45 high of 104 units:
// from 7.0 on the row is 15 + 45 + 80 + 6 = 146, below it 15 + 45 + 70 + 2 = 132.
float TZMGCallCenterListViewController::rowHeightForWorkOrder(const TZMGWorkOrderModel &order, float viewWidth,
                                                              double systemVersion)
{
    const float width = viewWidth - kMeasureInset;
    auto measure = [width](const std::string &text) {
        return parts::measured(text, kMeasureFont, kMeasureSize, width, kMeasureBound).y;
    };
    const float h1 = measure(replyText(order, 0));
    if (order.replyCount() < 2)
        return h1 + 60;
    const std::string answer = replyText(order, 1);
    const float h2 = measure(parts::runTogether(answer));
    const auto length = static_cast<unsigned>(host::ui::TextField::utf16Length(answer));
    // A whole-number division, done before the cast, so fractions are lost: 20 units give 60 / 52
    // = 1 here and 20 / 52 = 0 below 7.0.
    if (systemVersion >= 7.0)
        return h1 + h2 + 80 + static_cast<float>(3 * length / kCharactersPerPoint);
    return h1 + h2 + 70 + static_cast<float>(length / kCharactersPerPoint);
}

float TZMGCallCenterListViewController::heightForRowAtIndexPath(host::ui::TableView &tableView,
                                                                const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(tableView, indexPath.section))
        return -1;
    const auto &order =
        m_groupedArray[static_cast<size_t>(indexPath.section)]->groupArray[static_cast<size_t>(indexPath.row)];
    // An empty place in the group has no text to measure and gets the fixed part of a one-entry
    // row.
    if (!order)
        return 60;
    return rowHeightForWorkOrder(*order, view()->frame().width,
                                 host::DeviceProfile::current().systemVersionNumber());
}

void TZMGCallCenterListViewController::clicBtn(const std::shared_ptr<host::ui::Button> &button,
                                               const std::optional<IndexPath> &indexPath)
{
    if (!indexPath || !m_tableView)
        return;
    const IndexPath row = *indexPath;
    // A cell that outlived its row (the list was reloaded under it) has nothing to open.
    if (row.row < 0 || row.row >= numberOfRowsInSection(*m_tableView, row.section))
        return;
    // A missing button counts as not selected, so the row opens.
    const bool opening = !(button && button->isSelected());
    // Stored before the reloads, so that a cell drawn by them finds the new text.
    host::UserDefaultsStore::standard().setString(kTitleKey, opening ? "收起" : "详细");
    m_tableView->reloadRowsAtIndexPaths({row});
    // m_flagIndexpath is the row tapped last. The first tap on a row reloads it twice and
    // remembers it; closing that row also reloads twice, and opening it again reloads once.
    if (!(m_flagIndexpath && *m_flagIndexpath == row)) {
        // The second reload is the one the table's update batch makes.
        m_tableView->reloadRowsAtIndexPaths({row});
        m_flagIndexpath = row;
    } else if (!opening) {
        m_tableView->reloadRowsAtIndexPaths({row});
    }
    // The flag goes to the cell that shows the row after the reload (made now if it is in view).
    m_tableView->layoutIfNeeded();
    if (auto cell = std::dynamic_pointer_cast<TZMGCallcenterOtherListCell>(m_tableView->cellForRowAtIndexPath(row)))
        cell->ClickFlagOpen = opening;
}
