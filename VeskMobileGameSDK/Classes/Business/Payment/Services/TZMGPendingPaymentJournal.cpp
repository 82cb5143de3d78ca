/*
 * Keeps unfinished payments as JSON lines on disk and, in memory, the set of keys being verified
 * and the resender of each kind. A change loads all entries, edits the list and stores the whole
 * file again; queries load it too, so even a query may rewrite a damaged file. Claims and
 * resenders end with the process while entries stay, which lets the next run send them again.
 * resend() joins the two sides: it hands over only entries that are unclaimed and have a resender.
 */
#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"

#include "Common/StringUtils.h"
#include "Core/TZMGRequestText.h"

#include "fs/AppPaths.h"
#include "fs/AtomicFile.h"
#include "http/HttpClient.h"
#include "text/HexText.h"
#include "text/JsonText.h"

#include <nettle/sha2.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Receipts are secrets: the file is the owner's alone.
constexpr unsigned kFileMode = 0600;

bool isTextMember(const Json::Value &object, const char *name)
{
    return object.isMember(name) && object[name].isString();
}

// One line as an entry: an object with a non-empty text "key" and "kind", a "params" object of texts
// holding a non-empty "receipt", and an optional text "goods_name".
std::optional<TZMGPendingPaymentJournal::Entry> entryOfLine(const std::string &line)
{
    if (!StringUtils::isUtf8(line))
        return std::nullopt;
    // An entry is two levels deep; repeated names make a line no entry. The lines are our own writing and
    // a receipt may be long, so a line may be as long as any reply that brought one.
    host::JsonReading reading;
    reading.rejectDuplicateKeys = true;
    reading.maxDepth = 16;
    reading.maxBytes = host::HttpClient::kMaxReplyBytes;
    Json::Value json;
    if (!host::readJson(line, json, reading) || !json.isObject())
        return std::nullopt;
    if (!isTextMember(json, "key") || !isTextMember(json, "kind") || !json.isMember("params"))
        return std::nullopt;
    const Json::Value &params = json["params"];
    if (!params.isObject() || !isTextMember(params, "receipt") || params["receipt"].asString().empty())
        return std::nullopt;
    // Escapes may spell what UTF-8 cannot hold (a lone surrogate): such a text would not write back.
    for (const std::string &name : params.getMemberNames())
        if (!params[name].isString() || !StringUtils::isUtf8(name) || !StringUtils::isUtf8(params[name].asString()))
            return std::nullopt;
    if (json.isMember("goods_name") && !json["goods_name"].isString())
        return std::nullopt;
    TZMGPendingPaymentJournal::Entry entry;
    entry.key = json["key"].asString();
    entry.kind = json["kind"].asString();
    if (entry.key.empty() || entry.kind.empty())
        return std::nullopt;
    entry.params = params;
    // serialize() leaves an empty name out, so a missing member reads back as "".
    entry.goodsName = json.get("goods_name", "").asString();
    for (const std::string *text : {&entry.key, &entry.kind, &entry.goodsName})
        if (!StringUtils::isUtf8(*text))
            return std::nullopt;
    return entry;
}

// The next free name beside the journal for a damaged copy.
std::string asideName(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    std::string candidate = path + ".damaged";
    // With ".damaged" and ".damaged-2" taken, the result is ".damaged-3". The search ends at
    // ".damaged-999", which is returned even if it exists. Errors of exists() go to `ignored` and
    // count as a free name.
    for (int n = 2; fs::exists(candidate, ignored) && n < 1000; ++n)
        candidate = path + ".damaged-" + std::to_string(n);
    return candidate;
}

} // namespace

std::string TZMGPendingPaymentJournal::Entry::receipt() const
{
    return params.get("receipt", "").asString();
}

std::string TZMGPendingPaymentJournal::Entry::goodsRegisterId() const
{
    return params.get("goods_register_id", "").asString();
}

TZMGPendingPaymentJournal &TZMGPendingPaymentJournal::shared()
{
    // One instance for all payment paths: claims exclude each other only because every path asks
    // the same set.
    static TZMGPendingPaymentJournal journal;
    return journal;
}

std::string TZMGPendingPaymentJournal::path()
{
    // The parts are joined as they are, so homeDir() has to end in a separator.
    return host::AppPaths::homeDir() + "Library/" + kFileName;
}

// Equal receipts give equal keys, so journaling the same receipt again replaces its entry. The
// 32-byte digest becomes 64 hex digits, 72 characters with the prefix, and the key can be logged
// without showing the receipt.
std::string TZMGPendingPaymentJournal::keyForReceipt(const std::string &receipt)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, receipt.size(), reinterpret_cast<const uint8_t *>(receipt.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return "receipt-" + host::toHex(std::string(reinterpret_cast<const char *>(digest), sizeof digest));
}

std::string TZMGPendingPaymentJournal::serialize(const std::vector<Entry> &entries)
{
    std::string out;
    for (const Entry &entry : entries) {
        Json::Value line(Json::objectValue);
        line["key"] = entry.key;
        line["kind"] = entry.kind;
        // Parameters that are not an object are written as {}, which has no receipt and so does
        // not parse; add() relies on this to refuse such an entry.
        line["params"] = entry.params.isObject() ? entry.params : Json::Value(Json::objectValue);
        if (!entry.goodsName.empty())
            line["goods_name"] = entry.goodsName;
        out += TZMGRequestText::compactJson(line);
        // The line break is the only separator between entries, so the JSON before it has to stay
        // on one line; breaks inside texts are escaped by JSON.
        out += '\n';
    }
    return out;
}

TZMGPendingPaymentJournal::Contents TZMGPendingPaymentJournal::parse(const std::string &bytes)
{
    Contents contents;
    std::set<std::string> keys;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // For "ab\n\ncd" the lines are bytes 0 to 2, an empty one that is skipped, and bytes 4 to
        // 6: a last line without its break is still read.
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string line = bytes.substr(start, end - start);
        start = end + 1;
        if (line.empty())
            continue;
        std::optional<Entry> entry = entryOfLine(line);
        // The key is recorded only for a line that reads, so a damaged line cannot block a good
        // one after it. A repeated key counts as damage, which makes load() set the file aside.
        if (!entry || !keys.insert(entry->key).second) {
            ++contents.damagedLines;
            continue;
        }
        contents.entries.push_back(std::move(*entry));
    }
    return contents;
}

std::vector<TZMGPendingPaymentJournal::Entry> TZMGPendingPaymentJournal::load()
{
    namespace fs = std::filesystem;
    const std::string file = path();
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    // No journal yet is the normal first start and gives an empty list without a log line.
    if (!fs::exists(status))
        return {};
    if (!fs::is_regular_file(status)) {
        std::fprintf(stderr, "vesk: pending-payment journal %s is not a file; nothing read\n", file.c_str());
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The test is on `in`, not on `bytes`: copying an empty file sets the fail bit of `bytes`, yet
    // an empty journal is no read error. A file that did not open fails here.
    if (!in) {
        std::fprintf(stderr, "vesk: pending-payment journal %s could not be read; nothing read\n", file.c_str());
        return {};
    }
    Contents contents = parse(bytes.str());
    if (contents.damagedLines == 0)
        return std::move(contents.entries);

    // Keep the damaged bytes for whoever looks into it, then go on with what still reads.
    const std::string aside = asideName(file);
    std::string why;
    // The live file is rewritten only after the copy is written. If the copy fails, this call
    // leaves the file as it is and returns the entries that read.
    if (!host::writeFileAtomically(aside, bytes.str(), &why, kFileMode)) {
        std::fprintf(stderr, "vesk: pending-payment journal damaged (%zu unreadable lines) and not set aside: %s\n",
                     contents.damagedLines, why.c_str());
        return std::move(contents.entries);
    }
    std::fprintf(stderr, "vesk: pending-payment journal damaged (%zu unreadable lines); set aside as %s, %zu entries kept\n",
                 contents.damagedLines, aside.c_str(), contents.entries.size());
    // A failure is logged by store() and the entries are returned anyway; the damage is then met
    // again at the next read.
    store(contents.entries, "rewritten after damage");
    return std::move(contents.entries);
}

bool TZMGPendingPaymentJournal::store(const std::vector<Entry> &entries, const char *what)
{
    const std::string file = path();
    // The atomic write needs its directory, which a new home may not have yet.
    host::makeDirectories(host::AppPaths::homeDir() + "Library");
    std::string why;
    if (host::writeFileAtomically(file, serialize(entries), &why, kFileMode))
        return true;
    std::fprintf(stderr, "vesk: pending-payment journal not %s: %s\n", what, why.c_str());
    return false;
}

bool TZMGPendingPaymentJournal::add(const Entry &entry)
{
    // An entry that would not read back would be set aside as damage at the next read: refuse it now.
    if (parse(serialize({entry})).entries.size() != 1) {
        std::fprintf(stderr, "vesk: pending payment %s refused: not a whole entry (texts only, a receipt)\n",
                     entry.key.c_str());
        return false;
    }
    std::vector<Entry> entries = load();
    bool replaced = false;
    // parse() lets each key through once, so at most one entry matches. It is replaced in its
    // place, keeping the file order; a new key goes to the end.
    for (Entry &kept : entries) {
        if (kept.key == entry.key) {
            kept = entry;
            replaced = true;
        }
    }
    if (!replaced)
        entries.push_back(entry);
    return store(entries, "written");
}

bool TZMGPendingPaymentJournal::remove(const std::string &key)
{
    std::vector<Entry> entries = load();
    const std::size_t before = entries.size();
    std::vector<Entry> kept;
    for (Entry &entry : entries)
        if (entry.key != key)
            kept.push_back(std::move(entry));
    // No match counts as success and spares a rewrite of the file.
    if (kept.size() == before)
        return true;
    return store(kept, "updated");
}

std::vector<TZMGPendingPaymentJournal::Entry> TZMGPendingPaymentJournal::entries()
{
    return load();
}

std::optional<TZMGPendingPaymentJournal::Entry> TZMGPendingPaymentJournal::find(const std::string &key)
{
    // load() returns a list of its own, so the match can be moved out without touching the
    // journal.
    for (Entry &entry : load())
        if (entry.key == key)
            return std::move(entry);
    return std::nullopt;
}

std::vector<TZMGPendingPaymentJournal::Entry> TZMGPendingPaymentJournal::entriesForGoods(
    const std::string &goodsRegisterId)
{
    std::vector<Entry> found;
    // An entry without a goods id gives "", so an empty argument finds those entries.
    for (Entry &entry : load())
        if (entry.goodsRegisterId() == goodsRegisterId)
            found.push_back(std::move(entry));
    return found;
}

bool TZMGPendingPaymentJournal::claim(const std::string &key)
{
    // insert() reports false for a key already in the set, so test and claim are one step.
    return m_claimed.insert(key).second;
}

void TZMGPendingPaymentJournal::release(const std::string &key)
{
    m_claimed.erase(key);
}

bool TZMGPendingPaymentJournal::isClaimed(const std::string &key) const
{
    return m_claimed.count(key) != 0;
}

void TZMGPendingPaymentJournal::setResender(const std::string &kind, Resender resender)
{
    // A later registration for a kind replaces the earlier one, so registering twice is harmless;
    // an empty function removes the kind.
    if (resender)
        m_resenders[kind] = std::move(resender);
    else
        m_resenders.erase(kind);
}

std::size_t TZMGPendingPaymentJournal::resend(const vesk::Text &goodsRegisterId)
{
    std::size_t sent = 0;
    // The loop runs over a list read once, so a resender that removes or adds entries does not
    // disturb it.
    for (const Entry &entry : load()) {
        if (goodsRegisterId && entry.goodsRegisterId() != *goodsRegisterId)
            continue;
        // This only skips and claims nothing: the resender has to claim the key itself before it
        // sends.
        if (isClaimed(entry.key)) {
            std::fprintf(stderr, "vesk: pending payment %s is being verified; not sent again\n", entry.key.c_str());
            continue;
        }
        const auto resender = m_resenders.find(entry.kind);
        if (resender == m_resenders.end()) {
            std::fprintf(stderr, "vesk: warning: no verifier for pending payments of kind \"%s\" yet; %s kept\n",
                         entry.kind.c_str(), entry.key.c_str());
            continue;
        }
        resender->second(entry);
        // Counts entries handed over, not payments verified: of three entries, one claimed and one
        // of a kind without a resender, the result is 1.
        ++sent;
    }
    return sent;
}
