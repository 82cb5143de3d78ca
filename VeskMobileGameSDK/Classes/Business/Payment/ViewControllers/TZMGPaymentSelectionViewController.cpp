/*
 * Shows the payment methods as table rows and turns a tap into a payment. viewDidLoad builds the
 * table, fills m_dataArray and starts listening for the single-pay notification; the table then
 * asks back for its rows and cells. A tap takes the row's payment type, reports its analytics code
 * and goes on to payOrderWithAlipayType, which pushes the web cashier with the goods record, shows
 * a toast or starts the text message path. Leaving goes through ToBack or the notification, and
 * both can end in removeNavigationController.
 */
#include "Business/Payment/ViewControllers/TZMGPaymentSelectionViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/PaymentScreenFacts.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "Business/Payment/ViewControllers/TZMGZarPayViewController.h"
#include "Common/StringUtils.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "CustomUI/TZMGViewFactories.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/ImageView.h"

#include <cstdio>

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;
using namespace vesk::payment;

namespace {

float rightOf(const View &view)
{
    return view.frame().x + view.frame().width;
}

// The part of a cell with that tag, of the wanted kind; null when the cell has none yet.
template <class Part> std::shared_ptr<Part> partOf(View &content, int tag)
{
    return std::dynamic_pointer_cast<Part>(content.viewWithTag(tag));
}

} // namespace

std::shared_ptr<TZMGPaymentSelectionViewController> TZMGPaymentSelectionViewController::create()
{
    return std::shared_ptr<TZMGPaymentSelectionViewController>(new TZMGPaymentSelectionViewController());
}

TZMGPaymentSelectionViewController::~TZMGPaymentSelectionViewController()
{
    // Zero, the initial value, means viewDidLoad never ran and there is no observer to remove.
    if (m_singlePayObserver)
        host::NotificationCenter::defaultCenter().removeObserver(m_singlePayObserver);
}

std::string TZMGPaymentSelectionViewController::analyticsCodeForType(int type)
{
    // Types 8 and 9 share one code. Types without a case, such as 2 and 3, give an empty string,
    // which the row handler takes as "send no choice event".
    switch (type) {
    case 1:
        return "MWY";
    case 4:
        return "MSY";
    case 5:
        return "MDX";
    case 6:
        return "MYL";
    case 7:
        return "MCF";
    case 8:
    case 9:
        return "MMO";
    default:
        return std::string();
    }
}

void TZMGPaymentSelectionViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    setNavigationBarItem(addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png"), shared_from_this(),
                                                 [](const vesk::Object &target, const vesk::Object &) {
                                                     static_cast<TZMGPaymentSelectionViewController *>(target.get())
                                                         ->ToBack();
                                                 }),
                         0);
    setTitle("诺凡充值中心");
    initTableView();
    initTableViewData();
    // The notification centre keeps this closure until the destructor removes it; a strong
    // reference would stop the destructor from ever running.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    m_singlePayObserver = host::NotificationCenter::defaultCenter().addObserver(kSinglePayNotification, [weak] {
        if (auto self = std::static_pointer_cast<TZMGPaymentSelectionViewController>(weak.lock()))
            self->singelPayRemoveSelf();
    });
}

void TZMGPaymentSelectionViewController::initTableView()
{
    // A second call keeps the table already on screen instead of stacking another over it.
    if (m_tableView)
        return;
    const Rect &bounds = view()->frame();
    m_tableView = host::ui::TableView::create(Rect{0, 0, bounds.width, bounds.height});
    m_tableView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_tableView->setRowHeight(kRowHeight);
    m_tableView->setBackgroundColor(vesk::rgb255(237, 237, 237));
    // The shared pointer is to the base view controller, which is unrelated to the table
    // interfaces, so it is cast down to this class first and then up to each of them.
    auto self = std::static_pointer_cast<TZMGPaymentSelectionViewController>(shared_from_this());
    m_tableView->setDataSource(std::static_pointer_cast<host::ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<host::ui::TableViewDelegate>(self));
    view()->addSubview(m_tableView);
}

void TZMGPaymentSelectionViewController::initTableViewData()
{
    using Model = TZMGPaymentSelectionModel;
    // The order here is the row order, and the cell and tap methods index the same list. The
    // number is the payment type a tap hands on, not the row: row 2 carries type 6. Types 5 and 9
    // are handled further down but have no row here.
    m_dataArray = {
        Model::initWithPaymentName("支付宝", "payment_alipay_wap.png", 1, "支持支付宝、信用卡、储蓄卡快捷支付"),
        Model::initWithPaymentName("支付宝 新版收银台", "payment_alipay_wap.png", 4, "推荐有支付宝账户的用户使用"),
        Model::initWithPaymentName("银联卡", "payment_alipay_debit.png", 6, "推荐信用卡、储蓄卡持卡人使用"),
        Model::initWithPaymentName("财付通", "财付通.png", 7, "推荐有财付通账号的用户使用"),
        Model::initWithPaymentName("先玩后付", "mo9.png", 8, "仅需手机号，轻松玩游戏"),
    };
}

void TZMGPaymentSelectionViewController::viewWillAppear(bool animated)
{
    Tzlib::onEvent(vesk::pageEventText(kPageCode));
    TZMGBaseViewController::viewWillAppear(animated);
    vesk::payment::placeNavigationBar(*this);
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(false);
}

void TZMGPaymentSelectionViewController::viewDidAppear(bool animated)
{
    TZMGBaseViewController::viewDidAppear(animated);
    // The cells are set up again once the view is on screen, so their separators take the width
    // the view has by then.
    if (m_tableView)
        m_tableView->reloadData();
}

void TZMGPaymentSelectionViewController::viewWillLayoutSubviews()
{
    // Done ahead of the early return, so the bar is placed in portrait too.
    vesk::payment::placeNavigationBar(*this);
    // In portrait the table is left to its autoresizing mask. In landscape a pad fills the view,
    // while a phone gets a fixed height whatever the view's own: 256 with the status bar, 276
    // without it.
    if (isPortrait() || !m_tableView)
        return;
    const Rect &bounds = view()->frame();
    if (isPad())
        m_tableView->setFrame(Rect{0, 0, bounds.width, bounds.height});
    else
        m_tableView->setFrame(Rect{0, 0, bounds.width,
                                   statusBarShown() ? kPhoneLandscapeTableHeight : kPhoneLandscapeTableHeightNoStatusBar});
}

int TZMGPaymentSelectionViewController::numberOfRowsInSection(host::ui::TableView &, int)
{
    return static_cast<int>(m_dataArray.size());
}

std::shared_ptr<host::ui::TableViewCell>
TZMGPaymentSelectionViewController::cellForRowAtIndexPath(host::ui::TableView &tableView,
                                                          const host::ui::IndexPath &indexPath)
{
    // A reused cell still carries its parts. The icon, labels and arrow are found by tag and kept,
    // but a separator is added on every pass, so the old one has to go first or they would pile
    // up.
    std::shared_ptr<host::ui::TableViewCell> cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (cell) {
        if (auto line = cell->contentView()->viewWithTag(kSeparatorTag))
            line->removeFromSuperview();
    } else {
        cell = host::ui::TableViewCell::create(kCellIdentifier);
        cell->setBackgroundColor(Color::clear());
        cell->contentView()->setBackgroundColor(Color::clear());
    }
    View &content = *cell->contentView();
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_dataArray.size()))
        return cell;
    const TZMGPaymentSelectionModel &model = *m_dataArray[static_cast<size_t>(indexPath.row)];

    const std::shared_ptr<host::ui::Image> iconImage = vesk::imageNamedFromTZMGBundle(model.paymentIcon);
    auto icon = partOf<host::ui::ImageView>(content, kIconTag);
    if (!icon) {
        // A missing image gives a zero-sized icon instead of a null access; the labels then start
        // at x 20.
        const float width = iconImage ? iconImage->pointWidth() : 0;
        const float height = iconImage ? iconImage->pointHeight() : 0;
        icon = host::ui::ImageView::create(Rect{10, 10, width, height});
        icon->setTag(kIconTag);
        content.addSubview(icon);
    }
    icon->setImage(iconImage);

    auto name = partOf<host::ui::Label>(content, kNameTag);
    if (!name) {
        // The text starts 10 after the icon: an icon 30 wide at x 10 ends at 40, so the name
        // starts at 50 and ends at 280. The arrow is then placed at the name's right edge.
        name = TZMGLabelFactory::labelWithFontSize(14, Rect{rightOf(*icon) + 10, icon->frame().y, 230, 16});
        name->setTag(kNameTag);
        content.addSubview(name);
    }
    name->setText(model.paymentName);

    auto describe = partOf<host::ui::Label>(content, kDescribeTag);
    if (!describe) {
        // Sits directly under the name: y 10 + 16 = 26, and with a height of 15 it ends at 41,
        // inside the 50 high row.
        describe = TZMGLabelFactory::labelWithFontSize(11, Rect{rightOf(*icon) + 10, icon->frame().y + 16, 230, 15});
        describe->setTextColor(vesk::rgb255(128, 128, 128));
        describe->setTag(kDescribeTag);
        content.addSubview(describe);
    }
    describe->setText(model.paymentDescribe);

    if (!content.viewWithTag(kArrowTag)) {
        const std::shared_ptr<host::ui::Image> arrowImage =
            vesk::imageNamedFromTZMGBundle("payment_alipay_leftarrow.png");
        auto arrow = host::ui::ImageView::create(Rect{rightOf(*name), 16, arrowImage ? arrowImage->pointWidth() : 0,
                                                      arrowImage ? arrowImage->pointHeight() : 0});
        arrow->setImage(arrowImage);
        arrow->setTag(kArrowTag);
        // The flexible left margin keeps the arrow's distance from the right edge when the cell
        // grows wider.
        arrow->setAutoresizingMask(View::kFlexibleLeftMargin);
        content.addSubview(arrow);
    }

    // Added last, so it lies over the other parts. In content 50 high it runs from 49 to 50.5.
    auto line = View::create(Rect{0, content.frame().height - 1, view()->frame().width, 1.5f});
    line->setBackgroundColor(vesk::rgb255(244, 244, 244));
    line->setAutoresizingMask(View::kFlexibleWidth);
    line->setTag(kSeparatorTag);
    content.addSubview(line);
    return cell;
}

void TZMGPaymentSelectionViewController::didSelectRowAtIndexPath(host::ui::TableView &,
                                                                 const host::ui::IndexPath &indexPath)
{
    // The row is checked before it indexes the list, so a row outside it neither reports nor pays.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(m_dataArray.size()))
        return;
    const int type = m_dataArray[static_cast<size_t>(indexPath.row)]->paymentType;
    const std::string code = analyticsCodeForType(type);
    // The choice is reported before the payment starts, so it is counted even when the answer is
    // only a toast.
    if (!code.empty())
        Tzlib::onEvent(vesk::pageActionText(kPageCode, code));
    if (type >= 1 && type <= 9)
        payOrderWithAlipayType(type);
}

void TZMGPaymentSelectionViewController::payOrderWithAlipayType(int type)
{
    // Types without a case of their own go on to the web cashier. Of the rows listed above only
    // type 1 gets there; 4, 6, 7 and 8 end in a toast.
    switch (type) {
    case 4:
        // Has an empty body, so the toast is all the player sees for this row.
        payOrderWithSimplestCashier();
        showToastViewWithMessage(kUnavailableMessage, kUnavailableSeconds);
        return;
    case 5:
        showSMSPicker();
        return;
    case 6:
    case 7:
    case 8:
    case 9:
        // DECISIONS D21: these rows start no payment of their own; a tap is answered instead of ignored.
        showToastViewWithMessage(kUnavailableMessage, kUnavailableSeconds);
        return;
    default:
        break;
    }
    // The cashier can only be pushed, so without a navigation controller the tap ends here.
    host::ui::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto cashier = TZMGZarPayViewController::create();
    // Type and goods are handed over before the push, so the cashier has both when its view loads.
    cashier->setZarPaymentType(type);
    cashier->setGoodsInfo(toBePaidGoodsInfo);
    navigation->pushViewController(cashier, true);
}

void TZMGPaymentSelectionViewController::ToBack()
{
    // The style is compared exactly; an absent or different one pops just this screen.
    if (backStyle && *backStyle == kDismissStyle) {
        removeNavigationController();
        return;
    }
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void TZMGPaymentSelectionViewController::singelPayRemoveSelf()
{
    removeNavigationController();
}

void TZMGPaymentSelectionViewController::removeNavigationController()
{
    host::ui::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // Its parent may hold the last reference to the stack this screen is in.
    const std::shared_ptr<host::ui::ViewController> keepSelf = shared_from_this();
    // The raw pointer is used again after the parent has let go, so this reference has to last to
    // the end of the method.
    const std::shared_ptr<host::ui::ViewController> keepNavigation = navigation->shared_from_this();
    navigation->view()->removeFromSuperview();
    navigation->removeFromParentViewController();
    // A store shown over the game is held for its host until it is closed: closing the stack lets it go.
    TZMGGoodsListViewController::releaseHosted(navigation);
}

void TZMGPaymentSelectionViewController::setBackButtonEnabled(bool enabled)
{
    // Does nothing when there is no left item or its custom view is not a button.
    const auto &item = navigationItem().leftBarButtonItem();
    if (auto button = item ? std::dynamic_pointer_cast<host::ui::Button>(item->customView()) : nullptr)
        button->setEnabled(enabled);
}

void TZMGPaymentSelectionViewController::showLoadingAnimation()
{
    // Back stays disabled until hideAllLoadingAnimation, so every path that shows the animation
    // through this method has to end there. The text message path calls ToastUtils directly and
    // leaves the button enabled.
    setBackButtonEnabled(false);
    ToastUtils::showLoadingAnimationForView(view().get());
}

void TZMGPaymentSelectionViewController::hideAllLoadingAnimation()
{
    setBackButtonEnabled(true);
    ToastUtils::hideAllLoadingAnimationForView(view().get());
}

void TZMGPaymentSelectionViewController::showToastViewWithMessage(const std::string &message, double interval)
{
    ToastUtils::showToastViewWithMessage(message, view().get(), interval);
}

std::string TZMGPaymentSelectionViewController::generateTradeNO()
{
    return StringUtils::UUID();
}

std::string TZMGPaymentSelectionViewController::jsonStringFromDictionary(const Json::Value &dictionary)
{
    // Uses the order verifier's own conversion, so both produce the same text for the same
    // dictionary.
    return TZMGOrderVerifyManager::jsonStringFromDictionary(dictionary);
}
