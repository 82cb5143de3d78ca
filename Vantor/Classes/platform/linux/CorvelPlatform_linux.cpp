// The platform-side operations of CorvelPlatform: each reaches the developer layer through its entry
// of Platform_CallBack. An entry the developer layer has not set yet logs a warning and answers as an
// empty text would (DECISIONS D31: the table is the seam).
#include "platform/CorvelPlatform.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>

#include "platform/CCCommon.h"
#include "platform/PlatformJson.h"
#include "platform/Platform_CallBack.h"
#include "platform/linux/CorvelPlatformCaller.h"
#include "platform/linux/NetConnect_ios_support.h"

using tern2d::CCLog;

namespace {

// True when the entry is set; otherwise says which one is missing.
template <class Entry> bool wired(Entry entry, const char *name)
{
    if (entry == nullptr) {
        CCLog("CorvelPlatform: platform entry %s is not set", name);
        return false;
    }
    return true;
}

std::string textOf(const char *text)
{
    return text != nullptr ? std::string(text) : std::string();
}

const char *orEmpty(const char *text)
{
    return text != nullptr ? text : "";
}

} // namespace

std::string CorvelPlatform::getGameSource()
{
    return wired(Platform_CallBack::getGameSource, "getGameSource") ? textOf(Platform_CallBack::getGameSource())
                                                                      : std::string();
}

std::string CorvelPlatform::getResPath()
{
    return wired(Platform_CallBack::getResPath, "getResPath") ? textOf(Platform_CallBack::getResPath())
                                                                : std::string();
}

AreaLoginFacts CorvelPlatform::readAreaAnswer(const char *text)
{
    AreaLoginFacts facts;
    Json::Value root;
    if (text == nullptr || !PlatformJson::parse(text, root)) {
        return facts;
    }
    // A member of another type reads as "" rather than as the JSON library's text of it: a role id the
    // layer did not write as text is not one the server would know.
    facts.roleId = PlatformJson::textMember(root, "roleId");
    facts.roleName = PlatformJson::textMember(root, "roleName");
    facts.loginSign = PlatformJson::textMember(root, "loginSign");
    return facts;
}

void CorvelPlatform::onAreaSelected(int areaId)
{
    std::string answer;
    if (wired(Platform_CallBack::onAreaSelected, "onAreaSelected")) {
        answer = textOf(Platform_CallBack::onAreaSelected(areaId));
    }
    AreaLoginFacts facts = readAreaAnswer(answer.c_str());
    onLoginSuccess(std::move(facts.roleId), std::move(facts.roleName), std::move(facts.loginSign));

    std::string prices;
    if (wired(Platform_CallBack::getProductConfigs, "getProductConfigs")) {
        prices = textOf(Platform_CallBack::getProductConfigs());
    }
    onProductConfigResults(std::move(prices));
}

void CorvelPlatform::onPromoteCode(int code)
{
    if (wired(Platform_CallBack::onPromoteCode, "onPromoteCode")) {
        Platform_CallBack::onPromoteCode(code);
    }
}

void CorvelPlatform::onBuyToys(const char *text)
{
    if (wired(Platform_CallBack::onBuyToys, "onBuyToys")) {
        Platform_CallBack::onBuyToys(orEmpty(text));
    }
}

void CorvelPlatform::onPay(const char *productId)
{
    if (wired(Platform_CallBack::onPay, "onPay")) {
        Platform_CallBack::onPay(orEmpty(productId));
    }
}

void CorvelPlatform::onOpenMemberCenter()
{
    if (wired(Platform_CallBack::onOpenMemberCenter, "onOpenMemberCenter")) {
        Platform_CallBack::onOpenMemberCenter();
    }
}

void CorvelPlatform::showAnnounce(int x, int y, int width, int height, bool showVBar, bool showHBar, int areaId,
                                  int type)
{
    if (wired(Platform_CallBack::showAnnounce, "showAnnounce")) {
        Platform_CallBack::showAnnounce(x, y, width, height, showVBar, showHBar, areaId, type);
    }
}

void CorvelPlatform::closeWebView()
{
    if (wired(Platform_CallBack::closeWebView, "closeWebView")) {
        Platform_CallBack::closeWebView();
    }
}

void CorvelPlatform::checkRoleName(const char *name)
{
    roleNameCheckResult(textOf(name), 1);
}

void CorvelPlatform::onExit()
{
    if (wired(Platform_CallBack::onExit, "onExit")) {
        Platform_CallBack::onExit();
    }
}

void CorvelPlatform::InstallCrashHandler()
{
    if (wired(Platform_CallBack::InstallCrashHandler, "InstallCrashHandler")) {
        Platform_CallBack::InstallCrashHandler();
    }
}

// Linux has no "en0" and no routing-table query for link addresses. The interface list stands in: the
// first interface, in the kernel's order, that is up, is not the loopback and has a 6-byte hardware
// address (DECISIONS D21). "" when there is none.
std::string CorvelPlatform::getMacAddress()
{
    struct ifaddrs *interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        std::printf("Error: getifaddrs error/n");
        return std::string();
    }
    std::string result;
    for (struct ifaddrs *it = interfaces; it != nullptr; it = it->ifa_next) {
        if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_PACKET) {
            continue;
        }
        if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        const struct sockaddr_ll *link = reinterpret_cast<const struct sockaddr_ll *>(it->ifa_addr);
        if (link->sll_halen != 6) {
            continue;
        }
        const unsigned char *a = link->sll_addr;
        char text[18];
        std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
        result = text;
        break;
    }
    freeifaddrs(interfaces);
    return result;
}

void CorvelPlatform::registerNativeClasses()
{
    CorvelPlatformCaller::registerNativeClass();
    NetConnect_ios_support::registerNativeClass();
}
