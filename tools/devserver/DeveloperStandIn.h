// The developer's server as the sample plays against it: accounts (the demo account and the ones players
// register), logins by password and by token, a resource update offered to installations older than its patch,
// areas and roles, the price list, orders, charges checked against their order and the payment service's
// receipt, accepted once and kept, and the web pages the game shows (DeveloperPages.h). With a data directory,
// accounts, orders and accepted charges survive a restart ("state.json", written atomically, the owner's
// alone; passwords only as digests); without one they live as long as the object.
// Answers on the server's own threads.
#pragma once

#include "DeveloperPages.h"
#include "DeveloperServer.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

// A charge the server accepted.
struct AcceptedCharge
{
    std::string orderNO;
    std::string productId;
    std::string account;
    int64_t amountFen = 0;
};

// The resource update offered: one patch archive of a resource version.
struct Update
{
    std::string archive;   // the archive's bytes
    std::string fileName;  // the name the client stores it under
    int version = 0;       // the resource version the patch brings
    // How long the whole download takes at the least (0: as fast as loopback goes), so a person sees
    // the progress move.
    double seconds = 0;
};

// The update of a patch archive: its bytes, the resource version its "res/version" entry gives, and the
// name "res-<version>.zip". False, with the reason, for a file that is missing, not a zip archive, or
// without a version.
bool readUpdate(const std::string &archivePath, Update &update, std::string &error);

class DeveloperStandIn
{
public:
    // The account every installation can log in with, and its token (the one the run script stores for
    // counted runs, which cannot type).
    static constexpr const char *kDemoAccount = "demo";
    static constexpr const char *kDemoPassword = "demo";
    static constexpr const char *kDemoToken = "demo-token";
    // The site's account kind.
    static constexpr int kAccountType = 24;

    // Answers every path of the developer API on `server` from now on. A data directory that holds a
    // state the server cannot read is left alone: the server starts empty and keeps nothing (see
    // loadProblem).
    explicit DeveloperStandIn(DeveloperServer &server, std::string dataDirectory = std::string());
    DeveloperStandIn(const DeveloperStandIn &) = delete;
    DeveloperStandIn &operator=(const DeveloperStandIn &) = delete;

    // Why the kept state was not read (empty when it was, or there was none).
    const std::string &loadProblem() const { return m_loadProblem; }

    // Offers the update to every login from an installation whose resource version is below the patch's.
    void setUpdate(Update update);
    // While set, every charge is refused (the charge service is down); orders are still given.
    void setRefusingCharges(bool refusing);
    // A line for each account made and each charge accepted or refused (the program prints them).
    void setReporter(std::function<void(const std::string &)> reporter);

    std::vector<AcceptedCharge> acceptedCharges() const;
    // Charges posted again for an order already accepted (answered as success, not credited again).
    int repeatedCharges() const;

private:
    struct Account
    {
        // passwordHash of the account's name and password (empty: none, publisher accounts).
        std::string passwordHash;
        std::string token;
        std::string userId;
    };
    struct Order
    {
        std::string account;
        std::string productId;
        std::string productName;
        int64_t priceFen = 0;
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string login(const Fields &fields);
    std::string create(const Fields &fields);
    std::string tokenLogin(const Fields &fields);
    std::string autoLogin(const Fields &fields);
    std::string role(const Fields &fields);
    std::string checkRoleName(const Fields &fields);
    std::string order(const Fields &fields);
    std::string charge(const Fields &fields);
    std::string chargesText() const;

    // The reply to a login of `name` (lock held).
    std::string loginReply(const std::string &name, const Fields &fields);
    std::string manifest(const Fields &fields) const;
    // The account of the request's access token, or null (lock held).
    const Account *accountOfToken(const Fields &fields, std::string &name) const;
    std::string newToken() const;
    void report(const std::string &line) const;

    void load();
    // Writes the state when there is a data directory (lock held).
    void save();

    DeveloperServer &m_server;
    std::string m_dataDirectory;
    std::string m_loadProblem;
    DeveloperPages m_pages;

    mutable std::mutex m_mutex;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, Order> m_orders;
    std::vector<AcceptedCharge> m_charges;
    int m_nextOrder = 1;
    int m_repeatedCharges = 0;
    bool m_refusingCharges = false;
    Update m_update;
    std::function<void(const std::string &)> m_reporter;
};

} // namespace devserver
