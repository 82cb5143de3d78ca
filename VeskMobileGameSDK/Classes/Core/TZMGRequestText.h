// The texts a gateway request is made of: the query string of GET parameters (and its unescaped form
// that the sign covers), the compact and the pretty JSON of POST parameters, and the client's own
// "Accept-Language" and "User-Agent" header values. Stateless; any thread.
#pragma once

#include "Common/VeskText.h"

#include <json/json.h>

#include <string>
#include <utility>
#include <vector>

namespace host {
struct DeviceProfile;
}

class TZMGRequestText
{
public:
    // The parameters as flat (name, value) pairs: names sorted without regard to case (ties in byte
    // order), a dictionary's members under "name[member]", an array's elements under "name[]", at any
    // depth. Values are scalars or null; empty dictionaries and arrays give no pair.
    static std::vector<std::pair<std::string, Json::Value>> queryPairs(const Json::Value &parameters);
    // The query string: names and values percent-encoded (UTF-8; every byte but letters, digits and
    // "-._~[]" escaped), "name=value" or a bare name for null, joined by "&".
    static std::string queryString(const Json::Value &parameters);
    // The same pairs unescaped, the text the sign covers.
    static std::string unescapedQueryString(const Json::Value &parameters);
    // A scalar's plain text: a text as it is, numbers in decimal, true "1", false "0".
    static std::string plainText(const Json::Value &scalar);

    // JSON as the body goes out: compact, UTF-8 unescaped. Members in name order, as in prettyJson.
    static std::string compactJson(const Json::Value &json);
    // Two-space indentation, one member per line, " : " between name and value.
    static std::string prettyJson(const Json::Value &json);

    // The preferred languages as "zh-Hans;q=1, en;q=0.9, ...", q falling by 0.1 per place and the list
    // ending after the entry whose q is 0.5.
    static std::string acceptLanguage(const std::vector<std::string> &languages);
    // "<executable or bundle id>/<version> (<model>; iOS <system version>; Scale/<scale, 2 decimals>)".
    // Nil texts appear as "(null)"; control characters are dropped, so the value can always be sent.
    static std::string userAgent(const vesk::Text &executable, const vesk::Text &bundleID, const vesk::Text &version,
                                 const host::DeviceProfile &profile);
};
