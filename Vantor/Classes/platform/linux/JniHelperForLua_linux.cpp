// The bridge's platform side: the calls that reach the developer layer through Platform_CallBack, and the
// command dispatcher GameCall. An entry the developer layer has not set logs a warning and answers as an
// empty text or 0 would (DECISIONS D31: the table is the seam).
#include "platform/JniHelperForLua.h"

#include <cmath>
#include <limits>

#include <json/value.h>
#include <json/writer.h>

#include "platform/CCCommon.h"
#include "platform/CorvelPlatform.h"
#include "platform/PlatformJson.h"
#include "platform/Platform_CallBack.h"

using tern2d::CCLog;

namespace {

template <class Entry> bool wired(Entry entry, const char *name)
{
    if (entry == nullptr) {
        CCLog("JniHelperForLua: platform entry %s is not set", name);
        return false;
    }
    return true;
}

typedef const char *(*TextEntry)();

// Copies the entry's answer at once (it is only valid until the entry's next call); null reads as "".
std::string askText(TextEntry entry, const char *name)
{
    if (!wired(entry, name)) {
        return std::string();
    }
    const char *text = entry();
    return text != nullptr ? std::string(text) : std::string();
}

// The platform texts CallStaticObjectMethod reads by method name.
struct TextQuery
{
    const char *name;
    TextEntry *entry;
};

const TextQuery kTextQueries[] = {
    {"getGameAreas", &Platform_CallBack::getGameAreas}, {"getResVersion", &Platform_CallBack::getResVersion},
    {"getResPath", &Platform_CallBack::getResPath},     {"getUserInfos", &Platform_CallBack::getUserInfos},
    {"getChannel", &Platform_CallBack::getChannel},     {"getGameSource", &Platform_CallBack::getGameSource},
    {"isAppStore", &Platform_CallBack::isAppStore},     {"getAppKey", &Platform_CallBack::getAppKey},
    {"getAppVersion", &Platform_CallBack::getAppVersion}, {"getSDKVersion", &Platform_CallBack::getSDKVersion},
};

// ---- Members of a command's JSON, read only when their type fits (the JSON library throws otherwise) ----

// A number within int's range, whole part kept (a script's computed 160.5 gives 160, as the JSON library's
// own conversion does); anything else 0.
int intArg(const Json::Value &value, const char *name)
{
    const Json::Value *member = PlatformJson::findMember(value, name, false);
    if (member == nullptr) {
        return 0;
    }
    if (member->isInt()) {
        return member->asInt();
    }
    if (member->isDouble()) {
        const double number = member->asDouble();
        if (number > static_cast<double>(std::numeric_limits<int>::min()) - 1.0 &&
            number < static_cast<double>(std::numeric_limits<int>::max()) + 1.0) {
            return static_cast<int>(std::trunc(number));
        }
    }
    return 0;
}

// true or false; a number reads as true when it is not 0, as the JSON library reads it. Anything else false.
bool boolArg(const Json::Value &value, const char *name)
{
    const Json::Value *member = PlatformJson::findMember(value, name, false);
    if (member == nullptr) {
        return false;
    }
    if (member->isBool()) {
        return member->asBool();
    }
    return member->isDouble() && member->asDouble() != 0.0;
}

std::string textArg(const Json::Value &value, const char *name)
{
    return PlatformJson::textMember(value, name);
}

// The length of the well-formed UTF-8 sequence at text[i], or 0 when none starts there.
size_t utf8SequenceAt(const std::string &text, size_t i)
{
    const auto byte = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    const auto within = [](unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; };
    const unsigned b0 = byte(i);
    if (b0 < 0x80) {
        return 1;
    }
    const unsigned b1 = byte(i + 1);
    if (within(b0, 0xC2, 0xDF)) {
        return within(b1, 0x80, 0xBF) ? 2 : 0;
    }
    const unsigned low = b0 == 0xE0 ? 0xA0 : b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned high = b0 == 0xED ? 0x9F : b0 == 0xF4 ? 0x8F : 0xBF;
    if (within(b0, 0xE0, 0xEF)) {
        return within(b1, low, high) && within(byte(i + 2), 0x80, 0xBF) ? 3 : 0;
    }
    if (within(b0, 0xF0, 0xF4)) {
        return within(b1, low, high) && within(byte(i + 2), 0x80, 0xBF) && within(byte(i + 3), 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
}

// The JSON library's writer reads a malformed UTF-8 sequence as if it were whole and swallows the bytes
// after it, so a name with a stray byte would come back shorter than it went in. Each byte that starts no
// well-formed sequence becomes U+FFFD instead, and the rest of the text stays.
std::string wellFormedUtf8(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceAt(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

// The JSON library's compact form: one line, no spaces, members by ascending key, non-ASCII escaped,
// then a newline.
std::string compactJson(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value) + "\n";
}

void areaSelected(const Json::Value &args)
{
    const int areaId = intArg(args, "areaId");
    std::string facts;
    if (wired(Platform_CallBack::onAreaSelected, "onAreaSelected")) {
        const char *answer = Platform_CallBack::onAreaSelected(areaId);
        facts = answer != nullptr ? answer : "";
    }
    if (!facts.empty()) {
        CorvelPlatform::AddNativeEvent(2, facts);
    }
    const std::string prices = askText(Platform_CallBack::getProductConfigs, "getProductConfigs");
    if (!prices.empty()) {
        CorvelPlatform::AddNativeEvent(3, prices);
    }
}

void checkRoleName(const Json::Value &args)
{
    const std::string roleName = textArg(args, "roleName");
    int result = 0;
    if (wired(Platform_CallBack::checkRoleName, "checkRoleName")) {
        result = Platform_CallBack::checkRoleName(roleName.c_str());
    }
    Json::Value reply(Json::objectValue);
    reply["result"] = result;
    reply["roleName"] = wellFormedUtf8(roleName);
    CorvelPlatform::AddNativeEvent(1, compactJson(reply));
}

void wifiState()
{
    int connected = 0;
    if (wired(Platform_CallBack::IsWifiConnect, "IsWifiConnect")) {
        connected = Platform_CallBack::IsWifiConnect() != 0 ? 1 : 0;
    }
    Json::Value reply(Json::objectValue);
    reply["isConnected"] = connected;
    CorvelPlatform::AddNativeEvent(4, compactJson(reply));
}

// Entries that take the whole parsed value.
typedef void (*ValueEntry)(const Json::Value *);

void passValue(ValueEntry entry, const char *name, const Json::Value &value)
{
    if (wired(entry, name)) {
        entry(&value);
    }
}

void passLevel(void (*entry)(int), const char *name, const Json::Value &args)
{
    const int level = intArg(args, "level");
    if (wired(entry, name)) {
        entry(level);
    }
}

void callPlain(void (*entry)(), const char *name)
{
    if (wired(entry, name)) {
        entry();
    }
}

void dispatch(int id, const Json::Value &args)
{
    using P = Platform_CallBack;
    switch (id) {
    case 1:
        areaSelected(args);
        break;
    case 2:
        checkRoleName(args);
        break;
    case 3:
        // The share's result arrives later, as event 7.
        passValue(P::weixinShare, "weixinShare", args);
        break;
    case 6: {
        const std::string productId = textArg(args, "productId");
        if (wired(P::onPay, "onPay")) {
            P::onPay(productId.c_str());
        }
        break;
    }
    case 8:
        callPlain(P::onExit, "onExit");
        break;
    case 9: {
        const std::string url = textArg(args, "url");
        const int x = intArg(args, "startX");
        const int y = intArg(args, "startY");
        const int width = intArg(args, "width");
        const int height = intArg(args, "height");
        const bool vScroll = boolArg(args, "showVerticalScroll");
        const bool hScroll = boolArg(args, "showHorizonalScroll");
        if (wired(P::ShowWebView, "ShowWebView")) {
            P::ShowWebView(url.c_str(), x, y, width, height, vScroll, hScroll, 0, 0);
        }
        break;
    }
    case 10:
        callPlain(P::closeWebView, "closeWebView");
        break;
    case 11:
        wifiState();
        break;
    case 12: {
        const int x = intArg(args, "startX");
        const int y = intArg(args, "startY");
        const int width = intArg(args, "width");
        const int height = intArg(args, "height");
        const bool vBar = boolArg(args, "showVBar");
        const bool hBar = boolArg(args, "showHBar");
        const int areaId = intArg(args, "areaId");
        const int type = intArg(args, "type");
        if (wired(P::showAnnounce, "showAnnounce")) {
            P::showAnnounce(x, y, width, height, vBar, hBar, areaId, type);
        }
        break;
    }
    case 15: {
        const std::string action = textArg(args, "action");
        std::string reply;
        if (wired(P::pipline, "pipline")) {
            const char *answer = P::pipline(action.c_str());
            reply = answer != nullptr ? answer : "";
        }
        CorvelPlatform::AddNativeEvent(5, reply);
        break;
    }
    case 17:
        passLevel(P::SetRoleLevel, "SetRoleLevel", args);
        break;
    case 18:
        passValue(P::UseItem, "UseItem", args);
        break;
    case 19:
        passValue(P::BuyItem, "BuyItem", args);
        break;
    case 20:
        callPlain(P::ResetPrice, "ResetPrice");
        // Unlike command 1, the price list is raised even when empty: the scripts asked for a fresh one.
        CorvelPlatform::AddNativeEvent(3, askText(P::getProductConfigs, "getProductConfigs"));
        break;
    case 21:
        passValue(P::onEnterGame, "onEnterGame", args);
        break;
    case 22:
        passValue(P::logEvent, "logEvent", args);
        break;
    case 100:
        passLevel(P::RoleLevelUp, "RoleLevelUp", args);
        break;
    case 101:
        // The platform raises 102 and 103 itself when a session was running.
        callPlain(P::LoginOut, "LoginOut");
        break;
    default:
        break;
    }
}

} // namespace

void GameCall(int id, const std::string &json)
{
    // Parsed for every id, also those that read nothing. A text that does not parse leaves the value null.
    Json::Value args;
    PlatformJson::parse(json, args);
    dispatch(id, args);
}

void JniHelperForLua::CallStaticVoidMethod(std::string)
{
    using P = Platform_CallBack;
    if (NowMathodName == "onExit") {
        callPlain(P::onExit, "onExit");
    } else if (NowMathodName == "closeWebView") {
        callPlain(P::closeWebView, "closeWebView");
    } else if (NowMathodName == "onOpenMemberCenter") {
        callPlain(P::onOpenMemberCenter, "onOpenMemberCenter");
    }
}

void JniHelperForLua::CallStaticVoidMethod(int id, std::string json)
{
    if (NowMathodName == "gameCall") {
        GameCall(id, json);
    }
}

std::string JniHelperForLua::CallStaticObjectMethod(std::string)
{
    for (const TextQuery &query : kTextQueries) {
        if (NowMathodName == query.name) {
            return askText(*query.entry, query.name);
        }
    }
    return std::string();
}
