/*
 * Writes each byte as two digits, high half first, and reads them back; fromHex refuses whatever
 * toHex could not have written.
 */
#include "text/HexText.h"

namespace host {

std::string toHex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Unsigned, as a negative char shifted right would index before the table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> fromHex(const std::string &text)
{
    // An even length keeps text[i + 1] in range; empty text gives an empty string, not nullopt.
    if (text.size() % 2)
        return std::nullopt;
    const auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "af" gives 10 << 4 | 15, the byte 0xAF.
        out += static_cast<char>(high << 4 | low);
    }
    return out;
}

} // namespace host
