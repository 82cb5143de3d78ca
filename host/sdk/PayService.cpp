/*
 * Takes one payment at a time from order to answer: pay checks the order, opens a PaySheet and
 * remembers it weakly, and the player's tap on it runs the completion, with a newly signed receipt
 * when paid. No order or receipt is stored, so the closure given to the sheet carries everything
 * the answer needs.
 */
#include "sdk/PayService.h"

#include "text/HexText.h"

#include <nettle/hmac.h>

#include <cinttypes>
#include <cstdio>
#include <random>

namespace host {

namespace {

// The key the service signs its receipts with (receiptSignature), here and nowhere else.
const char kSigningKey[] = "vantor-pay-service-signing-key-1";

} // namespace

PayService &PayService::shared()
{
    static PayService service;
    return service;
}

bool PayService::pay(const Order &order, Completion completion)
{
    if (order.number.empty() || order.priceFen <= 0) {
        std::fprintf(stderr, "host: pay service: an order needs a number and a price above 0; nothing is shown\n");
        return false;
    }
    if (sheet()) {
        std::fprintf(stderr, "host: pay service: a payment is already open; order %s is not shown\n",
                     order.number.c_str());
        return false;
    }
    // Copied because `order` is only a reference, while the answer comes in a later tap, after pay
    // has returned.
    const std::string number = order.number;
    const int64_t price = order.priceFen;
    std::shared_ptr<PaySheet> sheet =
        PaySheet::create(order.productName, order.priceFen, [number, price, completion](bool paid) {
            // Answered in the tap itself: a paid order reaches the app before anything else can end it.
            if (!completion)
                return;
            if (paid)
                completion(Outcome::Paid, makeReceipt(number, price));
            else
                completion(Outcome::Cancelled, std::string());
        });
    if (!sheet->show())
        return false;
    // Set only once the sheet is up, so a failed show leaves nothing behind and its completion
    // never runs.
    m_sheet = sheet;
    return true;
}

std::shared_ptr<PaySheet> PayService::sheet() const
{
    std::shared_ptr<PaySheet> shown = m_sheet.lock();
    // Someone may still hold a dismissed sheet, so being alive is not enough. PaySheet leaves the
    // window before it answers, which lets a completion start the next payment at once.
    return shown && shown->isVisible() ? shown : nullptr;
}

std::string PayService::makeReceipt(const std::string &orderNumber, int64_t priceFen)
{
    std::random_device random;
    // The shift leaves the low 32 bits zero, so the XOR simply places the second draw there.
    const uint64_t serial = (static_cast<uint64_t>(random()) << 32) ^ random();
    char serialText[17];
    std::snprintf(serialText, sizeof serialText, "%016" PRIx64, serial);
    // Hexadecimal keeps a "." inside an order number from looking like a separator: order "A.1" at
    // 600 fen begins "vpay1.412e31.600.".
    const std::string signedPart =
        std::string(kReceiptVersion) + "." + toHex(orderNumber) + "." + std::to_string(priceFen) + "." + serialText;
    return signedPart + "." + receiptSignature(signedPart);
}

std::string PayService::receiptSignature(const std::string &signedPart)
{
    hmac_sha256_ctx context;
    hmac_sha256_set_key(&context, sizeof kSigningKey - 1, reinterpret_cast<const uint8_t *>(kSigningKey));
    hmac_sha256_update(&context, signedPart.size(), reinterpret_cast<const uint8_t *>(signedPart.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    hmac_sha256_digest(&context, sizeof digest, digest);
    return toHex(std::string(reinterpret_cast<const char *>(digest), sizeof digest));
}

} // namespace host
