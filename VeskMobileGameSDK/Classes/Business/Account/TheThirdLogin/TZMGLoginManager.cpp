/*
 * Hands out the single manager, accepts opened URLs unread and delegates the verification record.
 */
#include "Business/Account/TheThirdLogin/TZMGLoginManager.h"

#include "Core/LoginVerifyRecord.h"

TZMGLoginManager *TZMGLoginManager::sharedInstance()
{
    static TZMGLoginManager instance;
    return &instance;
}

bool TZMGLoginManager::handleURL(const vesk::Text &url)
{
    (void)url;
    return true;
}

Json::Value TZMGLoginManager::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                      int loginType) const
{
    // The variant is fixed to the standard one; callers choose only token, uid and login type.
    return vesk::buildLoginVerifyRecord(vesk::standardRecordVariant(), token, uid, loginType);
}
