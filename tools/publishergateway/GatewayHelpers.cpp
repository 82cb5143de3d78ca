/*
 * Converts between the text forms that the gateway's requests and answers use: hexadecimal,
 * percent escapes, Base64, DES blocks, JSON, dates and amounts. The functions keep no state apart
 * from the fixed key that both DES directions share. Encoders return their text directly, while
 * decoders and parsers return nullopt for malformed input, so that a caller can turn it into a
 * refusal. innerOfRecord() chains two of them, the strict JSON parse and then the DES decryption.
 */
#include "GatewayHelpers.h"

#include "text/HexText.h"

#include <json/json.h>
#include <nettle/base64.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <cstdint>
#include <ctime>
#include <memory>

namespace publishergateway {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string localTimeText()
{
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string yuanText(int64_t fen)
{
    // 605 fen gives the cents "5", which needs the extra zero to read "6.05" and not "6.5".
    const std::string cents = std::to_string(fen % 100);
    return std::to_string(fen / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

std::optional<int> positiveNumber(const std::string& text)
{
    // At most six digits keep std::stoi from overflowing, and the digits-only test shuts out a
    // leading sign or space, which it would accept.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int value = std::stoi(text);
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

std::string textMember(const Json::Value& object, const char* name)
{
    // The const operator[] of jsoncpp yields a null value for an absent name and adds nothing; it
    // needs an object or null to look in.
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : std::string();
}

std::string compactJson(const Json::Value& value)
{
    Json::StreamWriterBuilder writer;
    // No indentation means no line breaks either, so an object's "{" is directly followed by its
    // first member; the order query inserts text at that place.
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

std::string md5Hex(const std::string& bytes)
{
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&ctx, sizeof digest, digest);
    return host::toHex(std::string(reinterpret_cast<const char*>(digest), sizeof digest));
}

std::string gatewaySign(const std::string& appKey, const std::string& secret, const std::string& text)
{
    return md5Hex(appKey + secret + text).substr(8, 16);
}

std::string base64Encode(const std::string& bytes)
{
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(reinterpret_cast<char*>(&out[0]), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

std::optional<std::string> percentDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Two more characters must follow: in "%4" i + 2 equals the size and the text is refused,
        // while "%41" passes and gives "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hexValue(text[i + 1]);
        int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

namespace {

const uint8_t kDesKey[DES_KEY_SIZE] = {'p', 'k', 'e', 'l', '-', 'w', 'z', 'a'};

} // namespace

std::string desEncryptHex(const std::string& text)
{
    std::string plain = text;
    // The pad is 1 to 8 bytes, each holding the count: 5 bytes of text get three 0x03, and 8 bytes
    // get a whole further block of 0x08, so decryption finds a pad to remove in either case.
    const std::size_t pad = DES_BLOCK_SIZE - plain.size() % DES_BLOCK_SIZE;
    plain.append(pad, static_cast<char>(pad));
    des_ctx ctx;
    des_set_key(&ctx, kDesKey);
    std::string cipher(plain.size(), '\0');
    des_encrypt(&ctx, plain.size(), reinterpret_cast<uint8_t*>(&cipher[0]), reinterpret_cast<const uint8_t*>(plain.data()));
    return host::toHex(cipher);
}

std::optional<std::string> desDecryptHex(const std::string& hex)
{
    if (hex.empty() || hex.size() % (2 * DES_BLOCK_SIZE) != 0)
        return std::nullopt;
    std::string cipher;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexValue(hex[i]);
        int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        cipher += static_cast<char>(hi * 16 + lo);
    }
    des_ctx ctx;
    if (!des_set_key(&ctx, kDesKey))
        return std::nullopt;
    std::string plain(cipher.size(), '\0');
    des_decrypt(&ctx, cipher.size(), reinterpret_cast<uint8_t*>(&plain[0]),
                reinterpret_cast<const uint8_t*>(cipher.data()));
    unsigned pad = static_cast<unsigned char>(plain.back());
    // A pad above 8 could exceed the plain text, and the unsigned start index below would wrap
    // around.
    if (pad < 1 || pad > DES_BLOCK_SIZE)
        return std::nullopt;
    for (std::size_t i = plain.size() - pad; i < plain.size(); ++i)
        if (static_cast<unsigned char>(plain[i]) != pad)
            return std::nullopt;
    plain.resize(plain.size() - pad);
    return plain;
}

std::optional<Json::Value> parseJsonObject(const std::string& text)
{
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // Strict mode still accepts an array at the root, hence the isObject() test.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
        return std::nullopt;
    return root;
}

std::optional<std::string> innerOfRecord(const std::string& data)
{
    const std::optional<Json::Value> root = parseJsonObject(data);
    if (!root)
        return std::nullopt;
    const Json::Value& info = (*root)["validateInfo"];
    if (!info.isString())
        return std::nullopt;
    return desDecryptHex(info.asString());
}

} // namespace publishergateway
