/*
 * Builds the login verification record from tables that say, for each login type, which members go
 * in and where their values come from. A builder call finds the layout, writes the inner JSON text
 * member by member, encrypts it and wraps it with the channel and opcode. The standard tables are
 * made once and shared read-only; variants are changed copies. Values come from the caller, the
 * device, the SDK and the host's data source, and an absent one is still written, so a layout
 * always yields the same members.
 */
#include "Core/LoginVerifyRecord.h"

#include "Business/AllChannel/TZMGGlobleChannelFunction.h"
#include "Common/Base64Text.h"
#include "Common/TZMGDesUtil.h"
#include "Core/TZMGGameInfo.h"

#include "Tzlib/Tzlib.h"
#include "text/JsonText.h"

#include <algorithm>
#include <memory>

namespace vesk {

namespace {

RecordMember member(const char *name, RecordSource source)
{
    return RecordMember{name, source, std::string()};
}

RecordMember literal(const char *name, const char *text)
{
    return RecordMember{name, RecordSource::Literal, text};
}

// The tail every standard layout ends with.
const char *const kCommonTail[] = {"sdkversion", "system", "gamechannel"};

void appendCommonTail(RecordLayout &layout)
{
    // The names come from the same array that withoutCommonTail removes by. A new tail member
    // needs an entry there as well as a line here, or the removal will miss it.
    layout.push_back(member(kCommonTail[0], RecordSource::SdkVersion));
    layout.push_back(member(kCommonTail[1], RecordSource::System));
    layout.push_back(member(kCommonTail[2], RecordSource::GameChannel));
}

// Base64 as the platform's encoder writes it with its 64-character line option: "\r\n" between lines.
std::string base64Lines(const std::string &bytes)
{
    const std::string plain = base64Text(bytes);
    std::string text;
    // Breaks are put before each line but the first, so none trails: 130 characters give lines of
    // 64, 64 and 2 with two breaks, 128 give two lines with one break, and an empty text stays
    // empty.
    for (size_t at = 0; at < plain.size(); at += 64) {
        if (at > 0)
            text += "\r\n";
        text.append(plain, at, 64);
    }
    return text;
}

RecordVariant makeStandardVariant()
{
    using S = RecordSource;
    // The keys are the login types that buildLoginVerifyRecord looks up.
    RecordVariant variant;
    variant[0] = {member("uid", S::Uid), member("token", S::Token), member("deviceid", S::DeviceId),
                  member("userip", S::UserIp), literal("type", "c")};
    variant[1] = {member("uid", S::Uid),       member("token", S::Token), member("deviceid", S::DeviceId),
                  member("userip", S::UserIp), literal("type", "q"),      member("appid", S::QQAppId)};
    variant[2] = {member("uid", S::Uid),       member("token", S::Token), member("deviceid", S::DeviceId),
                  member("userip", S::UserIp), literal("type", "w"),      member("appid", S::SinaWeiboAppKey)};
    // Here the caller's uid is sent as "uin" and the token as "sessionId". Member names differ
    // between types, so they cannot be shared across the layouts.
    variant[3] = {member("uin", S::Uid),         member("sessionId", S::Token),
                  member("deviceid", S::DeviceId), member("userip", S::UserIp),
                  member("appId", S::ThirdPartyAppId), member("appkey_91", S::ThirdPartyAppKey)};
    variant[4] = {member("token_key", S::Token), member("deviceid", S::DeviceId), member("userip", S::UserIp)};
    // This "sessionId" carries the token in Base64, unlike type 3, which sends it as it is.
    variant[5] = {member("sessionId", S::TokenBase64), member("deviceid", S::DeviceId),
                  member("userip", S::UserIp), member("uid", S::Uid)};
    variant[6] = {member("token", S::Token), member("deviceid", S::DeviceId), member("userip", S::UserIp),
                  member("key", S::ThirdPartyLoginId)};
    // The tail is added in one pass at the end, so a new login type must be entered above this
    // loop to receive it.
    for (auto &entry : variant)
        appendCommonTail(entry.second);
    return variant;
}

Text fromDataSource(RecordSource source)
{
    const std::shared_ptr<TZMGGameInfoDataSource> data = TZMGGameInfo::sharedInstance()->datasource();
    // Without a data source each of these values is nil, which recordInnerText writes as "(null)".
    if (!data)
        return std::nullopt;
    switch (source) {
    case RecordSource::QQAppId: return data->appIDForQQ();
    case RecordSource::SinaWeiboAppKey: return data->appKeyForSinaWeibo();
    case RecordSource::ThirdPartyAppId: return data->thirdPartyChannel_AppID();
    case RecordSource::ThirdPartyAppKey: return data->thirdPartyChannel_AppKey();
    case RecordSource::ThirdPartyLoginId: return data->thirdPartyChannel_loginID();
    // The remaining sources are resolved in recordInnerText before it falls back to this function.
    default: return std::nullopt;
    }
}

} // namespace

const RecordVariant &standardRecordVariant()
{
    // Built on the first call; the language makes this initialization happen once even when
    // threads race. Callers get a const reference and must copy it to make a variant.
    static const RecordVariant variant = makeStandardVariant();
    return variant;
}

RecordVariant withoutCommonTail(RecordVariant variant)
{
    // The parameter is a copy, so the shared standard table is untouched. Members are removed by
    // name wherever they stand in the layout, not just at its end.
    for (auto &entry : variant) {
        RecordLayout &layout = entry.second;
        for (const char *name : kCommonTail) {
            layout.erase(std::remove_if(layout.begin(), layout.end(),
                                        [name](const RecordMember &m) { return m.name == name; }),
                         layout.end());
        }
    }
    return variant;
}

// Each value is written as a quoted text, whatever it holds. For login type 4 and token "t" the
// result begins {"token_key":"t","deviceid":" and ends with the game channel. A nil value and the
// text "(null)" look the same in the output.
std::string recordInnerText(const RecordLayout &layout, const Text &token, const Text &uid)
{
    // The device values are read first, then the rest in member order.
    const std::string deviceId = TZMGGlobleChannelFunction::deviceID();
    const std::string userIp = Tzlib::userIP();

    std::string text = "{";
    for (const RecordMember &m : layout) {
        Text value;
        switch (m.source) {
        case RecordSource::Uid: value = uid; break;
        case RecordSource::Token: value = token; break;
        case RecordSource::TokenBase64:
            // A nil token is left nil instead of being encoded, so it appears as "(null)" and not
            // as the Base64 of some text.
            if (token)
                value = base64Text(*token);
            break;
        case RecordSource::TokenBase64Lines:
            if (token)
                value = base64Lines(*token);
            break;
        case RecordSource::DeviceId: value = deviceId; break;
        case RecordSource::UserIp: value = userIp; break;
        case RecordSource::Literal: value = m.literal; break;
        case RecordSource::SdkVersion: value = std::string(kTZMGSDKVersion); break;
        case RecordSource::System: value = TZMGGameInfo::sharedInstance()->system(); break;
        case RecordSource::GameChannel: value = Tzlib::popularizeChannelID(); break;
        // Sources not listed above are those the host's data source answers. A new RecordSource
        // without a case in either switch would be written as "(null)".
        default: value = fromDataSource(m.source); break;
        }
        // The text is just "{" before the first member, so a size of 1 means no comma is due yet.
        if (text.size() > 1)
            text += ',';
        text += '"';
        host::appendJsonEscaped(m.name, text);
        text += "\":\"";
        // A nil value is written as the platform formats nil; values are escaped so that a token holding
        // a quote or a backslash still gives valid JSON that reads back to the same token.
        if (value)
            host::appendJsonEscaped(*value, text);
        else
            text += "(null)";
        text += '"';
    }
    text += '}';
    return text;
}

Json::Value buildLoginVerifyRecord(const RecordVariant &variant, const Text &token, const Text &uid,
                                   int loginType)
{
    const auto layout = variant.find(loginType);
    // An unknown login type returns here, before any device value is read or anything is
    // encrypted.
    if (layout == variant.end())
        return Json::Value(Json::objectValue);
    const std::string inner = recordInnerText(layout->second, token, uid);
    const std::string wrapper = "{\"validateInfo\":\"" + TZMGDesUtil::DESEncrypt(inner) + "\"}";

    Json::Value record(Json::objectValue);
    // The wrapper is stored as a text, not as a nested object, so a reader has to parse "data"
    // once more to reach validateInfo.
    record["data"] = wrapper;
    // Without a data source there is no channel; the entry stays a text so the record keeps its shape.
    record["channelid"] = TZMGGameInfo::sharedInstance()->channelID().value_or(std::string());
    record["opcode"] = "10001";
    return record;
}

} // namespace vesk
