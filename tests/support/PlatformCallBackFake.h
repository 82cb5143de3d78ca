// A recording stand-in for the developer layer behind Platform_CallBack: for its scope it fills all 35
// entries, records every call with its arguments and answers what the test configured. A returned text
// stays valid until the next call of the same entry, as the real layer promises and no longer.
//
// Header only: the table lives in vantor_game, which test_support does not link; a test that includes
// this links vantor_game itself. One fake at a time; main thread (the table's callers are).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include "platform/Platform_CallBack.h"

namespace testsupport {

// One call as the fake logged it. The arguments are flattened to text, so a test compares plain
// strings and the log holds no pointer into the caller's data, which may be gone by the time the
// test looks.
struct PlatformCall
{
    std::string entry;
    // Each argument as text: integers in decimal, flags "true"/"false", texts as passed ("<null>" for a
    // null pointer), JSON values as compact JSON ("<null>" for a null pointer).
    std::vector<std::string> args;

    // "entry(arg,arg,...)".
    std::string describe() const
    {
        // Arguments are joined with a bare comma and no quotes: onAreaSelected called with 3 gives
        // "onAreaSelected(3)", and onExit gives "onExit()". A text that itself holds a comma is
        // not escaped, so compare args directly when the split matters.
        std::string out = entry + "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            out += (i == 0 ? "" : ",") + args[i];
        }
        return out + ")";
    }
};

// Recording and answering share one path: a table entry calls self(), which finds the live fake,
// then answer(), number() or record() according to what the entry returns. The entries are static
// and capture nothing, so the instance can only be reached through active(). Entry names are plain
// string keys: the spelling used in install() is the one setText, setInt, callsNamed and count
// must be given, and a misspelled name is accepted silently and matches nothing.
class PlatformCallBackFake
{
public:
    // The entries in table order.
    static constexpr const char *kEntries[35] = {
        "getAppKey", "getGameSource", "getAppVersion", "getResVersion", "getSDKVersion", "getResPath",
        "getGameAreas", "getProductConfigs", "onAreaSelected", "onPromoteCode", "onBuyToys", "onPay",
        "onOpenMemberCenter", "showAnnounce", "closeWebView", "checkRoleName", "onExit", "InstallCrashHandler",
        "GetPlatformInfoByStr", "getUserInfos", "getChannel", "IsWifiConnect", "SetRoleLevel", "RoleLevelUp",
        "UseItem", "BuyItem", "ShowWebView", "LoginOut", "ResetPrice", "pipline", "weixinShare", "isAppStore",
        "onEnterGame", "logEvent", "onOpenWebpage"};

    // The pointer is set before the table is filled, so a filled entry has a fake to reach. A
    // second fake made while this one lives would take over both, and its destructor would leave
    // the table empty for the first as well.
    PlatformCallBackFake()
    {
        active() = this;
        install();
    }
    // Every entry back to null, as before the developer layer fills the table.
    ~PlatformCallBackFake()
    {
        // The reverse of the constructor: the entries go first, because one called after active()
        // is null would dereference a null pointer in self().
        uninstall();
        active() = nullptr;
    }
    // A copy would share the single table, and its destructor would empty that table under the
    // original.
    PlatformCallBackFake(const PlatformCallBackFake &) = delete;
    PlatformCallBackFake &operator=(const PlatformCallBackFake &) = delete;

    // ---- Answers ----
    // What a text entry returns; "" until set.
    void setText(const std::string &entry, const std::string &text) { texts[entry] = text; }
    // Makes a text entry return a null pointer.
    void setNullText(const std::string &entry) { texts[entry] = std::nullopt; }
    // What checkRoleName or IsWifiConnect returns; 0 until set.
    void setInt(const std::string &entry, int value) { ints[entry] = value; }

    // ---- The log ----
    const std::vector<PlatformCall> &calls() const { return recorded; }
    // Returns copies in call order, so the result stays usable after clear() or further calls; it
    // is empty when the entry was not called.
    std::vector<PlatformCall> callsNamed(const std::string &entry) const
    {
        std::vector<PlatformCall> out;
        for (const PlatformCall &call : recorded) {
            if (call.entry == entry) {
                out.push_back(call);
            }
        }
        return out;
    }
    std::size_t count(const std::string &entry) const { return callsNamed(entry).size(); }
    // All calls as describe() prints them, in the order they arrived across entries, which lets a
    // test check the sequence with a single comparison.
    std::vector<std::string> log() const
    {
        std::vector<std::string> out;
        for (const PlatformCall &call : recorded) {
            out.push_back(call.describe());
        }
        return out;
    }
    // Forgets the calls only. Configured answers stay in force, and texts already returned stay
    // valid.
    void clear() { recorded.clear(); }

private:
    // A function-local static in an inline member gives one shared pointer for the whole program
    // without a definition in a source file. It is returned by reference so that the constructor
    // and destructor can assign to it.
    static PlatformCallBackFake *&active()
    {
        static PlatformCallBackFake *fake = nullptr;
        return fake;
    }
    // Requires a live fake; there is no null check.
    static PlatformCallBackFake &self() { return *active(); }

    static std::string num(int value) { return std::to_string(value); }
    static std::string flag(bool value) { return value ? "true" : "false"; }
    // The null test comes first because building a std::string from a null pointer is undefined.
    static std::string text(const char *value) { return value != nullptr ? value : "<null>"; }
    static std::string json(const Json::Value *value)
    {
        if (value == nullptr) {
            return "<null>";
        }
        Json::StreamWriterBuilder builder;
        // With no indentation the writer puts the value on a single line, as in {"id":7}. Object
        // members come out sorted by key, not in the order they were added, so expected strings
        // must be written that way.
        builder["indentation"] = "";
        return Json::writeString(builder, *value);
    }

    void record(const char *entry, std::vector<std::string> args) { recorded.push_back({entry, std::move(args)}); }

    // Records the call and returns the configured text, kept until this entry's next call.
    const char *answer(const char *entry, std::vector<std::string> args)
    {
        // Logged before the answer is looked up, so a call that gets a null pointer is in the log
        // too.
        record(entry, std::move(args));
        const auto it = texts.find(entry);
        // Three cases: an entry never configured answers "", one holding nullopt answers null, and
        // one holding a text answers that text. The later of setText and setNullText wins, since
        // both write the same key.
        const std::optional<std::string> configured = it != texts.end() ? it->second : std::optional<std::string>("");
        if (!configured) {
            // The earlier text is dropped here as well, so a pointer from the previous call ends
            // even when this answer is null.
            returned.erase(entry);
            return nullptr;
        }
        // The caller gets a pointer into this copy, not into texts, so a setText between calls
        // does not change a text already handed out. Map elements stay in place when others are
        // added, so calls of other entries leave the pointer valid.
        std::string &slot = returned[entry];
        slot = *configured;
        return slot.c_str();
    }

    // The integer counterpart of answer(): logs the call, then returns the configured value, or 0.
    // Nothing has to be kept alive, as the value is returned by copy.
    int number(const char *entry, std::vector<std::string> args)
    {
        record(entry, std::move(args));
        const auto it = ints.find(entry);
        return it != ints.end() ? it->second : 0;
    }

    // Fills the table. An entry added here also needs its reset in uninstall() and its name in
    // kEntries.
    static void install()
    {
        using P = Platform_CallBack;
        P::getAppKey = [] { return self().answer("getAppKey", {}); };
        P::getGameSource = [] { return self().answer("getGameSource", {}); };
        P::getAppVersion = [] { return self().answer("getAppVersion", {}); };
        P::getResVersion = [] { return self().answer("getResVersion", {}); };
        P::getSDKVersion = [] { return self().answer("getSDKVersion", {}); };
        P::getResPath = [] { return self().answer("getResPath", {}); };
        P::getGameAreas = [] { return self().answer("getGameAreas", {}); };
        P::getProductConfigs = [] { return self().answer("getProductConfigs", {}); };
        // The answer depends on the entry alone, not on the area: setText("onAreaSelected", "x")
        // answers "x" for area 1 and area 2 alike.
        P::onAreaSelected = [](int areaId) { return self().answer("onAreaSelected", {num(areaId)}); };
        P::onPromoteCode = [](int code) { self().record("onPromoteCode", {num(code)}); };
        P::onBuyToys = [](const char *t) { self().record("onBuyToys", {text(t)}); };
        P::onPay = [](const char *productId) { self().record("onPay", {text(productId)}); };
        P::onOpenMemberCenter = [] { self().record("onOpenMemberCenter", {}); };
        P::showAnnounce = [](int x, int y, int width, int height, bool showVBar, bool showHBar, int areaId, int type) {
            self().record("showAnnounce", {num(x), num(y), num(width), num(height), flag(showVBar), flag(showHBar),
                                           num(areaId), num(type)});
        };
        P::closeWebView = [] { self().record("closeWebView", {}); };
        P::checkRoleName = [](const char *name) { return self().number("checkRoleName", {text(name)}); };
        P::onExit = [] { self().record("onExit", {}); };
        P::InstallCrashHandler = [] { self().record("InstallCrashHandler", {}); };
        // Queries with different arguments share one slot, so a second query ends the text
        // returned by the first.
        P::GetPlatformInfoByStr = [](const char *t) { return self().answer("GetPlatformInfoByStr", {text(t)}); };
        P::getUserInfos = [] { return self().answer("getUserInfos", {}); };
        P::getChannel = [] { return self().answer("getChannel", {}); };
        P::IsWifiConnect = [] { return self().number("IsWifiConnect", {}); };
        P::SetRoleLevel = [](int level) { self().record("SetRoleLevel", {num(level)}); };
        P::RoleLevelUp = [](int level) { self().record("RoleLevelUp", {num(level)}); };
        P::UseItem = [](const Json::Value *item) { self().record("UseItem", {json(item)}); };
        P::BuyItem = [](const Json::Value *item) { self().record("BuyItem", {json(item)}); };
        P::ShowWebView = [](const char *url, int x, int y, int width, int height, bool vScroll, bool hScroll, int a,
                            int b) {
            self().record("ShowWebView", {text(url), num(x), num(y), num(width), num(height), flag(vScroll),
                                          flag(hScroll), num(a), num(b)});
        };
        P::LoginOut = [] { self().record("LoginOut", {}); };
        P::ResetPrice = [] { self().record("ResetPrice", {}); };
        P::pipline = [](const char *action) { return self().answer("pipline", {text(action)}); };
        P::weixinShare = [](const Json::Value *share) { self().record("weixinShare", {json(share)}); };
        // Answers a text despite its name, so it is configured with setText; a value given through
        // setInt is not looked at.
        P::isAppStore = [] { return self().answer("isAppStore", {}); };
        P::onEnterGame = [](const Json::Value *info) { self().record("onEnterGame", {json(info)}); };
        P::logEvent = [](const Json::Value *event) { self().record("logEvent", {json(event)}); };
        P::onOpenWebpage = [](const char *url) { self().record("onOpenWebpage", {text(url)}); };
    }

    // Must reset what install() sets: an entry left filled would call into a fake that no longer
    // exists.
    static void uninstall()
    {
        using P = Platform_CallBack;
        P::getAppKey = nullptr;
        P::getGameSource = nullptr;
        P::getAppVersion = nullptr;
        P::getResVersion = nullptr;
        P::getSDKVersion = nullptr;
        P::getResPath = nullptr;
        P::getGameAreas = nullptr;
        P::getProductConfigs = nullptr;
        P::onAreaSelected = nullptr;
        P::onPromoteCode = nullptr;
        P::onBuyToys = nullptr;
        P::onPay = nullptr;
        P::onOpenMemberCenter = nullptr;
        P::showAnnounce = nullptr;
        P::closeWebView = nullptr;
        P::checkRoleName = nullptr;
        P::onExit = nullptr;
        P::InstallCrashHandler = nullptr;
        P::GetPlatformInfoByStr = nullptr;
        P::getUserInfos = nullptr;
        P::getChannel = nullptr;
        P::IsWifiConnect = nullptr;
        P::SetRoleLevel = nullptr;
        P::RoleLevelUp = nullptr;
        P::UseItem = nullptr;
        P::BuyItem = nullptr;
        P::ShowWebView = nullptr;
        P::LoginOut = nullptr;
        P::ResetPrice = nullptr;
        P::pipline = nullptr;
        P::weixinShare = nullptr;
        P::isAppStore = nullptr;
        P::onEnterGame = nullptr;
        P::logEvent = nullptr;
        P::onOpenWebpage = nullptr;
    }

    // Keyed by entry name; nullopt means "return null", while a missing key means "return an empty
    // text".
    std::map<std::string, std::optional<std::string>> texts;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> returned; // the last text each entry returned
    // One list for all entries, so the order between different entries is kept.
    std::vector<PlatformCall> recorded;
};

} // namespace testsupport
