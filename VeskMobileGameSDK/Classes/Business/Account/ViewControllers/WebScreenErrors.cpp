/*
 * Helpers that let a web screen put up and remove its network-error view, close its presentation
 * and build its bar items. The error view is found again by its tag alone, so the screen keeps no
 * pointer to it. Its delegate and the bar items' screen are passed as weak pointers.
 */
#include "Business/Account/ViewControllers/WebScreenErrors.h"

#include "CustomUI/TZBarButtonItem.h"

#include "ui/NavigationController.h"

namespace vesk {

void addWebErrorView(host::ui::ViewController &screen, const std::weak_ptr<ErrorViewRefreshDelegate> &delegate)
{
    std::shared_ptr<host::ui::View> view = screen.view();
    const host::ui::Rect bounds{0, 0, view->frame().width, view->frame().height};
    std::shared_ptr<ErrorView> error = ErrorView::initWithFrame(bounds);
    error->setTag(kWebErrorViewTag);
    error->setDelegate(delegate);
    view->addSubview(error);
}

void removeWebErrorView(host::ui::ViewController &screen)
{
    // A view that was never loaded has no error view in it, so view() is not asked for.
    if (!screen.isViewLoaded())
        return;
    for (const auto &subview : screen.view()->subviews()) {
        if (subview->tag() == kWebErrorViewTag) {
            subview->removeFromSuperview();
            // Leaves the loop at once, because the removal may change the list being walked.
            return;
        }
    }
}

bool dismissScreen(host::ui::ViewController &screen)
{
    // Covers a screen that presents another as well as one that is itself presented; only then is
    // the navigation stack tried.
    if (screen.presentedViewController() || screen.presentingViewController())
        return screen.dismissViewController(true, [] {});
    if (host::ui::NavigationController *navigation = screen.navigationController())
        return navigation->dismissViewController(true, [] {});
    return false;
}

std::shared_ptr<host::ui::BarButtonItem> webScreenBarItem(const std::string &title,
                                                          const std::weak_ptr<host::ui::ViewController> &screen,
                                                          std::function<void(host::ui::ViewController &)> action)
{
    // The item keeps its target alive, so the target is a token of the item's own and the screen is
    // reached weakly: a screen holding its bar item must not keep itself.
    auto token = std::make_shared<int>(0);
    // The lock holds the screen for the whole action, so an action that closes the screen cannot
    // free it midway. Once the screen is gone, a tap does nothing.
    return TZBarButtonItem::barItemWithTiltle(title, token, [screen, action](const Object &, const Object &) {
        if (std::shared_ptr<host::ui::ViewController> self = screen.lock())
            action(*self);
    });
}

} // namespace vesk
