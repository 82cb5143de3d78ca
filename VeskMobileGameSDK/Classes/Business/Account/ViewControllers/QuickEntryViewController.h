// Shows an account the system assigned to the player (its name and password) and logs in with it on
// "进入游戏". Its creator sets loginStr and passwordStr before the view loads. Main thread.
#pragma once

#include "Core/TZMGBaseViewController.h"

#include "Common/VeskText.h"

#include <json/value.h>

#include <string>

class TZMGLoginResultModel;

class QuickEntryViewController : public TZMGBaseViewController
{
public:
    static constexpr int kRetryAlertTag = 1;

    static std::shared_ptr<QuickEntryViewController> init();

    std::string loginStr;
    std::string passwordStr;

    int preferredStatusBarStyle() const override { return 1; }
    // The login with the assigned account; the button's action and the retry's.
    void known();
    void leftTapped();
    void alertViewClickedButtonAtIndex(host::ui::AlertView &alert, int buttonIndex) override;
    static Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType);

protected:
    QuickEntryViewController() = default;
    void viewDidLoad() override;

private:
    void answered(const std::string &userName, const TZMGLoginResultModel &model);
};
