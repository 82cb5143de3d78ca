/*
 * Shows the player's top-up records as a timeline: each section is a day and each row a record.
 * Both pull views, the appearance of the screen and the retry on the network-error view end in
 * requestOrderList, whose outcome passes through requestCompleted to showRecords or showFailure.
 * m_paging says which page is asked for, m_refresh which pull view started the request, and
 * m_requestSerial which outcome still counts. showRecords merges the page into m_groupedArray,
 * which the table's data source methods read, so that array has to be up to date before
 * reloadData. viewDidLoad must have built the table and the line before an outcome or a layout
 * pass arrives.
 */
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/Payment/Subviews/TZMGOrderListCell.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/TZMGViewFactories.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceProfile.h"
#include "dispatch/Timer.h"
#include "log/LogLevel.h"
#include "ui/ImageView.h"
#include "ui/Screen.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

#include <algorithm>

using host::ui::Color;
using host::ui::Label;
using host::ui::Rect;
using host::ui::RefreshView;
using host::ui::View;

namespace {

// Shared by the long line behind the table and the short one in each day header, so that the two
// look like a single line.
const Color kLineGrey = vesk::rgb255(162, 162, 162);

// The loading animation is put on the window, not on this screen's view, so it does not go away
// with the screen. That is why viewWillDisappear and the destructor both take it off.
host::ui::View *appWindow()
{
    return &host::ui::Window::main();
}

// Any value other than 1 and 2, 0 included, sends viewWillLayoutSubviews down its landscape
// branch.
bool isPortrait()
{
    const int orientation = host::ui::Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

// An unset text matches nothing, so toBack and the layout step can test the optional settings
// without checking them first.
bool textIs(const vesk::Text &text, const char *value)
{
    return text && *text == value;
}

} // namespace

// The constructor is protected, which rules out std::make_shared here. The object has to be owned
// by a shared_ptr from the start, because viewDidLoad, initTableView and requestOrderList call
// shared_from_this().
std::shared_ptr<TZMGOrderListViewController> TZMGOrderListViewController::create()
{
    return std::shared_ptr<TZMGOrderListViewController>(new TZMGOrderListViewController());
}

TZMGOrderListViewController::~TZMGOrderListViewController()
{
    host::debugLog("%s(%d): %s start", __func__, __LINE__, "dealloc");
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    // Null when no request was ever sent.
    if (m_service)
        m_service->cancelService();
    // Both views are null if viewDidLoad never ran, hence the check inside the loop. They are
    // detached because the table may be held elsewhere and outlive this object.
    for (RefreshView *view : {static_cast<RefreshView *>(m_header.get()), static_cast<RefreshView *>(m_footer.get())}) {
        if (!view)
            continue;
        view->endRefreshing();
        view->detach();
    }
    host::debugLog("%s(%d): %s end", __func__, __LINE__, "dealloc");
}

void TZMGOrderListViewController::viewDidLoad()
{
    host::debugLog("%s(%d): %s start", __func__, __LINE__, "viewDidLoad");
    ToastUtils::showLoadingAnimationForView(appWindow());
    TZMGBaseViewController::viewDidLoad();
    m_refreshCount = 0;
    setTitle("充值记录");

    const vesk::Object self = shared_from_this();
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), self,
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGOrderListViewController *>(target.get())->toBack();
                                                 }),
                         0);
    const std::shared_ptr<host::ui::Image> phone = vesk::imageNamedFromTZMGBundle("payment_orderlist_phone.png");
    addRightBarItemWithTitle(std::string(), phone, phone, self, [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGOrderListViewController *>(target.get())->makePhoneCall();
    });

    // Added before the table, so it lies beneath it, and it shows through because initTableView
    // gives the table a clear background. Its x of 48 must match the line in the day headers.
    m_orderline = Label::create(std::string(), Rect{48, 0, 1, view()->frame().height});
    m_orderline->setBackgroundColor(kLineGrey);
    view()->addSubview(m_orderline);

    m_paging = 1;
    view()->setBackgroundColor(vesk::lightGrey());
    // The table comes first because addFooter and addHeader attach their views to m_tableView.
    initTableView();
    addFooter();
    addHeader();
    host::debugLog("%s(%d): %s end", __func__, __LINE__, "viewDidLoad");
}

// The guard makes a second call harmless: the existing table stays, along with the pull views
// attached to it.
void TZMGOrderListViewController::initTableView()
{
    if (m_tableView)
        return;
    const Rect &bounds = view()->frame();
    m_tableView = host::ui::TableView::create(Rect{0, 0, bounds.width, bounds.height});
    m_tableView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setSectionHeaderHeight(kHeaderHeight);
    m_tableView->setBackgroundColor(Color::clear());
    auto self = std::static_pointer_cast<TZMGOrderListViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<host::ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<host::ui::TableViewDelegate>(self));
    view()->addSubview(m_tableView);
}

// Common set-up for both pull views; `began` is the member function to run when that view starts
// refreshing.
void TZMGOrderListViewController::attachPullView(RefreshView &view,
                                                 void (TZMGOrderListViewController::*began)(RefreshView &))
{
    view.attachTo(m_tableView);
    // This controller owns the pull view and the pull view owns the callback, so a shared_ptr
    // captured here would close a cycle and neither would be freed. With the weak one, a pull
    // after the controller has gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    view.setBeginRefreshingCallback([weak, began](RefreshView &pulled) {
        if (auto self = std::static_pointer_cast<TZMGOrderListViewController>(weak.lock()))
            (self.get()->*began)(pulled);
    });
}

void TZMGOrderListViewController::addHeader()
{
    host::debugLog("%s(%d): %s start", __func__, __LINE__, "addHeader");
    m_header = host::ui::RefreshHeaderView::create();
    attachPullView(*m_header, &TZMGOrderListViewController::headerBeganRefreshing);
    host::debugLog("%s(%d): %s end", __func__, __LINE__, "addHeader");
}

void TZMGOrderListViewController::addFooter()
{
    host::debugLog("%s(%d): %s start", __func__, __LINE__, "addFooter");
    m_footer = host::ui::RefreshFooterView::create();
    attachPullView(*m_footer, &TZMGOrderListViewController::footerBeganRefreshing);
    host::debugLog("%s(%d): %s end", __func__, __LINE__, "addFooter");
}

void TZMGOrderListViewController::viewWillAppear(bool animated)
{
    Tzlib::onEvent(vesk::pageEventText("PB05"));
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
    TZMGBaseViewController::viewWillAppear(animated);
}

// Starting the header by code takes the same route as a pull by hand, so coming back to this
// screen also reloads page 1 and adds to m_refreshCount.
void TZMGOrderListViewController::viewDidAppear(bool animated)
{
    host::debugLog("%s(%d): %s start", __func__, __LINE__, "viewDidAppear:");
    TZMGBaseViewController::viewDidAppear(animated);
    if (m_header)
        m_header->beginRefreshing();
    host::debugLog("%s(%d): %s end", __func__, __LINE__, "viewDidAppear:");
}

// Only the animation goes here. The running request is not cancelled, and its outcome is still
// applied to the screen.
void TZMGOrderListViewController::viewWillDisappear(bool animated)
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    TZMGBaseViewController::viewWillDisappear(animated);
}

// m_refresh keeps its value after a request ends, so isRefreshing() has to be asked as well. With
// the footer loading, a header pull gives true; a pull on the footer itself, or one after the
// footer has ended, gives false.
bool TZMGOrderListViewController::otherPullRunning(const RefreshView &view) const
{
    return m_refresh && m_refresh != &view && m_refresh->isRefreshing();
}

void TZMGOrderListViewController::headerBeganRefreshing(RefreshView &view)
{
    host::debugLog("%s(%d): header fresh start", __func__, __LINE__);
    // Counted before the check for another running pull, so ignored pulls count too.
    m_refreshCount += 1;
    // The 10th pull shows the version label and sets the count back to 0. The 11th makes it 1 and
    // hides the label, and the 20th shows the same label again.
    if (m_refreshCount == 10) {
        m_refreshCount = 0;
        if (!m_versionLabel) {
            // A top of -20 with a height of 20 places the label directly above the pull view's own
            // area.
            m_versionLabel = Label::create("v" + std::string(kTZMGSDKVersion), Rect{0, -20, view.frame().width, 20});
            m_versionLabel->setAutoresizingMask(View::kFlexibleWidth);
            m_versionLabel->setFont(std::string(), 10, true);
            m_versionLabel->setTextColor(vesk::rgb255(150, 150, 150));
            m_versionLabel->setBackgroundColor(Color::clear());
            m_versionLabel->setAlignment(Label::Alignment::Center);
            view.addSubview(m_versionLabel);
        }
        m_versionLabel->setHidden(false);
    } else if (m_versionLabel) {
        m_versionLabel->setHidden(true);
    }
    host::debugLog("%s----开始进入刷新状态", view.className());
    if (otherPullRunning(view)) {
        // Ignored: its own refreshing state ends at once instead of spinning for nothing.
        view.endRefreshing();
        return;
    }
    // Set before the request goes out, because requestCompleted ends the refreshing state of
    // whatever m_refresh points to.
    m_refresh = &view;
    // Page 1 also tells showRecords to replace the old records instead of adding to them.
    m_paging = 1;
    requestOrderList();
    host::debugLog("%s(%d): header fresh end", __func__, __LINE__);
}

void TZMGOrderListViewController::footerBeganRefreshing(RefreshView &view)
{
    // Checked before m_paging moves on, otherwise an ignored pull would skip a page.
    if (otherPullRunning(view)) {
        view.endRefreshing();
        return;
    }
    m_refresh = &view;
    host::debugLog("%s----开始进入刷新状态", view.className());
    // Advanced before the outcome is known, so showFailure has to undo it. From page 2 a pull asks
    // for 3; if that fails with a message, m_paging returns to 2 and the next pull asks for 3
    // again. After a network error it stays at 3, because the retry button repeats the current
    // page.
    m_paging += 1;
    requestOrderList();
}

// Asks for page m_paging of the signed-in account. Callers set m_paging, and the pull handlers
// m_refresh too, before calling. One service object is created on first use and kept; later calls
// cancel its previous request first, so at most one request is meant to be running.
void TZMGOrderListViewController::requestOrderList()
{
    host::debugLog("%s(%d): requestOrderList start", __func__, __LINE__);
    const vesk::Text account = TZMGGameInfo::sharedInstance()->userID();
    host::debugLog("account=%s", vesk::textOrNull(account).c_str());
    host::debugLog("%s(%d): ~~~~self.page=%d", __func__, __LINE__, m_paging);
    if (!m_service)
        m_service = TZMGOrderInfoService::clientInstance();
    else
        m_service->cancelService();
    // The block holds the screen: an outcome that arrives after it closed is still applied to it.
    auto self = std::static_pointer_cast<TZMGOrderListViewController>(shared_from_this());
    // The callback keeps its own copy of this number. If request 3 is still open when request 4 is
    // sent, the late outcome of 3 compares 3 with 4 and is dropped, so it can neither end the new
    // refresh nor mix its records into another page.
    const uint64_t serial = ++m_requestSerial;
    m_service->requestOrderInfoWithAccount(account, m_paging, kPageSize, std::string(),
                                           [self, serial](const TZMGModelResult &result, const auto &) {
                                               // A request cancelled by a newer one is over: it shows nothing.
                                               if (serial == self->m_requestSerial)
                                                   self->requestCompleted(result);
                                           });
    host::debugLog("%s(%d): requestOrderList end", __func__, __LINE__);
}

// Runs for the latest request only. The clean-up comes first and is the same for success and
// failure, then the outcome is handed on: a list to showRecords, a single model to showFailure as
// the error, and neither of them to showFailure as a JSON structure error.
void TZMGOrderListViewController::requestCompleted(const TZMGModelResult &result)
{
    host::debugLog("%s(%d): requestOrderList responsed callback start", __func__, __LINE__);
    // Must come before showRecords, which may hide the line again through showEmptyState.
    m_orderline->setHidden(false);
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    // Null when requestOrderList was called before any pull view had started.
    if (m_refresh)
        m_refresh->endRefreshing();
    if (result.isArray)
        showRecords(result);
    else if (result.model)
        showFailure(*result.model);
    else
        showFailure(*TZMGBaseModel::errorOfJsonStructure());
    host::debugLog("%s(%d): requestOrderList responsed callback end", __func__, __LINE__);
}

// The old groups are cleared only here, once page 1 has really arrived, so a failed reload leaves
// the earlier records on screen.
void TZMGOrderListViewController::showRecords(const TZMGModelResult &result)
{
    host::debugLog("%s(%d): kind of array class", __func__, __LINE__);
    if (m_paging == 1)
        m_groupedArray.clear();
    std::vector<std::shared_ptr<TZMGOrderInfoModel>> records;
    records.reserve(result.models.size());
    for (const auto &model : result.models)
        records.push_back(TZMGBaseModel::as<TZMGOrderInfoModel>(model));
    const TZMGOrderGroups groups = getGroupDataArrayFrom(records);
    host::debugLog("%s(%d): grouped Array:%zu groups", __func__, __LINE__, groups.size());
    if (groups.empty() && m_paging != 1)
        ToastUtils::showToastViewWithMessage(kNoMoreOrders, appWindow(), 1.0);
    // The merge comes before reloadData because the table reads m_groupedArray while it reloads.
    // The empty test below looks at the merged result: an empty page 1 brings up the notice, while
    // an empty page 3 behind existing records gives only the toast.
    mergeNewArrayWithLocalGroupedArray(groups);
    host::debugLog("%s(%d): tableView reloadData start", __func__, __LINE__);
    m_tableView->reloadData();
    host::debugLog("%s(%d): tableView reloadData end", __func__, __LINE__);
    if (m_groupedArray.empty())
        showEmptyState();
    else
        removeEmptyState();
}

// A network error covers the screen with a view that offers a retry, and leaves m_paging alone so
// the retry asks for the same page. Any other error is only a toast, and a failed pull-up gives
// its page number back.
void TZMGOrderListViewController::showFailure(const TZMGBaseModel &error)
{
    if (error.isNetworkError()) {
        host::debugLog("%s(%d): error view show start", __func__, __LINE__);
        // One error view at a time, found again by reference: cells use the same tag for their line.
        if (!m_errorView) {
            m_errorView = ErrorView::initWithFrame(Rect{0, 0, view()->frame().width, view()->frame().height});
            m_errorView->setTag(kErrorViewTag);
            // The delegate call arrives in refreshCurrentView, which removes this view and repeats
            // the request.
            m_errorView->setDelegate(std::static_pointer_cast<ErrorViewRefreshDelegate>(
                std::static_pointer_cast<TZMGOrderListViewController>(shared_from_this())));
            view()->addSubview(m_errorView);
        }
        host::debugLog("%s(%d): error view show end", __func__, __LINE__);
        return;
    }
    host::debugLog("%s(%d): error message show start", __func__, __LINE__);
    // A message that is missing or not a string becomes an empty text instead of being converted.
    const Json::Value &message = error.client_message();
    ToastUtils::showToastViewWithMessage(message.isString() ? message.asString() : std::string(), view().get(), 2.0);
    // The page that failed is asked again by the next pull-up instead of being skipped.
    if (m_refresh == m_footer.get() && m_paging > 1)
        m_paging -= 1;
    host::debugLog("%s(%d): error message show end", __func__, __LINE__);
}

// Safe to call again while the notice is up: the existing view is kept. The line is hidden because
// there are no records for it to join; the next outcome shows it again.
void TZMGOrderListViewController::showEmptyState()
{
    host::debugLog("%s(%d): nodata listview show start", __func__, __LINE__);
    m_orderline->setHidden(true);
    if (!m_emptyView) {
        const Rect &bounds = view()->frame();
        m_emptyView = TZMGNoOrderListView::initWithFrame(Rect{0, 0, bounds.width, bounds.height});
        m_emptyView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
        m_emptyView->setIsOrNotOrder(true);
        m_emptyView->setTag(kEmptyViewTag);
        view()->addSubview(m_emptyView);
    }
    host::debugLog("%s(%d): nodata listview show end", __func__, __LINE__);
}

void TZMGOrderListViewController::removeEmptyState()
{
    // A reload that finds records takes the notice away again.
    if (m_emptyView) {
        // Both steps are needed. The parent view holds its own reference, so resetting ours alone
        // would leave the notice on screen, and a pointer left set would stop showEmptyState from
        // building a new one.
        m_emptyView->removeFromSuperview();
        m_emptyView.reset();
    }
}

// m_errorView must be reset as well as removed, or showFailure would take the old view as still
// showing and add none when the retry fails too. m_paging and m_refresh are not touched, so the
// same page is asked for.
void TZMGOrderListViewController::refreshCurrentView()
{
    if (m_errorView) {
        m_errorView->removeFromSuperview();
        m_errorView.reset();
    }
    requestOrderList();
}

TZMGOrderGroups
TZMGOrderListViewController::getGroupDataArrayFrom(const std::vector<std::shared_ptr<TZMGOrderInfoModel>> &records)
{
    return vesk::groupOrdersByDay(records);
}

void TZMGOrderListViewController::mergeNewArrayWithLocalGroupedArray(const TZMGOrderGroups &newGroups)
{
    host::debugLog("%s(%d): mergeNewArrayWithLocalGroupedArray start", __func__, __LINE__);
    // The second argument is the one that changes: the new groups are merged into m_groupedArray
    // in place.
    vesk::mergeOrderGroups(newGroups, m_groupedArray);
    host::debugLog("%s(%d): mergeNewArrayWithLocalGroupedArray end", __func__, __LINE__);
}

int TZMGOrderListViewController::numberOfSectionsInTableView(host::ui::TableView &)
{
    return static_cast<int>(m_groupedArray.size());
}

// A section out of range has 0 rows. cellForRowAtIndexPath relies on this for its own range check.
int TZMGOrderListViewController::numberOfRowsInSection(host::ui::TableView &, int section)
{
    if (section < 0 || static_cast<size_t>(section) >= m_groupedArray.size())
        return 0;
    return static_cast<int>(m_groupedArray[static_cast<size_t>(section)]->groupArray.size());
}

std::shared_ptr<host::ui::TableViewCell> TZMGOrderListViewController::cellForRowAtIndexPath(
    host::ui::TableView &tableView, const host::ui::IndexPath &indexPath)
{
    // The cast gives null both when no cell is waiting for reuse and when the waiting one is of
    // another type; either way a new cell is made below.
    std::shared_ptr<TZMGOrderListCell> cell =
        std::dynamic_pointer_cast<TZMGOrderListCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (cell) {
        // Every record is drawn on fresh parts.
        const std::vector<std::shared_ptr<View>> parts = cell->contentView()->subviews();
        // Walks over a copy of the subview list, since each removal changes the list held by the
        // content view.
        for (const auto &part : parts)
            part->removeFromSuperview();
    } else {
        cell = TZMGOrderListCell::initWithStyle(kCellIdentifier);
    }
    // For a section out of range the row count is 0, so the test fails before m_groupedArray is
    // indexed. Such a cell is returned without record data.
    if (numberOfRowsInSection(tableView, indexPath.section) > indexPath.row && indexPath.row >= 0)
        cell->setModelData(m_groupedArray[static_cast<size_t>(indexPath.section)]
                               ->groupArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

std::shared_ptr<View> TZMGOrderListViewController::viewForHeaderInSection(host::ui::TableView &, int section)
{
    return setupTableViewHeaderViewWithSection(section);
}

// Built from back to front: the badge image, the piece of the timeline, then the white date, which
// has to be added after the badge to be readable on it.
std::shared_ptr<View> TZMGOrderListViewController::setupTableViewHeaderViewWithSection(int section)
{
    const float width = m_tableView->frame().width;
    auto container = View::create(Rect{0, 0, width, 40});
    container->setAutoresizingMask(View::kFlexibleWidth);
    container->setBackgroundColor(vesk::rgb255(238, 238, 238));

    auto badge = host::ui::ImageView::create();
    if (auto image = vesk::imageNamedFromTZMGBundle("payment_orderlist_headerview.png")) {
        badge->setImage(image);
        // Centred by hand: for a table 320 wide and an image 100 wide, x is (320 - 100) / 2 = 110.
        // The two flexible margins keep it centred when the width changes. Without the image the
        // badge stays empty and the date is still set.
        badge->setFrame(Rect{(width - image->pointWidth()) / 2, 16, image->pointWidth(), image->pointHeight()});
    }
    badge->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleRightMargin);
    container->addSubview(badge);

    // The container's opaque background hides the long line behind the table, so this piece at the
    // same x of 48 bridges the gap. Its height of 32 equals kHeaderHeight.
    auto line = Label::create(std::string(), Rect{48, 0, 1, 32});
    line->setBackgroundColor(kLineGrey);
    container->addSubview(line);

    auto day = TZMGLabelFactory::labelWithFontSize(12, Rect{0, 15, width, 18});
    day->setTextColor(Color::white());
    day->setAlignment(Label::Alignment::Center);
    day->setAutoresizingMask(View::kFlexibleWidth);
    if (section >= 0 && static_cast<size_t>(section) < m_groupedArray.size())
        day->setText(m_groupedArray[static_cast<size_t>(section)]->createDate);
    container->addSubview(day);
    return container;
}

// Taps are ignored while m_clickFlag is set. It is set whether the call was opened or refused, so
// quick repeated taps cannot stack prompts or toasts either.
void TZMGOrderListViewController::makePhoneCall()
{
    if (m_clickFlag)
        return;
    const std::string url = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    if (host::ui::UrlOpener::canOpenURL(url))
        host::ui::UrlOpener::openURL(url);
    else
        ToastUtils::showToastViewWithMessage(kCannotCall, appWindow(), 2.0);
    m_clickFlag = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // One-shot timer that clears the flag through delaytime after kPhoneGuardSeconds. The weak
    // pointer lets the screen be freed while the timer is pending.
    host::Timer::schedule(kPhoneGuardSeconds, false, [weak](host::Timer &) {
        if (auto self = std::static_pointer_cast<TZMGOrderListViewController>(weak.lock()))
            self->delaytime();
    });
}

// Leaves in the way backStyle names; an unset or unknown style pops. For "dismiss" the surrounding
// navigation controller is dismissed if there is one, otherwise this screen itself. "removeparent"
// and the pop do nothing without a navigation controller.
void TZMGOrderListViewController::toBack()
{
    host::ui::NavigationController *navigation = navigationController();
    if (textIs(backStyle, "dismiss")) {
        if (navigation)
            navigation->dismissViewController(true);
        else
            dismissViewController(true);
    } else if (textIs(backStyle, "removeparent")) {
        // The container leaves the screen at once; whoever holds it lets it go.
        if (navigation && navigation->isViewLoaded())
            navigation->view()->removeFromSuperview();
    } else if (navigation) {
        navigation->popViewController(true);
    }
}

// Sets the frames of the table and the navigation bar by hand on each layout pass, without calling
// the base's version. m_tableView is used unchecked, so it must exist by then.
void TZMGOrderListViewController::viewWillLayoutSubviews()
{
    const host::DeviceProfile profile = host::DeviceProfile::current();
    const Rect &bounds = view()->frame();
    // The screen's height less 44 is the room below a 44-point bar; from version 7 the bar is 64 high and
    // the screen's view starts below it, so that height would reach 20 points past the window and cut the
    // last record there. The list ends where the screen's view ends, at the window's bottom.
    if (isPortrait()) {
        m_tableView->setFrame(Rect{0, 0, profile.pointWidth(), std::min(profile.pointHeight() - 44, bounds.height)});
    } else {
        // The width serves as the height here, because the profile's sizes are taken as those of
        // the upright device. With a width of 320 the limit is 320 - 44 = 276, or the view's own
        // height if that is smaller.
        m_tableView->setFrame(Rect{0, 0, bounds.width, std::min(profile.pointWidth() - 44, bounds.height)});
        host::debugLog("%f --- %f", m_tableView->frame().width, profile.pointHeight() - 84);
    }
    if (host::ui::NavigationController *navigation = navigationController()) {
        host::ui::NavigationBar &bar = navigation->navigationBar();
        const bool statusBar = !profile.statusBarHidden;
        const bool seven = profile.systemVersionNumber() >= 7.0;
        // Only a visible status bar before version 7, with neither "nomal" nor "91" set, gives a
        // top of 20. On version 6 "unnomal" gives 20 and "nomal" gives 0; on version 7 both give
        // 0.
        const bool below =
            statusBar && (seven || (!textIs(nomalEnter, "nomal") && !textIs(is91, "91")));
        // From version 7 this bar is 64 high and covers the status bar itself, so its top stays at 0
        // where a 44-point bar would sit 20 below the screen's top.
        const float y = below && !seven ? 20 : 0;
        bar.setFrame(Rect{0, y, bounds.width, bar.frame().height});
    }
    // Asked in both orientations: a hidden status bar in landscape changes its room just the same.
    if (m_emptyView)
        m_emptyView->setNeedsDisplay();
}
