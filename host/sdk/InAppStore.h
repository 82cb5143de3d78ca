// The in-app purchase store, simulated: whether payments are allowed, the products it sells, and the
// outcome of each payment (receipt bytes or an error), all configured by the run or a test. Product
// requests and payments answer through callbacks posted to the main queue, as the store answers its
// observer. As the phone's store does, it asks before it charges: a payment for a product it sells shows
// its confirmation sheet over the window (the product's title and price, pay and cancel), and only pay
// charges; cancel fails the payment with kCancelledError. A paid transaction stays unfinished until the
// app finishes it; the transactions, finished or not, are kept in <home>Library/InAppStore.transactions
// (mode 0600, written atomically), so a restarted app on the same home finds the ones it had not
// finished. A sheet still up when the app ends has charged nothing.
//
// Main thread. Receipts never reach the log.
#pragma once

#include "sdk/PaySheet.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace host {

class InAppStore
{
public:
    struct Product
    {
        std::string identifier;
        std::string title;
        std::string price; // as the store shows it, e.g. "6.00"
    };

    struct Transaction
    {
        std::string identifier; // "1000000001", ... in purchase order
        std::string productIdentifier;
        std::string receipt; // the receipt bytes
        bool finished = false;
    };

    // What the next payments give: receipt bytes, or the error text when it is set.
    struct PaymentOutcome
    {
        std::string receipt;
        std::string error;
    };

    using ProductsCallback = std::function<void(const std::vector<Product> &products,
                                                const std::vector<std::string> &invalidIdentifiers,
                                                const std::optional<std::string> &error)>;
    using PaymentCallback =
        std::function<void(const std::optional<Transaction> &transaction, const std::optional<std::string> &error)>;

    static constexpr const char *kFileName = "InAppStore.transactions";
    static constexpr const char *kUnknownProductError = "The product is not available in the store.";
    static constexpr const char *kCancelledError = "The payment was cancelled.";
    static constexpr const char *kBusyError = "Another payment is waiting for confirmation.";
    static constexpr const char *kSheetTitle = "Confirm your in-app purchase";

    static InAppStore &shared();

    bool canMakePayments() const { return m_canMakePayments; }
    // Products known for `identifiers`, the identifiers the store does not sell, or the configured
    // request error; the callback runs on the main queue.
    void requestProducts(const std::set<std::string> &identifiers, ProductsCallback callback);
    // Buys one of `productIdentifier`. A product the store does not sell fails the payment at once, and
    // so does a payment asked for while another one's sheet is up (kBusyError). Otherwise the sheet asks;
    // on pay, a configured error fails the payment, or a new unfinished transaction carries the
    // configured receipt; on cancel, the payment fails with kCancelledError.
    void addPayment(const std::string &productIdentifier, PaymentCallback callback);
    // The confirmation sheet now up on the window, or null.
    std::shared_ptr<PaySheet> sheet() const;
    // Marks the transaction finished; false for an unknown or already finished one.
    bool finishTransaction(const std::string &transactionIdentifier);

    // Every transaction made on this home, in purchase order.
    std::vector<Transaction> transactions() const;
    std::vector<Transaction> unfinishedTransactions() const;
    // Product identifiers of every payment asked for in this process, paid or not.
    const std::vector<std::string> &paymentRequests() const { return m_paymentRequests; }

    // Configuration, by the run or a test.
    void setCanMakePayments(bool allowed) { m_canMakePayments = allowed; }
    void addProduct(const Product &product) { m_products[product.identifier] = product; }
    // A non-empty text fails every product request with it.
    void setProductRequestError(const std::string &error) { m_productError = error; }
    void setPaymentOutcome(const PaymentOutcome &outcome) { m_outcome = outcome; }
    // Whether payments wait for the sheet's answer (the default). A test that is not about the sheet
    // turns it off: every payment is then confirmed as it is asked for.
    void setAsksBeforeCharging(bool asks) { m_asksBeforeCharging = asks; }
    // Forgets the configuration and this process's requests (not the transactions on disk).
    void resetForTesting();

private:
    InAppStore() = default;
    std::string path() const;
    std::vector<Transaction> load() const;
    bool store(const std::vector<Transaction> &transactions) const;
    // The payment once confirmed: the transaction made, or the error.
    void charge(const std::string &productIdentifier, PaymentCallback callback);

    bool m_canMakePayments = true;
    std::map<std::string, Product> m_products;
    std::string m_productError;
    PaymentOutcome m_outcome;
    bool m_asksBeforeCharging = true;
    std::vector<std::string> m_paymentRequests;
    std::weak_ptr<PaySheet> m_sheet;
};

} // namespace host
