// DES with the SDK's default key, and the hexadecimal texts it travels in. The login record, passwords
// and card numbers are encrypted with it. Data is held in std::string as bytes. Any thread.
#pragma once

#include "Common/VeskText.h"

#include <optional>
#include <string>

class TZMGDesUtil
{
public:
    static const char *const kDefaultKey; // "pkel-wza"

    // Lower-case hexadecimal text of the text's bytes encrypted under the default key; "" when the
    // encryption gives nothing.
    static std::string DESEncrypt(const std::string &text);
    // The text that the hexadecimal text encrypts under the default key; nil when the bytes are not whole
    // blocks, the padding is wrong or the plain bytes are no UTF-8.
    static vesk::Text DESDecrypt(const vesk::Text &hex);

    // Single DES, ECB, PKCS #7 padding. The key is the first 8 bytes of `key`, filled up with zero bytes.
    // Encryption always adds 1 to 8 padding bytes. Decryption gives nil for data that is empty, not whole
    // blocks, or not padded as encryption pads.
    static std::optional<std::string> DESEncrypt(const std::string &data, const std::string &key);
    static std::optional<std::string> DESDecrypt(const std::string &data, const std::string &key);

    // The bytes of a hexadecimal text, two characters a byte (high half first). "0"-"9" and "A"-"F" read
    // as digits, anything else as (code - 'a' + 10), so "a"-"f" read as digits too; characters are not
    // validated. A trailing single character is dropped. Nil gives no bytes.
    static std::string dataConvertFromDataString(const vesk::Text &hex);
    // The bytes as lower-case hexadecimal pairs, no separators; nil gives "".
    static std::string stringByReplacingSpacesAndBracketsFromData(const std::optional<std::string> &data);

    // Shared by the converters: one hexadecimal character's value by the rule above.
    static unsigned hexDigitValue(char c);
    static std::string hexText(const std::string &bytes, bool upperCase);
};
