// The login verification record: what every login path hands the host's account delegate as proof of
// the login, to be forwarded to the host's own server. One builder; the members of the encrypted inner
// JSON object are data, one layout per login type, so the copies of the builder that differ (a further
// login type, members left out, another source of a value) are tables, not code.
#pragma once

#include "Common/VeskText.h"

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

namespace vesk {

// Where a member's value comes from.
enum class RecordSource
{
    Uid,
    Token,
    TokenBase64, // standard Base64 of the token's bytes, without line breaks
    TokenBase64Lines, // the same in lines of 64 characters ended by "\r\n", the last one unended
    DeviceId,    // TZMGGlobleChannelFunction::deviceID()
    UserIp,      // Tzlib::userIP()
    Literal,     // the member's own text
    QQAppId,     // the data source's appIDForQQ
    SinaWeiboAppKey,
    ThirdPartyAppId,
    ThirdPartyAppKey,
    ThirdPartyLoginId,
    SdkVersion,
    System,      // the device's system name
    GameChannel, // Tzlib::popularizeChannelID()
};

struct RecordMember
{
    std::string name;
    RecordSource source;
    std::string literal; // RecordSource::Literal only
};

using RecordLayout = std::vector<RecordMember>;
// The layouts by login type; a type without one gives an empty record.
using RecordVariant = std::map<int, RecordLayout>;

// Login types 0 (own account), 1 (QQ), 2 (Sina Weibo), 3 (channel with session), 4 (channel token),
// 5 (channel session in Base64) and 6 (channel login key).
const RecordVariant &standardRecordVariant();

// `variant` without the members every standard layout ends with ("sdkversion", "system", "gamechannel").
RecordVariant withoutCommonTail(RecordVariant variant);

// The inner JSON text of `layout`: members in order, each value JSON-escaped, "(null)" for nil. A value
// without '"', '\' or control characters stands in the text byte for byte.
std::string recordInnerText(const RecordLayout &layout, const Text &token, const Text &uid);

// {"data": "{\"validateInfo\":\"<hex>\"}", "channelid": <data source's channel>, "opcode": "10001"},
// the hex being the inner text DES-encrypted under the SDK's key; {} for a login type the variant lacks.
Json::Value buildLoginVerifyRecord(const RecordVariant &variant, const Text &token, const Text &uid,
                                   int loginType);

} // namespace vesk
