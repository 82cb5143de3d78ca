// The SDK's builder of the login verification record. No state; main thread.
#pragma once

#include "Common/VeskText.h"

#include <json/value.h>

class TZMGGlobalSingleton
{
public:
    // Made once, safely against concurrent first calls.
    static TZMGGlobalSingleton *sharedInstance();

    // The record of the standard layouts (login types 0 to 6); {} for any other type.
    Json::Value packageJsonDataWithToken(const vesk::Text &token, const vesk::Text &uid, int loginType) const;

private:
    TZMGGlobalSingleton() = default;
};
