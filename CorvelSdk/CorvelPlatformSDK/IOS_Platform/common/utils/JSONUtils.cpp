#include "common/utils/JSONUtils.h"

#include "common/utils/PlatformException.h"
#include "common/utils/Utf8.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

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
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    // Repeated keys are taken, the last one winning, as the platform's reader does.
    builder.settings_["rejectDupKeys"] = false;
    // Deep nesting from a hostile reply must not exhaust the stack.
    builder.settings_["stackLimit"] = 256;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    const char *begin = text->data();
    try {
        if (!reader->parse(begin, begin + text->size(), &value, &errors))
            jsonError();
    } catch (const Json::Exception &) {
        jsonError();
    }
    if (!value.isObject() && !value.isArray())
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
