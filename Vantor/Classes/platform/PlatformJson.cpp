#include "platform/PlatformJson.h"

#include <memory>
#include <strings.h>

#include <json/reader.h>

namespace PlatformJson {

bool parse(const std::string &text, Json::Value &root)
{
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Comments are skipped, not kept on the values: a value handed on whole would otherwise carry them
    // into whatever the receiver writes from it.
    builder["collectComments"] = false;
    builder["stackLimit"] = 1000;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &root, &errors)) {
            return true;
        }
    } catch (const std::exception &) {
        // The reader throws when the nesting limit is passed; that text does not parse either.
    }
    root = Json::Value();
    return false;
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
