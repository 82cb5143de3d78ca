// The 35 entry points through which the game client reaches the developer platform layer. That layer
// sets every member once during its start-up, before the engine runs; until then a member is null and
// the game client's callers treat it as a seam not yet wired (a logged warning, an empty answer).
//
// Texts pass as zero-terminated UTF-8. A returned text stays valid at least until the next call of the
// same entry; callers copy it at once. JSON values pass as a pointer to a parsed value the caller owns.
#pragma once

namespace Json {
class Value;
}

class Platform_CallBack
{
public:
    static const char *(*getAppKey)();
    static const char *(*getGameSource)();
    static const char *(*getAppVersion)();
    static const char *(*getResVersion)();
    static const char *(*getSDKVersion)();
    static const char *(*getResPath)();
    static const char *(*getGameAreas)();
    static const char *(*getProductConfigs)();
    static const char *(*onAreaSelected)(int areaId);
    static void (*onPromoteCode)(int code);
    static void (*onBuyToys)(const char *text);
    static void (*onPay)(const char *productId);
    static void (*onOpenMemberCenter)();
    static void (*showAnnounce)(int x, int y, int width, int height, bool showVBar, bool showHBar, int areaId,
                                int type);
    static void (*closeWebView)();
    static int (*checkRoleName)(const char *name);
    static void (*onExit)();
    static void (*InstallCrashHandler)();
    static const char *(*GetPlatformInfoByStr)(const char *text);
    static const char *(*getUserInfos)();
    static const char *(*getChannel)();
    static int (*IsWifiConnect)();
    static void (*SetRoleLevel)(int level);
    static void (*RoleLevelUp)(int level);
    static void (*UseItem)(const Json::Value *item);
    static void (*BuyItem)(const Json::Value *item);
    static void (*ShowWebView)(const char *url, int x, int y, int width, int height, bool vScroll, bool hScroll,
                               int, int);
    static void (*LoginOut)();
    static void (*ResetPrice)();
    static const char *(*pipline)(const char *action);
    static void (*weixinShare)(const Json::Value *share);
    static const char *(*isAppStore)();
    static void (*onEnterGame)(const Json::Value *info);
    static void (*logEvent)(const Json::Value *event);
    static void (*onOpenWebpage)(const char *url);
};
