// The base of the native actions that the publisher's pages run through "ios://" addresses. An action
// is made by class name for one navigation, given the web view that raised it, and run with the
// address's query; it lives on only when its own effect keeps it. Main thread.
#pragma once

#include "Common/VeskText.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace host {
namespace ui {
class View;
class ViewController;
} // namespace ui
} // namespace host

class TZBaseAction : public std::enable_shared_from_this<TZBaseAction>
{
public:
    using Query = std::map<std::string, std::string>;

    virtual ~TZBaseAction() = default;

    // Registers an action class under its name; false when the name is taken.
    static bool registerActionClass(const std::string &name, std::function<std::shared_ptr<TZBaseAction>()> make);
    // The action classes of the account pages (called once, when the URL table is first made).
    static void registerActionClasses();
    // A new action of that class; null when no class has the name.
    static std::shared_ptr<TZBaseAction> actionWithClassName(const std::string &name);

    std::shared_ptr<host::ui::View> viewForAction() const { return m_viewForAction.lock(); }
    void setViewForAction(const std::weak_ptr<host::ui::View> &view) { m_viewForAction = view; }
    // The first controller up the responder chain from the web view; null when there is none.
    std::shared_ptr<host::ui::ViewController> viewControllerForAction() const;

    // The action's effect; the base does nothing.
    virtual void invokeActionWithQuery(const Query &query) { (void)query; }

    // "+" to spaces, then the percent escapes decoded as UTF-8; nil for nil, for a "%" that starts no
    // escape, and for escapes (or a text) that are not valid UTF-8.
    static vesk::Text URLEncodedString_ch(const vesk::Text &text);
    // The query's value of `key`, decoded as above; nil when the key is missing.
    static vesk::Text decodedValue(const Query &query, const std::string &key);

private:
    std::weak_ptr<host::ui::View> m_viewForAction;
};
