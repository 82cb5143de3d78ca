#include "platform/PlatformJson.h"

#include <strings.h>

#include "http/HttpClient.h"
#include "text/JsonText.h"

namespace PlatformJson {

bool parse(const std::string &text, Json::Value &root)
{
    host::JsonReading reading;
    reading.strict = false;
    reading.maxDepth = kMaxDepth;
    // The stored missing orders carry receipts and are ours: they may be as long as any reply.
    reading.maxBytes = host::HttpClient::kMaxReplyBytes;
    return host::readJson(text, root, reading);
}

const Json::Value *findMember(const Json::Value &value, const char *name, bool ignoreCase)
{
    if (!value.isObject() || name == nullptr) {
        return nullptr;
    }
    if (const Json::Value *exact = value.find(name, name + std::char_traits<char>::length(name))) {
        return exact;
    }
    if (!ignoreCase) {
        return nullptr;
    }
    for (Json::Value::const_iterator it = value.begin(); it != value.end(); ++it) {
        const std::string key = it.name();
        // A key with a zero byte inside can never equal a C-string name.
        if (key.size() == std::char_traits<char>::length(name) && strcasecmp(key.c_str(), name) == 0) {
            return &*it;
        }
    }
    return nullptr;
}

std::string textMember(const Json::Value &value, const char *name, bool ignoreCase)
{
    const Json::Value *member = findMember(value, name, ignoreCase);
    return member != nullptr && member->isString() ? member->asString() : std::string();
}

int intMember(const Json::Value &value, const char *name, int fallback, bool ignoreCase)
{
    const Json::Value *member = findMember(value, name, ignoreCase);
    // isInt also accepts a whole-numbered double within range, which asInt then converts exactly.
    return member != nullptr && member->isInt() ? member->asInt() : fallback;
}

} // namespace PlatformJson
