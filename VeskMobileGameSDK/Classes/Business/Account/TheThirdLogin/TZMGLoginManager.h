// Receives the URLs the app is opened with, for logins through outside accounts. This SDK takes every
// URL as handled without looking at it. Main thread.
#pragma once

#include "Common/VeskText.h"

#include <json/value.h>

class TZMGLoginManager
{
public:
    // Made once, safely against concurrent first calls; lives to the end of the process.
    static TZMGLoginManager *sharedInstance();

    // YES for every URL, nil included; changes nothing.
    bool handleURL(const vesk::Text &url);

    // The login verification record, built as TZMGGlobalSingleton builds it.
    Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType) const;

    // Plain values that nothing sets.
    vesk::Text goodsName;
    vesk::Text goodsPrice;
    vesk::Text goodsOrderId;
    vesk::Text goodsID;

private:
    TZMGLoginManager() = default;
};
