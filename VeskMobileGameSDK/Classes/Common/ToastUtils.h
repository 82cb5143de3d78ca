// The one place through which the SDK shows a busy overlay while a request runs and a short text
// message ("toast") after it. Both are progress indicators added as the top subview of the given view;
// each show makes a new one, and the hides find them again through the view. Main thread only.
#pragma once

#include "ui/View.h"

#include <string>

class ToastUtils
{
public:
    // A spinner with "加载中...", shown animated.
    static void showLoadingAnimationForView(host::ui::View *view);
    // The same with the given text (an empty one: a spinner alone).
    static void showLoadingAnimationForView(host::ui::View *view, const std::string &message);
    // A spinner with no text in a 300 x 39 box at the view's top-left.
    static void imgeshowLoadingAnimationForView(host::ui::View *view);
    // The message alone with a 10-point margin, centred; it hides itself (animated, then leaves the
    // view) `interval` seconds after it was shown.
    static void showToastViewWithMessage(const std::string &message, host::ui::View *view, double interval);
    // Hides the front-most indicator of the view, animated; nothing when it has none.
    static void hideLoadingAnimationForView(host::ui::View *view);
    // Hides every indicator of the view, animated.
    static void hideAllLoadingAnimationForView(host::ui::View *view);
};
