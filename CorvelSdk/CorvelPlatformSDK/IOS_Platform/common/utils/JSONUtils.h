// JSON text to values and back (JsonCpp). Text that is not JSON raises the "json error" exception.
#pragma once

#include "common/utils/CVLog.h"

#include <json/value.h>

class JSONUtils
{
public:
    // The parsed value of a JSON text whose top level is an object or an array; the null value for a
    // null text. Anything else (malformed text, a bare number or string at the top, invalid UTF-8)
    // raises PlatformException "json error".
    static Json::Value buildWithString(const CVText &text);
    // The value as pretty-printed JSON text; null when it cannot be made (a null value) or is empty.
    static CVText fromJSONWithObject(const Json::Value &object);
    // buildWithString of the text under `key` of `dictionary` (null when there is no text there).
    static Json::Value getObjectForKey(const std::string &key, const Json::Value &dictionary);
};
