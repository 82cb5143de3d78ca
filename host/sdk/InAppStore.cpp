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
    return AppPaths::homeDir() + "Library/" + kFileName;
}

// One transaction per line: identifier, finished flag, then the product identifier and the receipt in
// hex, so any bytes fit.
std::vector<InAppStore::Transaction> InAppStore::load() const
{
    std::vector<Transaction> out;
    std::ifstream in(path(), std::ios::binary);
    std::size_t damaged = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        Transaction transaction;
        std::string finished, product, receipt;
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
    MainQueue::shared().post([callback = std::move(callback), products, invalid, error] {
        if (callback)
            callback(products, invalid, error);
    });
}

void InAppStore::addPayment(const std::string &productIdentifier, PaymentCallback callback)
{
    m_paymentRequests.push_back(productIdentifier);
    std::optional<Transaction> transaction;
    std::optional<std::string> error;
    if (!m_outcome.error.empty()) {
        error = m_outcome.error;
    } else if (!m_products.count(productIdentifier)) {
        error = std::string(kUnknownProductError);
    } else {
        std::vector<Transaction> all = load();
        Transaction made;
        made.identifier = std::to_string(1000000001ull + all.size());
        made.productIdentifier = productIdentifier;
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
    MainQueue::shared().post([callback = std::move(callback), transaction, error] {
        if (callback)
            callback(transaction, error);
    });
}

bool InAppStore::finishTransaction(const std::string &transactionIdentifier)
{
    std::vector<Transaction> all = load();
    for (Transaction &transaction : all) {
        if (transaction.identifier != transactionIdentifier)
            continue;
        if (transaction.finished)
            return false;
        transaction.finished = true;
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
    m_paymentRequests.clear();
}

} // namespace host
