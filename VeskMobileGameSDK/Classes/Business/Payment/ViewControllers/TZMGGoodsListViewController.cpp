/*
 * Shows the goods of the store over the game, starts a payment for the tapped item and takes the
 * store down again. One answer from the goods service feeds two views of the same m_goodsList: a
 * table with three goods to a row in portrait and a horizontal strip in landscape, with the layout
 * pass showing one set and hiding the other. Taps from both are turned into a list index and meet
 * in tapGoods(). Indicators, toasts and the network overlay lie on the window rather than in the
 * store's view, so back() has to remove them itself before the delayed removal of the navigation
 * stack.
 */
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"

#include "Business/AllChannel/SdkEventText.h"
#include "Business/AllChannel/TZMGBaseChannelSingleton.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/Subviews/TZMGNoOrderListView.h"
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"
#include "Business/Register/TZMGBackRaundView.h"
#include "Common/TZMGResources.h"
#include "Common/TZMGScalarText.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"
#include "CustomUI/ScreenOverGame.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceProfile.h"
#include "dispatch/MainQueue.h"
#include "dispatch/NotificationCenter.h"
#include "log/LogLevel.h"
#include "net/NetworkState.h"
#include "ui/AlertView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/UrlOpener.h"
#include "ui/Window.h"

#include <algorithm>
#include <cstdio>

using host::ui::Rect;
using host::ui::View;

namespace {

host::ui::View *appWindow()
{
    return &host::ui::Window::main();
}

bool isPad()
{
    return host::DeviceProfile::current().idiom == host::DeviceIdiom::Pad;
}

// 1 and 2 are the platform's upright and upside-down portrait; every other value, including an
// unknown orientation, is laid out as landscape.
bool isPortrait()
{
    const int orientation = host::ui::Screen::statusBarOrientation();
    return orientation == 1 || orientation == 2;
}

bool statusBarShown()
{
    return !host::DeviceProfile::current().statusBarHidden;
}

float bottom(const View &view)
{
    return view.frame().y + view.frame().height;
}

float right(const View &view)
{
    return view.frame().x + view.frame().width;
}

// The game may replace a picture of the store with one of its own bundle.
std::shared_ptr<host::ui::Image> replaceable(const char *name, const char *fallback)
{
    if (auto image = vesk::userChangeImageNamedFromTZMGBundle(name))
        return image;
    return vesk::imageNamedFromTZMGBundle(fallback);
}

// The navigation controllers of open stores, as the host controller's children.
std::vector<std::shared_ptr<host::ui::NavigationController>> &hosted()
{
    // These are strong references, so a stack shown by showOverGame() stays alive until
    // releaseHosted() erases it.
    static std::vector<std::shared_ptr<host::ui::NavigationController>> containers;
    return containers;
}

} // namespace

std::shared_ptr<TZMGGoodsListViewController> TZMGGoodsListViewController::create()
{
    return std::shared_ptr<TZMGGoodsListViewController>(new TZMGGoodsListViewController());
}

TZMGGoodsListViewController::~TZMGGoodsListViewController()
{
    // The observer blocks hold the store only weakly, so it can be destroyed while still
    // registered. After back() this does nothing, because the ids are already 0.
    stopObserving();
}

std::shared_ptr<host::ui::NavigationController>
TZMGGoodsListViewController::navigationOverGame(const std::shared_ptr<TZMGGoodsListViewController> &store)
{
    // The store draws its own close and record buttons in its header, so the navigation bar is
    // hidden from the start.
    auto navigation = vesk::navigationOverGame(store);
    navigation->setNavigationBarHidden(true);
    return navigation;
}

std::shared_ptr<host::ui::NavigationController>
TZMGGoodsListViewController::showOverGame(const std::shared_ptr<TZMGGoodsListViewController> &store,
                                          host::ui::View &hostView)
{
    auto navigation = navigationOverGame(store);
    // The entry is the counterpart of releaseHosted(), which animations() calls when the store is
    // taken down.
    hosted().push_back(navigation);
    hostView.addSubview(navigation->view());
    return navigation;
}

size_t TZMGGoodsListViewController::hostedCount()
{
    return hosted().size();
}

void TZMGGoodsListViewController::setAblock(std::function<void(bool)> block)
{
    m_block = std::move(block);
}

void TZMGGoodsListViewController::viewDidLoad()
{
    TZMGBaseViewController::viewDidLoad();
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    // Adapters post the refresh from a global queue: the request, with its indicator, runs on the main
    // thread.
    m_refreshObserver = host::NotificationCenter::defaultCenter().addObserver(kRefreshNotification, [weak] {
        // The block may wait in the main queue while the store is closed or stops refreshing. It
        // therefore checks again, when it runs, that the store exists and that the observer id is
        // not 0.
        auto run = [weak] {
            if (auto self = std::static_pointer_cast<TZMGGoodsListViewController>(weak.lock()))
                if (self->m_refreshObserver != 0)
                    self->testNet();
        };
        if (host::MainQueue::shared().isMainThread())
            run();
        else
            host::MainQueue::shared().post(run);
    });

    setTitle("充值");
    const std::shared_ptr<View> root = view();
    root->setUserInteractionEnabled(true);
    root->setBackgroundColor(host::ui::Color::clear());
    const float width = root->frame().width;
    const bool pad = isPad();

    // Only for screens 480 points high: a dark picture, larger than the screen, goes behind
    // everything else at index 0. It takes no touches.
    if (host::DeviceProfile::current().pointHeight() == 480) {
        auto dimming = TZMGBackRaundView::initWithFrame(Rect{0, 0, 2028, 2028});
        dimming->setBackgroundColor(host::ui::Color::black());
        dimming->setAlpha(0.95f);
        dimming->setTag(kDimmingTag);
        dimming->setUserInteractionEnabled(false);
        auto picture = host::ui::ImageView::create(Rect{0, 0, 2028, 2028});
        picture->setImage(vesk::imageNamedFromTZMGBundle("goods_backround_img.png"));
        dimming->addSubview(picture);
        root->insertSubview(dimming, 0);
    }

    // On a pad the header is centred: a view 768 wide puts it at x = (768 - 576) / 2 = 96. On a
    // phone it spans the whole width.
    m_headImageView = host::ui::ImageView::create(pad ? Rect{(width - 576) / 2, 0, 576, 201.6f} : Rect{0, 0, width, 112});
    m_headImageView->setImage(replaceable("goods_headv_img.png", "goodslist_headimage.png"));
    root->addSubview(m_headImageView);
    // The portrait and landscape versions of the header are both built here, and
    // viewDidLayoutSubviews() shows one of them. Turning the device then needs no rebuilding.
    m_headImageViewH = host::ui::ImageView::create(Rect{0, 0, width, 112});
    m_headImageViewH->setImage(replaceable("goods_headh_img.png", "goodslist_headimageh.png"));
    root->addSubview(m_headImageViewH);

    // Only a phone with a visible status bar moves the close button down by 20 points.
    const float closeY = !pad && statusBarShown() ? 20 : 0;
    const Rect closeFrame = pad ? Rect{width - 108, 0, 108, 72} : Rect{width - 60, closeY, 60, 40};
    m_backBtn = pictureButton("goods_closev_img.png", "goodslist_backx.png", closeFrame,
                              &TZMGGoodsListViewController::back);
    m_backBtnH = pictureButton("goods_closeh_img.png", "goodslist_backx.png", closeFrame,
                               &TZMGGoodsListViewController::back);
    // On a pad 768 wide the header ends at x = 672, so the button starts at 530 and ends at 692,
    // 20 points beyond the picture. On a phone it ends at 317, which fits a view 320 wide.
    const Rect chartFrame = pad ? Rect{right(*m_headImageView) - 142, bottom(*m_headImageView) - 59, 162, 54}
                                : Rect{227, 84, 90, 30};
    m_chartBtn = pictureButton("goods_chartv_img.png", "goodslist_chartrecord.png", chartFrame,
                               &TZMGGoodsListViewController::chargeRecordClicked);
    m_chartBtnH = pictureButton("goods_charth_img.png", "goodslist_chartrecord.png", chartFrame,
                                &TZMGGoodsListViewController::chargeRecordClicked);

    // The frames as built are kept so that each fitting starts from them. Fitting an already
    // fitted frame would keep a header small after the view widens again.
    m_builtHead = m_headImageView->frame();
    m_builtBack = m_backBtn->frame();
    m_builtChart = m_chartBtn->frame();

    m_imageBackRoundView = host::ui::ImageView::create(Rect{20, bottom(*m_headImageViewH), width, 209});
    m_imageBackRoundView->setImage(vesk::imageNamedFromTZMGBundle("goodlist_goodsbacimgh.png"));
    m_imageBackRoundView->setUserInteractionEnabled(true);
    root->addSubview(m_imageBackRoundView);

    addRightBarItemWithTitle("充值记录", shared_from_this(), [](const vesk::Object &target, const vesk::Object &) {
        static_cast<TZMGGoodsListViewController *>(target.get())->chargeRecordClicked();
    });
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);

    m_networkStatusObserver = TZMGGoodsInfoService::clientInstance();
    // The service and the landscape panel must exist by now, as the request uses the first and its
    // answer the second. The table may come later: goodsAnswered() checks for it, and the table
    // reads m_goodsList when it asks for its rows.
    testNet();
    initTableView();
    m_closeObserver = host::NotificationCenter::defaultCenter().addObserver(kCloseNotification, [weak] {
        if (auto self = std::static_pointer_cast<TZMGGoodsListViewController>(weak.lock()))
            self->closeCurPage();
    });
}

std::shared_ptr<host::ui::Button> TZMGGoodsListViewController::pictureButton(const char *replaceableName,
                                                                             const char *fallback, const Rect &frame,
                                                                             void (TZMGGoodsListViewController::*action)())
{
    auto button = host::ui::Button::create(std::string(), frame);
    button->setBackgroundImage(replaceable(replaceableName, fallback));
    // The button belongs to the store's view and keeps its action, so a strong reference to the
    // store would form a cycle. The action is a member pointer, which lets the header buttons
    // share this one builder.
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    button->setAction([weak, action] {
        if (auto self = std::static_pointer_cast<TZMGGoodsListViewController>(weak.lock()))
            (self.get()->*action)();
    });
    view()->addSubview(button);
    return button;
}

void TZMGGoodsListViewController::initTableView()
{
    // A table that already exists is kept, so a second call adds nothing.
    if (m_tableView)
        return;
    const Rect &bounds = view()->frame();
    // With a phone header of 112 points the table starts at 127. In a view 568 high it gets 568 -
    // 112 - 20 = 436 points, until the first portrait layout sets its frame again.
    const float top = bottom(*m_headImageView) + (isPad() ? 35 : 15);
    m_tableView = host::ui::TableView::create(
        Rect{0, top, bounds.width, bounds.height - m_headImageView->frame().height - 20});
    m_tableView->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    m_tableView->setBackgroundColor(host::ui::Color::clear());
    m_tableView->setRowHeight(isPad() ? 347.6f : 182);
    auto self = std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this());
    // The store implements both table interfaces as separate bases, so the shared pointer is
    // converted to each of them.
    m_tableView->setDataSource(std::static_pointer_cast<host::ui::TableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<host::ui::TableViewDelegate>(self));
    view()->addSubview(m_tableView);
}

void TZMGGoodsListViewController::viewWillAppear(bool animated)
{
    Tzlib::onEvent(vesk::pageEventText("PA03"));
    TZMGBaseViewController::viewWillAppear(animated);
    // Hidden again on each appearance, because a screen pushed from the store may have shown the
    // bar.
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
}

void TZMGGoodsListViewController::viewWillLayoutSubviews()
{
    TZMGBaseViewController::viewWillLayoutSubviews();
    // The layout can run more than once in a pass, so viewDidLayoutSubviews() must stay
    // repeatable: it computes frames from sizes and does not add to earlier results.
    viewDidLayoutSubviews();
}

void TZMGGoodsListViewController::viewDidLayoutSubviews()
{
    const std::shared_ptr<View> root = view();
    // A notice that fills the store has to be drawn again when the size changes. viewWithTag()
    // finds nothing while no notice is shown.
    for (int tag : {kEmptyViewTag, kErrorViewTag})
        if (auto notice = root->viewWithTag(tag))
            notice->setNeedsDisplay();
    const float width = root->frame().width;
    const bool pad = isPad();
    const bool portrait = isPortrait();
    if (portrait) {
        // The header is fitted first, because the table's position and height are taken from its
        // frame.
        fitPortraitHeader(width);
        if (m_tableView) {
            // To the screen's height, or to the view's where the window shows less of the game's view than
            // that, so that the last row can be scrolled onto the window (DECISIONS D9). The view alone would
            // lengthen the list on a window grown before the game started, where the view is taller.
            const float screen = host::DeviceProfile::current().pointHeight();
            // With a screen of 568 points, a view of 1024 and a header of 112, the smaller height
            // counts: 568 - 112 - 20 = 436.
            const float height = std::min(screen, root->frame().height) - m_headImageView->frame().height - 20;
            m_tableView->setFrame(pad ? Rect{0, bottom(*m_headImageView) + 35, width, height}
                                      : Rect{0, bottom(*m_headImageView) + 15, width, height});
        }
    } else {
        m_backBtnH->setFrame(pad ? Rect{width - 108, 0, 108, 72}
                                 : Rect{width - 60, statusBarShown() ? 20.0f : 0.0f, 60, 40});
        // The header's frame must be set before the record button and the panel, which are placed
        // from its bottom. On a phone it ends at 90, so the panel starts at 95; on a pad it ends
        // at 162, so the button starts at 142 and the panel at 217.
        m_headImageViewH->setFrame(pad ? Rect{(width - 1022.4f) / 2, 0, 1022.4f, 162} : Rect{0, 0, width, 90});
        m_chartBtnH->setFrame(pad ? Rect{width - 212, bottom(*m_headImageViewH) - 20, 162, 54}
                                  : Rect{width - 100, 63, 90, 30});
        m_imageBackRoundView->setFrame(pad ? Rect{50, bottom(*m_headImageViewH) + 55, width - 100, 376.2f}
                                           : Rect{20, bottom(*m_headImageViewH) + 5, width - 40, 209});
        if (m_adScroview) {
            const Rect &panel = m_imageBackRoundView->frame();
            // On a pad the strip sits 3 points above the middle of the panel: (376.2 - 318.6) / 2
            // - 3 = 25.8. This replaces the frame that initScroview() gave it.
            m_adScroview->setFrame(pad ? Rect{35, (panel.height - 318.6f) / 2 - 3, panel.width - 70, 318.6f}
                                       : Rect{15, 15, panel.width - 30, 177});
        }
    }
    // The null check is needed for the table, which didReceiveMemoryWarning() lets go.
    for (View *shown : {static_cast<View *>(m_backBtn.get()), static_cast<View *>(m_chartBtn.get()),
                        static_cast<View *>(m_headImageView.get()), static_cast<View *>(m_tableView.get())})
        if (shown)
            shown->setHidden(!portrait);
    for (View *shown : {static_cast<View *>(m_backBtnH.get()), static_cast<View *>(m_chartBtnH.get()),
                        static_cast<View *>(m_headImageViewH.get()), static_cast<View *>(m_imageBackRoundView.get())})
        shown->setHidden(portrait);
}

void TZMGGoodsListViewController::fitPortraitHeader(float width)
{
    // A frame that fits is returned unchanged; otherwise it is moved to the right edge and
    // narrowed only if it is wider than the view. The phone's record button, at 227 and 90 wide,
    // stays put in a view of 320, but moves to 300 - 90 = 210 in a view of 300. The vertical
    // position and the height do not change.
    const auto fit = [width](const Rect &built) {
        if (built.x + built.width <= width)
            return built;
        const float fitted = std::min(built.width, std::max(0.0f, width));
        return Rect{std::max(0.0f, width - fitted), built.y, fitted, built.height};
    };
    m_headImageView->setFrame(fit(m_builtHead));
    m_backBtn->setFrame(fit(m_builtBack));
    m_chartBtn->setFrame(fit(m_builtChart));
}

void TZMGGoodsListViewController::didReceiveMemoryWarning()
{
    // The table stays on screen; later lists no longer reach it.
    m_tableView.reset();
}

void TZMGGoodsListViewController::testNet()
{
    requestGoodsList();
}

void TZMGGoodsListViewController::requestGoodsList()
{
    // 刷新 on an overlay that a goods answer laid after the close would reload a store no one sees and lay
    // its answer over the game again (DECISIONS D52).
    if (m_closed) {
        host::debugLog("vesk: store: closed, the goods are not asked for again");
        return;
    }
    // Paired with the first statement of goodsAnswered(), which hides the indicator for successes
    // and failures alike.
    ToastUtils::showLoadingAnimationForView(appWindow());
    // The block holds the store: a store closed meanwhile still takes its answer.
    auto self = std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this());
    m_networkStatusObserver->requestGoodsInfoWithBlock(
        [self](const TZMGModelResult &result, const auto &) { self->goodsAnswered(result); });
}

// Takes every answer to a goods request. An array, even an empty one, replaces the list and
// rebuilds both views; anything else clears the list and shows either the network overlay or a
// toast. Both an empty list and a failure end the listening for refresh notifications.
void TZMGGoodsListViewController::goodsAnswered(const TZMGModelResult &result)
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    if (result.isArray) {
        auto list = std::make_shared<std::vector<std::shared_ptr<TZMGGoodsInfoModel>>>();
        // Entries that are not goods are left out, so later indices refer to this list and not to
        // result.models.
        for (const auto &model : result.models)
            if (auto goods = TZMGBaseModel::as<TZMGGoodsInfoModel>(model))
                list->push_back(goods);
        // The new list must be in place before the table reloads and the strip is rebuilt, since
        // both read m_goodsList.
        m_goodsList = list;
        if (m_tableView)
            m_tableView->reloadData();
        // Also needed for an empty list, to take the earlier strip away.
        initScroview();
        if (list->empty()) {
            auto empty = TZMGNoOrderListView::initWithFrame(Rect{0, 0, view()->frame().width, view()->frame().height});
            empty->setIsOrNotOrder(false);
            empty->setTag(kEmptyViewTag);
            empty->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
            view()->addSubview(empty);
            // The notice fills the store; its close and records stay in front of it, so that a person can
            // leave a store with nothing to buy (DECISIONS D52).
            for (const auto &button : {m_backBtn, m_backBtnH, m_chartBtn, m_chartBtnH})
                view()->addSubview(button);
            // From here on a refresh notification no longer asks for goods, so it cannot lay a
            // second notice over this one.
            stopRefreshing();
        }
        return;
    }
    // A null list stands for a failed request, an empty one for a store without goods. The table
    // shows no rows in either case.
    m_goodsList.reset();
    if (m_tableView)
        m_tableView->reloadData();
    // An answer with neither an array nor a model is treated as malformed, so the error is there
    // to be read below.
    const std::shared_ptr<TZMGBaseModel> error = result.model ? result.model : TZMGBaseModel::errorOfJsonStructure();
    if (error->isNetworkError()) {
        auto hug = TZMGTheGameHugView::initWithFrame(appWindow()->frame());
        hug->setAutoresizingMask(View::kFlexibleLeftMargin | View::kFlexibleWidth | View::kFlexibleRightMargin);
        hug->setDelegate(std::static_pointer_cast<refreshNetDelegate>(
            std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this())));
        hug->showNoReachbilityView();
        appWindow()->addSubview(hug);
        // The overlay lies on the window, outside the store's view, so it would not disappear with
        // the store. The member lets back() reach it.
        m_hug = hug;
        // The header buttons stay disabled until refresh() enables them again.
        setFourButtonsEnabled(false);
    } else {
        // An error without a message gives a toast with empty text.
        const vesk::Text message = vesk::scalarText(error->client_message());
        ToastUtils::showToastViewWithMessage(message ? *message : std::string(), appWindow(), kMessageSeconds);
    }
    // After a failure the store no longer reacts to refresh notifications; asking again is left to
    // refresh() and refreshCurrentView().
    stopRefreshing();
}

void TZMGGoodsListViewController::stopRefreshing()
{
    // Id 0 means not registered. Clearing it makes a second call harmless and also stops a refresh
    // that is already waiting in the main queue.
    if (m_refreshObserver != 0)
        host::NotificationCenter::defaultCenter().removeObserver(m_refreshObserver);
    m_refreshObserver = 0;
}

void TZMGGoodsListViewController::stopObserving()
{
    stopRefreshing();
    if (m_closeObserver != 0)
        host::NotificationCenter::defaultCenter().removeObserver(m_closeObserver);
    m_closeObserver = 0;
}

void TZMGGoodsListViewController::setFourButtonsEnabled(bool enabled)
{
    // The buttons are null until viewDidLoad() has built them.
    for (const auto &button : {m_backBtn, m_backBtnH, m_chartBtn, m_chartBtnH})
        if (button)
            button->setEnabled(enabled);
}

void TZMGGoodsListViewController::refresh()
{
    // Undoes the disabling done when the network overlay was laid, before the goods are asked for
    // again.
    setFourButtonsEnabled(true);
    testNet();
}

void TZMGGoodsListViewController::refreshCurrentView()
{
    // The error notice goes first, so that the new answer is not covered by an old one.
    if (auto errorView = view()->viewWithTag(kErrorViewTag))
        errorView->removeFromSuperview();
    requestGoodsList();
}

void TZMGGoodsListViewController::initScroview()
{
    // The strip is rebuilt from nothing for each list, so the old one must leave the panel or both
    // would be visible. With no goods the loop below does not run, and the new strip is not added
    // to the panel at all.
    if (m_adScroview)
        m_adScroview->removeFromSuperview();
    m_adScroview = host::ui::ScrollView::create();
    const size_t count = m_goodsList ? m_goodsList->size() : 0;
    const bool pad = isPad();
    const Rect &panel = m_imageBackRoundView->frame();
    std::weak_ptr<host::ui::ViewController> weak = weak_from_this();
    for (size_t i = 0; i < count; ++i) {
        const TZMGGoodsInfoModel &goods = *(*m_goodsList)[i];
        const float fi = static_cast<float>(i);
        // Each step is wider than its picture, which leaves a gap of 171.6 - 158.4 = 13.2 points
        // on a pad and 97 - 88 = 9 on a phone. The third item on a phone starts at x = 194.
        const Rect p = pad ? Rect{171.6f * fi, 15, 158.4f, 198} : Rect{97 * fi, 0, 88, 110};
        auto picture = TZMGGoodsListCell::goodsPicture(goods, p);

        auto button = host::ui::Button::create(std::string(), Rect{2, 2, 152.6f, 196.2f});
        // The tag carries the list index: item 4 gets kStripTagBase + 4, and HbtnClick() subtracts
        // the base again.
        button->setTag(kStripTagBase + static_cast<int>(i));
        // The action is stored in the button itself, so a shared pointer to the button would form
        // a cycle. The raw pointer is valid during the call because the button is what calls it.
        View *raw = button.get();
        button->setAction([weak, raw] {
            if (auto self = std::static_pointer_cast<TZMGGoodsListViewController>(weak.lock()))
                self->HbtnClick(*raw);
        });
        picture->addSubview(button);

        // The frame and content size are the same in each turn of the loop. The content is one
        // step per item: five goods give 485 points on a phone and 858 on a pad, and whatever
        // exceeds the frame is scrolled.
        if (pad) {
            m_adScroview->setFrame(Rect{15, 15, panel.width - 40, 318.6f});
            m_adScroview->setContentSize(host::ui::Point{171.6f * count, p.height});
        } else {
            m_adScroview->setFrame(Rect{15, 15, panel.width - 30, 177});
            m_adScroview->setContentSize(host::ui::Point{97.0f * count, p.height});
        }
        m_imageBackRoundView->addSubview(m_adScroview);
        m_adScroview->contentView()->addSubview(picture);

        // The caption joins the bottom edge of the picture. On a phone both together are 110 + 65
        // = 175 points high, within the strip's 177.
        auto caption = host::ui::ImageView::create(pad ? Rect{p.x, p.y + p.height, 158.4f, 117}
                                                       : Rect{p.x, p.y + p.height, 88, 65});
        caption->setImage(vesk::imageNamedFromTZMGBundle(TZMGGoodsListCell::kStripPicture));
        caption->setUserInteractionEnabled(true);
        m_adScroview->contentView()->addSubview(caption);

        const Rect nameFrame = pad ? Rect{0, 4, p.width, 40} : Rect{0, -3, p.width, 40};
        auto name = TZMGGoodsListCell::nameLine(goods, nameFrame);
        caption->addSubview(name);
        // The price line starts inside the name's frame to bring the two texts closer: at -3 + 40
        // - 24 = 13 on a phone and 4 + 40 - 22 = 22 on a pad.
        const float nameBottom = nameFrame.y + nameFrame.height;
        caption->addSubview(TZMGGoodsListCell::priceLine(
            goods, pad ? Rect{0, nameBottom - 22, p.width, 72} : Rect{0, nameBottom - 24, p.width, 40}));
    }
}

int TZMGGoodsListViewController::numberOfRowsInSection(host::ui::TableView &, int)
{
    if (!m_goodsList)
        return 0;
    // Rounds up to whole rows of three: 6 goods give 8 / 3 = 2 rows, 7 give 9 / 3 = 3, and none
    // give 0.
    return static_cast<int>((m_goodsList->size() + 2) / 3);
}

std::shared_ptr<host::ui::TableViewCell>
TZMGGoodsListViewController::cellForRowAtIndexPath(host::ui::TableView &tableView, const host::ui::IndexPath &indexPath)
{
    // The cast gives null both when no cell can be reused and when the reused one has another
    // type; a new cell is made in either case.
    auto cell = std::dynamic_pointer_cast<TZMGGoodsListCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = TZMGGoodsListCell::initWithStyle(kCellIdentifier);
    const size_t count = m_goodsList ? m_goodsList->size() : 0;
    cell->delegate = std::static_pointer_cast<btnClickDelegate>(
        std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this()));
    cell->row = indexPath.row;
    cell->arrCount = static_cast<int>(count);
    cell->setBackgroundColor(host::ui::Color::clear());
    // The children are copied before the loop, because removing them changes the list being
    // walked. Without the removal a reused cell would keep the pictures of its former row.
    const std::vector<std::shared_ptr<View>> parts = cell->contentView()->subviews();
    for (const auto &part : parts)
        part->removeFromSuperview();
    // Row 2 starts at goods 6. The member names do not follow the columns: modelData3 takes the
    // first of the three, modelData1 the second and modelData2 the third. The bounds checks stop a
    // short last row from reading past the list.
    const size_t first = static_cast<size_t>(std::max(indexPath.row, 0)) * 3;
    if (first < count)
        cell->modelData3 = (*m_goodsList)[first];
    if (first + 1 < count)
        cell->modelData1 = (*m_goodsList)[first + 1];
    if (first + 2 < count)
        cell->modelData2 = (*m_goodsList)[first + 2];
    cell->setNeedsDisplay();
    return cell;
}

// Turns a cell's tag into a list index. The part above 10000 counts rows from 1 and the remainder
// is the column from 0: 10000 gives 3 + 0 - 3 = 0, and 20002 gives 6 + 2 - 3 = 5. Tag 0 gives -3,
// which tapGoods() rejects.
void TZMGGoodsListViewController::btnClick(int32_t tag)
{
    // row·3 + column, with the platform's signed division.
    tapGoods(static_cast<long>(tag / 10000) * 3 + tag % 10000 - 3);
}

void TZMGGoodsListViewController::HbtnClick(View &button)
{
    tapGoods(static_cast<long>(button.tag()) - kStripTagBase);
}

// Besides answering, this tells the user when there is no network, so callers just return on
// false.
bool TZMGGoodsListViewController::networkReachable()
{
    if (host::NetworkState::isReachable())
        return true;
    ToastUtils::showToastViewWithMessage(kNoNetworkMessage, appWindow(), kMessageSeconds);
    return false;
}

void TZMGGoodsListViewController::tapGoods(long index)
{
    // A strip left from an earlier list (a failed request keeps it) may name goods that are gone.
    if (!m_goodsList || index < 0 || static_cast<size_t>(index) >= m_goodsList->size()) {
        std::fprintf(stderr, "vesk: store: tap on goods %ld outside the list ignored\n", index);
        return;
    }
    // Remembered before the network check and kept after the payment starts, because the alert's
    // retry reads the goods id from it.
    m_curModel = (*m_goodsList)[static_cast<size_t>(index)];
    if (!networkReachable())
        return;
    // The event is left out for the last item of the list: with 5 goods, index 4 gives 5 - 4 = 1.
    // The unsigned subtraction cannot wrap, as the index was checked against the size above.
    if (m_goodsList->size() - static_cast<size_t>(index) != 1) {
        const vesk::Text price = vesk::scalarText(m_curModel->goods_price());
        Tzlib::onEvent(vesk::pageActionText("PA03", "MGM_" + (price ? *price : std::string("(null)"))));
    }
    // The store goes along as the receiver of the channel's indicators and toasts. back()
    // withdraws it from the adapter again.
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(
        m_curModel, std::static_pointer_cast<TZMGHUDProtocol>(
                        std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this())));
    TZMGGameInfo::sharedInstance()->singelPayFlag = std::string("nomalpay");
}

void TZMGGoodsListViewController::showNetworkErrorAlertViewWithDelegate(const std::function<void()> &)
{
    // The store answers the alert itself; the adapter's action is not kept.
    auto self = std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this());
    TZMGBaseViewController::showNetworkErrorAlertViewWithDelegate(
        std::static_pointer_cast<TZMGAlertViewDelegate>(self), [](TZMGAlertViewDelegate &, const vesk::Object &) {});
}

void TZMGGoodsListViewController::alertViewClickedButtonAtIndex(host::ui::AlertView &, int buttonIndex)
{
    // Only button 1 asks for a retry, and without an item tapped earlier there is no goods id to
    // look for.
    if (buttonIndex != 1 || !m_curModel)
        return;
    if (!networkReachable())
        return;
    // The alert follows a payment whose verification failed: paying again would charge twice. The
    // receipts kept for this goods item are sent again instead; with none kept nothing starts.
    const vesk::Text goodsRegisterId = vesk::scalarText(m_curModel->goods_register_id());
    if (!goodsRegisterId) {
        std::fprintf(stderr, "vesk: store: retry without a goods id sends nothing\n");
        return;
    }
    const size_t sent = TZMGOrderVerifyManager::resendPendingPayments(goodsRegisterId);
    host::debugLog("vesk: store: retry sent %zu kept verification(s)", sent);
}

// Reports the tap and opens the order list on the same navigation stack; without a stack nothing
// opens.
void TZMGGoodsListViewController::chargeRecordClicked()
{
    Tzlib::onEvent(vesk::pageActionText("PA03", "MJL"));
    auto records = TZMGOrderListViewController::create();
    records->nomalEnter = std::string("nomal");
    if (host::ui::NavigationController *navigation = navigationController())
        navigation->pushViewController(records, true);
}

// Closes the store in two stages. The adapter and the observers are cut off and the window is
// cleared at once; then the stack is emptied and hidden with a transition, and animations()
// removes it after a delay.
void TZMGGoodsListViewController::back()
{
    // The adapter can outlive the store, so its reference is cleared first and later indicators or
    // toasts no longer go through a closed store.
    if (TZMGBaseChannelSingleton *adapter = TZMGGlobleChannelFunction::currentPaymentAdapter())
        adapter->setHudDelegate({});
    if (m_block)
        m_block(false);
    // What the store laid on the window goes with it: nothing else would take it away once the store has
    // gone, and a closed store asks for nothing more (DECISIONS D52). The indicators include one a channel
    // showed through the store while it makes an order, whose answer then finds no store to hide it.
    m_closed = true;
    stopObserving();
    if (m_hug)
        m_hug->qqq();
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
    host::ui::NavigationController *navigation = navigationController();
    // A store without a stack has nothing left to remove; the steps above have to come before this
    // return to run in that case too.
    if (!navigation)
        return;
    const std::shared_ptr<View> container = navigation->view();
    // Copied first, because removing the children changes the container's own list.
    const std::vector<std::shared_ptr<View>> parts = container->subviews();
    for (const auto &part : parts)
        part->removeFromSuperview();
    // The container stays in the hierarchy, hidden, so that the transition has a view to run on.
    // Removing it right away would cut the transition short.
    container->addTransition(host::ui::Transition{"fromRight", std::string(), kCloseTransitionSeconds});
    container->setHidden(true);
    // The delayed removal holds the store until it has run.
    auto self = std::static_pointer_cast<TZMGGoodsListViewController>(shared_from_this());
    host::MainQueue::shared().postAfter(kRemovalDelaySeconds, [self] { self->animations(); });
}

// The second stage of back(): takes the hidden stack out of the view and controller hierarchies
// and drops the reference held for it.
void TZMGGoodsListViewController::animations()
{
    host::ui::NavigationController *navigation = navigationController();
    // If the stack is already gone, for example after a second close, there is nothing to take
    // down.
    if (!navigation)
        return;
    // The parent may hold the last reference to the stack, which holds this store.
    const std::shared_ptr<host::ui::ViewController> keepNavigation = navigation->shared_from_this();
    // The local reference must last through all three steps, since releaseHosted() still compares
    // the pointer after the parent has let go.
    navigation->view()->removeFromSuperview();
    navigation->removeFromParentViewController();
    releaseHosted(navigation);
}

// Erases by address, so a stack that was not shown through showOverGame() is not in the list and
// the call changes nothing.
void TZMGGoodsListViewController::releaseHosted(const host::ui::NavigationController *navigation)
{
    auto &containers = hosted();
    containers.erase(std::remove_if(containers.begin(), containers.end(),
                                    [navigation](const auto &held) { return held.get() == navigation; }),
                     containers.end());
}

// Asks first whether the device can open the phone address, and shows an alert with only a close
// button when it cannot.
void TZMGGoodsListViewController::callCenter()
{
    const std::string url = "telprompt://" + TZMGDebugGloble::sharedInstance()->serviceHotline;
    if (host::ui::UrlOpener::canOpenURL(url)) {
        host::ui::UrlOpener::openURL(url);
        return;
    }
    host::ui::AlertView::create(std::string("无法打开连接"), std::string("当前设备不支持拨打电话功能"),
                                std::string("关闭"), {})
        ->show();
}

// Enables the left and right bar buttons again. An item that is missing, has no custom view or has
// one that is not a button is skipped.
void TZMGGoodsListViewController::enableLRItem()
{
    for (const auto &item : {navigationItem().leftBarButtonItem(), navigationItem().rightBarButtonItem()})
        if (item && item->customView())
            if (auto button = std::dynamic_pointer_cast<host::ui::Button>(item->customView()))
                button->setEnabled(true);
}

// Like the two methods below, this draws on the window, so it covers whatever screen is in front.
// back() clears the indicators from the same window.
void TZMGGoodsListViewController::showLoadingAnimation()
{
    ToastUtils::showLoadingAnimationForView(appWindow());
}

void TZMGGoodsListViewController::hideAllLoadingAnimation()
{
    ToastUtils::hideAllLoadingAnimationForView(appWindow());
}

void TZMGGoodsListViewController::showToastViewWithMessage(const std::string &message, double interval)
{
    ToastUtils::showToastViewWithMessage(message, appWindow(), interval);
}

// Lays a view over the whole store that takes the touches meant for the controls beneath it. The
// member remembers only the latest one, so each call has to be followed by cleanBlackView() before
// the next.
void TZMGGoodsListViewController::addBlackViewToUp()
{
    m_blackView = View::create(view()->frame());
    m_blackView->setUserInteractionEnabled(true);
    view()->addSubview(m_blackView);
}

// Removes the covering view and forgets it, so a call with none in place, or a second call, does
// nothing.
void TZMGGoodsListViewController::cleanBlackView()
{
    if (!m_blackView)
        return;
    m_blackView->removeFromSuperview();
    m_blackView.reset();
}
