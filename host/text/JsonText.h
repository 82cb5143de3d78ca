// Writing texts into JSON by hand, where a JSON library's writer would reorder or reformat.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Appends the bytes escaped for the inside of a JSON string: '"', '\' and the control characters
// (below 0x20, as \b \f \n \r \t or \u00XX with upper-case digits); every other byte, UTF-8 included,
// passes through unchanged.
void appendJsonEscaped(const char *text, std::size_t length, std::string &out);

inline void appendJsonEscaped(const std::string &text, std::string &out)
{
    appendJsonEscaped(text.data(), text.size(), out);
}

} // namespace host
