/*
 * Keeps at most one login indicator through a weak pointer that all three functions share:
 * beginning stores it, ending hides and forgets it, and the query filters out one no longer on
 * screen.
 */
#include "Business/Account/LoginHandOver.h"

#include "ui/ViewController.h"
#include "ui/Window.h"

namespace vesk {

const char *const kLoginHandOverText = "正在登录,请稍候...";

namespace {

// Held by the view it stands on: it goes with that screen.
std::weak_ptr<host::ui::ProgressIndicator> &shown()
{
    static std::weak_ptr<host::ui::ProgressIndicator> indicator;
    return indicator;
}

} // namespace

void beginLoginHandOver()
{
    // An indicator that was hidden or went with its screen does not count, so a new one can follow
    // it.
    if (loginHandOverIndicator())
        return;
    host::ui::Window &window = host::ui::Window::main();
    host::ui::ViewController *root = window.rootViewController();
    std::shared_ptr<host::ui::ProgressIndicator> indicator = host::ui::ProgressIndicator::create(kLoginHandOverText);
    // Remembered only if it was really shown; otherwise this function's reference is dropped on
    // return.
    if (indicator->showInView(root ? *root->view() : static_cast<host::ui::View &>(window), true))
        shown() = indicator;
}

void endLoginHandOver()
{
    if (std::shared_ptr<host::ui::ProgressIndicator> indicator = loginHandOverIndicator())
        indicator->hide(false);
    shown().reset();
}

std::shared_ptr<host::ui::ProgressIndicator> loginHandOverIndicator()
{
    std::shared_ptr<host::ui::ProgressIndicator> indicator = shown().lock();
    return indicator && indicator->isVisible() ? indicator : nullptr;
}

} // namespace vesk
