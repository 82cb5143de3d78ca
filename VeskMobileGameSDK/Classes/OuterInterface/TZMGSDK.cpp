/*
 * Implements the host's entry points as thin static calls that hand work to the channel
 * dispatcher, the online configuration service or a screen. Delegates, role and group are written
 * to the shared TZMGGameInfo, and goods-list answers look their delegate up there, so each
 * combined call registers its delegate before starting work. Both payment paths record role and
 * group, request the online configuration and then require a logged-in user. The store is then
 * embedded as a child of the root screen, while customer service and the top-up records are
 * presented modally.
 */
#include "OuterInterface/TZMGSDK.h"

#include "Business/Account/TheThirdLogin/TZMGLoginManager.h"
#include "Business/AllChannel/SdkEventText.h"
#include "Business/AllChannel/TZMGBaseChannelSingleton.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Business/CallCenter/ViewControllers/TZMGCallCenterViewController.h"
#include "Business/Payment/Models/TZMGGoodsInfoModel.h"
#include "Business/Payment/Services/TZMGOnlineConfigService.h"
#include "Business/Payment/Services/TZMGOrderVerifyManager.h"
#include "Business/Payment/ViewControllers/TZMGGoodsListViewController.h"
#include "Business/Payment/ViewControllers/TZMGOrderListViewController.h"
#include "Business/Register/TZMGBackRaundView.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "Core/TZMGDebugGloble.h"
#include "Core/TZMGGameInfo.h"
#include "Core/TZMGGlobalSingleton.h"

#include "Tzlib/Tzlib.h"
#include "device/DeviceProfile.h"
#include "sdk/PPUIKit.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

#include <cstdio>

using host::ui::Rect;
using host::ui::View;
using host::ui::ViewController;

namespace {

host::ui::View *presentingWindow()
{
    return TZMGBaseChannelSingleton::presentingWindow();
}

// The root controller of the presenting window; none before the host has installed one.
ViewController *rootController()
{
    return host::ui::Window::main().rootViewController();
}

// Wraps the screen in its own navigation controller and presents it over the root, full screen
// with a horizontal flip. Without a root screen the request is logged and dropped, not queued;
// `what` serves only that log line.
void presentFlipped(const std::shared_ptr<ViewController> &screen, const char *what)
{
    ViewController *root = rootController();
    if (!root) {
        std::fprintf(stderr, "vesk: %s not shown: the window has no root screen\n", what);
        return;
    }
    auto navigation = host::ui::NavigationController::create(screen);
    navigation->setModalPresentationStyle(ViewController::PresentationStyle::FullScreen);
    navigation->setModalTransitionStyle(ViewController::TransitionStyle::FlipHorizontal);
    root->presentViewController(navigation, true);
}

// A nil and an empty user id both count as logged out.
bool hostLoggedIn()
{
    return !vesk::isNilOrEmpty(TZMGGameInfo::sharedInstance()->userID());
}

void toastLoginFirst()
{
    ToastUtils::showToastViewWithMessage(TZMGSDK::kLoginFirstMessage, presentingWindow(), TZMGSDK::kLoginFirstSeconds);
}

} // namespace

std::string TZMGSDK::SDKVersion()
{
    return kTZMGSDKVersion;
}

void TZMGSDK::setDebugMode(bool debug)
{
    TZMGDebugGloble::sharedInstance()->TZMGSetDebugMode(debug);
}

void TZMGSDK::setGameInfoDataSource(const std::weak_ptr<TZMGGameInfoDataSource> &dataSource)
{
    // The data source goes in first, so it is already registered when the channel is set up and
    // pending payments are resent.
    TZMGGameInfo::sharedInstance()->setDatasource(dataSource);
    TZMGGlobleChannelFunction::instanceChannel();
    // Payments paid but not yet verified by the gateway when the app last stopped are sent again now.
    TZMGOrderVerifyManager::resendPendingPayments();
}

void TZMGSDK::setUserAccountCallBackDelegate(const std::weak_ptr<TZMGUserAccountDelegate> &delegate)
{
    TZMGGameInfo::sharedInstance()->setDelegate(delegate);
}

void TZMGSDK::setPaymentCallBackDelegate(const std::weak_ptr<TZMGPaymentDelegate> &delegate)
{
    TZMGGameInfo::sharedInstance()->setPaymentDelegate(delegate);
}

void TZMGSDK::startLogin()
{
    startLogin(true);
}

// The other two startLogin overloads end here, so the start and click events and the configuration
// request happen once per login, whichever overload the host calls.
void TZMGSDK::startLogin(bool autoLogin)
{
    Tzlib::SDKStart();
    Tzlib::loginClick();
    requestOnlineConfig();
    TZMGGlobleChannelFunction::startLogin(autoLogin);
}

void TZMGSDK::startLogin(bool autoLogin, const std::weak_ptr<TZMGUserAccountDelegate> &delegate)
{
    // Registered before the login starts, so even a result that comes at once reaches this
    // delegate.
    setUserAccountCallBackDelegate(delegate);
    startLogin(autoLogin);
}

void TZMGSDK::startLogout()
{
    requestOnlineConfig();
    TZMGGlobleChannelFunction::startLogout();
}

void TZMGSDK::startLogoutWithDelegate(const std::weak_ptr<TZMGUserAccountDelegate> &delegate)
{
    // Registered first for the same reason as in login: the logout notice must find the new
    // delegate.
    setUserAccountCallBackDelegate(delegate);
    startLogout();
}

void TZMGSDK::enterUserCenter()
{
    TZMGGlobleChannelFunction::enterUserCenter();
}

void TZMGSDK::startPaymentWithRoleID(const vesk::Text &roleId, const vesk::Text &groupId)
{
    // Both ids are required. The early return comes before the click is counted and before the
    // stored role and group are touched.
    if (vesk::isNilOrEmpty(roleId) || vesk::isNilOrEmpty(groupId))
        return;
    Tzlib::chargeClick();
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    // Stored ahead of the login check, so they stay in place even when the user is only told to
    // log in.
    info->roleID = roleId;
    info->groupID = groupId;
    requestOnlineConfig();
    if (!hostLoggedIn()) {
        toastLoginFirst();
        return;
    }
    Tzlib::onEvent(vesk::flowEventText("110050", "请求商品列表"));

    ViewController *root = rootController();
    if (!root) {
        std::fprintf(stderr, "vesk: store not shown: the window has no root screen\n");
        return;
    }
    // A navigation root hosts the store in its top screen, so the store stays when the stack moves.
    ViewController *parent = root;
    // The cast yields null for a plain root, which then hosts the store itself; so does a
    // navigation controller whose stack is empty.
    if (auto *navigation = dynamic_cast<host::ui::NavigationController *>(root)) {
        if (!navigation->viewControllers().empty())
            parent = navigation->viewControllers().back().get();
    }
    const std::shared_ptr<View> parentView = parent->view();

    auto store = TZMGGoodsListViewController::create();
    std::weak_ptr<View> weakParentView = parentView;
    // The block holds the parent view weakly, so the store does not keep the host's screen alive.
    // It walks a copy of the subviews because removing a child changes the list being iterated.
    store->setAblock([weakParentView](bool) {
        const std::shared_ptr<View> hostView = weakParentView.lock();
        if (!hostView)
            return;
        // Only the backdrop laid here: the store's own dimming carries the same tag inside the store.
        for (const auto &child : std::vector<std::shared_ptr<View>>(hostView->subviews()))
            if (child->tag() == kBackdropTag)
                child->removeFromSuperview();
    });
    auto navigation = TZMGGoodsListViewController::navigationOverGame(store);

    // The transition at the end needs a starting child whose view is already in the parent, so an
    // empty controller plays that part.
    auto empty = ViewController::create();
    parent->addChildViewController(empty);
    parentView->addSubview(empty->view());

    const host::DeviceProfile profile = host::DeviceProfile::current();
    // On a screen 480 points high no backdrop is laid, and the removal block above then finds
    // nothing with the tag.
    if (profile.pointHeight() != 480) {
        // The fixed 1028-point square covers the parent in either orientation as long as neither
        // side is longer than that.
        auto backdrop = TZMGBackRaundView::initWithFrame(Rect{0, 0, 1028, 1028});
        backdrop->setBackgroundColor(host::ui::Color::black());
        backdrop->setUserInteractionEnabled(false);
        // This tag is how the removal block recognises the backdrop, so the two must stay in step.
        backdrop->setTag(kBackdropTag);
        backdrop->setAlpha(kBackdropAlpha);
        auto picture = host::ui::ImageView::create(Rect{0, 0, 1028, 1028});
        picture->setImage(vesk::imageNamedFromTZMGBundle("goods_backround_img.png"));
        picture->setBackgroundColor(host::ui::Color::clear());
        backdrop->addSubview(picture);
        // Added before the transition brings in the store, so it lies behind the store's view.
        parentView->addSubview(backdrop);
    }

    parent->addChildViewController(navigation);
    const int orientation = host::ui::Screen::statusBarOrientation();
    // Values 1 and 2 are the two upright orientations. In the others the sides are swapped: with a
    // 320 x 568 profile and parent frame, upright gives 320 x 568 and sideways gives 568 x 320.
    const bool portrait = orientation == 1 || orientation == 2;
    const Rect bounds = parentView->frame();
    const float width = portrait ? profile.pointWidth() : profile.pointHeight();
    const float height = portrait ? bounds.height : bounds.width;
    navigation->view()->setFrame(Rect{0, 0, width, height});

    // The empty screen gives way to the store with a cross-dissolve.
    parent->transitionFromViewController(empty, navigation, kStoreTransitionSeconds,
                                         ViewController::TransitionStyle::CrossDissolve);
}

void TZMGSDK::startPaymentWithDelegate(const std::weak_ptr<TZMGPaymentDelegate> &delegate, const vesk::Text &roleId,
                                       const vesk::Text &groupId)
{
    setPaymentCallBackDelegate(delegate);
    startPaymentWithRoleID(roleId, groupId);
}

// Skips the store and, unlike the store path, does not insist on a role and group: nil values are
// stored as they are. The delegate is replaced even when the user turns out not to be logged in.
void TZMGSDK::startPaymentWithDelegate(const std::weak_ptr<TZMGPaymentDelegate> &delegate,
                                       const TZMGPayGoodInfo &goodInfo)
{
    setPaymentCallBackDelegate(delegate);
    Tzlib::chargeClick();
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    info->roleID = goodInfo.role_id;
    info->groupID = goodInfo.group_id;
    requestOnlineConfig();
    if (!hostLoggedIn()) {
        toastLoginFirst();
        return;
    }
    TZMGGlobleChannelFunction::startPaymentWithGoodsInfoModel(goodInfo.toGoodsInfoModel(), nullptr);
}

void TZMGSDK::reqPaymentGoodsListDelegate(const std::weak_ptr<TZMGReqPaymentGoodsListDelegate> &delegate)
{
    TZMGGameInfo::sharedInstance()->setReqPaymentGoodsListDelegate(delegate);
}

void TZMGSDK::reqPaymentGoodsListWithDelegate(const std::weak_ptr<TZMGReqPaymentGoodsListDelegate> &delegate)
{
    // The answer handler finds its delegate through TZMGGameInfo, so it is registered before the
    // request goes out.
    reqPaymentGoodsListDelegate(delegate);
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    startReqGoodsListWithTheChanelID(info->channelID(), info->appKey());
}

// Separates an empty list from no list: an empty list gives an empty array, which the caller
// reports as success, while a non-list gives null, reported as failure. Null models are dropped,
// so three entries with one null give two dictionaries.
Json::Value TZMGSDK::goodsDictionaries(const TZMGModelResult &result)
{
    if (!result.isArray)
        return Json::Value();
    Json::Value goods(Json::arrayValue);
    for (const auto &model : result.models) {
        if (model)
            goods.append(model->toDictionary());
    }
    return goods;
}

void TZMGSDK::startReqGoodsListWithTheChanelID(const vesk::Text &, const vesk::Text &)
{
    TZMGOnlineConfigService::clientInstance()->requestGoodListWithBlock(
        [](const TZMGModelResult &result, const std::optional<TZMGTransportError> &) {
            // Looked up when the answer arrives, not when the request is sent, so a delegate set
            // in between receives it. The shared pointer keeps it alive through the callback; if
            // the host has released it, the answer is dropped.
            const std::shared_ptr<TZMGReqPaymentGoodsListDelegate> delegate =
                TZMGGameInfo::sharedInstance()->reqPaymentGoodsListDelegate();
            if (!delegate)
                return;
            // The transport error is not consulted; only the shape of the result decides between
            // the two callbacks.
            const Json::Value goods = goodsDictionaries(result);
            if (goods.isArray())
                delegate->reqPaymentGoodsListSuccessedGoodsInfo(goods);
            else
                delegate->reqPaymentGoodsListFailedGoodsInfo(kGoodsListFailedMessage);
        });
}

void TZMGSDK::requestOnlineConfig()
{
    TZMGOnlineConfigService::clientInstance()->requestOnlineConfigWithBlock(
        [](const TZMGModelResult &result, const std::optional<TZMGTransportError> &) {
            // Every answer is passed on, whether or not it came with a transport error.
            TZMGOnlineConfigService::storeOnlineConfig(result);
        });
}

void TZMGSDK::showCallCenter()
{
    presentFlipped(TZMGCallCenterViewController::create(), "customer service");
}

void TZMGSDK::showRechargeRecord()
{
    Tzlib::onEvent(vesk::pageActionText("PA03", "MJL"));
    auto records = TZMGOrderListViewController::create();
    records->backStyle = std::string("dismiss");
    records->nomalEnter = std::string("unnomal");
    presentFlipped(records, "top-up records");
}

void TZMGSDK::checkAppUpdate()
{
    host::PPUIKit::sharedInstance().checkGameUpdate();
}

bool TZMGSDK::handleURL(const vesk::Text &url)
{
    return TZMGLoginManager::sharedInstance()->handleURL(url);
}

void TZMGSDK::setAnimationView(host::ui::View *view, int type, int subType)
{
    static const char *const kTypes[] = {"fade",       "push",    "reveal",       "moveIn",     "cube",
                                         "suckEffect", "oglFlip", "rippleEffect", "pageUnCurl", "pageCurl"};
    static const char *const kSubtypes[] = {"fromLeft", "fromBottom", "fromRight", "fromTop"};
    // The limits are written as numbers and must match the two tables above, ten types and four
    // subtypes, because they guard the array indexing below. Type 3 with subtype 0 gives "moveIn"
    // from "fromLeft".
    if (!view || type < 0 || type > 9 || subType < 0 || subType > 3) {
        std::fprintf(stderr, "vesk: transition refused: type %d, subtype %d (types 0-9, subtypes 0-3)%s\n", type,
                     subType, view ? "" : ", no view");
        return;
    }
    view->addTransition(host::ui::Transition{kTypes[type], kSubtypes[subType], kAnimationSeconds, "default", "animation"});
}

// Neither argument is used; the call only fetches the global singleton.
void TZMGSDK::init91WithAppID(int, const vesk::Text &)
{
    TZMGGlobalSingleton::sharedInstance();
}
