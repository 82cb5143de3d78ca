/*
 * Shows the registration page in a web view and lets that view's delegate calls drive the
 * indicator and the error view. A load start puts up an indicator and hands a timed wait to a
 * worker queue, which returns to the main queue to take the indicator away. A finished load hides
 * the loading animations at once, and a failed one adds an error view whose refresh calls
 * refreshCurrentView(), loading the page again. The two bar items leave by different routes:
 * popself() dismisses the screen, rightTapped() pops it from its navigation stack.
 */
#include "Business/Account/ViewControllers/RegisterViewController.h"

#include "Business/Account/ViewControllers/WebScreenAddresses.h"
#include "Business/Account/ViewControllers/WebScreenErrors.h"
#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Common/TZMGResources.h"
#include "Common/ToastUtils.h"
#include "CustomUI/TZMGLook.h"
#include "CustomUI/TZMGViewFactories.h"

#include "Tzlib/Tzlib.h"
#include "dispatch/Clock.h"
#include "dispatch/GlobalQueue.h"
#include "dispatch/MainQueue.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"

using namespace host::ui;

std::shared_ptr<RegisterViewController> RegisterViewController::create()
{
    return std::shared_ptr<RegisterViewController>(new RegisterViewController());
}

void RegisterViewController::viewDidLoad()
{
    // A phone moves the first scroll view of a screen that reaches under the bars down by their height, so a
    // web page starts below the bar; the web view here has no such inset, so the screen starts below it instead.
    setEdgesForExtendedLayout(0);
    setTitle("注册");
    view()->setBackgroundColor(vesk::rgb255(240, 240, 240));
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The handler receives the plain base type; the downcast holds because the weak pointer passed
    // with it refers to this very screen.
    navigationItem().setRightBarButtonItem(vesk::webScreenBarItem(
        "登录", weak, [](ViewController &self) { static_cast<RegisterViewController &>(self).rightTapped(); }));
    navigationItem().setLeftBarButtonItem(
        addLeftBarItemWithTitle("返回", vesk::imageNamedFromTZMGBundle("back_.png")));

    std::shared_ptr<TZBaseWebView> web = TZBaseWebView::initWithFrame(Rect{0, 0, 320, 510});
    web->setScalesPageToFit(false);
    // shared_from_this() gives a pointer to a base that is no TZWebViewDelegate, so it is cast to
    // the full type first. The delegate is set before loadRequest() so that the first load start
    // is heard.
    web->setDelegate(std::dynamic_pointer_cast<RegisterViewController>(shared_from_this()));
    view()->addSubview(web);
    // The member is weak, so it is assigned once the view tree holds the web view; the local
    // pointer covers the time before.
    registWebView = web;
    web->loadRequest(vesk::WebScreenAddresses::registrationPage());
}

std::shared_ptr<BarButtonItem> RegisterViewController::addLeftBarItemWithTitle(const std::string &title,
                                                                               std::shared_ptr<Image> image)
{
    std::shared_ptr<Button> button = TZMGButtonFactory::customButton(Rect{0, 0, 54, 24});
    button->setTitleEdgeInsets(EdgeInsets{5, 15, 5, 0});
    button->setImageEdgeInsets(EdgeInsets{5, -20, 5, 0});
    // The picture goes behind the title as a background and fills the 54 x 24 button; the title's
    // left inset of 15 shifts the text right over it.
    button->setBackgroundImage(std::move(image), Button::State::Normal);
    button->setTitle(title);
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addAction([weak] {
        if (auto self = std::static_pointer_cast<RegisterViewController>(weak.lock()))
            self->popself();
    });
    return BarButtonItem::create(button);
}

// Unlike leftTapped(), which pops one level, this goes through dismissScreen().
void RegisterViewController::popself()
{
    vesk::dismissScreen(*this);
}

void RegisterViewController::rightTapped()
{
    // The event text is joined in the order date, tab text, code, and is recorded even when there
    // is no navigation stack to pop.
    Tzlib::onEvent(TZMGGlobleChannelFunction::curDate() + TZMGGlobleChannelFunction::tabStr() + "PA02_MDL");
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

void RegisterViewController::leftTapped()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

// Each load start makes its own indicator, so two starts before a finish leave two on the view
// while HUD names only the second.
void RegisterViewController::webViewDidStartLoad(TZBaseWebView &)
{
    std::shared_ptr<ProgressIndicator> indicator = ProgressIndicator::create("正在加载......");
    indicator->setBackgroundColor(Color{0, 0, 0, 0.3f}); // dimmed
    HUD = indicator;
    indicator->showInView(*view(), true);
    // Each wait takes away the indicator it was started for (a later load's indicator keeps its own
    // 20 s), and clears HUD only while HUD still holds that one. The deadline counts from now, however
    // late a worker takes the wait.
    const host::Deadline deadline = host::deadlineIn(kIndicatorSeconds);
    // The wait holds the screen weakly, so a closed screen is not kept for 20 s, but holds the
    // indicator strongly, so it still exists when its removal runs.
    std::weak_ptr<ViewController> weak = weak_from_this();
    host::GlobalQueue::shared().post([weak, indicator, deadline]() mutable {
        // Blocks the worker thread, not the main one. Views may be touched only after the post
        // back to the main queue.
        host::waitUntil(deadline);
        // Moving the pointer on leaves the worker no reference of its own, so the indicator is
        // last released on the main queue. The outer lambda is mutable because a move changes its
        // capture.
        host::MainQueue::shared().post([weak, indicator = std::move(indicator)] {
            indicator->removeFromSuperview();
            auto self = std::static_pointer_cast<RegisterViewController>(weak.lock());
            if (self && self->HUD == indicator)
                self->HUD.reset();
        });
    });
}

void RegisterViewController::webViewDidFinishLoad(TZBaseWebView &)
{
    // HUD is not reset here; it goes on naming the latest indicator until that indicator's own
    // wait ends.
    ToastUtils::hideAllLoadingAnimationForView(view().get());
}

void RegisterViewController::webViewDidFailLoadWithError(TZBaseWebView &, const std::string &)
{
    // The screen passes itself as the refresh delegate, so the error view's refresh comes back to
    // refreshCurrentView().
    vesk::addWebErrorView(*this, std::dynamic_pointer_cast<RegisterViewController>(shared_from_this()));
}

void RegisterViewController::refreshCurrentView()
{
    // The error view goes first, so the page that loads next is not covered by the old error. If
    // the web view no longer exists, this removal is all that happens.
    vesk::removeWebErrorView(*this);
    if (std::shared_ptr<TZBaseWebView> web = registWebView.lock())
        web->loadRequest(vesk::WebScreenAddresses::registrationPage());
}
