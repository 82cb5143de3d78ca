/*
 * Simulates a purchase store whose transactions live in a file, while products, configured
 * outcomes and the current sheet live in memory. A payment goes from addPayment through the sheet,
 * if asking is on, to charge, which records the transaction and then answers; refusals and
 * cancellation go straight to the answer. The file is read afresh for each query or change and
 * rewritten whole, so no list in memory can drift from it. Answers go through the main queue, even
 * when the result is known at once.
 */
#include "sdk/InAppStore.h"

#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "text/HexText.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

namespace host {

namespace {

// Receipts are secrets: the file is the owner's alone.
constexpr unsigned kFileMode = 0600;

} // namespace

InAppStore &InAppStore::shared()
{
    static InAppStore store;
    return store;
}

std::string InAppStore::path() const
{
    // The home directory is joined without a separator, so it has to end in a slash.
    return AppPaths::homeDir() + "Library/" + kFileName;
}

// One transaction per line: identifier, finished flag, then the product identifier and the receipt in
// hex, so any bytes fit.
std::vector<InAppStore::Transaction> InAppStore::load() const
{
    std::vector<Transaction> out;
    // A missing file gives a stream that reads nothing, so a new home has an empty list and no
    // damage message.
    std::ifstream in(path(), std::ios::binary);
    // Damaged lines are counted rather than shown, since they may hold part of a receipt.
    std::size_t damaged = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Transaction transaction;
        std::string finished, product, receipt;
        // Product "abc" with receipt "123", unfinished, is the line "1000000001 0 616263 313233".
        // Hex keeps spaces and new lines in the data from breaking the fields.
        if (!(fields >> transaction.identifier >> finished >> product >> receipt) || (finished != "0" && finished != "1")) {
            ++damaged;
            continue;
        }
        const auto productBytes = fromHex(product);
        const auto receiptBytes = fromHex(receipt);
        if (!productBytes || !receiptBytes) {
            ++damaged;
            continue;
        }
        transaction.finished = finished == "1";
        transaction.productIdentifier = *productBytes;
        transaction.receipt = *receiptBytes;
        out.push_back(std::move(transaction));
    }
    if (damaged)
        std::fprintf(stderr, "host: in-app store: %zu damaged transaction line(s) skipped\n", damaged);
    return out;
}

// Replaces the whole file, so callers pass the full list from load() with their change made; a
// transaction left out is gone from the file.
bool InAppStore::store(const std::vector<Transaction> &transactions) const
{
    std::string text;
    for (const Transaction &transaction : transactions)
        text += transaction.identifier + " " + (transaction.finished ? "1" : "0") + " " +
                toHex(transaction.productIdentifier) + " " + toHex(transaction.receipt) + "\n";
    makeDirectories(AppPaths::homeDir() + "Library");
    std::string error;
    if (!writeFileAtomically(path(), text, &error, kFileMode)) {
        std::fprintf(stderr, "host: in-app store: transactions not written: %s\n", error.c_str());
        return false;
    }
    return true;
}

void InAppStore::requestProducts(const std::set<std::string> &identifiers, ProductsCallback callback)
{
    std::vector<Product> products;
    std::vector<std::string> invalid;
    std::optional<std::string> error;
    // A configured error skips the lookup, so the callback gets two empty lists beside the error.
    if (!m_productError.empty()) {
        error = m_productError;
    } else {
        for (const std::string &identifier : identifiers) {
            const auto found = m_products.find(identifier);
            if (found != m_products.end())
                products.push_back(found->second);
            else
                invalid.push_back(identifier);
        }
    }
    // The results are captured by value because this function's locals may be gone when the queue
    // runs the task.
    MainQueue::shared().post([callback = std::move(callback), products, invalid, error] {
        if (callback)
            callback(products, invalid, error);
    });
}

namespace {

// The common way out of a payment: callers pass either a transaction or an error, and an empty
// callback is tolerated.
void answer(InAppStore::PaymentCallback callback, std::optional<InAppStore::Transaction> transaction,
            std::optional<std::string> error)
{
    MainQueue::shared().post([callback = std::move(callback), transaction = std::move(transaction),
                              error = std::move(error)] {
        if (callback)
            callback(transaction, error);
    });
}

} // namespace

void InAppStore::addPayment(const std::string &productIdentifier, PaymentCallback callback)
{
    // Recorded before any check, so refused and cancelled payments are listed too.
    m_paymentRequests.push_back(productIdentifier);
    const auto product = m_products.find(productIdentifier);
    if (product == m_products.end()) {
        answer(std::move(callback), std::nullopt, std::string(kUnknownProductError));
        return;
    }
    // This comes before the busy check, so with asking turned off a sheet still up does not hold
    // the payment back.
    if (!m_asksBeforeCharging) {
        charge(productIdentifier, std::move(callback));
        return;
    }
    if (sheet()) {
        answer(std::move(callback), std::nullopt, std::string(kBusyError));
        return;
    }
    // The store is the phone's: it shows the price in the player's currency, yuan here.
    std::shared_ptr<PaySheet> shown = PaySheet::create(
        kSheetTitle, product->second.title, "¥" + product->second.price,
        [this, productIdentifier, callback = std::move(callback)](bool paid) mutable {
            // Either branch moves the callback out of the lambda, which is why the lambda is
            // mutable and is good for one answer only.
            if (paid)
                charge(productIdentifier, std::move(callback));
            else
                answer(std::move(callback), std::nullopt, std::string(kCancelledError));
        });
    shown->show();
    // Only a weak reference is kept, so the store does not prolong the sheet's life and sheet()
    // gives null once it is gone.
    m_sheet = shown;
}

void InAppStore::charge(const std::string &productIdentifier, PaymentCallback callback)
{
    std::optional<Transaction> transaction;
    std::optional<std::string> error;
    // A configured error ends the payment before the file is touched, so a failed payment leaves
    // no transaction behind.
    if (!m_outcome.error.empty()) {
        error = m_outcome.error;
    } else {
        std::vector<Transaction> all = load();
        Transaction made;
        // Numbers follow the count on file: an empty list gives 1000000001, two entries give
        // 1000000003. Finished transactions stay in the list and still count.
        made.identifier = std::to_string(1000000001ull + all.size());
        made.productIdentifier = productIdentifier;
        // Without a configured receipt, a small JSON text with the transaction and product
        // identifiers is used, so receipts differ between transactions.
        made.receipt = m_outcome.receipt.empty()
                           ? "{\"transaction-id\":\"" + made.identifier + "\",\"product-id\":\"" + productIdentifier + "\"}"
                           : m_outcome.receipt;
        all.push_back(made);
        // A purchase the store cannot record is not made: the app must never hold a receipt the store
        // has no transaction for.
        if (store(all))
            transaction = made;
        else
            error = std::string("The store could not record the payment.");
    }
    answer(std::move(callback), std::move(transaction), std::move(error));
}

std::shared_ptr<PaySheet> InAppStore::sheet() const
{
    std::shared_ptr<PaySheet> shown = m_sheet.lock();
    // A sheet that still exists but is no longer visible counts as closed, so it does not make the
    // next payment fail as busy.
    return shown && shown->isVisible() ? shown : nullptr;
}

bool InAppStore::finishTransaction(const std::string &transactionIdentifier)
{
    std::vector<Transaction> all = load();
    for (Transaction &transaction : all) {
        if (transaction.identifier != transactionIdentifier)
            continue;
        // Returns before writing, so finishing twice leaves the file as it was.
        if (transaction.finished)
            return false;
        transaction.finished = true;
        // The flag is set in a local copy and counts only once written; if the write fails the
        // caller gets false.
        return store(all);
    }
    return false;
}

std::vector<InAppStore::Transaction> InAppStore::transactions() const
{
    return load();
}

std::vector<InAppStore::Transaction> InAppStore::unfinishedTransactions() const
{
    std::vector<Transaction> out;
    // load() returns a temporary list that lives as long as the loop, so its entries can be moved
    // out instead of copied.
    for (Transaction &transaction : load())
        if (!transaction.finished)
            out.push_back(std::move(transaction));
    return out;
}

void InAppStore::resetForTesting()
{
    m_canMakePayments = true;
    m_products.clear();
    m_productError.clear();
    m_outcome = PaymentOutcome();
    m_asksBeforeCharging = true;
    m_paymentRequests.clear();
    // A sheet a test left up answers nothing any more.
    if (std::shared_ptr<PaySheet> shown = sheet())
        shown->removeFromSuperview();
    // Cleared last, because sheet() above needs this reference to find the sheet to remove.
    m_sheet.reset();
}

} // namespace host
