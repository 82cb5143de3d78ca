/*
 * Drives a shared in-app store through product requests, payments and finished transactions, with
 * the main queue carrying its answers. A payment may first wait for a sheet, if the store is set
 * to ask, and ends in an error or in a transaction that is written to a file and stays unfinished
 * until finishTransaction(). Because answers arrive through the queue, a test reads them only
 * after drain(). The store and the queue outlive a single test, so the fixture resets both before
 * and after it; a second fixture builds on the first and turns the asking on.
 */
#include "sdk/InAppStore.h"

#include "dispatch/MainQueue.h"
#include "fs/AppPaths.h"
#include "support/ScopedAppHome.h"
#include "ui/Window.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

using host::InAppStore;

namespace {

class InAppStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host::MainQueue::shared().bindToCurrentThread();
        host::MainQueue::shared().clear();
        store().resetForTesting();
        // The sheet is this file's last suite's; the others buy as if every sheet were confirmed.
        store().setAsksBeforeCharging(false);
        store().addProduct({"com.vesk.d60", "60 钻石", "6.00"});
    }
    void TearDown() override
    {
        store().resetForTesting();
        host::MainQueue::shared().clear();
    }
    static InAppStore &store() { return InAppStore::shared(); }

    // Buys one and answers what the callback got, after the main queue ran it.
    std::pair<std::optional<InAppStore::Transaction>, std::optional<std::string>> buy(const std::string &product)
    {
        // The callback refers to these locals, so it has to run before this returns; drain() sees
        // to that as long as no sheet holds the payment up.
        bool called = false;
        std::pair<std::optional<InAppStore::Transaction>, std::optional<std::string>> got;
        store().addPayment(product, [&](const auto &transaction, const auto &error) {
            called = true;
            got = {transaction, error};
        });
        EXPECT_FALSE(called) << "answers through the main queue, never inside the call";
        host::MainQueue::shared().drain();
        EXPECT_TRUE(called);
        return got;
    }

    // Constructed before SetUp() and destroyed after TearDown(), so it is in place during both
    // resets.
    testsupport::ScopedAppHome home;
};

TEST_F(InAppStoreTest, ProductRequestSplitsKnownAndInvalidOrFailsWhole)
{
    std::vector<InAppStore::Product> products;
    std::vector<std::string> invalid;
    std::optional<std::string> error;
    // Overwrites all three results, so nothing of the first answer can pass for part of the
    // second.
    auto keep = [&](const auto &p, const auto &i, const auto &e) {
        products = p;
        invalid = i;
        error = e;
    };
    store().requestProducts({"com.vesk.d60", "com.vesk.none"}, keep);
    host::MainQueue::shared().drain();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].price, "6.00");
    EXPECT_EQ(invalid, std::vector<std::string>{"com.vesk.none"});
    EXPECT_FALSE(error);

    // From here even a product the store knows is not returned: the error fails the whole request.
    store().setProductRequestError("Cannot connect to the store");
    store().requestProducts({"com.vesk.d60"}, keep);
    host::MainQueue::shared().drain();
    EXPECT_TRUE(products.empty());
    EXPECT_EQ(error.value_or(""), "Cannot connect to the store");
}

TEST_F(InAppStoreTest, PaymentGivesConfiguredReceiptBytesAndStaysUnfinishedUntilTold)
{
    std::string receipt(64, '\0');
    // The cast keeps the low eight bits: i = 0 gives 200, and i = 8 gives 256, which becomes NUL.
    for (int i = 0; i < 64; ++i)
        receipt[i] = static_cast<char>(i * 7 + 200); // every byte value kind, NUL and newline included
    // The store's file is made of lines, so a newline inside a receipt must not split its record.
    receipt[10] = '\n';
    store().setPaymentOutcome({receipt, ""});
    const auto [transaction, error] = buy("com.vesk.d60");
    ASSERT_TRUE(transaction);
    EXPECT_FALSE(error);
    EXPECT_EQ(transaction->receipt, receipt);
    EXPECT_FALSE(transaction->finished);

    // Kept on the home for the next process, unreadable by others.
    const std::string path = host::AppPaths::homeDir() + "Library/" + InAppStore::kFileName;
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(store().unfinishedTransactions().size(), 1u);
    EXPECT_EQ(store().unfinishedTransactions()[0].receipt, receipt);

    // Only the first call finishes it; a repeat and an unknown identifier answer false. The
    // transaction then leaves the unfinished list but stays in transactions().
    EXPECT_TRUE(store().finishTransaction(transaction->identifier));
    EXPECT_FALSE(store().finishTransaction(transaction->identifier));
    EXPECT_FALSE(store().finishTransaction("no-such"));
    EXPECT_TRUE(store().unfinishedTransactions().empty());
    EXPECT_EQ(store().transactions().size(), 1u);
}

TEST_F(InAppStoreTest, FailedPaymentsMakeNoTransaction)
{
    const auto unknown = buy("com.vesk.none");
    EXPECT_FALSE(unknown.first);
    EXPECT_EQ(unknown.second.value_or(""), InAppStore::kUnknownProductError);

    store().setPaymentOutcome({"", "Payment cancelled"});
    const auto cancelled = buy("com.vesk.d60");
    EXPECT_FALSE(cancelled.first);
    EXPECT_EQ(cancelled.second.value_or(""), "Payment cancelled");

    // Requests are recorded in order even when they fail, the unknown product included.
    EXPECT_EQ(store().paymentRequests(), (std::vector<std::string>{"com.vesk.none", "com.vesk.d60"}));
    EXPECT_TRUE(store().transactions().empty());
}

TEST_F(InAppStoreTest, DamagedLinesAreSkippedAndTheRestKept)
{
    const auto [first, error] = buy("com.vesk.d60");
    ASSERT_TRUE(first);
    // Appends, so the first purchase's record stays ahead of the two damaged lines. The stream
    // closes with the statement, before the store is asked again.
    std::ofstream(host::AppPaths::homeDir() + "Library/" + InAppStore::kFileName, std::ios::app)
        << "garbage line\n1000000009 1 zz 00\n";
    ASSERT_EQ(store().transactions().size(), 1u);
    // The next purchase rewrites the file with what read.
    const auto second = buy("com.vesk.d60");
    ASSERT_TRUE(second.first);
    EXPECT_NE(second.first->identifier, first->identifier);
    EXPECT_EQ(store().unfinishedTransactions().size(), 2u);
}

// The store as a person meets it: each payment waits for its sheet's answer.
class InAppStoreSheetTest : public InAppStoreTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the base turns the asking off and would undo the next line.
        InAppStoreTest::SetUp();
        store().setAsksBeforeCharging(true);
        host::ui::Window::main().setFrame(host::ui::Rect{0, 0, 320, 480});
    }

    // Asks for a payment; `answers` collects what the callbacks got, once the main queue ran them.
    void ask(const std::string &product)
    {
        // buy() would not do here: it expects an answer after one drain, but with a sheet up the
        // answer comes only after a button is tapped.
        store().addPayment(product, [this](const auto &transaction, const auto &error) {
            answers.push_back({transaction, error});
        });
        host::MainQueue::shared().drain();
    }

    std::vector<std::pair<std::optional<InAppStore::Transaction>, std::optional<std::string>>> answers;
};

TEST_F(InAppStoreSheetTest, ChargesOnlyWhenThePersonPaysOnTheSheet)
{
    ask("com.vesk.d60");
    // Holding the sheet keeps it alive after the store lets go of it, so its pay button can still
    // be tried below.
    const std::shared_ptr<host::PaySheet> sheet = store().sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->superview(), &host::ui::Window::main());
    EXPECT_EQ(sheet->titleLabel()->text(), InAppStore::kSheetTitle);
    EXPECT_EQ(sheet->productLabel()->text(), "60 钻石");
    EXPECT_EQ(sheet->priceLabel()->text(), "¥6.00");
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(store().transactions().empty()) << "charged before the answer";

    // A click beside the panel answers nothing; a second payment meanwhile is refused, not queued.
    EXPECT_TRUE(host::ui::Window::main().tapAt(host::ui::Point{160, 20}));
    ask("com.vesk.d60");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second.value_or(""), InAppStore::kBusyError);
    EXPECT_EQ(store().sheet(), sheet);

    ASSERT_TRUE(host::ui::Window::main().tap(*sheet->payButton()));
    host::MainQueue::shared().drain();
    ASSERT_EQ(answers.size(), 2u);
    ASSERT_TRUE(answers[1].first);
    EXPECT_FALSE(answers[1].second);
    EXPECT_EQ(store().sheet(), nullptr);
    // Once the sheet is gone its button cannot be hit, so tap() returns false and no second charge
    // follows.
    EXPECT_FALSE(host::ui::Window::main().tap(*sheet->payButton())) << "the gone sheet pays again";
    host::MainQueue::shared().drain();
    EXPECT_EQ(answers.size(), 2u);
    EXPECT_EQ(store().transactions().size(), 1u);
}

TEST_F(InAppStoreSheetTest, CancelFailsThePaymentAndAnUnsoldProductIsNotOffered)
{
    ask("com.vesk.d60");
    ASSERT_NE(store().sheet(), nullptr);
    ASSERT_TRUE(host::ui::Window::main().tap(*store().sheet()->cancelButton()));
    host::MainQueue::shared().drain();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].first);
    EXPECT_EQ(answers[0].second.value_or(""), InAppStore::kCancelledError);
    EXPECT_EQ(store().sheet(), nullptr);

    ask("com.vesk.none");
    EXPECT_EQ(store().sheet(), nullptr);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].second.value_or(""), InAppStore::kUnknownProductError);

    // A payment the store fails after the player paid on the sheet makes no transaction either.
    store().setPaymentOutcome({"", "Payment declined"});
    // The configured error comes into play only after the pay button; until then the sheet appears
    // as for a good payment.
    ask("com.vesk.d60");
    ASSERT_NE(store().sheet(), nullptr);
    ASSERT_TRUE(host::ui::Window::main().tap(*store().sheet()->payButton()));
    host::MainQueue::shared().drain();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].second.value_or(""), "Payment declined");
    EXPECT_TRUE(store().transactions().empty());
    // Counts the cancelled, the unsold and the declined request alike.
    EXPECT_EQ(store().paymentRequests().size(), 3u);
}

} // namespace
