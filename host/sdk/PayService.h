// The payment service a build names as its payment delegate, simulated. The app hands it an order (its
// number, the product's name and the price in whole fen); the service shows its own sheet over the app,
// and the player pays or cancels there. A payment answers with a receipt of the service's own form,
// "vpay1.<order in hex>.<fen>.<serial>.<signature>", signed with HMAC-SHA256 under the service's key. The
// key is held here alone: the developer server's check of receipts (tools/devserver/ReceiptVerifier.h)
// signs with receiptSignature too. A cancel answers with nothing paid. A sheet still up when the app ends
// answers nothing: nothing was paid.
//
// Main thread. Receipts never reach the log.
#pragma once

#include "sdk/PaySheet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

class PayService
{
public:
    struct Order
    {
        std::string number;
        std::string productName;
        int64_t priceFen = 0;
    };

    enum class Outcome
    {
        Paid,
        Cancelled,
    };

    // The receipt is empty unless paid. Runs on the main thread, in the tap that answered the sheet.
    using Completion = std::function<void(Outcome outcome, const std::string &receipt)>;

    static PayService &shared();

    // Shows the sheet for the order. False, with a line on standard error and no sheet, when a sheet is
    // up already or the order has no number or no positive price: the completion then never runs.
    bool pay(const Order &order, Completion completion);

    // The sheet now up on the window, or null.
    std::shared_ptr<PaySheet> sheet() const;

    // The first part of every receipt, its form's version.
    static constexpr const char *kReceiptVersion = "vpay1";
    // A signed receipt for a payment of `priceFen` for the order (what a payment answers).
    static std::string makeReceipt(const std::string &orderNumber, int64_t priceFen);
    // The signature a receipt carries after its signed part (everything before its last "."): HMAC-SHA256
    // under the service's key, in lower-case hexadecimal.
    static std::string receiptSignature(const std::string &signedPart);

private:
    PayService() = default;
    std::weak_ptr<PaySheet> m_sheet;
};

} // namespace host
