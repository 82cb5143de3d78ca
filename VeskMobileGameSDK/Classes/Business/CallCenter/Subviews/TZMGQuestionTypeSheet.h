// The bottom sheet both question-type pickers bring up over a host view: a dimming view, a panel at the
// bottom holding a bar with "确认" above the picker, each found again by its tag. These helpers make the
// shared parts and run the shared entrance and exit. Main thread.
#pragma once

#include "ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace vesk {

struct QuestionTypeSheet
{
    static constexpr int kDimTag = 100001;
    static constexpr int kPickerTag = 100002;
    static constexpr int kPanelTag = 100003;
    // Seconds of the dimming, the panel's transitions and its delayed removal.
    static constexpr double kDuration = 0.3;
    static constexpr float kDimAlpha = 0.5f;
    static constexpr float kBarHeight = 44.0f;

    // A black view at `frame`, transparent, under the dimming tag, that dims to half over kDuration;
    // a tap on it runs `tapped`.
    static std::shared_ptr<host::ui::View> addDim(host::ui::View &host, const host::ui::Rect &frame,
                                                  std::function<void()> tapped);
    // "确认": white on blue, clear border, corner radius 5, insets of 5, at (barWidth - 60, 5, 50, 34)
    // keeping its distance to the right edge.
    static std::shared_ptr<host::ui::View> addConfirmButton(host::ui::View &bar, std::function<void()> action);
    // The panel enters with a push from the top, eased, under `key`.
    static void slideIn(host::ui::View &panel, const std::string &key);
    // Finds the parts in `host`: the panel leaves with a push from the bottom under `key`, turns
    // transparent and goes kDuration later; the dimming view goes at once; the picker fades to
    // transparent over `pickerFade` seconds (at once for 0). Parts that are not there are skipped.
    static void close(host::ui::View *host, const std::string &key, double pickerFade);
};

} // namespace vesk
