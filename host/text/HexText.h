// Bytes as lower-case hexadecimal text and back, for files and texts that must hold any bytes.
#pragma once

#include <optional>
#include <string>

namespace host {

// Two lower-case digits a byte.
std::string toHex(const std::string &bytes);
// The bytes of such a text; nothing for an odd length or a character that is not a lower-case digit.
std::optional<std::string> fromHex(const std::string &text);

} // namespace host
