/*
 * Fixes the standard variant and leaves the building of the record to buildLoginVerifyRecord, so
 * the choice of layouts is all it adds.
 */
#include "Core/TZMGGlobalSingleton.h"

#include "Core/LoginVerifyRecord.h"

TZMGGlobalSingleton *TZMGGlobalSingleton::sharedInstance()
{
    static TZMGGlobalSingleton instance;
    return &instance;
}

Json::Value TZMGGlobalSingleton::packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid,
                                                         int loginType) const
{
    return vesk::buildLoginVerifyRecord(vesk::standardRecordVariant(), token, uid, loginType);
}
