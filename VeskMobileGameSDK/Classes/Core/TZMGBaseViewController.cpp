/*
 * Gives the SDK's screens their common look, rotation rules, bar buttons and network-error retry.
 * Construction and `viewDidLoad` set the look, with system version 7 deciding which settings
 * apply. The rotation answers are worked out from the shared game information at every call, so
 * nothing about orientation is kept here. The installing bar helpers build a button, wrap it in a
 * bar item and hand it to `setNavigationBarItem`. A retry takes two steps joined by three members:
 * showing the alert stores action, target and object, and the click handler later reads them back.
 */
#include "Core/TZMGBaseViewController.h"

#include "Core/TZMGGameInfo.h"
#include "CustomUI/TZMGViewFactories.h"

#include "device/DeviceProfile.h"
#include "ui/Appearance.h"

#include <cmath>
#include <cstdlib>

using host::ui::Button;
using host::ui::Color;
using host::ui::EdgeInsets;
using host::ui::Image;

namespace {

bool beforeVersion7()
{
    return host::DeviceProfile::current().systemVersionNumber() < 7.0;
}

// The integer value of a decimal text: its leading number, 0 when there is none.
long integerValue(const std::string &text)
{
    // Parsing stops at the first character that is not part of the number, so "8x" gives 8 and ""
    // gives 0. No error is reported, so an unreadable entry adds no bits to the orientation mask.
    return std::strtol(text.c_str(), nullptr, 10);
}

} // namespace

std::shared_ptr<TZMGBaseViewController> TZMGBaseViewController::create()
{
    // The constructor is protected, so `std::make_shared` could not reach it; a member function
    // can call `new` itself.
    return std::shared_ptr<TZMGBaseViewController>(new TZMGBaseViewController());
}

TZMGBaseViewController::TZMGBaseViewController()
{
    if (beforeVersion7()) {
        applySegmentedControlLook();
    }
}

// Writes to the shared appearance, not to one control. The constructor and `viewDidLoad` may both
// run it for the same screen; the second run only puts equal values into the same entries.
void TZMGBaseViewController::applySegmentedControlLook()
{
    host::ui::SegmentedControlAppearance &look = host::ui::Appearance::segmentedControl();
    look.backgroundImages[host::ui::kControlStateSelected] = imageWithColor(vesk::brandPurple(), 1, 29);
    look.backgroundImages[host::ui::kControlStateNormal] = imageWithColor(vesk::lightGrey(), 1, 29);
    look.dividerImage = imageWithColor(vesk::brandPurple(), 1, 29);
    host::ui::TextAttributes normal;
    normal.textColor = vesk::brandPurple();
    normal.fontSize = 14;
    normal.shadowOffset = host::ui::Point{0, 0};
    look.titleAttributes[host::ui::kControlStateNormal] = normal;
    // Starts as a copy of the normal attributes, so font size 14 and the zero shadow offset stay
    // the same for both states and only the text colour differs.
    host::ui::TextAttributes selected = normal;
    selected.textColor = Color::white();
    look.titleAttributes[host::ui::kControlStateSelected] = selected;
}

void TZMGBaseViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::white());
    view()->setAutoresizingMask(63);
    const bool old = beforeVersion7();
    if (old) {
        applySegmentedControlLook();
    }
    host::ui::NavigationController *navigation = navigationController();
    if (!old) {
        setEdgesForExtendedLayout(0);
        setNeedsStatusBarAppearanceUpdate();
    }
    // Everything above applies to a screen without a navigation controller too; only the bar
    // settings below need one. A setting that must hold for every screen belongs before this
    // return.
    if (!navigation) {
        return;
    }
    host::ui::NavigationBar &bar = navigation->navigationBar();
    if (!old) {
        bar.setBackgroundImage(imageWithColor(vesk::brandPurple(), 1, 64));
        bar.setTintColor(Color::white());
    } else {
        bar.setBackgroundImage(imageWithColor(vesk::brandPurple(), 1, 44));
    }
    host::ui::TextAttributes title;
    title.textColor = Color::white();
    title.shadowColor = Color::black();
    title.shadowOffset = host::ui::Point{0, 0};
    title.fontSize = 20;
    bar.setTitleTextAttributes(title);
}

// A subclass gets its view redrawn by giving it `kRedrawnViewTag`. An override that does not call
// this method loses that redraw.
void TZMGBaseViewController::viewWillLayoutSubviews()
{
    if (std::shared_ptr<host::ui::View> redrawn = view()->findViewWithTag(kRedrawnViewTag)) {
        redrawn->setNeedsDisplay();
    }
}

unsigned TZMGBaseViewController::supportedInterfaceOrientations()
{
    const std::vector<std::string> &orientations = TZMGGameInfo::sharedInstance()->interfaceArr;
    // An empty list or one with more than 4 entries counts as no usable restriction and allows the
    // full mask.
    if (orientations.empty() || orientations.size() > 4) {
        return host::ui::kOrientationMaskAll;
    }
    unsigned mask = 0;
    for (const std::string &each : orientations) {
        // Each entry is taken as mask bits: "2" and "8" give 2 | 8 = 10, and a repeated entry
        // changes nothing.
        mask |= static_cast<unsigned>(integerValue(each));
    }
    return mask;
}

bool TZMGBaseViewController::shouldAutorotate()
{
    // An empty list answers true, which agrees with the full mask returned above for that case.
    return TZMGGameInfo::sharedInstance()->interfaceArr.size() != 1;
}

bool TZMGBaseViewController::shouldAutorotateToInterfaceOrientation(int orientation)
{
    for (const std::string &each : TZMGGameInfo::sharedInstance()->interfaceArr) {
        if (integerValue(each) == orientation) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<Image> TZMGBaseViewController::imageWithColor(const Color &color, float width, float height)
{
    // Rounds up to whole pixels, so 28.2 becomes 29 and a fraction such as 0.5 still gives 1
    // instead of an empty image.
    return Image::filled(color, static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

std::shared_ptr<host::ui::BarButtonItem> TZMGBaseViewController::addLeftBarItemWithTitle(
    const std::string &title, std::shared_ptr<Image> image, const vesk::Object &target, const vesk::Action &action)
{
    std::shared_ptr<Button> button = TZMGButtonFactory::customButton(host::ui::Rect{0, 0, 74, 32});
    // The title and image share one fixed frame, so the negative left insets pull both to the
    // left. The title's shift differs by system version, -60 before 7 and -68 from 7 on; change
    // both branches together.
    if (beforeVersion7()) {
        button->setTitleEdgeInsets(EdgeInsets{5, -60, 5, 0});
        button->setImageEdgeInsets(EdgeInsets{5, -10, 5, 18});
    } else {
        button->setTitleEdgeInsets(EdgeInsets{5, -68, 5, 0});
        button->setImageEdgeInsets(EdgeInsets{5, -10, 5, 0});
    }
    // The same image serves both states, so the picture stays the same while the button is
    // pressed.
    button->setImage(image, Button::State::Normal);
    button->setImage(image, Button::State::Highlighted);
    button->setTitle(title);
    TZMGButtonFactory::addTargetAction(*button, target, action);
    return host::ui::BarButtonItem::create(button);
}

std::shared_ptr<host::ui::BarButtonItem>
TZMGBaseViewController::setupBarButtonItemTitle(const std::string &title, std::shared_ptr<Image> image,
                                                std::shared_ptr<Image> highlightImage, const vesk::Object &target,
                                                const vesk::Action &action)
{
    std::shared_ptr<Button> button = TZMGButtonFactory::customButton();
    button->setTitle(title);
    TZMGButtonFactory::addTargetAction(*button, target, action);
    if (image) {
        button->setBackgroundImage(image, Button::State::Normal);
    }
    if (highlightImage) {
        button->setBackgroundImage(highlightImage, Button::State::Highlighted);
        button->setBackgroundImage(highlightImage, Button::State::Selected);
    }
    // Runs last because the size has to follow the title and backgrounds set above.
    button->sizeToFit();
    return host::ui::BarButtonItem::create(button);
}

// Unlike the four-argument overload, which only returns its item, this one installs it and returns
// nothing.
void TZMGBaseViewController::addLeftBarItemWithTitle(const std::string &title, std::shared_ptr<Image> image,
                                                     std::shared_ptr<Image> highlightImage,
                                                     const vesk::Object &target, const vesk::Action &action)
{
    setNavigationBarItem(setupBarButtonItemTitle(title, std::move(image), std::move(highlightImage), target, action),
                         0);
}

void TZMGBaseViewController::addRightBarItemWithTitle(const std::string &title, std::shared_ptr<Image> image,
                                                      std::shared_ptr<Image> highlightImage,
                                                      const vesk::Object &target, const vesk::Action &action)
{
    setNavigationBarItem(setupBarButtonItemTitle(title, std::move(image), std::move(highlightImage), target, action),
                         1);
}

void TZMGBaseViewController::addLeftBarItemWithTitle(const std::string &title, const vesk::Object &target,
                                                     const vesk::Action &action)
{
    // The two null images select the five-argument overload, which then sets no backgrounds and
    // leaves a button with only a title.
    addLeftBarItemWithTitle(title, nullptr, nullptr, target, action);
}

void TZMGBaseViewController::addRightBarItemWithTitle(const std::string &title, const vesk::Object &target,
                                                      const vesk::Action &action)
{
    addRightBarItemWithTitle(title, nullptr, nullptr, target, action);
}

void TZMGBaseViewController::setNavigationBarItem(const std::shared_ptr<host::ui::BarButtonItem> &item, int side)
{
    if (side == 1) {
        navigationItem().setRightBarButtonItem(item);
    } else {
        navigationItem().setLeftBarButtonItem(item);
    }
}

void TZMGBaseViewController::showNetworkErrorAlertViewWithDelegate(
    const std::shared_ptr<TZMGAlertViewDelegate> &delegate, TZMGAlertAction action, const vesk::Object &object)
{
    // One retry is held at a time: another call replaces all three members. The object is held
    // weakly, so the caller must keep it alive until the button is pressed; otherwise the action
    // receives null, just as when no object was given.
    m_confirmAction = std::move(action);
    m_target = delegate;
    m_actionObject = object;
    std::shared_ptr<host::ui::AlertView> alert =
        host::ui::AlertView::create(std::nullopt, std::string("网络出问题了，请稍候再试"), std::string("取消"), {"重试"});
    alert->setTag(kNetworkErrorAlertTag);
    std::weak_ptr<TZMGAlertViewDelegate> weakDelegate = delegate;
    host::ui::AlertView *shown = alert.get();
    // The handler holds the delegate weakly, so an open alert does not keep a closed screen alive.
    // It holds the alert as a plain pointer because an owning one, stored inside the alert's own
    // handler, would keep the alert alive for good. A delegate other than this screen gets the
    // click but not this screen's action, which it can fetch through the getters.
    alert->setDismissHandler([weakDelegate, shown](int index) {
        if (std::shared_ptr<TZMGAlertViewDelegate> listener = weakDelegate.lock()) {
            listener->alertViewClickedButtonAtIndex(*shown, index);
        }
    });
    alert->show();
}

void TZMGBaseViewController::alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex)
{
    // The tag check lets a subclass use this same method for its other alerts: their clicks fall
    // through here without starting a retry.
    if (buttonIndex != 1 || alert.tag() != kNetworkErrorAlertTag || !m_confirmAction) {
        return;
    }
    std::shared_ptr<TZMGAlertViewDelegate> target = m_target.lock();
    if (!target) {
        return;
    }
    // Works on a copy because the action may fail again and show a new alert, which assigns
    // `m_confirmAction` while the old function is still running. The locked `target` likewise
    // stays alive until the action returns.
    const TZMGAlertAction action = m_confirmAction;
    action(*target, m_actionObject.lock());
}
