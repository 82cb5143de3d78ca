/*
 * Puts progress indicators on a view and takes them off again, both busy spinners and text
 * messages that go away by themselves. Nothing is remembered here between calls: a show creates an
 * indicator and hands it to the view, and a hide searches the view's own list. Given a null view,
 * the shows log a line and return, while the hides return silently.
 */
#include "Common/ToastUtils.h"

#include "ui/ProgressIndicator.h"

#include <cstdio>

using host::ui::ProgressIndicator;

namespace {

// An indicator needs a view to cover: without one the show is refused with one log line.
bool haveView(host::ui::View *view, const char *operation)
{
    if (!view) {
        std::fprintf(stderr, "vesk: %s refused: no view to show it on\n", operation);
        return false;
    }
    return true;
}

std::shared_ptr<ProgressIndicator> showSpinner(host::ui::View &view, const std::string &message)
{
    std::shared_ptr<ProgressIndicator> indicator = ProgressIndicator::create(message);
    indicator->showInView(view, true);
    return indicator;
}

} // namespace

void ToastUtils::showLoadingAnimationForView(host::ui::View *view)
{
    if (haveView(view, "showLoadingAnimationForView")) {
        showSpinner(*view, "加载中...");
    }
}

void ToastUtils::showLoadingAnimationForView(host::ui::View *view, const std::string &message)
{
    if (haveView(view, "showLoadingAnimationForView:message:")) {
        showSpinner(*view, message);
    }
}

void ToastUtils::imgeshowLoadingAnimationForView(host::ui::View *view)
{
    if (haveView(view, "imgeshowLoadingAnimationForView")) {
        std::shared_ptr<ProgressIndicator> indicator = showSpinner(*view, std::string());
        indicator->setFrame(host::ui::Rect{0, 0, 300, 39});
    }
}

void ToastUtils::showToastViewWithMessage(const std::string &message, host::ui::View *view, double interval)
{
    if (!haveView(view, "showToastViewWithMessage")) {
        return;
    }
    std::shared_ptr<ProgressIndicator> toast = ProgressIndicator::create(message, ProgressIndicator::Mode::TextOnly);
    toast->setMargin(10);
    toast->setYOffset(0);
    toast->showInView(*view, true);
    // The caller never receives the indicator, so its end is arranged here right after the show.
    // Without this the toast would stay until one of the hide calls reached it.
    toast->hideAfterDelay(true, interval);
}

void ToastUtils::hideLoadingAnimationForView(host::ui::View *view)
{
    if (!view) {
        return;
    }
    // The front-most one that is not already going, so that two hides in a row take two.
    const auto indicators = ProgressIndicator::allIndicators(*view);
    // The list holds the front-most indicator last, hence the reverse walk. With A, B, C listed
    // and C already hiding, C is passed over and B is hidden.
    for (auto it = indicators.rbegin(); it != indicators.rend(); ++it) {
        if ((*it)->isVisible()) {
            (*it)->hide(true);
            return;
        }
    }
}

void ToastUtils::hideAllLoadingAnimationForView(host::ui::View *view)
{
    if (!view) {
        return;
    }
    // There is no isVisible check here, so an indicator already on its way out is told to hide
    // again.
    for (const std::shared_ptr<ProgressIndicator> &indicator : ProgressIndicator::allIndicators(*view)) {
        indicator->hide(true);
    }
}
