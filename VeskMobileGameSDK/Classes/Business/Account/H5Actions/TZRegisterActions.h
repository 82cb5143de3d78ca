// The native actions of the publisher's registration pages: a ten-second loading indicator while the page
// submits, and the phone and e-mail registration pages pushed with the page's address. Also the login
// layer, the entry for URLs opened in the app. Main thread.
#pragma once

#include "Common/VeskText.h"
#include "Core/H5Forwarding/TZBaseAction.h"

namespace host {
namespace ui {
class ProgressIndicator;
}
} // namespace host

// "ios://startRegister": a dimmed "正在加载......" over the web view, taken away ten seconds later.
class TZstartRegister : public TZBaseAction
{
public:
    static constexpr double kShownSeconds = 10.0;

    void invokeActionWithQuery(const Query &query) override;

    // Held while shown; cleared when the wait ends.
    std::shared_ptr<host::ui::ProgressIndicator> HUD;
};

// Pushes the web screen (back goes to the top of the stack) with the decoded "url" value and the
// class's title onto the navigation controller of the page's screen.
class TZgotoRegisterPage : public TZBaseAction
{
public:
    void invokeActionWithQuery(const Query &query) override;

protected:
    virtual std::string screenTitle() const = 0;
};

class TZgotoTelRegister : public TZgotoRegisterPage
{
protected:
    std::string screenTitle() const override { return "手机注册"; }
};

class TZgotoMailRegister : public TZgotoRegisterPage
{
protected:
    std::string screenTitle() const override { return "邮箱注册"; }
};

// Registers the three classes above under their names (once; later calls do nothing).
void registerRegistrationPageActions();

class TZMGLoginLayer
{
public:
    // What the shared login manager answers for the URL.
    static bool handleURL(const vesk::Text &url);
};
