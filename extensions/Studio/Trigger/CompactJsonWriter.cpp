/*
 * Turns a rapidjson value tree into compact text by appending to one output string that is passed
 * down the recursion. The walk picks its action from each value's type: strings and member names
 * share one quoting path, numbers go through one formatter, and arrays and objects call the walk
 * again for what they hold, so call depth follows the nesting of the data.
 */
#include "Studio/Trigger/CompactJsonWriter.h"

#include "text/JsonText.h"

#include <cinttypes>
#include <cstdio>

namespace tern2d {
namespace extension {

namespace {

void writeString(const char *text, rapidjson::SizeType length, std::string &out)
{
    out += '"';
    host::appendJsonEscaped(text, length, out);
    out += '"';
}

void writeNumber(const rapidjson::Value &value, std::string &out)
{
    // The integer tests come first so that whole numbers keep all their digits; "%g" would turn
    // 1234567 into 1.23457e+06. The unsigned branch is reached only by values above the signed
    // 64-bit maximum.
    char buffer[64];
    if (value.IsInt64()) {
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value.GetInt64());
    } else if (value.IsUint64()) {
        std::snprintf(buffer, sizeof buffer, "%" PRIu64, value.GetUint64());
    } else {
        std::snprintf(buffer, sizeof buffer, "%g", value.GetDouble());
    }
    out += buffer;
}

void write(const rapidjson::Value &value, std::string &out)
{
    switch (value.GetType()) {
    case rapidjson::kNullType: out += "null"; break;
    case rapidjson::kFalseType: out += "false"; break;
    case rapidjson::kTrueType: out += "true"; break;
    case rapidjson::kStringType: writeString(value.GetString(), value.GetStringLength(), out); break;
    case rapidjson::kNumberType: writeNumber(value, out); break;
    case rapidjson::kArrayType: {
        out += '[';
        // The comma goes before every element but the first, so an empty array gives "[]" and no
        // trailing comma can appear.
        bool first = true;
        for (const rapidjson::Value &element : value.GetArray()) {
            if (!first) {
                out += ',';
            }
            first = false;
            write(element, out);
        }
        out += ']';
        break;
    }
    case rapidjson::kObjectType: {
        out += '{';
        bool first = true;
        for (const auto &member : value.GetObject()) {
            if (!first) {
                out += ',';
            }
            first = false;
            writeString(member.name.GetString(), member.name.GetStringLength(), out);
            out += ':';
            write(member.value, out);
        }
        out += '}';
        break;
    }
    }
}

} // namespace

std::string writeCompactJson(const rapidjson::Value &value)
{
    std::string out;
    write(value, out);
    return out;
}

} // namespace extension
} // namespace tern2d
