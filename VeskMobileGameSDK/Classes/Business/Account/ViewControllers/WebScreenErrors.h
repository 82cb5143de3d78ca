// What the web screens share: the network-error view (one ErrorView with tag 10010 over the screen's
// view on a failed load, taken away again by the screen's refresh), their bar items and their dismissal.
// Main thread.
#pragma once

#include "Business/Account/ViewControllers/ErrorView.h"

#include "ui/ViewController.h"

namespace vesk {

constexpr int kWebErrorViewTag = 10010;

// Adds a new error view with the view's bounds, the tag and `delegate` on top of `screen`'s view.
void addWebErrorView(host::ui::ViewController &screen, const std::weak_ptr<ErrorViewRefreshDelegate> &delegate);
// Removes the subview with the tag, if any.
void removeWebErrorView(host::ui::ViewController &screen);
// Ends the modal presentation the screen belongs to, animated: its own, or that of the navigation stack
// it sits in (the whole presented stack goes). False when nothing presents it.
bool dismissScreen(host::ui::ViewController &screen);
// A bar item with `title` whose tap runs `action` while `screen` lives (the item does not keep it).
std::shared_ptr<host::ui::BarButtonItem> webScreenBarItem(const std::string &title,
                                                          const std::weak_ptr<host::ui::ViewController> &screen,
                                                          std::function<void(host::ui::ViewController &)> action);

} // namespace vesk
