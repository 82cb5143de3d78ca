// The pending-payment journal: every verification of a paid order, whichever channel paid it, is written
// here before it is sent and leaves only on a definite answer (verified, or refused by the gateway), so
// a failed request, a lost reply or a killed process never loses a paid order. Kept entries are sent
// again, with the same receipt, when the SDK starts and on the player's retry.
//
// The file is Library/VeskPendingPayments.journal under the app's home, mode 0600 (it holds receipts),
// one JSON object per line, rewritten atomically on every change. A line that does not read is dropped
// from the live file: the damaged file is first set aside beside it (".damaged", then ".damaged-2", ...)
// and logged, and the entries that still read are kept. Receipts never reach the log.
//
// Main thread. Every operation reads the file afresh, so the journal always describes the current home.
#pragma once

#include "Common/VeskText.h"

#include <json/json.h>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TZMGPendingPaymentJournal
{
public:
    struct Entry
    {
        // The order id; "receipt-" and the SHA-256 of the receipt where there is no order id (in-app
        // purchases, receipts of orders the SDK did not create).
        std::string key;
        // Which payment path sends it and judges the answer (kOrderKind for TZMGOrderVerifyManager).
        std::string kind;
        // The verification request's members, all texts, "receipt" among them.
        Json::Value params;
        // Shown in the success message; may be empty.
        std::string goodsName;

        std::string receipt() const;
        std::string goodsRegisterId() const;
    };

    // What a journal text holds: the entries that read, in file order, and how many lines did not.
    struct Contents
    {
        std::vector<Entry> entries;
        std::size_t damagedLines = 0;
    };

    // Sends one kept entry again; it owns the entry's claim from then on.
    using Resender = std::function<void(const Entry &entry)>;

    static constexpr const char *kOrderKind = "order";
    static constexpr const char *kFileName = "VeskPendingPayments.journal";

    // The journal of the app's current home.
    static TZMGPendingPaymentJournal &shared();

    // <home>Library/VeskPendingPayments.journal.
    static std::string path();
    static std::string keyForReceipt(const std::string &receipt);

    // Adds the entry, replacing one with the same key. False (and logged) when it could not be written,
    // the file then as it was, or when it is not a whole entry (a key, a kind, params of texts only
    // holding a non-empty receipt).
    bool add(const Entry &entry);
    // Removes the entry of that key; true when no such entry is left on disk afterwards.
    bool remove(const std::string &key);
    std::vector<Entry> entries();
    std::optional<Entry> find(const std::string &key);
    std::vector<Entry> entriesForGoods(const std::string &goodsRegisterId);

    // At most one verification per key runs at a time: a path claims the key before it sends and
    // releases it when the verification has ended. False when the key is already claimed.
    bool claim(const std::string &key);
    void release(const std::string &key);
    bool isClaimed(const std::string &key) const;

    // The payment paths register how their entries are sent again. An entry whose kind has no resender
    // stays in the journal, with a warning.
    void setResender(const std::string &kind, Resender resender);
    // Sends every kept entry (or those of one goods id) once, one request per entry; an entry whose
    // verification is running is skipped. Returns how many were handed to their resenders.
    std::size_t resend(const vesk::Text &goodsRegisterId = std::nullopt);

    // The text form, one entry per line. parse() takes any bytes: lines that are not an entry count as
    // damaged, a repeated key keeps its first entry.
    static std::string serialize(const std::vector<Entry> &entries);
    static Contents parse(const std::string &bytes);

private:
    // The file's entries; a damaged file is set aside and rewritten with the entries that read.
    std::vector<Entry> load();
    bool store(const std::vector<Entry> &entries, const char *what);

    std::set<std::string> m_claimed;
    std::map<std::string, Resender> m_resenders;
};
