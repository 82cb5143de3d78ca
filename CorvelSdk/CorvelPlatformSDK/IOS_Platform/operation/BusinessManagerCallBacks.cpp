// The game's entry table into the layer: plain functions forwarding to the layer's objects. Each text
// entry keeps its answer in a slot of its own, so the text stays valid until the same entry is called
// again, whatever the frame's pool does in between. Main thread.
#include "operation/BusinessManager.h"

#include "User/CVUserSession.h"
#include "common/utils/CVCommonData.h"
#include "common/utils/NetUtils.h"
#include "common/utils/Path_Help.h"
#include "operation/CorvelDelegate.h"
#include "operation/Corvel_Singleton.h"
#include "operation/PayManager.h"
#include "operation/Platform_Manager.h"
#include "operation/StatisticsDelegate.h"
#include "platform/PlatformJson.h"
#include "platform/Platform_CallBack.h"
#include "platform/linux/CCInfoPlist.h"
#include "webApi/CVWebApi.h"

#include <json/writer.h>

#include <string>

namespace {

// The first call constructs the manager and every later call gives the same pointer, so callers
// here neither check it for null nor free it.
BusinessManager *business()
{
    return Corvel_Singleton<BusinessManager>::GetInstancePtr();
}

CorvelDelegate *currentDelegate()
{
    return _CorvelDelegate ? _CorvelDelegate : CorvelDelegate::GetNowDelegate();
}

StatisticsDelegate *statistics()
{
    return StatisticsDelegate::GetNowDelegate();
}

// Moves the value into the slot first and takes the pointer afterwards, so the pointer refers to
// the slot's buffer and not to the parameter, which dies on return.
const char *keep(std::string &slot, std::string value)
{
    slot = std::move(value);
    return slot.c_str();
}

// A null pointer becomes "" because building a std::string from null is undefined behaviour; every
// text argument of the game goes through here.
std::string textOf(const char *text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// JSON arguments read without trusting their shape: a null pointer, a value that is not an object, a
// missing member or one of another type all read as "" or 0.
std::string jsonText(const Json::Value *value, const char *name)
{
    return value != nullptr ? PlatformJson::textMember(*value, name) : std::string();
}

int jsonInt(const Json::Value *value, const char *name)
{
    return value != nullptr ? PlatformJson::intMember(*value, name, 0) : 0;
}

// A missing Info.plist key gives "", so the game gets a readable pointer and not null.
const char *getAppKey()
{
    static std::string slot;
    return keep(slot, tern2d::CCInfoPlist::stringForKey("TZAppKey").value_or(std::string()));
}

const char *getGameSource()
{
    static std::string slot;
    return keep(slot, CVCommonData::sharedInstance()->site().value_or(std::string()));
}

// CFBundleVersion is the bundle's build version, not CFBundleShortVersionString, which is the one
// shown to users.
const char *getAppVersion()
{
    static std::string slot;
    return keep(slot, tern2d::CCInfoPlist::stringForKey("CFBundleVersion").value_or(std::string()));
}

const char *getResVersion()
{
    static std::string slot;
    return keep(slot, CVCommonData::sharedInstance()->gameVersion().value_or(std::string()));
}

// The base delegate answers with an empty text, so this is "" unless the channel class overrides
// getSDKVersion.
const char *getSDKVersion()
{
    static std::string slot;
    return keep(slot, currentDelegate()->getSDKVersion());
}

const char *getResPath()
{
    static std::string slot;
    return keep(slot, Path_Help::GetDocmentPath());
}

const char *getGameAreas()
{
    static std::string slot;
    return keep(slot, business()->gameAreas());
}

// Null, unlike the other text entries, when there is no price text: before the list is loaded,
// when the reply had none, or after PayManager::reset. The copy in the slot is needed because
// reset drops the manager's own text while the game may still hold the pointer. A null answer
// leaves the slot as it was.
const char *getProductConfigs()
{
    static std::string slot;
    const CVText &prices = PayManager::sharedPayManager()->getGamePricesStr();
    return prices ? keep(slot, *prices) : nullptr;
}

const char *iOnAreaSelected(int area)
{
    // The business manager keeps this answer itself until the next selection.
    return business()->onAreaSelected(area);
}

// Does nothing; the table still gets a function to point at, so the game can call the entry
// without testing it.
void onPromoteCode(int) {}

void onBuyToys(const char *) {}

void iOnPay(const char *productId)
{
    business()->onPay(textOf(productId));
}

void onOpenMemberCenter()
{
    business()->openMemberCenter();
}

void iShowAnnounce(int x, int y, int width, int height, bool showVB, bool showHB, int area, int announceType)
{
    business()->showAnnounce(x, y, width, height, showVB, showHB, area, announceType);
}

void closeWebView()
{
    business()->CloseWebView();
}

// A null name is checked as an empty one, and the manager's result code goes back unchanged.
int checkRoleName(const char *name)
{
    return business()->ChekcRoleName(textOf(name));
}

void onExit()
{
    business()->exit();
}

void InstallCrashHandler() {}

// Ignores its argument. A string literal lives for the whole process, so no slot is needed.
const char *GetPlatformInfoByStr(const char *)
{
    return "";
}

const char *getUserInfos()
{
    static std::string slot;
    // The auth value under both names: the game reads "accountName" as the account it logged in with.
    const std::string account = CVUserSession::sharedInstance()->authValue().value_or(std::string());
    Json::Value info(Json::objectValue);
    info["userId"] = account;
    info["accountName"] = account;
    info["uniqueKey"] = CVCommonData::sharedInstance()->uniqueKey().value_or(std::string());
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the whole object on one line.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return keep(slot, Json::writeString(writer, info));
}

const char *getChannel()
{
    static std::string slot;
    return keep(slot, CVCommonData::sharedInstance()->channel().value_or(std::string()));
}

int isWifiConnect()
{
    return IsWifiConnect() ? 1 : 0;
}

void SetRoleLevel(int level)
{
    statistics()->setLevel(level);
}

void RoleLevelUp(int level)
{
    statistics()->onUpgrade(level);
}

// A null item is still reported, as empty id and name with count 0, so the statistics delegate
// must accept that.
void UseItem(const Json::Value *item)
{
    statistics()->onItemUse(jsonText(item, "itemId"), jsonText(item, "itemName"), jsonInt(item, "itemCount"));
}

void BuyItem(const Json::Value *) {}

// The last two numbers are ignored. The temporary string made from the address lives until the
// call returns, so the pointer passed on is good only during the call.
void ShowWebView(const char *url, int x, int y, int width, int height, bool showVB, bool showHB, int, int)
{
    platformManager->ShowWebView(textOf(url).c_str(), x, y, width, height, showVB, showHB);
}

// With the base delegate this does not end at the logout: PlatFormLoginout starts a new login
// straight away.
void LoginOut()
{
    currentDelegate()->PlatFormLoginout();
}

void ResetPrice() {}

const char *pipline(const char *path)
{
    static std::string slot;
    return keep(slot, business()->serverPipeline(textOf(path)));
}

void onShare(const Json::Value *share)
{
    // "type" is a decimal text; a number is taken as well, anything else reads as 0 (nothing is sent).
    int type = 0;
    // Only texts and numbers reach intValueOf; a list or an object keeps type at 0. With a null
    // share the call below is still made, with type 0 and four empty texts.
    if (share != nullptr) {
        const Json::Value *member = PlatformJson::findMember(*share, "type", false);
        if (member != nullptr && (member->isString() || member->isNumeric()))
            type = CVWebApi::intValueOf(*member);
    }
    platformManager->onShareType(type, jsonText(share, "url"), jsonText(share, "icon"), jsonText(share, "title"),
                                 jsonText(share, "content"));
}

// The key's presence decides, not its value: an Info.plist that sets "IsAppstore" to false still
// answers "1".
const char *isAppStore()
{
    return tern2d::CCInfoPlist::hasKey("IsAppstore") ? "1" : "0";
}

void onEnterGame(const Json::Value *info)
{
    // Read as the game sends them; nothing here acts on them.
    (void)jsonInt(info, "action");
    (void)jsonInt(info, "level");
    (void)jsonText(info, "areaName");
}

// The action number travels as decimal text: {"action": 7} is passed on as "7", and a missing or
// non-numeric action as "0".
void logEvent(const Json::Value *event)
{
    statistics()->onEventActionID(std::to_string(jsonInt(event, "action")));
}

void onOpenWebpage(const char *url)
{
    platformManager->openWebpage(textOf(url));
}

} // namespace

// Stores plain function addresses, so running it again changes nothing. An entry added to the
// table needs its assignment here, and its signature must match the member's type exactly.
void BusinessManager::Init_PlatformCallBack()
{
    using P = Platform_CallBack;
    P::getAppKey = &getAppKey;
    P::getGameSource = &getGameSource;
    P::getAppVersion = &getAppVersion;
    P::getResVersion = &getResVersion;
    P::getSDKVersion = &getSDKVersion;
    P::getResPath = &getResPath;
    P::getGameAreas = &getGameAreas;
    P::getProductConfigs = &getProductConfigs;
    P::onAreaSelected = &iOnAreaSelected;
    P::onPromoteCode = &onPromoteCode;
    P::onBuyToys = &onBuyToys;
    P::onPay = &iOnPay;
    P::onOpenMemberCenter = &onOpenMemberCenter;
    P::showAnnounce = &iShowAnnounce;
    P::closeWebView = &closeWebView;
    P::checkRoleName = &checkRoleName;
    P::onExit = &onExit;
    P::InstallCrashHandler = &InstallCrashHandler;
    P::GetPlatformInfoByStr = &GetPlatformInfoByStr;
    P::getUserInfos = &getUserInfos;
    P::getChannel = &getChannel;
    P::IsWifiConnect = &isWifiConnect;
    P::SetRoleLevel = &SetRoleLevel;
    P::RoleLevelUp = &RoleLevelUp;
    P::UseItem = &UseItem;
    P::BuyItem = &BuyItem;
    P::ShowWebView = &ShowWebView;
    P::LoginOut = &LoginOut;
    P::ResetPrice = &ResetPrice;
    P::pipline = &pipline;
    // The table's name differs from the function's: onShare passes on whatever type the game
    // gives, without tying it to one service.
    P::weixinShare = &onShare;
    P::isAppStore = &isAppStore;
    P::onEnterGame = &onEnterGame;
    P::logEvent = &logEvent;
    P::onOpenWebpage = &onOpenWebpage;
}
