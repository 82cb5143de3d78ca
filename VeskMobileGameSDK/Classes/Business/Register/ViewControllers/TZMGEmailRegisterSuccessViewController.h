// The notice after an e-mail registration: the activation mail went to `emailString`; "登录" returns to
// the first screen of the stack. Main thread.
#pragma once

#include "Common/VeskText.h"
#include "Core/TZMGBaseViewController.h"

class TZMGEmailRegisterSuccessViewController : public TZMGBaseViewController
{
public:
    static std::shared_ptr<TZMGEmailRegisterSuccessViewController> create();

    // Set before the view loads.
    vesk::Text emailString;

    void viewWillAppear(bool animated) override;
    void rightTapped();

protected:
    TZMGEmailRegisterSuccessViewController() = default;
    void viewDidLoad() override;
};
