/*
 * Encrypts and decrypts byte strings under a key made from a text, and converts between bytes and
 * hexadecimal text. The overloads without a key use the default one: encryption sends the
 * two-argument result through hexText, while decryption first turns the text back into bytes and
 * then accepts the plain bytes only as UTF-8. Nothing is kept between calls, as each one builds
 * its own key schedule.
 */
#include "Common/TZMGDesUtil.h"

#include "Common/StringUtils.h"

#include <nettle/des.h>

#include <cstdint>

const char *const TZMGDesUtil::kDefaultKey = "pkel-wza";

namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

void setKey(des_ctx &context, const std::string &key)
{
    // The zero fill is what completes a short key: the loop overwrites only the bytes the key has.
    uint8_t bytes[DES_KEY_SIZE] = {};
    for (std::size_t i = 0; i < key.size() && i < DES_KEY_SIZE; ++i)
        bytes[i] = static_cast<uint8_t>(key[i]);
    // A weak key is reported but still scheduled; the platform's cipher takes weak keys as they are.
    des_set_key(&context, bytes);
}

uint8_t *bytesOf(std::string &text)
{
    return reinterpret_cast<uint8_t *>(&text[0]);
}

const uint8_t *bytesOf(const std::string &text)
{
    return reinterpret_cast<const uint8_t *>(text.data());
}

} // namespace

std::optional<std::string> TZMGDesUtil::DESEncrypt(const std::string &data, const std::string &key)
{
    des_ctx context;
    setKey(context, key);
    // Data that already ends on a block still gets a full block of padding, so the last byte tells
    // the pad length in every case: 5 bytes get three bytes of value 3, 8 bytes get eight of value
    // 8.
    const std::size_t pad = kBlock - data.size() % kBlock;
    std::string plain = data;
    plain.append(pad, static_cast<char>(pad));
    std::string cipher(plain.size(), '\0');
    des_encrypt(&context, plain.size(), bytesOf(cipher), bytesOf(plain));
    return cipher;
}

std::optional<std::string> TZMGDesUtil::DESDecrypt(const std::string &data, const std::string &key)
{
    // Comes before the cipher call, which takes whole blocks only, and before plain.back(), which
    // needs at least one byte.
    if (data.empty() || data.size() % kBlock != 0)
        return std::nullopt;
    des_ctx context;
    setKey(context, key);
    std::string plain(data.size(), '\0');
    des_decrypt(&context, data.size(), bytesOf(plain), bytesOf(data));
    const std::size_t pad = static_cast<unsigned char>(plain.back());
    // The upper bound also keeps the subtraction below from wrapping, since the plain text holds
    // at least one block.
    if (pad < 1 || pad > kBlock)
        return std::nullopt;
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i) {
        if (static_cast<unsigned char>(plain[i]) != pad)
            return std::nullopt;
    }
    plain.resize(plain.size() - pad);
    return plain;
}

std::string TZMGDesUtil::DESEncrypt(const std::string &text)
{
    const std::optional<std::string> cipher = DESEncrypt(text, kDefaultKey);
    return cipher ? hexText(*cipher, false) : std::string();
}

vesk::Text TZMGDesUtil::DESDecrypt(const vesk::Text &hex)
{
    const std::optional<std::string> plain = DESDecrypt(dataConvertFromDataString(hex), kDefaultKey);
    // Bytes can pass the padding check and still be no text, so the encoding is checked
    // separately.
    if (!plain || !StringUtils::isUtf8(*plain))
        return std::nullopt;
    return plain;
}

unsigned TZMGDesUtil::hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    // Unsigned arithmetic: a character below 'a' wraps instead of overflowing; only the low bits count.
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - static_cast<unsigned>('a') + 10u;
}

std::string TZMGDesUtil::dataConvertFromDataString(const vesk::Text &hex)
{
    std::string bytes;
    if (!hex)
        return bytes;
    // An odd last character has no partner: it is dropped rather than paired with what lies past the end.
    const std::size_t pairs = hex->size() / 2;
    bytes.reserve(pairs);
    for (std::size_t i = 0; i < pairs; ++i) {
        const unsigned value = hexDigitValue((*hex)[2 * i]) * 16u + hexDigitValue((*hex)[2 * i + 1]);
        // The mask drops the high bits that characters outside the digits leave behind: "G" reads
        // as 71 - 97 + 10 = -16 in wrapped form, so "1G" becomes 16 - 16 = 0.
        bytes += static_cast<char>(static_cast<unsigned char>(value & 0xffu));
    }
    return bytes;
}

std::string TZMGDesUtil::hexText(const std::string &bytes, bool upperCase)
{
    const char *digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // Without the unsigned copy a byte above 127 could shift to a negative index. 0xAF picks
        // digits 10 and 15.
        const unsigned char b = static_cast<unsigned char>(c);
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string TZMGDesUtil::stringByReplacingSpacesAndBracketsFromData(const std::optional<std::string> &data)
{
    return data ? hexText(*data, false) : std::string();
}
