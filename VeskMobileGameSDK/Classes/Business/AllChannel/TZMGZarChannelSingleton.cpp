/*
 * Takes a payment from the goods to the payment-selection screen. The server order comes first,
 * and its callback passes the ordered goods to zarPaymentWithGoodsInfo, which picks the way to
 * show the screen from the back style. That style is read when the order answers, not when the
 * payment starts, so it must stay unchanged in between.
 */
#include "Business/AllChannel/TZMGZarChannelSingleton.h"

#include "Business/AllChannel/ChannelScreens.h"
#include "CustomUI/ScreenOverGame.h"

#include "device/DeviceProfile.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Window.h"

#include <cstdio>

TZMGZarChannelSingleton *TZMGZarChannelSingleton::sharedInstance()
{
    return sharedAdapter<TZMGZarChannelSingleton>();
}

void TZMGZarChannelSingleton::requestPaymentByGoodsInfoModel(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    if (!goods)
        return;
    payThroughServerOrder(goods, [this](const std::shared_ptr<TZMGGoodsInfoModel> &ordered) {
        zarPaymentWithGoodsInfo(ordered);
    });
}

void TZMGZarChannelSingleton::zarPaymentWithGoodsInfo(const std::shared_ptr<TZMGGoodsInfoModel> &goods)
{
    const Json::Value &type = goods->type();
    // The numeric check guards asDouble, which JsonCpp refuses for text. The number 3 stops here,
    // while the text "3" goes on to the selection.
    if (type.isNumeric() && type.asDouble() == 3)
        return;
    // Any style other than "dismiss" takes the push path and reaches the screen as "".
    const bool dismiss = m_backStyle == kDismissStyle;
    std::shared_ptr<host::ui::ViewController> screen =
        vesk::makePaymentSelectionScreen(goods, dismiss ? kDismissStyle : "");
    if (!screen)
        return;
    if (!dismiss) {
        // The cast gives null when the HUD delegate is absent or is no view controller; both end
        // in the logged return below.
        auto store = std::dynamic_pointer_cast<host::ui::ViewController>(hudDelegate());
        host::ui::NavigationController *navigation = store ? store->navigationController() : nullptr;
        if (!navigation) {
            std::fprintf(stderr, "vesk: the payment's HUD has no navigation stack; payment selection not shown\n");
            return;
        }
        navigation->pushViewController(screen, true);
        return;
    }
    // Into the game's view like the store, and held over it as the store is.
    showOverRoot(vesk::navigationOverGame(screen));
}

void TZMGZarChannelSingleton::showOverRoot(const std::shared_ptr<host::ui::ViewController> &navigation)
{
    host::ui::ViewController *root = host::ui::Window::main().rootViewController();
    // With a navigation controller as root, its top screen becomes the host; an empty stack leaves
    // the controller itself as host.
    if (auto *stack = dynamic_cast<host::ui::NavigationController *>(root))
        root = stack->viewControllers().empty() ? root : stack->viewControllers().back().get();
    if (!root) {
        std::fprintf(stderr, "vesk: no root screen to show the payment selection over\n");
        return;
    }
    // An empty child that gives the cross-dissolve a screen to start from, so the host itself is
    // not what gets replaced. Both children are added before the transition between them begins.
    auto blank = host::ui::ViewController::create();
    root->addChildViewController(blank);
    root->view()->addSubview(blank->view());
    root->addChildViewController(navigation);

    // Sized by the screen and the host's view whatever the device: across in landscape, the host
    // view's width becomes the height.
    const host::DeviceProfile profile = host::DeviceProfile::current();
    const host::ui::Rect bounds = root->view()->frame();
    const int orientation = host::ui::Screen::statusBarOrientation();
    const bool portrait = orientation == 1 || orientation == 2;
    // On a 375 by 667 point device, a portrait host view 667 high gives 375 by 667. In landscape
    // the width is 667 and the height is the host view's width, so a 375 wide view gives 667 by
    // 375.
    navigation->view()->setFrame(portrait ? host::ui::Rect{0, 0, profile.pointWidth(), bounds.height}
                                          : host::ui::Rect{0, 0, profile.pointHeight(), bounds.width});
    root->transitionFromViewController(blank, navigation, kFadeSeconds,
                                       host::ui::ViewController::TransitionStyle::CrossDissolve);
}
