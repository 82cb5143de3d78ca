// Verifications cut short by a killed process: the driver program verifies a paid order (or an in-app
// purchase's receipt, bought on the App Store channel or from the store screen) while the stand-in holds
// the reply, is killed, and on its next start sends the journalled receipt again. The payment is
// credited once, the store made one purchase and finished it only after acceptance, and the game hears
// success once.
#include "PaymentVerifyTest.h"

#include "Business/Payment/Models/TZMGOrderInfoModel.h"
#include "Business/Payment/Services/TZMGOrderInfoService.h"
#include "Common/Base64Text.h"

#include "sdk/InAppStore.h"
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

using publishergateway::GatewayReply;

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" in "aaa" gives 2. An empty needle would match at each position, so pass real text.
std::size_t countOf(const std::string &text, const std::string &needle)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++count;
    return count;
}

// Runs the driver as a separate process so that SIGKILL leaves only what it had already stored.
// Both runs get the same home and the same gateway, and the test process reads the journal, the
// book and the in-app store itself between and after them.
class OrderVerifyRestartTest : public PaymentVerifyTest
{
protected:
    // Starts the driver on this test's home with its output in <home>/../<name>.out and .err.
    pid_t startDriver(const std::string &name, std::vector<std::string> extra)
    {
        std::vector<std::string> args = {PAYMENT_VERIFY_DRIVER_EXE, "--home", host::AppPaths::homeDir(),
                                         "--gateway", gateway.baseUrl(), "--key", kKey, "--secret", kSecret,
                                         "--user", kUser, "--seconds", "30"};
        // The extra flags go in before any pointer is taken, since growing the vector afterwards
        // could move the strings that argv points into.
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(&arg[0]);
        // posix_spawn finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The files are opened in the child as descriptors 1 and 2. O_TRUNC starts each run with
        // empty files, so a count over them sees that run alone.
        posix_spawn_file_actions_addopen(&actions, 1, outputPath(name, ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, outputPath(name, ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Starts at -1 so that a failed spawn trips the callers' ASSERT_GT(pid, 0). Going on would
        // be harmful: kill(-1, SIGKILL) signals every process the user may signal.
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // No separator is inserted, so homeDir() has to end in a slash. The files land beside the home
    // rather than in it, apart from the state that the second run picks up.
    static std::string outputPath(const std::string &name, const char *suffix)
    {
        return host::AppPaths::homeDir() + "../" + name + suffix;
    }

    // Gives -1 both when the time limit passes and when a signal ended the child, so comparing
    // with 0 accepts only a normal exit with status 0.
    static int exitStatus(pid_t pid)
    {
        const std::optional<int> status = testsupport::waitWithLimit(pid);
        EXPECT_TRUE(status) << "the driver did not end within " << testsupport::kChildEndLimit.count() << " s";
        return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
    }

    // Starts the driver again on the same home and waits until the game heard once: the journalled
    // verification went out a second time, the same request.
    void restartAndExpectTheSameRequestAgain()
    {
        // No purchase or verify flag is passed this time, so a success heard by this run can only
        // come from what the first run left behind.
        const pid_t second = startDriver("second", {"--expect", "1"});
        ASSERT_GT(second, 0);
        EXPECT_EQ(exitStatus(second), 0) << readFile(outputPath("second", ".err"));
        const auto sent = verifyRequestLog();
        // The log still holds the killed run's request, hence 2. The size is asserted because the
        // next line indexes both entries; a failure here leaves only this helper, and the calling
        // test carries on.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].body, sent[1].body) << "the same receipt, the same request";
    }

    // Secrets never reach either run's output.
    void expectNoOutputHolds(const std::string &secret)
    {
        // Covers both streams of both runs, so call it after the second driver has ended.
        for (const char *name : {"first", "second"})
            for (const char *suffix : {".out", ".err"})
                EXPECT_EQ(readFile(outputPath(name, suffix)).find(secret), std::string::npos)
                    << "a receipt reached " << name << suffix;
    }

    // The user's credited orders as query.json lists them.
    std::vector<std::string> creditedOrders()
    {
        std::vector<std::string> out;
        bool done = false;
        // The callback writes to locals through references, so the function must not return before
        // done is set; drainUntil below waits for that.
        TZMGOrderInfoService::clientInstance()->requestOrderInfoWithAccount(
            std::string(kUser), 1, 20, std::nullopt,
            [&](const TZMGModelResult &result, const std::optional<TZMGTransportError> &) {
                done = true;
                for (const auto &model : result.models) {
                    const auto record = TZMGBaseModel::as<TZMGOrderInfoModel>(model);
                    // Orders in any other state are skipped, so the result can be compared with
                    // the exact list of credited ids.
                    if (record->order_status() == publishergateway::BookOrder::Credited)
                        out.push_back(record->order_id().asString());
                }
            });
        EXPECT_TRUE(drainUntil([&] { return done; }));
        return out;
    }
};

TEST_F(OrderVerifyRestartTest, AKilledVerificationIsSentAgainAtTheNextStartAndCreditedOnce)
{
    const std::string orderId = paidOrder("com.vesk.gold60", "6");
    // Preparing the paid order may already have sent requests, so the wait below is for one more
    // than this count and not for a fixed number.
    const std::size_t before = gateway.requests().size();
    // The book credits the order, then the reply is held until the stand-in stops.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}").after(std::chrono::seconds(120)));

    testsupport::ChildGuard first(startDriver("first", {"--verify", "com.vesk.gold60", orderId, "6", "60金币"}));
    ASSERT_GT(first.pid(), 0);
    // The kill must fall between sending and answering: the request has arrived, and the reply is
    // held for 120 s, so the driver cannot have acted on it.
    ASSERT_TRUE(gateway.waitForRequests(before + 1, std::chrono::seconds(30)));
    // Taken while the entry exists. The journal is empty by the end of the test, yet the receipt
    // is still needed for the output check.
    const auto kept = journal().find(orderId);
    ASSERT_TRUE(kept) << "the verification was journalled before it was sent";
    // SIGKILL cannot be caught, so no clean-up code runs in the driver. Waiting afterwards makes
    // sure it has ended before a second driver opens the same home.
    kill(first.pid(), SIGKILL);
    first.wait();
    // The credit is already in the book although the driver never got the reply. The same check
    // after the restart shows that the repeated request did not raise it to 2.
    EXPECT_EQ(book().order(orderId)->credits, 1);

    restartAndExpectTheSameRequestAgain();
    EXPECT_EQ(book().order(orderId)->credits, 1);
    EXPECT_EQ(creditedOrders(), std::vector<std::string>{orderId});
    // Joining both outputs counts across the two runs: 0 from the killed one and 1 from the
    // restarted one. The space after the product id keeps a longer id with the same beginning from
    // matching.
    const std::string heard = readFile(outputPath("first", ".out")) + readFile(outputPath("second", ".out"));
    EXPECT_EQ(countOf(heard, "success com.vesk.gold60 "), 1u) << heard;
    EXPECT_EQ(countOf(heard, "failure"), 0u) << heard;
    EXPECT_TRUE(journal().entries().empty());
    expectNoOutputHolds(kept->receipt());
}

TEST_F(OrderVerifyRestartTest, AKilledInAppVerificationIsSentAgainAndTheTransactionFinishesOnlyThen)
{
    // The first verification's reply is held until the stand-in stops; the next is verified.
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}").after(std::chrono::seconds(120)));
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));
    const std::string receiptBytes = "in-app receipt 7f3a";
    // The driver is given the raw bytes, while the request carries their Base64 text, so this
    // encoded form is what the body and the outputs are searched for.
    const std::string receipt = vesk::base64Text(receiptBytes);

    testsupport::ChildGuard first(startDriver("first", {"--store-buy", "com.vesk.d60", receiptBytes}));
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(gateway.waitForRequests(1, std::chrono::seconds(30)));
    kill(first.pid(), SIGKILL);
    first.wait();
    ASSERT_EQ(journal().entries().size(), 1u) << "journalled before it was sent";
    // This is a copy of the list, so it is fetched again after the restart; the old copy would go
    // on showing the transaction as unfinished.
    auto transactions = host::InAppStore::shared().transactions();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_FALSE(transactions[0].finished) << "not finished while its receipt is pending";

    restartAndExpectTheSameRequestAgain();
    // Looking at the last request is enough, as the restart helper has already compared both
    // bodies.
    EXPECT_NE(verifyRequestLog().back().body.find(receipt), std::string::npos);
    const std::string heard = readFile(outputPath("first", ".out")) + readFile(outputPath("second", ".out"));
    EXPECT_EQ(countOf(heard, "success com.vesk.d60 "), 1u) << heard;
    EXPECT_TRUE(journal().entries().empty());
    transactions = host::InAppStore::shared().transactions();
    ASSERT_EQ(transactions.size(), 1u) << "bought once";
    EXPECT_TRUE(transactions[0].finished);
    expectNoOutputHolds(receipt);
}

TEST_F(OrderVerifyRestartTest, AKilledReceiptVerificationIsSentOnceByTheNextStartAndNeverBoughtAgain)
{
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, "{}").after(std::chrono::seconds(120)));
    gateway.enqueue("POST", kVerifyPath, GatewayReply::json(200, R"({"status":1})"));

    testsupport::ChildGuard first(startDriver("first", {"--buy", "com.vesk.d60"}));
    ASSERT_GT(first.pid(), 0);
    ASSERT_TRUE(gateway.waitForRequests(1, std::chrono::seconds(30)));
    // The test has no order id to look up here, so it copies the whole journal and asserts a
    // single entry before using kept[0]. The copy outlives the entry, which the restart removes.
    const auto kept = journal().entries();
    ASSERT_EQ(kept.size(), 1u) << "the receipt was journalled before it was sent";
    EXPECT_EQ(kept[0].kind, "2001");
    kill(first.pid(), SIGKILL);
    first.wait();
    // The purchase has to be left unfinished at this point, otherwise the finished state checked
    // at the end would prove nothing about the second run.
    ASSERT_EQ(host::InAppStore::shared().unfinishedTransactions().size(), 1u);

    restartAndExpectTheSameRequestAgain();
    const std::string heard = readFile(outputPath("first", ".out")) + readFile(outputPath("second", ".out"));
    EXPECT_EQ(countOf(heard, "success com.vesk.d60 "), 1u) << heard;
    EXPECT_TRUE(journal().entries().empty());
    const auto transactions = host::InAppStore::shared().transactions();
    // A restart that bought again instead of resending the receipt would leave 2 transactions
    // here.
    ASSERT_EQ(transactions.size(), 1u) << "bought again";
    EXPECT_TRUE(transactions[0].finished);
    expectNoOutputHolds(kept[0].receipt());
}

} // namespace
