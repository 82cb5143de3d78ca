// Reading the analytics services' JSON replies as the platform reads them.
#pragma once

#include <json/json.h>

#include <string>

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(const std::string &text);
// The body as one JSON object: valid UTF-8, strict JSON, nothing after it, within host::readJson's depth
// and length limits. False otherwise; never throws.
bool parseJsonObject(const std::string &body, Json::Value &out);
// A member read as an integer the way the services' numbers and texts read: a number truncated, a
// boolean 0 or 1, a text by its leading decimal integer; anything else 0.
long long integerOf(const Json::Value &value);
