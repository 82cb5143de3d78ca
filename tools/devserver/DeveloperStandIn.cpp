/*
 * Plays the developer's server for the sample game: accounts, roles, orders, charges and a
 * resource update. The constructor loads the kept state and then routes each form path to a method
 * that takes the decoded fields and returns JSON text. A login gives a token, an order needs that
 * token, and a charge needs the order and a receipt that pays it. Requests run on the server's
 * threads, so the tables are used under one mutex, and changes to accounts, orders or charges are
 * saved before the reply goes out.
 */
#include "DeveloperStandIn.h"

#include "GatewayHelpers.h"
#include "KeptState.h"
#include "ReceiptVerifier.h"

#include <minizip/unzip.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace devserver {

namespace {

using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;

// Sent as a string inside the login reply, so it is JSON text and not a nested value.
const char kAreas[] = "[{\"id\":1,\"name\":\"Demo\"}]";

// The price list: whole fen and a discount in percent; the name of the price is the server's own text.
struct Product
{
    const char *id;
    const char *name;
    int64_t amountFen;
    int discountPercent;
};
// Amounts are in fen before the discount: 3000 with 10 percent off is listed as 30.00 and sold for
// 27.00.
const Product kProducts[] = {
    {"gems60", "60 gems", 600, 0},
    {"gems300", "300 gems", 3000, 10},
    {"starter", "Starter pack", 1200, 0},
};

int64_t priceOf(const Product &product)
{
    // Multiplying before dividing keeps the whole-number result exact to the fen: 3000 * 90 / 100
    // = 2700. Any fraction of a fen is dropped.
    return product.amountFen * (100 - product.discountPercent) / 100;
}

// "¥27.00"; the list's price names are made only here, where they are shown from.
std::string priceName(int64_t fen)
{
    // The remainder is padded to two digits, so 605 fen reads as 6.05 and not 6.5.
    char text[32];
    std::snprintf(text, sizeof text, "¥%lld.%02lld", static_cast<long long>(fen / 100),
                  static_cast<long long>(fen % 100));
    return text;
}

std::string compact(const Json::Value &value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    return Json::writeString(writer, value);
}

std::string failure(int code, const std::string &message)
{
    // Failures share this shape: returnStatus is 1, where success has 0, and the code and message
    // say why.
    Json::Value reply(Json::objectValue);
    reply["returnStatus"] = 1;
    reply["errorCode"] = code;
    reply["errorMessage"] = message;
    return compact(reply);
}

std::string success()
{
    return "{\"returnStatus\":0}";
}

std::string field(const std::vector<std::pair<std::string, std::string>> &fields, const std::string &name)
{
    for (const auto &f : fields)
        if (f.first == name)
            return f.second;
    return std::string();
}

// The publisher user a login verification record names ("uid", or "uin" for the channels that call it
// so); "" for a record that does not decrypt or names nobody.
std::string publisherUserOfRecord(const std::string &data)
{
    const std::optional<std::string> inner = publishergateway::innerOfRecord(data);
    if (!inner)
        return std::string();
    const std::optional<Json::Value> record = publishergateway::parseJsonObject(*inner);
    if (!record)
        return std::string();
    // "uid" is preferred. A value that is missing, empty or not a string is passed over, so "uin"
    // can still name the user.
    for (const char *key : {"uid", "uin"}) {
        const Json::Value &value = (*record)[key];
        if (value.isString() && !value.asString().empty())
            return value.asString();
    }
    return std::string();
}

int number(const std::string &text, int fallback)
{
    // The whole text must be a number: "12" gives 12, while "12a", an empty text and a value too
    // large for int all give the fallback.
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        return used == text.size() ? value : fallback;
    } catch (const std::exception &) {
        return fallback;
    }
}

// Account names players may register: 1 to 32 letters, digits, '_', '-', '.' or '@'.
bool acceptableName(const std::string &name)
{
    if (name.empty() || name.size() > 32)
        return false;
    // The cast matters because isalnum is undefined for negative char values, which the bytes of
    // non-ASCII text can be.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.' && c != '@')
            return false;
    return true;
}

Json::Value chargesJson(const std::vector<AcceptedCharge> &charges)
{
    // Used both for the saved state and for the listing at /standin/charges, and load() reads
    // these same names back; renaming one here would lose that value from states already kept.
    Json::Value list(Json::arrayValue);
    for (const AcceptedCharge &charge : charges) {
        Json::Value entry(Json::objectValue);
        entry["orderNO"] = charge.orderNO;
        entry["productId"] = charge.productId;
        entry["account"] = charge.account;
        entry["amountFen"] = Json::Int64(charge.amountFen);
        list.append(entry);
    }
    return list;
}

} // namespace

bool readUpdate(const std::string &archivePath, Update &update, std::string &error)
{
    std::ifstream in(archivePath, std::ios::binary);
    if (!in.is_open()) {
        error = "cannot read " + archivePath;
        return false;
    }
    // The whole archive is kept in memory because it is served from there later. It is filled in
    // before the checks below, so update is complete only when the result is true.
    update.archive.assign(std::istreambuf_iterator<char>(in), {});
    unzFile zip = unzOpen64(archivePath.c_str());
    if (zip == nullptr) {
        error = archivePath + " is not a zip archive";
        return false;
    }
    // At most 31 bytes are read. The count stays at -1 when the entry is absent or cannot be
    // opened, which leads to an empty text and version 0 below.
    char version[32] = {};
    int read = -1;
    if (unzLocateFile(zip, "res/version", 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        read = unzReadCurrentFile(zip, version, sizeof version - 1);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    std::string text = read > 0 ? std::string(version, static_cast<size_t>(read)) : std::string();
    // Only the first line counts: "105\r\n" gives version 105 and the file name "res-105.zip".
    // Anything that is not a positive number is refused.
    update.version = number(text.substr(0, text.find_first_of("\r\n")), 0);
    if (update.version <= 0) {
        error = archivePath + " brings no resource version (res/version)";
        return false;
    }
    update.fileName = "res-" + std::to_string(update.version) + ".zip";
    return true;
}

DeveloperStandIn::DeveloperStandIn(DeveloperServer &server, std::string dataDirectory)
    : m_server(server)
    , m_dataDirectory(std::move(dataDirectory))
    , m_pages(server.http())
{
    // The demo account goes in before load(), which lays the kept accounts over it. A first start
    // therefore has the account "u1", while a kept entry of the same name replaces this one.
    m_accounts[kDemoAccount] = Account{publishergateway::passwordDigest(kDemoAccount, kDemoPassword), kDemoToken, "u1"};
    load();

    using Answer = std::string (DeveloperStandIn::*)(const Fields &);
    // These handlers are registered after load(), since requests may arrive on other threads once
    // a route exists.
    const std::pair<const char *, Answer> forms[] = {
        {"/user/login", &DeveloperStandIn::login},
        {"/user/create", &DeveloperStandIn::create},
        {"/user/tokenLogin", &DeveloperStandIn::tokenLogin},
        {"/user/autoLogin", &DeveloperStandIn::autoLogin},
        {"/game/get_role", &DeveloperStandIn::role},
        {"/game/check_role_name", &DeveloperStandIn::checkRoleName},
        {"/order/get_charge_forpay", &DeveloperStandIn::order},
        {"/bill/charge", &DeveloperStandIn::charge},
    };
    for (const auto &[path, answer] : forms) {
        // The init-capture copies the member pointer, because C++17 does not let a lambda capture
        // a structured binding directly. Only POST is routed here, so GET on these paths is left
        // to the replies set up earlier.
        m_server.http().route("POST", path, [this, answer = answer](const RecordedRequest &request) {
            ScriptedReply reply;
            reply.contentType = "application/json";
            reply.body = (this->*answer)(DeveloperServer::formFields(request));
            return reply;
        });
    }

    // The price list is fixed for the object's life, so it is built once. For "gems300" it holds
    // amount 30.0, discount 0.1 and the name of the discounted price, 27.00.
    Json::Value prices(Json::arrayValue);
    for (const Product &product : kProducts) {
        Json::Value price(Json::objectValue);
        price["productId"] = product.id;
        price["productName"] = product.name;
        price["amount"] = static_cast<double>(product.amountFen) / 100.0;
        price["discount"] = product.discountPercent / 100.0;
        price["priceName"] = priceName(priceOf(product));
        prices.append(price);
    }
    Json::Value list(Json::objectValue);
    list["returnStatus"] = 0;
    // The list goes in as a string of JSON, not as an array.
    list["gamePrices"] = compact(prices);
    m_server.setReply("/bill/gameprices", compact(list));

    m_server.http().route("GET", "/standin/charges", [this](const RecordedRequest &) {
        ScriptedReply reply;
        reply.contentType = "application/json";
        reply.body = chargesText();
        return reply;
    });
}

void DeveloperStandIn::setUpdate(Update update)
{
    // The lock is held until the file is served, so a login cannot announce a patch whose address
    // does not answer yet.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_update = std::move(update);
    loopbackhttp::ServedFile file(m_update.archive);
    // Spreads the download over the wanted time: 1,000,000 bytes in 10 seconds are sent at 100,000
    // bytes a second. Zero seconds leaves the speed unlimited.
    if (m_update.seconds > 0 && !m_update.archive.empty())
        file.faults.bytesPerSecond = static_cast<double>(m_update.archive.size()) / m_update.seconds;
    m_server.http().serveFile("/patches/" + m_update.fileName, file);
}

void DeveloperStandIn::setRefusingCharges(bool refusing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusingCharges = refusing;
}

void DeveloperStandIn::setReporter(std::function<void(const std::string &)> reporter)
{
    // The reporter is called while m_mutex is held, so it must not call methods of this object
    // that take the lock, such as acceptedCharges(); that would deadlock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reporter = std::move(reporter);
}

std::vector<AcceptedCharge> DeveloperStandIn::acceptedCharges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_charges;
}

int DeveloperStandIn::repeatedCharges() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_repeatedCharges;
}

void DeveloperStandIn::report(const std::string &line) const
{
    // Callers hold m_mutex, which also guards m_reporter; for that reason no lock is taken here.
    if (m_reporter)
        m_reporter(line);
}

// ---- Accounts --------------------------------------------------------------------------------------

std::string DeveloperStandIn::login(const Fields &fields)
{
    const std::string name = field(fields, "authValue");
    // Held until the reply is built, because loginReply reads the accounts and the update.
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto account = m_accounts.find(name);
    // One answer for both, so a caller cannot tell which accounts exist.
    if (account == m_accounts.end() ||
        account->second.passwordHash != publishergateway::passwordDigest(name, field(fields, "passwd")))
        return failure(1001, "账号或密码错误");
    return loginReply(name, fields);
}

std::string DeveloperStandIn::create(const Fields &fields)
{
    const std::string name = field(fields, "authValue");
    const std::string password = field(fields, "passwd");
    if (!acceptableName(name))
        return failure(1002, "账号须为1到32个字母、数字或 _ - . @");
    // Lengths are counted in bytes, so a password of non-ASCII characters reaches the limits
    // sooner.
    if (password.size() < 4 || password.size() > 64)
        return failure(1003, "密码须为4到64个字符");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_accounts.count(name))
        return failure(1004, "账号已存在");
    // The right side is evaluated before the new entry is inserted (C++17), so size() counts the
    // existing accounts only. With just the demo account "u1" present, the next one becomes "u2";
    // the numbers stay distinct because accounts are not removed.
    m_accounts[name] =
        Account{publishergateway::passwordDigest(name, password), newToken(), "u" + std::to_string(m_accounts.size() + 1)};
    save();
    report("account \"" + name + "\" registered");
    return loginReply(name, fields);
}

std::string DeveloperStandIn::tokenLogin(const Fields &fields)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name;
    // The token alone is not enough: the request must also state this server's account type, and a
    // missing or malformed type counts as 0.
    if (!accountOfToken(fields, name) || number(field(fields, "authValueType"), 0) != kAccountType)
        return failure(1005, "登录已失效，请重新登录");
    return loginReply(name, fields);
}

std::string DeveloperStandIn::autoLogin(const Fields &fields)
{
    // The publisher has verified the player: the account of that name is theirs, made on first sight.
    // The publisher's adapter names nobody and sends its verification record instead: the player is the
    // publisher's user the record names.
    std::string name = field(fields, "authValue");
    // The name sent takes precedence; the record in accessToken is read only when there is none.
    if (name.empty())
        name = publisherUserOfRecord(field(fields, "accessToken"));
    // The limit is wider than for registered names and the characters are not checked, since these
    // names come from the publisher.
    if (name.empty() || name.size() > 128)
        return failure(1002, "账号无效");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_accounts.count(name)) {
        // No password: such an account logs in only through the publisher.
        m_accounts[name] = Account{std::string(), newToken(), "u" + std::to_string(m_accounts.size() + 1)};
        save();
    }
    return loginReply(name, fields);
}

std::string DeveloperStandIn::loginReply(const std::string &name, const Fields &fields)
{
    // The caller holds m_mutex and has made sure the account exists; at() throws for an unknown
    // name.
    const Account &account = m_accounts.at(name);
    Json::Value reply(Json::objectValue);
    reply["returnStatus"] = 0;
    reply["userId"] = account.userId;
    reply["accessToken"] = account.token;
    reply["sdkUserId"] = name;
    reply["sdkUsername"] = name;
    reply["authValue"] = name;
    reply["authValueType"] = kAccountType;
    reply["gameAreaPropses"] = kAreas;
    // Like the areas, the manifest is JSON text in a string. It is worked out per request because
    // it depends on the version the client reports.
    reply["gameVersionInfos"] = manifest(fields);
    return compact(reply);
}

std::string DeveloperStandIn::manifest(const Fields &fields) const
{
    // An installation reports the resource version it has; one older than the patch gets it.
    const bool behind = !m_update.archive.empty() && number(field(fields, "gameVersion"), 0) < m_update.version;
    Json::Value update(Json::objectValue);
    update["appNeedUpdate"] = false;
    update["appUpdateRequired"] = false;
    update["resourceNeedUpdate"] = behind;
    update["resourceUpdateRequired"] = behind;
    update["appVerCode"] = 1;
    update["appVerName"] = "1.0.0";
    update["appVerDesc"] = "";
    update["resourceUpdateConfigs"] = Json::Value(Json::arrayValue);
    // The address uses the same "/patches/" prefix and file name under which setUpdate serves the
    // archive, so the two must change together.
    if (behind) {
        Json::Value patch(Json::objectValue);
        patch["updatePackageUrl"] = m_server.baseUrl() + "/patches/" + m_update.fileName;
        patch["updateFileName"] = m_update.fileName;
        update["resourceUpdateConfigs"].append(patch);
    }
    Json::Value tips(Json::arrayValue);
    tips.append("The update brings resource version " + std::to_string(m_update.version) + ".");
    update["updateTips"]["contents"] = tips;
    return compact(update);
}

const DeveloperStandIn::Account *DeveloperStandIn::accountOfToken(const Fields &fields, std::string &name) const
{
    const std::string token = field(fields, "accessToken");
    // Refused before the search, because a kept account without a token would otherwise match a
    // request without one.
    if (token.empty())
        return nullptr;
    for (const auto &[accountName, account] : m_accounts) {
        if (account.token == token) {
            // The name is set only on a match. The pointer returned leads into m_accounts, so it
            // may be used only while the caller holds m_mutex.
            name = accountName;
            return &account;
        }
    }
    return nullptr;
}

std::string DeveloperStandIn::newToken() const
{
    std::random_device random;
    // Room for four numbers of eight hex digits and the terminator.
    char token[33];
    std::snprintf(token, sizeof token, "%08x%08x%08x%08x", random(), random(), random(), random());
    return token;
}

// ---- Roles ----------------------------------------------------------------------------------------

std::string DeveloperStandIn::role(const Fields &fields)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name;
    const Account *account = accountOfToken(fields, name);
    if (!account)
        return failure(1005, "登录已失效，请重新登录");
    Json::Value reply(Json::objectValue);
    reply["returnStatus"] = 0;
    // The role follows from account and area: "u1" in area 1 is always "u1-1", and a missing area
    // counts as 0. Nothing needs to be stored for it.
    reply["roleId"] = account->userId + "-" + std::to_string(number(field(fields, "area"), 0));
    reply["roleName"] = name;
    // A fresh value for each request; it is not remembered, so nothing here can check it later.
    reply["loginSign"] = newToken();
    return compact(reply);
}

std::string DeveloperStandIn::checkRoleName(const Fields &fields)
{
    // Only the length is checked, in bytes: 24 bytes are eight Chinese characters in UTF-8. No
    // table is read, so no lock is needed, and a name in use elsewhere is still accepted.
    const std::string name = field(fields, "roleName");
    if (name.empty() || name.size() > 24)
        return failure(2001, "角色名不可用");
    return success();
}

// ---- Orders and charges ------------------------------------------------------------------------------

std::string DeveloperStandIn::order(const Fields &fields)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string name;
    if (!accountOfToken(fields, name))
        return failure(1005, "登录已失效，请重新登录");
    const std::string productId = field(fields, "productId");
    for (const Product &product : kProducts) {
        if (productId != product.id)
            continue;
        // A missing, malformed, zero or negative quantity becomes 1, so an order cannot end up
        // free or negative.
        const int quantity = std::max(1, number(field(fields, "quantity"), 1));
        char orderNO[32];
        // Order numbers run "VT000001", "VT000002" and so on. The counter is saved with the
        // orders, so a restart on kept state does not give a number out twice.
        std::snprintf(orderNO, sizeof orderNO, "VT%06d", m_nextOrder++);
        // The price is fixed when the order is made: two "gems300" cost 2700 * 2 = 5400 fen. The
        // charge is later checked against this amount, not against the price list.
        m_orders[orderNO] = Order{name, product.id, product.name, priceOf(product) * quantity};
        save();
        Json::Value reply(Json::objectValue);
        reply["returnStatus"] = 0;
        reply["orderNO"] = orderNO;
        return compact(reply);
    }
    return failure(3001, "商品不存在");
}

std::string DeveloperStandIn::charge(const Fields &fields)
{
    const std::string orderNO = field(fields, "orderNO");
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested first, so while charges are refused even an order that was already credited gets the
    // failure.
    if (m_refusingCharges) {
        report("charge for order " + orderNO + " refused: the charge service is down");
        return failure(5001, "充值服务暂不可用");
    }
    const auto order = m_orders.find(orderNO);
    if (order == m_orders.end()) {
        report("charge for unknown order \"" + orderNO + "\" refused");
        return failure(4001, "订单不存在");
    }
    // This search comes before the receipt check, so a repeated report is confirmed whatever
    // receipt it carries. The client can then stop reporting it.
    for (const AcceptedCharge &accepted : m_charges) {
        if (accepted.orderNO == orderNO) {
            // Credited once: a report that comes again is answered as done, and nothing more is credited.
            ++m_repeatedCharges;
            report("charge for order " + orderNO + " was accepted before; not credited again");
            return success();
        }
    }
    // The receipt is checked against this order's number and price, and the product named must be
    // the one ordered, so a receipt for another order does not pay this one.
    if (field(fields, "productId") != order->second.productId ||
        !verifyReceipt(field(fields, "receipt"), orderNO, order->second.priceFen)) {
        report("charge for order " + orderNO + " refused: its receipt does not pay this order");
        return failure(4002, "支付凭证无效");
    }
    // No token is asked for here: the account credited is the one that placed the order.
    m_charges.push_back(AcceptedCharge{orderNO, order->second.productId, order->second.account, order->second.priceFen});
    save();
    report("charge accepted: order " + orderNO + ", " + order->second.productName + ", " +
           priceName(order->second.priceFen) + ", account \"" + order->second.account + "\"");
    return success();
}

std::string DeveloperStandIn::chargesText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return compact(chargesJson(m_charges));
}

// ---- Kept state --------------------------------------------------------------------------------------

void DeveloperStandIn::load()
{
    const std::string directory = m_dataDirectory;
    // Without a kept state the tables stay as the constructor made them.
    const std::optional<Json::Value> kept = publishergateway::loadKeptState(m_dataDirectory, m_loadProblem);
    if (!kept)
        return;
    const Json::Value &state = *kept;
    // Read whole into new tables first: a state of the wrong shape changes nothing.
    std::map<std::string, Account> accounts = m_accounts;
    // Orders and charges start empty, whereas the accounts start from the present table so that
    // the demo account survives a state that lacks it.
    std::map<std::string, Order> orders;
    std::vector<AcceptedCharge> charges;
    int nextOrder = 1;
    try {
        // A missing table reads as null and is taken as empty. A value that cannot be converted
        // makes jsoncpp throw, which ends in the handler below.
        const Json::Value &keptAccounts = state["accounts"];
        for (const std::string &name : keptAccounts.isObject() ? keptAccounts.getMemberNames() : std::vector<std::string>()) {
            const Json::Value &a = keptAccounts[name];
            accounts[name] = Account{a["passwordHash"].asString(), a["token"].asString(), a["userId"].asString()};
        }
        const Json::Value &keptOrders = state["orders"];
        for (const std::string &number : keptOrders.isObject() ? keptOrders.getMemberNames() : std::vector<std::string>()) {
            const Json::Value &o = keptOrders[number];
            orders[number] = Order{o["account"].asString(), o["productId"].asString(), o["productName"].asString(),
                                   o["priceFen"].asInt64()};
        }
        const Json::Value &keptCharges = state["charges"];
        for (Json::ArrayIndex i = 0; keptCharges.isArray() && i < keptCharges.size(); ++i) {
            const Json::Value &c = keptCharges[i];
            charges.push_back(AcceptedCharge{c["orderNO"].asString(), c["productId"].asString(),
                                             c["account"].asString(), c["amountFen"].asInt64()});
        }
        // A missing counter reads as 0 and is raised to 1, the first order number.
        nextOrder = std::max(1, state["nextOrder"].asInt());
    } catch (const std::exception &error) {
        m_loadProblem = directory + "/state.json is not the server's state: " + error.what();
        // An empty directory turns save() off, so a state that could not be understood is not
        // overwritten by this run.
        m_dataDirectory.clear();
        return;
    }
    // Reached only when everything was read, so the tables and the counter change together.
    m_accounts = std::move(accounts);
    m_orders = std::move(orders);
    m_charges = std::move(charges);
    m_nextOrder = nextOrder;
}

void DeveloperStandIn::save()
{
    // No directory means that nothing is kept and the state lasts only as long as the object.
    // Callers hold m_mutex while the tables are read here.
    if (m_dataDirectory.empty())
        return;
    Json::Value state(Json::objectValue);
    // The whole state is written each time. A table without entries leaves its member out, which
    // load() accepts. The update, the refusal switch and the count of repeated charges are not
    // kept.
    for (const auto &[name, account] : m_accounts) {
        Json::Value &a = state["accounts"][name];
        a["passwordHash"] = account.passwordHash;
        a["token"] = account.token;
        a["userId"] = account.userId;
    }
    for (const auto &[number, order] : m_orders) {
        Json::Value &o = state["orders"][number];
        o["account"] = order.account;
        o["productId"] = order.productId;
        o["productName"] = order.productName;
        o["priceFen"] = Json::Int64(order.priceFen);
    }
    state["charges"] = chargesJson(m_charges);
    state["nextOrder"] = m_nextOrder;
    std::string error;
    // A failed save is only reported: the change stays in memory and the client still gets its
    // normal reply.
    if (!publishergateway::saveKeptState(m_dataDirectory, state, error))
        report("the state was not kept: " + error);
}

} // namespace devserver
