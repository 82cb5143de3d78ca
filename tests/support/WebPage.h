// Driving a web view in a test as a person would, through the real engine: waiting for its loads while the
// engine's events run (as the run loop runs them each frame), finding an element of the page by a CSS
// selector, and tapping or dragging there through the window's touch entry (or the view's own, for a view in
// no window).
#pragma once

#include "WebEngineDisplay.h"
#include "ui/WebView.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Drains the main queue (which turns the engine's events too) until `done` holds, for `seconds` at most.
bool pumpUntil(const std::function<bool()> &done, double seconds = 20);
// Until the view's load in progress has ended.
bool waitForLoad(host::ui::WebView &view, double seconds = 20);
// Until `script` evaluated in the page gives `value`.
bool waitForScript(host::ui::WebView &view, const std::string &script, const std::string &value, double seconds = 20);

// The centre of the first element `selector` finds in the page, in window points; none when the page has no
// such element or it takes no room.
std::optional<host::ui::Point> elementCenter(host::ui::WebView &view, const std::string &selector);
// A tap (a touch down and up) at a point in window points, through the window when the view is in one.
void tapAt(host::ui::WebView &view, const host::ui::Point &at);
// A tap on the element; false when there is none.
bool tapElement(host::ui::WebView &view, const std::string &selector);
// The href of each link of the page, as written, in document order.
std::vector<std::string> pageLinks(host::ui::WebView &view);
// Follows a link to `href` as a person does: a link is put at the top of the page and tapped. Answers what the
// view's navigation hook said of it (false where the engine refused the address before asking), none when no
// navigation came of the tap.
std::optional<bool> followLink(host::ui::WebView &view, const std::string &href);
// Whether a link or a control of the page (a button, a field, a choice) lies at a point in window points.
bool controlAt(host::ui::WebView &view, const host::ui::Point &at);

// A finger put down at `from` and moved to `to` (window points) in `steps`, then lifted.
void drag(host::ui::WebView &view, const host::ui::Point &from, const host::ui::Point &to, int steps = 8);

// The windows shown on the engine's display: a window or a dialog of a page's own would be one.
int windowsShownOnEngineDisplay();

// The engine's processes among the descendants of a process (WebEngineDisplay.h of tools/enginedisplay).
using enginedisplay::EngineProcesses;
using enginedisplay::engineProcesses;
// Until none of this program's web processes is left (each goes with its view), for `seconds` at most.
bool webProcessesEnd(double seconds = 10);

} // namespace testsupport
