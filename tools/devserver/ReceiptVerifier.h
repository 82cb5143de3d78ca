// The developer server's check of the simulated payment service's receipts
// ("vpay1.<order in hex>.<fen>.<serial>.<signature>", host/sdk/PayService.h). The service signs what it
// reports; the server recomputes the signature with the service's own receiptSignature, so the key stays
// in the service alone.
#pragma once

#include <cstdint>
#include <string>

namespace devserver {

// Whether the receipt is one of the service's, intact, for this order and this amount.
bool verifyReceipt(const std::string &receipt, const std::string &orderNumber, int64_t priceFen);

} // namespace devserver
