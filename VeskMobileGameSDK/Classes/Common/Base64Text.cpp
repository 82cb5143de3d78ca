/*
 * Encodes a byte string into Base64 with one nettle call into a buffer sized beforehand; 4 bytes
 * give 8 characters, and empty input skips the call.
 */
#include "Common/Base64Text.h"

#include <nettle/base64.h>

#include <cstdint>

namespace vesk {

std::string base64Text(const std::string &bytes)
{
    std::string text(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    if (!bytes.empty()) {
        base64_encode_raw(reinterpret_cast<char *>(&text[0]), bytes.size(),
                          reinterpret_cast<const uint8_t *>(bytes.data()));
    }
    return text;
}

} // namespace vesk
