/*
 * Puts the sheet's shared parts into views the caller passes in and later takes them out again,
 * keeping no state between the calls. The tags are the only link: addDim tags its own view, but
 * the caller has to tag the panel and the picker, or close will not find them.
 */
#include "Business/CallCenter/Subviews/TZMGQuestionTypeSheet.h"

#include "CustomUI/TZMGViewFactories.h"

#include "dispatch/Timer.h"
#include "ui/TapGestureRecognizer.h"

using host::ui::Color;
using host::ui::Rect;
using host::ui::View;

namespace vesk {

std::shared_ptr<View> QuestionTypeSheet::addDim(View &host, const Rect &frame, std::function<void()> tapped)
{
    std::shared_ptr<View> dim = View::create(frame);
    dim->setBackgroundColor(Color::black());
    dim->setTag(kDimTag);
    // Transparent before the animation starts, so that the dimming runs from 0 up to kDimAlpha.
    dim->setAlpha(0);
    dim->setAutoresizingMask(View::kFlexibleWidth | View::kFlexibleHeight);
    host.addSubview(dim);
    View::animate(kDuration, [&] { dim->setAlpha(kDimAlpha); });
    // The recognizer takes over the callback, so whatever the callback captures lives as long as
    // the recognizer does.
    dim->addGestureRecognizer(
        host::ui::TapGestureRecognizer::create([tapped = std::move(tapped)](host::ui::TapGestureRecognizer &) {
            if (tapped)
                tapped();
        }));
    return dim;
}

std::shared_ptr<View> QuestionTypeSheet::addConfirmButton(View &bar, std::function<void()> action)
{
    std::shared_ptr<host::ui::Button> confirm =
        TZMGButtonFactory::buttonWithTitle(std::string("确认"), Color::white(), rgb255(0, 0, 255), Color::clear(), 5);
    confirm->setTitleEdgeInsets(host::ui::EdgeInsets{5, 5, 5, 5});
    // A bar 320 wide puts the button at 260 to 310, and 5 + 34 + 5 fills kBarHeight.
    confirm->setFrame(Rect{bar.frame().width - 60, 5, 50, 34});
    confirm->setAutoresizingMask(View::kFlexibleLeftMargin);
    confirm->setAction(std::move(action));
    bar.addSubview(confirm);
    return confirm;
}

void QuestionTypeSheet::slideIn(View &panel, const std::string &key)
{
    panel.addTransition(host::ui::Transition{"push", "fromTop", kDuration, "easeInEaseOut", key});
}

void QuestionTypeSheet::close(View *host, const std::string &key, double pickerFade)
{
    if (!host)
        return;
    if (std::shared_ptr<View> panel = host->viewWithTag(kPanelTag)) {
        panel->addTransition(host::ui::Transition{"push", "fromBottom", kDuration, "easeInEaseOut", key});
        panel->setAlpha(0);
        // Its tag goes at once, so that a sheet shown within the delay is not taken for this one.
        panel->setTag(0);
        // Held weakly, so the timer does not prolong the panel's life; if the panel is gone by
        // then, nothing happens.
        std::weak_ptr<View> leaving = panel;
        host::Timer::schedule(kDuration, false, [leaving](host::Timer &) {
            if (std::shared_ptr<View> gone = leaving.lock())
                gone->removeFromSuperview();
        });
    }
    if (std::shared_ptr<View> dim = host->viewWithTag(kDimTag)) {
        dim->setAlpha(0);
        dim->removeFromSuperview();
    }
    // A picker inside the panel is still found here, because the panel stays in the host until the
    // timer fires. A fade longer than kDuration would be cut off by that removal.
    if (std::shared_ptr<View> picker = host->viewWithTag(kPickerTag)) {
        if (pickerFade > 0)
            View::animate(pickerFade, [&] { picker->setAlpha(0); });
        else
            picker->setAlpha(0);
    }
}

} // namespace vesk
