/*
 * Finishes an own-account login and offers a retry after a network error, both through objects it
 * looks up or holds weakly rather than owning any state itself.
 */
#include "Business/Account/AccountLogin.h"

#include "Business/Account/Models/TZMGLoginResultModel.h"
#include "Common/TZMGScalarText.h"
#include "Core/LoginVerifyRecord.h"
#include "Core/TZMGGameInfo.h"

#include "ui/AlertView.h"

namespace vesk {

void completeAccountLogin(const TZMGLoginResultModel &answer, const std::string &userAccount)
{
    const Text token = scalarText(answer.token()), uid = scalarText(answer.uid());
    TZMGGameInfo *info = TZMGGameInfo::sharedInstance();
    if (std::shared_ptr<TZMGUserAccountDelegate> host = info->delegate())
        host->userLoginSuccessWithVerifyData(buildLoginVerifyRecord(standardRecordVariant(), token, uid, 0));
    TZMGGameInfo::LoginSession session;
    session.token = token;
    session.uid = uid;
    // The same login type, 0, went into the host's record above; the two must stay equal.
    session.loginType = 0;
    session.userAccount = userAccount;
    info->setLoginSession(session);
}

void showLoginRetryAlert(const std::shared_ptr<TZMGBaseViewController> &screen, int tag)
{
    std::shared_ptr<host::ui::AlertView> alert = host::ui::AlertView::create(
        std::nullopt, std::string("网络出问题了，请稍候再试"), std::string("取消"), {"重试"});
    alert->setTag(tag);
    // Strong captures would let the handler keep the screen alive and, stored in the alert, keep
    // the alert alive too. A button chosen after the screen has gone does nothing.
    std::weak_ptr<TZMGBaseViewController> weak = screen;
    std::weak_ptr<host::ui::AlertView> weakAlert = alert;
    alert->setDismissHandler([weak, weakAlert](int index) {
        auto owner = weak.lock();
        if (auto shown = weakAlert.lock(); owner && shown)
            owner->alertViewClickedButtonAtIndex(*shown, index);
    });
    alert->show();
}

} // namespace vesk
