#pragma once

#include <json/value.h>

#include <optional>
#include <string>

// Helpers that publisher-gateway tests share. They call nettle directly, so a test checks the SDK's
// own codecs against an independent implementation.
namespace testsupport {

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(const std::string& bytes);

// The gateway's sign: digits 8 to 23 (zero-based) of md5Hex(appKey + secret + text).
std::string gatewaySign(const std::string& appKey, const std::string& secret, const std::string& text);

// Percent-decodes every "%XX" ("+" stays "+"); nullopt when a "%" is not followed by two hex digits.
std::optional<std::string> percentDecode(const std::string& text);

// DES-ECB with PKCS #7 padding under the SDK's default key "pkel-wza". nullopt for text that is not
// hexadecimal, not whole blocks, or whose padding is wrong.
std::optional<std::string> desDecryptHex(const std::string& hex);

// The inner text of a login verification record's "data": {"validateInfo":"<hex>"} decrypted.
std::optional<std::string> innerOfRecord(const std::string& data);

// Strict JSON: one object and nothing after it, else nullopt.
std::optional<Json::Value> parseJsonObject(const std::string& text);

// "http://127.0.0.1:<port>" of a port that was bound and released, so connecting is refused.
std::string closedPortUrl();

} // namespace testsupport
