/*
 * Turns request parameters and device facts into request texts. Both query strings come from
 * joinPairs over the same queryPairs and differ only in escaping, so the text that is signed and
 * the text that is sent hold the same pairs in the same order. Both JSON forms share writeJson and
 * differ only in indentation. The header values pass their outside texts through withoutControls.
 */
#include "Core/TZMGRequestText.h"

#include "device/DeviceProfile.h"
#include "http/HttpRequest.h"

#include <algorithm>
#include <cstdio>
#include <strings.h>

namespace {

// Besides letters and digits, what a query keeps unescaped: the unreserved marks, and the brackets
// of nested names.
const char *const kQueryKeeps = "-._~[]";

// "Key" and "key" are equal to strcasecmp, and std::sort gives equal elements no fixed order; the
// byte comparison puts "Key" first every time, which keeps the signed text repeatable.
bool lessIgnoringCase(const std::string &a, const std::string &b)
{
    const int order = strcasecmp(a.c_str(), b.c_str());
    return order != 0 ? order < 0 : a < b;
}

// Walks depth first, with an empty name marking the top level, where members get no brackets.
// {"b":1,"A":{"x":[2,3]}} gives A[x][]=2, A[x][]=3, b=1: members are sorted, array elements keep
// their order.
void appendPairs(const std::string &name, const Json::Value &value,
                 std::vector<std::pair<std::string, Json::Value>> &pairs)
{
    if (value.isObject()) {
        std::vector<std::string> members = value.getMemberNames();
        std::sort(members.begin(), members.end(), lessIgnoringCase);
        for (const std::string &member : members)
            appendPairs(name.empty() ? member : name + "[" + member + "]", value[member], pairs);
    } else if (value.isArray()) {
        for (const Json::Value &element : value)
            appendPairs(name + "[]", element, pairs);
    } else {
        pairs.emplace_back(name, value);
    }
}

std::string joinPairs(const Json::Value &parameters, bool escaped)
{
    std::string out;
    for (const auto &pair : TZMGRequestText::queryPairs(parameters)) {
        if (!out.empty())
            out += '&';
        out += escaped ? host::percentEscape(pair.first, kQueryKeeps) : pair.first;
        // Null leaves the bare name, while an empty text still gets its sign: "a" against "a=".
        if (!pair.second.isNull()) {
            const std::string text = TZMGRequestText::plainText(pair.second);
            out += '=';
            out += escaped ? host::percentEscape(text, kQueryKeeps) : text;
        }
    }
    return out;
}

std::string writeJson(const Json::Value &json, const char *indentation)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = indentation;
    writer["emitUTF8"] = true;
    writer["commentStyle"] = "None";
    return Json::writeString(writer, json);
}

std::string withoutControls(const std::string &text)
{
    std::string out;
    // The unsigned type matters: as signed chars, the bytes of UTF-8 characters would be negative,
    // fall below 0x20 and be dropped. Line breaks go, as they would end the header.
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7f)
            out += static_cast<char>(c);
    return out;
}

} // namespace

std::vector<std::pair<std::string, Json::Value>> TZMGRequestText::queryPairs(const Json::Value &parameters)
{
    std::vector<std::pair<std::string, Json::Value>> pairs;
    // Anything but an object at the top gives no pairs, and so an empty query string.
    if (parameters.isObject())
        appendPairs("", parameters, pairs);
    return pairs;
}

std::string TZMGRequestText::queryString(const Json::Value &parameters)
{
    return joinPairs(parameters, true);
}

std::string TZMGRequestText::unescapedQueryString(const Json::Value &parameters)
{
    return joinPairs(parameters, false);
}

std::string TZMGRequestText::plainText(const Json::Value &scalar)
{
    char text[64];
    switch (scalar.type()) {
    case Json::stringValue:
        return scalar.asString();
    case Json::intValue:
        return std::to_string(scalar.asLargestInt());
    // Kept apart from intValue because an unsigned number above the signed 64-bit range cannot be
    // read with asLargestInt.
    case Json::uintValue:
        return std::to_string(scalar.asLargestUInt());
    case Json::realValue:
        // As a number prints itself: 0.1 is "0.1", not its 17-digit expansion.
        std::snprintf(text, sizeof text, "%.15g", scalar.asDouble());
        return text;
    case Json::booleanValue:
        return scalar.asBool() ? "1" : "0";
    default:
        return std::string();
    }
}

std::string TZMGRequestText::compactJson(const Json::Value &json)
{
    return writeJson(json, "");
}

std::string TZMGRequestText::prettyJson(const Json::Value &json)
{
    return writeJson(json, "  ");
}

std::string TZMGRequestText::acceptLanguage(const std::vector<std::string> &languages)
{
    std::string out;
    for (std::size_t place = 0; place < languages.size(); ++place) {
        const double q = 1.0 - 0.1 * static_cast<double>(place);
        char weight[16];
        // One significant digit hides the binary rounding of q: place 0 prints "1", place 3 prints
        // "0.7".
        std::snprintf(weight, sizeof weight, "%0.1g", q);
        if (!out.empty())
            out += ", ";
        // The entry is added before the place is tested, so the one at 0.5 is included and at most
        // six languages are listed.
        out += withoutControls(languages[place]) + ";q=" + weight;
        if (place >= 5) // q has reached 0.5
            break;
    }
    return out;
}

std::string TZMGRequestText::userAgent(const vesk::Text &executable, const vesk::Text &bundleID,
                                       const vesk::Text &version, const host::DeviceProfile &profile)
{
    // Only a nil executable gives way to the bundle id; an empty one is used as it is.
    const vesk::Text &name = executable ? executable : bundleID;
    char scale[32];
    std::snprintf(scale, sizeof scale, "%0.2f", static_cast<double>(profile.scale));
    return withoutControls(vesk::textOrNull(name) + "/" + vesk::textOrNull(version) + " (" + profile.model +
                           "; iOS " + profile.systemVersion + "; Scale/" + scale + ")");
}
