#include "text/JsonText.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstring>
#include <memory>

namespace host {

void appendJsonEscaped(const char *text, std::size_t length, std::string &out)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
}

bool readJson(const char *text, std::size_t length, Json::Value &out, const JsonReading &how,
              std::string *error) noexcept
{
    std::string reason;
    // The parser throws when the nesting passes its stack limit, and any allocation may throw.
    try {
        if (text == nullptr) {
            reason = "no text";
        } else if (length > how.maxBytes) {
            reason = "longer than " + std::to_string(how.maxBytes) + " bytes";
        } else {
            Json::CharReaderBuilder builder;
            if (how.strict)
                Json::CharReaderBuilder::strictMode(&builder.settings_);
            builder["rejectDupKeys"] = how.rejectDuplicateKeys;
            // Comments are never kept on the values: a value handed on whole would carry them into
            // whatever the receiver writes from it.
            builder["collectComments"] = false;
            // The parser's stack holds the whole text's value too: level n is n + 1 deep in it.
            builder["stackLimit"] = how.maxDepth + 1;
            const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            std::string errors;
            if (reader->parse(text, text + length, &out, &errors))
                return true;
            // Only the position of the first error: the reader's messages may quote the text itself.
            reason = "not JSON";
            const std::string::size_type at = errors.find("Line ");
            if (at != std::string::npos)
                reason += " at " + errors.substr(at, errors.find('\n', at) - at);
        }
    } catch (const Json::Exception &e) {
        try {
            if (std::strstr(e.what(), "stackLimit"))
                reason = "nested deeper than " + std::to_string(how.maxDepth) + " levels";
            else
                reason = std::string("the JSON reader failed: ") + e.what();
        } catch (...) {
        }
    } catch (...) {
        try {
            reason = "the JSON reader failed (out of memory)";
        } catch (...) {
        }
    }
    out = Json::Value();
    if (error)
        error->swap(reason);
    return false;
}

} // namespace host
