#include "common/utils/JSONUtils.h"

#include "common/utils/PlatformException.h"
#include "common/utils/Utf8.h"

#include "text/JsonText.h"

#include <json/writer.h>

namespace {

[[noreturn]] void jsonError()
{
    throw PlatformException(PlatformException::kJsonError, PlatformException::kJsonError);
}

} // namespace

Json::Value JSONUtils::buildWithString(const CVText &text)
{
    if (!text)
        return Json::Value();
    if (!CVIsValidUtf8(*text))
        jsonError();
    // Strict JSON, repeated keys taken with the last one winning, as the platform's reader does; too
    // deep or too long (host::JsonReading's limits) is as malformed as a syntax error.
    Json::Value value;
    if (!host::readJson(*text, value) || (!value.isObject() && !value.isArray()))
        jsonError();
    return value;
}

CVText JSONUtils::fromJSONWithObject(const Json::Value &object)
{
    if (object.isNull())
        return std::nullopt;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    const std::string text = Json::writeString(builder, object);
    if (text.empty())
        return std::nullopt;
    return text;
}

Json::Value JSONUtils::getObjectForKey(const std::string &key, const Json::Value &dictionary)
{
    if (!dictionary.isObject())
        return Json::Value();
    const Json::Value &text = dictionary[key];
    if (!text.isString())
        return Json::Value();
    return buildWithString(text.asString());
}
