// The pending-payment journal on disk: owner-only atomic file under Library/, replacing and removing by
// key, damaged files set aside with the readable entries kept and no receipt in the log, a directory in
// the file's place, one claim per key, and the hand-over of kept entries to their resenders.
#include "VeskTestHome.h"

#include "Business/Payment/Services/TZMGPendingPaymentJournal.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Entry = TZMGPendingPaymentJournal::Entry;

// Builds an order of the kind the journal accepts: each parameter is a text and the receipt is
// passed in, so a test can break one thing at a time. The two ids are the same in each entry, and
// tests tell entries apart by key, goods, receipt or kind.
Entry entry(const std::string &key, const std::string &goods, const std::string &receipt,
            const std::string &kind = TZMGPendingPaymentJournal::kOrderKind)
{
    Json::Value params(Json::objectValue);
    params["account_id"] = "88001";
    params["user_id"] = "88001";
    params["goods_register_id"] = goods;
    params["receipt"] = receipt;
    return Entry{key, kind, params, "60金币"};
}

// Puts raw bytes where the journal will look, past its own serializer. The parent directory is
// made first because the journal may not have written anything yet. The temporary stream closes at
// the end of its statement, so the bytes can be read back on return.
void writeFile(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Keeps the order of the entries, so comparing the result checks the sequence as well as the
// membership.
std::vector<std::string> keysOf(const std::vector<Entry> &entries)
{
    std::vector<std::string> keys;
    for (const Entry &e : entries)
        keys.push_back(e.key);
    return keys;
}

class PaymentJournalTest : public VeskTestHome
{
protected:
    // Refers to the shared instance, so claims and resenders set in one test could reach the next.
    // The tests below release and unset what they set before they end.
    TZMGPendingPaymentJournal &journal = TZMGPendingPaymentJournal::shared();
};

TEST_F(PaymentJournalTest, EntriesLiveInAnOwnerOnlyFileUnderLibrary)
{
    const std::string path = TZMGPendingPaymentJournal::path();
    EXPECT_EQ(path, host::AppPaths::homeDir() + "Library/VeskPendingPayments.journal");
    EXPECT_TRUE(journal.entries().empty()) << "no file, no entries";

    ASSERT_TRUE(journal.add(entry("A100", "com.vesk.gold60", "cmVjZWlwdC1h")));
    ASSERT_TRUE(journal.add(entry("A200", "com.vesk.gold300", "cmVjZWlwdC1i")));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file-type bits that stat returns with the permissions; 0600 leaves read
    // and write to the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(keysOf(journal.entries()), (std::vector<std::string>{"A100", "A200"}));

    // The same key replaces its entry in place.
    Entry again = entry("A100", "com.vesk.gold60", "cmVjZWlwdC1j");
    // An extra parameter shows that the replacement takes the new parameters as a whole, not just
    // the new receipt.
    again.params["group_id"] = "7";
    ASSERT_TRUE(journal.add(again));
    const auto found = journal.find("A100");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->receipt(), "cmVjZWlwdC1j");
    EXPECT_EQ(found->params["group_id"].asString(), "7");
    EXPECT_EQ(found->goodsName, "60金币");
    // A100 still comes first: replacing an entry does not move it to the end, so the order of
    // first adding holds.
    EXPECT_EQ(keysOf(journal.entries()), (std::vector<std::string>{"A100", "A200"}));
    EXPECT_EQ(keysOf(journal.entriesForGoods("com.vesk.gold300")), (std::vector<std::string>{"A200"}));

    // What a restarted process reads is what was written.
    EXPECT_EQ(TZMGPendingPaymentJournal::parse(readFile(path)).entries.size(), 2u);

    // What would not read back is refused, and nothing else changes.
    Entry number = entry("A300", "g", "cmVjZWlwdC1k");
    // The same group id was accepted above as the text "7"; as a JSON number it makes the entry
    // unacceptable.
    number.params["group_id"] = 7;
    Entry noReceipt = entry("A400", "g", "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(journal.add(number));
    EXPECT_FALSE(journal.add(noReceipt));
    EXPECT_FALSE(journal.add(entry("", "g", "cmVjZWlwdC1k")));
    const std::string refusals = testing::internal::GetCapturedStderr();
    EXPECT_NE(refusals.find("pending payment A300 refused"), std::string::npos) << refusals;
    // Both A300 and the entry with the empty key carry this receipt, so its absence covers two
    // refusals. The log may name the key, never the receipt.
    EXPECT_EQ(refusals.find("cmVjZWlwdC1k"), std::string::npos) << "a receipt reached the log";
    EXPECT_EQ(journal.entries().size(), 2u);

    EXPECT_TRUE(journal.remove("A100"));
    // Removing a key that is not there counts as success, so a caller may repeat a removal without
    // treating it as a failure.
    EXPECT_TRUE(journal.remove("nothing-there"));
    EXPECT_EQ(keysOf(journal.entries()), (std::vector<std::string>{"A200"}));
    EXPECT_FALSE(journal.find("A100"));
}

TEST_F(PaymentJournalTest, ReceiptKeysAreDigestsNotReceipts)
{
    const std::string key = TZMGPendingPaymentJournal::keyForReceipt("receipt bytes");
    EXPECT_EQ(key.rfind("receipt-", 0), 0u);
    // The prefix "receipt-" takes 8 characters and the digest 64, so the key is 72 characters
    // long.
    EXPECT_EQ(key.size(), 8u + 64u);
    EXPECT_EQ(key.find("receipt bytes"), std::string::npos);
    // The same receipt must give the same key each time, or adding it again would make a second
    // entry instead of replacing the first. One changed letter must give another key.
    EXPECT_EQ(key, TZMGPendingPaymentJournal::keyForReceipt("receipt bytes"));
    EXPECT_NE(key, TZMGPendingPaymentJournal::keyForReceipt("receipt bytez"));
}

TEST_F(PaymentJournalTest, ADamagedJournalIsSetAsideAndItsReadableEntriesKept)
{
    // Each serialized entry ends its own line, which lets the cases below join entries and broken
    // lines by plain concatenation.
    const std::string good1 = TZMGPendingPaymentJournal::serialize({entry("G1", "g", "U0VDUkVULTE=")});
    const std::string good2 = TZMGPendingPaymentJournal::serialize({entry("G2", "g", "U0VDUkVULTI=")});
    // Half of the line leaves a JSON object that is never closed, as a write cut short would.
    const std::string truncated = good2.substr(0, good2.size() / 2);
    struct Case
    {
        const char *what;
        std::string bytes;
        std::vector<std::string> kept;
    };
    // Damage is judged line by line, so good entries after a bad line survive. A repeated key
    // counts as damage too, although each of its lines reads well: G1, G1, G2 gives G1, G2. The
    // 5000 open brackets must cost only their own line, not the whole read.
    const std::vector<Case> cases = {
        {"truncated last line", good1 + truncated, {"G1"}},
        {"garbage between", good1 + "\x01\x02 not json {\n" + good2, {"G1", "G2"}},
        {"not UTF-8", good1 + "{\"key\":\"\xff\"}\n" + good2, {"G1", "G2"}},
        {"no receipt", R"({"key":"X","kind":"order","params":{"user_id":"1"}})" "\n" + good2, {"G2"}},
        {"a number among the texts",
         R"({"key":"X","kind":"order","params":{"receipt":"U0VDUkVULTM=","user_id":1}})" "\n" + good1, {"G1"}},
        {"a repeated key", good1 + good1 + good2, {"G1", "G2"}},
        {"an array, not an entry", "[1,2]\n" + good1, {"G1"}},
        {"deep nesting", std::string(5000, '[') + "\n" + good2, {"G2"}},
    };
    const std::string path = TZMGPendingPaymentJournal::path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        namespace fs = std::filesystem;
        // Frees the name for this case. With an earlier copy still there, the bytes would go to a
        // numbered name and the check of ".damaged" below would read the wrong case.
        fs::remove(path + ".damaged");
        writeFile(path, c.bytes);
        testing::internal::CaptureStderr();
        // Reading is what finds the damage, sets the old bytes aside and rewrites the live file,
        // so the later checks depend on this call.
        EXPECT_EQ(keysOf(journal.entries()), c.kept);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("pending-payment journal damaged"), std::string::npos) << log;
        for (const char *secret : {"U0VDUkVULTE=", "U0VDUkVULTI=", "U0VDUkVULTM="})
            EXPECT_EQ(log.find(secret), std::string::npos) << "a receipt reached the log: " << log;
        EXPECT_EQ(readFile(path + ".damaged"), c.bytes) << "the damaged bytes are kept aside";
        struct stat info {};
        ASSERT_EQ(::stat((path + ".damaged").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The live file now holds what read, and reads clean.
        testing::internal::CaptureStderr();
        // An empty log on the second read proves that the first one repaired the file; otherwise
        // the warning would come back.
        EXPECT_EQ(keysOf(journal.entries()), c.kept);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // A second damage does not overwrite the first copy set aside.
    writeFile(path, "junk\n");
    // The last case of the loop left its ".damaged" copy in place, so this damage has to take the
    // next name, ".damaged-2".
    testing::internal::CaptureStderr();
    EXPECT_TRUE(journal.entries().empty());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(path + ".damaged-2"), "junk\n");
}

TEST_F(PaymentJournalTest, ADirectoryInTheFilesPlaceIsNeverRead)
{
    std::filesystem::create_directories(TZMGPendingPaymentJournal::path());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FALSE(journal.add(entry("A1", "g", "cg=="))) << "a failed write is reported";
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("not a file"), std::string::npos) << log;
    EXPECT_NE(log.find("not written"), std::string::npos) << log;
    // The directory stays where it is: unlike a damaged file, it is neither moved aside nor
    // replaced by the failed write.
    EXPECT_TRUE(std::filesystem::is_directory(TZMGPendingPaymentJournal::path()));
}

TEST_F(PaymentJournalTest, OneClaimPerKey)
{
    // No entry was added for these keys, so a claim does not depend on the journal's contents. A
    // second claim fails until the key is released, and A1 and A2 do not affect each other.
    EXPECT_TRUE(journal.claim("A1"));
    EXPECT_FALSE(journal.claim("A1"));
    EXPECT_TRUE(journal.claim("A2"));
    EXPECT_TRUE(journal.isClaimed("A1"));
    journal.release("A1");
    journal.release("A2");
    EXPECT_FALSE(journal.isClaimed("A1"));
    EXPECT_TRUE(journal.claim("A1"));
    journal.release("A1");
}

TEST_F(PaymentJournalTest, KeptEntriesGoToTheResenderOfTheirKind)
{
    ASSERT_TRUE(journal.add(entry("A1", "gold60", "cg==")));
    ASSERT_TRUE(journal.add(entry("A2", "gold300", "cw==")));
    ASSERT_TRUE(journal.add(entry("receipt-00", "gold60", "dA==", "test-in-app")));
    ASSERT_TRUE(journal.add(entry("A3", "gold60", "dQ==")));
    std::vector<std::string> sent;
    // The resender writes to a local list by reference, so it must be unset before the test
    // returns.
    journal.setResender(TZMGPendingPaymentJournal::kOrderKind, [&](const Entry &e) { sent.push_back(e.key); });

    // A kind nobody sends yet stays, with a warning; a running verification is not doubled.
    ASSERT_TRUE(journal.claim("A3"));
    testing::internal::CaptureStderr();
    // Of four entries two are sent: A3 is claimed, and "receipt-00" has a kind without a resender.
    EXPECT_EQ(journal.resend(), 2u);
    const std::string log = testing::internal::GetCapturedStderr();
    journal.release("A3");
    EXPECT_EQ(sent, (std::vector<std::string>{"A1", "A2"}));
    EXPECT_NE(log.find("no verifier for pending payments of kind \"test-in-app\""), std::string::npos) << log;
    EXPECT_NE(log.find("A3 is being verified"), std::string::npos) << log;
    EXPECT_EQ(journal.entries().size(), 4u) << "sending again removes nothing by itself";

    sent.clear();
    // Three entries are for gold60, but "receipt-00" still has no resender. A3 goes out this time
    // because its claim was released above.
    EXPECT_EQ(journal.resend(std::string("gold60")), 2u);
    EXPECT_EQ(sent, (std::vector<std::string>{"A1", "A3"}));
    journal.setResender(TZMGPendingPaymentJournal::kOrderKind, nullptr);
}

} // namespace
