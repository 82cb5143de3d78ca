// Reading the JSON texts that cross the platform bridge (price lists, area answers) without trusting
// their shape: every read checks the type first, so a member of another type gives the default instead
// of the exception the JSON library would throw.
#pragma once

#include <string>

#include <json/value.h>

namespace PlatformJson {

constexpr unsigned kMaxDepth = 1000;

// Parses text leniently (comments and trailing commas allowed, text after the value ignored), at most
// kMaxDepth levels deep and host::HttpClient::kMaxReplyBytes long. False, with root null, for any
// text that does not read; never throws.
bool parse(const std::string &text, Json::Value &root);

// The member of that name, or null when value is not an object or has no such member. With ignoreCase,
// an exact match wins; otherwise the first member, in the object's order, whose name differs only in
// ASCII letter case.
const Json::Value *findMember(const Json::Value &value, const char *name, bool ignoreCase);

// The member's text; "" when it is missing or not a text.
std::string textMember(const Json::Value &value, const char *name, bool ignoreCase = false);
// The member's integer; fallback when it is missing or not a number with a 32-bit integer value.
int intMember(const Json::Value &value, const char *name, int fallback, bool ignoreCase = false);

} // namespace PlatformJson
