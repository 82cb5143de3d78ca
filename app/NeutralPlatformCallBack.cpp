#include "NeutralPlatformCallBack.h"

#include "fs/AppPaths.h"
#include "platform/CCCommon.h"
#include "platform/Platform_CallBack.h"
#include "platform/linux/CCInfoPlist.h"

#include <string>

using tern2d::CCInfoPlist;
using tern2d::CCLog;

namespace {

// Each text entry keeps its own answer, valid until its next call.
const char *keep(std::string &slot, std::string value)
{
    slot = std::move(value);
    return slot.c_str();
}

void logAction(const char *entry)
{
    CCLog("developer layer: %s has no developer layer behind it yet; nothing done", entry);
}

// Entry is deduced from both arguments, so they must have exactly the same type. That is why each
// lambda below is written with a leading +, which turns it into a plain function pointer; without
// it deduction would fail.
template <class Entry> void fill(Entry &entry, Entry neutral, std::vector<std::function<void()>> &filled)
{
    if (entry == nullptr) {
        entry = neutral;
        // The capture refers to the table's static member itself, not to a local, so it is still
        // valid when the destructor runs the closure.
        filled.push_back([&entry] { entry = nullptr; });
    }
}

} // namespace

NeutralPlatformCallBack::NeutralPlatformCallBack()
{
    using P = Platform_CallBack;
    std::vector<std::function<void()>> &f = m_filled;
    fill(P::getAppKey, +[]() -> const char * {
        // Static, because the caller gets a bare pointer into this string after the lambda has
        // returned. A missing key becomes empty text, never a null pointer.
        static std::string s;
        return keep(s, CCInfoPlist::stringForKey("TZAppKey").value_or(""));
    }, f);
    fill(P::getGameSource, +[]() -> const char * { return ""; }, f);
    fill(P::getAppVersion, +[]() -> const char * {
        static std::string s;
        return keep(s, CCInfoPlist::stringForKey("CFBundleVersion").value_or(""));
    }, f);
    fill(P::getResVersion, +[]() -> const char * { return ""; }, f);
    fill(P::getSDKVersion, +[]() -> const char * { return ""; }, f);
    fill(P::getResPath, +[]() -> const char * {
        static std::string s;
        return keep(s, host::AppPaths::documentsDir());
    }, f);
    fill(P::getGameAreas, +[]() -> const char * { return ""; }, f);
    fill(P::getProductConfigs, +[]() -> const char * { return ""; }, f);
    fill(P::onAreaSelected, +[](int) -> const char * {
        logAction("onAreaSelected");
        return "";
    }, f);
    fill(P::onPromoteCode, +[](int) { logAction("onPromoteCode"); }, f);
    fill(P::onBuyToys, +[](const char *) { logAction("onBuyToys"); }, f);
    fill(P::onPay, +[](const char *) { logAction("onPay"); }, f);
    fill(P::onOpenMemberCenter, +[] { logAction("onOpenMemberCenter"); }, f);
    fill(P::showAnnounce, +[](int, int, int, int, bool, bool, int, int) { logAction("showAnnounce"); }, f);
    fill(P::closeWebView, +[] { logAction("closeWebView"); }, f);
    // The bare 0 makes the return type int, which has to match the entry's own type for fill to
    // compile.
    fill(P::checkRoleName, +[](const char *) {
        logAction("checkRoleName");
        return 0;
    }, f);
    fill(P::onExit, +[] { logAction("onExit"); }, f);
    fill(P::InstallCrashHandler, +[] {}, f); // nothing to install on this platform either
    fill(P::GetPlatformInfoByStr, +[](const char *) -> const char * { return ""; }, f);
    fill(P::getUserInfos, +[]() -> const char * { return ""; }, f);
    fill(P::getChannel, +[]() -> const char * { return ""; }, f);
    fill(P::IsWifiConnect, +[] { return 0; }, f);
    fill(P::SetRoleLevel, +[](int) { logAction("SetRoleLevel"); }, f);
    fill(P::RoleLevelUp, +[](int) { logAction("RoleLevelUp"); }, f);
    fill(P::UseItem, +[](const Json::Value *) { logAction("UseItem"); }, f);
    fill(P::BuyItem, +[](const Json::Value *) { logAction("BuyItem"); }, f);
    fill(P::ShowWebView, +[](const char *, int, int, int, int, bool, bool, int, int) { logAction("ShowWebView"); }, f);
    fill(P::LoginOut, +[] { logAction("LoginOut"); }, f);
    fill(P::ResetPrice, +[] { logAction("ResetPrice"); }, f);
    fill(P::pipline, +[](const char *) -> const char * {
        logAction("pipline");
        return "";
    }, f);
    fill(P::weixinShare, +[](const Json::Value *) { logAction("weixinShare"); }, f);
    // Only the key's presence is asked, not its value: whatever the key holds, having it answers
    // "1".
    fill(P::isAppStore, +[]() -> const char * { return CCInfoPlist::hasKey("IsAppstore") ? "1" : "0"; }, f);
    fill(P::onEnterGame, +[](const Json::Value *) { logAction("onEnterGame"); }, f);
    fill(P::logEvent, +[](const Json::Value *) { logAction("logEvent"); }, f);
    fill(P::onOpenWebpage, +[](const char *) { logAction("onOpenWebpage"); }, f);
}

NeutralPlatformCallBack::~NeutralPlatformCallBack()
{
    // Each closure touches one entry of its own, so the order of clearing does not matter.
    for (const std::function<void()> &clear : m_filled) {
        clear();
    }
}
