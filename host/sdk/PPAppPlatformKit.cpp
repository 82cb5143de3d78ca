/*
 * Turns each call on the platform object into a log entry, a selector with its arguments as text,
 * and otherwise keeps only the delegate pointer. PPSdkCallLog holds the entries in one
 * process-wide list, so calls from both SDK classes stand in the order they were made. Reading the
 * log copies it, and it grows until it is cleared.
 */
#include "sdk/PPAppPlatformKit.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace host {

namespace {

// Guards s_calls alone. The delegate pointer is read and written without it and relies on
// main-thread use.
std::mutex s_logMutex;
std::vector<PPSdkCall> s_calls;

std::string flag(bool value)
{
    return value ? "YES" : "NO";
}

} // namespace

std::vector<PPSdkCall> PPSdkCallLog::calls()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    return s_calls;
}

void PPSdkCallLog::record(PPSdkCall call)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_calls.push_back(std::move(call));
}

void PPSdkCallLog::clear()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_calls.clear();
}

// The form of "%p" is left to the C library, so an expected entry is best built with this same
// function instead of a literal address.
std::string PPSdkCallLog::pointerText(const void *pointer)
{
    char text[32];
    std::snprintf(text, sizeof text, "%p", pointer);
    return text;
}

PPAppPlatformKit &PPAppPlatformKit::sharedInstance()
{
    static PPAppPlatformKit instance;
    return instance;
}

void PPAppPlatformKit::setAppId(int appId, const std::string &appKey)
{
    PPSdkCallLog::record({"setAppId:AppKey:", {std::to_string(appId), appKey}});
}

void PPAppPlatformKit::setRechargeAmount(int amount)
{
    PPSdkCallLog::record({"setRechargeAmount:", {std::to_string(amount)}});
}

void PPAppPlatformKit::setIsLongComet(bool value)
{
    PPSdkCallLog::record({"setIsLongComet:", {flag(value)}});
}

void PPAppPlatformKit::setIsLogOutPushLoginView(bool value)
{
    PPSdkCallLog::record({"setIsLogOutPushLoginView:", {flag(value)}});
}

void PPAppPlatformKit::setIsOpenRecharge(bool value)
{
    PPSdkCallLog::record({"setIsOpenRecharge:", {flag(value)}});
}

void PPAppPlatformKit::setCloseRechargeAlertMessage(const std::string &message)
{
    PPSdkCallLog::record({"setCloseRechargeAlertMessage:", {message}});
}

void PPAppPlatformKit::setDelegate(PPAppPlatformKitDelegate *delegate)
{
    m_delegate = delegate;
    PPSdkCallLog::record({"setDelegate:", {PPSdkCallLog::pointerText(delegate)}});
}

void PPAppPlatformKit::showLogin()
{
    PPSdkCallLog::record({"showLogin", {}});
}

void PPAppPlatformKit::getUserInfoSecurity()
{
    PPSdkCallLog::record({"getUserInfoSecurity", {}});
}

void PPAppPlatformKit::PPlogout()
{
    PPSdkCallLog::record({"PPlogout", {}});
}

void PPAppPlatformKit::showCenter()
{
    PPSdkCallLog::record({"showCenter", {}});
}

void PPAppPlatformKit::exchangeGoods(int price, const std::string &billNo, const std::string &billTitle,
                                     const std::string &roleId, int zoneId)
{
    // The five arguments form one entry in the selector's order, numbers in decimal: price 6 in
    // zone 1 gives "6", the bill number, the title, the role id and "1".
    PPSdkCallLog::record({"exchangeGoods:BillNo:BillTitle:RoleId:ZoneId:",
                          {std::to_string(price), billNo, billTitle, roleId, std::to_string(zoneId)}});
}

// Because the log is shared, this also drops the entries PPUIKit recorded.
void PPAppPlatformKit::resetForTesting()
{
    m_delegate = nullptr;
    PPSdkCallLog::clear();
}

} // namespace host
