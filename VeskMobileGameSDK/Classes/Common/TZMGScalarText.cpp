/*
 * Reads JSON scalars as text or as 32-bit integers, choosing by the type the JSON value has.
 * Numbers and the leading digits of texts both end in saturate, so the same limits hold for
 * either. numberStart handles the blanks and the sign, and TZMGAmount reads its amounts through it
 * too.
 */
#include "Common/TZMGScalarText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vesk {

namespace {

int32_t saturate(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it, as it
    // is for values out of range.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value); // truncates toward zero
}

int32_t leadingInteger(const std::string &text)
{
    bool negative = false;
    std::size_t at = numberStart(text, negative);
    int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Clamping at every digit keeps the product within 64 bits however long the text is. The
        // cap is one above the largest positive result, so "-2147483648" still comes out exactly
        // and "2147483648" saturates to 2147483647.
        if (magnitude > 2147483648LL)
            magnitude = 2147483648LL; // enough to saturate either way
    }
    return saturate(static_cast<double>(negative ? -magnitude : magnitude));
}

} // namespace

std::size_t numberStart(const std::string &text, bool &negative)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
        ++at;
    negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    return at;
}

std::string shortestNumberText(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

Text scalarText(const Json::Value &value)
{
    switch (value.type()) {
    case Json::stringValue: return value.asString();
    case Json::intValue: return std::to_string(value.asLargestInt());
    case Json::uintValue: return std::to_string(value.asLargestUInt());
    case Json::realValue: return shortestNumberText(value.asDouble());
    case Json::booleanValue: return std::string(value.asBool() ? "true" : "false");
    default: return std::nullopt;
    }
}

int32_t int32Value(const Json::Value &value)
{
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: return saturate(value.asDouble());
    case Json::booleanValue: return value.asBool() ? 1 : 0;
    case Json::stringValue: return leadingInteger(value.asString());
    default: return 0;
    }
}

} // namespace vesk
