// What the screens that sign in with a publisher account share once the gateway has answered: the
// hand-over of the verification record and the stored session, and the network-error alert that
// offers a retry. Main thread.
#pragma once

#include "Core/TZMGBaseViewController.h"

#include <memory>
#include <string>

class TZMGLoginResultModel;

namespace vesk {

// Hands the host's account delegate (when there is one) the record of an own-account login with the
// answer's token and uid, then stores the session with `userAccount`, so that a host reading the game
// information from its callback still sees the previous login.
void completeAccountLogin(const TZMGLoginResultModel &answer, const std::string &userAccount);

// Shows "网络出问题了，请稍候再试" with "取消" (0) and "重试" (1), tagged `tag`; the button chosen goes to
// the screen's alertViewClickedButtonAtIndex while the screen lives.
void showLoginRetryAlert(const std::shared_ptr<TZMGBaseViewController> &screen, int tag);

} // namespace vesk
