// JSON texts: written by hand where a JSON library's writer would reorder or reformat, and read from
// outside the process (a server's reply, a list or journal on disk) without letting any text throw.
#pragma once

#include <cstddef>
#include <string>

namespace Json {
class Value;
}

namespace host {

// Appends the bytes escaped for the inside of a JSON string: '"', '\' and the control characters
// (below 0x20, as \b \f \n \r \t or \u00XX with upper-case digits); every other byte, UTF-8 included,
// passes through unchanged.
void appendJsonEscaped(const char *text, std::size_t length, std::string &out);

inline void appendJsonEscaped(const std::string &text, std::string &out)
{
    appendJsonEscaped(text.data(), text.size(), out);
}

// How a JSON text from outside is read.
struct JsonReading
{
    // Nesting that no reply or stored list of ours comes near; far below what would strain a stack.
    static constexpr unsigned kDefaultMaxDepth = 256;
    // Every reply we read is a few kilobytes. The cap is there because parsed values cost far more than
    // their text: 10 MB of "[0,0,..." takes close to 500 MB as values.
    static constexpr std::size_t kDefaultMaxBytes = 1024u * 1024u;

    // Strict: the JSON library's strict reading (one value and nothing after it, no trailing commas, no
    // comment before a value). Otherwise its lenient one (comments and trailing commas allowed, text
    // after the value ignored).
    bool strict = true;
    // A name repeated within one object refuses the text; otherwise the last of equal names counts.
    bool rejectDuplicateKeys = false;
    // A value nested deeper than this refuses the text. The whole text's value is level 0; a member or
    // an element is one level below its object or array.
    unsigned maxDepth = kDefaultMaxDepth;
    // A longer text is refused before it is parsed.
    std::size_t maxBytes = kDefaultMaxBytes;
};

// Reads a JSON text that came from outside into `out`. Never throws: a text that does not parse, nests
// too deep, is too long, or makes the parser throw in any other way answers false, with `out` null and
// the reason in `error` when one is given (the reason never quotes the text). Any thread.
bool readJson(const char *text, std::size_t length, Json::Value &out, const JsonReading &how = JsonReading(),
              std::string *error = nullptr) noexcept;

inline bool readJson(const std::string &text, Json::Value &out, const JsonReading &how = JsonReading(),
                     std::string *error = nullptr) noexcept
{
    return readJson(text.data(), text.size(), out, how, error);
}

} // namespace host
