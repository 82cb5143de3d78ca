/*
 * Splits a receipt at its dots, matches version, order and price against the caller's values, then
 * recomputes the signature over the text before the last dot.
 */
#include "ReceiptVerifier.h"

#include "sdk/PayService.h"
#include "text/HexText.h"

#include <optional>
#include <vector>

namespace devserver {

namespace {

// Empty pieces are kept: "a..b" gives "a", "", "b", and empty text gives one empty part.
std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

bool verifyReceipt(const std::string &receipt, const std::string &orderNumber, int64_t priceFen)
{
    const std::vector<std::string> parts = split(receipt, '.');
    if (parts.size() != 5 || parts[0] != host::PayService::kReceiptVersion)
        return false;
    const std::optional<std::string> order = host::fromHex(parts[1]);
    // The price is compared as text, so "0600" does not match 600.
    if (!order || *order != orderNumber || parts[2] != std::to_string(priceFen))
        return false;
    // Exactly five parts make parts[4] the tail, so this drops it and its dot.
    const std::string expected =
        host::PayService::receiptSignature(receipt.substr(0, receipt.size() - parts[4].size() - 1));
    // Equal lengths keep the index into parts[4] in range below.
    if (parts[4].size() != expected.size())
        return false;
    // Compared whole, whatever differs first.
    unsigned char difference = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>(parts[4][i] ^ expected[i]);
    return difference == 0;
}

} // namespace devserver
