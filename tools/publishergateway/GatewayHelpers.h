#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

// Helpers the publisher-gateway stand-in and its tests share. They call nettle directly, so a test
// checks the SDK's own codecs against an independent implementation.
namespace publishergateway {

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(const std::string& bytes);

// The gateway's sign: digits 8 to 23 (zero-based) of md5Hex(appKey + secret + text).
std::string gatewaySign(const std::string& appKey, const std::string& secret, const std::string& text);

// Standard Base64 of the bytes, with padding (as receipts travel).
std::string base64Encode(const std::string& bytes);

// Percent-decodes every "%XX" ("+" stays "+"); nullopt when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecode(const std::string& text);

// DES-ECB with PKCS #7 padding under the SDK's default key "pkel-wza". nullopt for text that is not
// hexadecimal, not whole blocks, or whose padding is wrong.
std::optional<std::string> desDecryptHex(const std::string& hex);

// The SDK's password form: DES-ECB with PKCS #7 padding under "pkel-wza", lower-case hexadecimal.
std::string desEncryptHex(const std::string& text);

// The inner text of a login verification record's "data": {"validateInfo":"<hex>"} decrypted.
std::optional<std::string> innerOfRecord(const std::string& data);

// The local time now as "yyyy-MM-dd HH:mm:ss", the gateway's date form.
std::string localTimeText();

// Whole fen as yuan with two decimals: 600 -> "6.00", 1250 -> "12.50".
std::string yuanText(int64_t fen);

// A positive decimal count of at most 6 digits, as "page_no" and "page_size" must be; else nullopt.
std::optional<int> positiveNumber(const std::string& text);

// The member `name` of a JSON object when it is a text; "" when absent or of another type.
std::string textMember(const Json::Value& object, const char* name);

// Compact JSON text, UTF-8 as it is (no \u escapes).
std::string compactJson(const Json::Value& value);

// Strict JSON: one object and nothing after it, else nullopt.
std::optional<Json::Value> parseJsonObject(const std::string& text);

} // namespace publishergateway
