// Plain readings of the JSON scalars gateway answers carry where a field is declared as text or as a
// 32-bit integer: the mapping keeps values as the JSON types them, readers convert here. Any thread.
#pragma once

#include "Common/VeskText.h"

#include <json/value.h>

#include <cstdint>
#include <string>

namespace vesk {

// The shortest decimal text that reads back as the same double: 6.8 gives "6.8", 1e21 "1e+21".
std::string shortestNumberText(double value);

// A text as it is; an integer in decimal; any other number through shortestNumberText; a flag as
// "true" or "false"; nil for null, arrays and objects.
Text scalarText(const Json::Value &value);

// A 32-bit integer field as the platform's key-value filling reads it: a number truncated toward zero,
// a text's leading integer (leading blanks skipped, "abc" is 0), a flag 1 or 0, anything else 0. Values
// beyond the 32-bit range saturate.
int32_t int32Value(const Json::Value &value);

// Where a number read as the platform reads one starts: past leading blanks and an optional sign,
// which sets `negative`.
std::size_t numberStart(const std::string &text, bool &negative);

} // namespace vesk
