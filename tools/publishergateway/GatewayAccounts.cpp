/*
 * Serves five POST routes over one set of accounts held in memory. Each handler parses the JSON
 * body, checks the fields and then works on the shared maps under mutex_. Registration by name
 * goes through registerAccount and registration by mobile through registerMobile; both end in
 * create, which gives the uid, the password digest and the first token, and signIn later replaces
 * that token. A mobile registration first needs a code stored by sendCode. Changes to the kept
 * state are noted under the lock and told once it is released, while keptState and restore carry
 * the accounts from one run to the next.
 */
#include "GatewayAccounts.h"

#include "GatewayHelpers.h"
#include "PublisherGateway.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <stdexcept>

namespace publishergateway {
namespace {

const char* const kLoginPath = "/gateway/vesk/user/login.json";
const char* const kProposePath = "/gateway/vesk/user/autoCreateCn.json";
const char* const kRegisterNamePath = "/gateway/vesk/user/autoLogin.json";
const char* const kSendCodePath = "/gateway/vesk/account/cellphone/verify.json";
const char* const kRegisterMobilePath = "/gateway/vesk/account/cellphone/register.json";

// The password as typed, from the DES text the SDK sends.
std::optional<std::string> typedPassword(const Json::Value& body)
{
    const std::string sent = textMember(body, "password");
    // An empty text gives no password without trying to decrypt it. Callers turn the missing value
    // into a refusal: login as a wrong password, the registrations as a bad one.
    return sent.empty() ? std::nullopt : desDecryptHex(sent);
}

bool mobileNumber(const std::string& text)
{
    // The length is tested first, so text[0] is read only when there are eleven characters.
    return text.size() == 11 && text[0] == '1' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the registration screen lets through: 5 to 16 characters, none of them white space or control.
bool acceptableName(const std::string& name)
{
    // Sizes are in bytes, so sixteen characters of three UTF-8 bytes make 48 and still pass. The
    // cast to unsigned char matters: where char is signed, the bytes of a Chinese name are
    // negative and would count as being below the space, refusing the name.
    return name.size() >= 5 && name.size() <= 48 &&
           std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

bool acceptablePassword(const std::string& password)
{
    return password.size() >= 4 && password.size() <= 64;
}

GatewayReply signedIn(const std::string& uid, const std::string& token, const std::string& name)
{
    Json::Value answer(Json::objectValue);
    answer["uid"] = uid;
    answer["token"] = token;
    // The name is left out when empty, as login passes it; both registrations pass theirs and get
    // "cn" in the answer.
    if (!name.empty())
        answer["cn"] = name;
    answer["status"] = 1;
    answer["message"] = "ok";
    return GatewayReply::json(200, compactJson(answer));
}

} // namespace

GatewayAccounts::GatewayAccounts(PublisherGateway& gateway)
{
    // The handlers capture a bare this, so the object must stay alive as long as the gateway can
    // still call these routes.
    gateway.setHandler("POST", kLoginPath, [this](const GatewayRequest& r) { return login(r); });
    gateway.setHandler("POST", kProposePath, [this](const GatewayRequest& r) { return proposeName(r); });
    gateway.setHandler("POST", kRegisterNamePath, [this](const GatewayRequest& r) { return registerName(r); });
    gateway.setHandler("POST", kSendCodePath, [this](const GatewayRequest& r) { return sendCode(r); });
    // The one route wrapped in changes_.watching: registerMobile creates an account but does not
    // call tell itself. Registration by name tells inside registerAccount, and the other three
    // routes change nothing that keptState writes.
    gateway.setHandler("POST", kRegisterMobilePath,
                       changes_.watching([this](const GatewayRequest& r) { return registerMobile(r); }));
}

std::string GatewayAccounts::addAccount(const std::string& name, const std::string& password)
{
    std::string uid;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uid = create(name, password, std::string()).account.uid;
    }
    // Told outside the block above, after the lock is released: a listener that calls keptState
    // locks mutex_ itself and would deadlock if told under it.
    changes_.tell();
    return uid;
}

void GatewayAccounts::setSmsSink(std::function<void(const std::string&, const std::string&)> sink)
{
    std::lock_guard<std::mutex> lock(mutex_);
    smsSink_ = std::move(sink);
}

std::optional<std::string> GatewayAccounts::codeSentTo(const std::string& mobile) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = codes_.find(mobile);
    return found == codes_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::optional<GatewayAccounts::Account> GatewayAccounts::account(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = accounts_.find(name);
    return found == accounts_.end() ? std::nullopt : std::optional<Account>(found->second.account);
}

std::optional<GatewayAccounts::Account> GatewayAccounts::accountOfToken(const std::string& token) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Restored accounts have an empty token until they sign in, so an empty argument must match
    // none of them. A token replaced by a later sign-in is no longer found.
    for (const auto& [name, entry] : accounts_)
        if (!token.empty() && entry.account.token == token)
            return entry.account;
    return std::nullopt;
}

GatewayAccounts::Entry& GatewayAccounts::create(const std::string& name, const std::string& password,
                                                const std::string& mobile)
{
    // A name already in the map gives back its existing entry, whose uid, digest and token are
    // then replaced. The registration paths therefore check that the name is free under the same
    // lock before they call this.
    Entry& entry = accounts_[name];
    entry.account.name = name;
    // The first account, with next_ at 1, gets uid "20001" and the second "20002". The counter is
    // kept between runs so that uids are not given out again.
    entry.account.uid = std::to_string(20000 + next_++);
    entry.account.mobile = mobile;
    // The digest is made from the name as well as the password, so signIn must pass the same name
    // to get a matching one.
    entry.passwordDigest = passwordDigest(name, password);
    entry.account.token = newToken();
    changes_.note();
    return entry;
}

Json::Value GatewayAccounts::keptState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    Json::Value kept(Json::objectValue);
    Json::Value& list = kept["accounts"] = Json::Value(Json::arrayValue);
    for (const auto& [name, entry] : accounts_) {
        Json::Value record(Json::objectValue);
        record["name"] = name;
        record["uid"] = entry.account.uid;
        record["mobile"] = entry.account.mobile;
        record["passwordDigest"] = entry.passwordDigest;
        list.append(record);
    }
    kept["nextUid"] = Json::UInt64(next_);
    return kept;
}

bool GatewayAccounts::restore(const Json::Value& kept, std::string& problem)
{
    // Everything is read into locals first and swapped in only at the end, so a state refused
    // halfway leaves the present accounts untouched.
    std::map<std::string, Entry> accounts;
    int64_t next = 0;
    try {
        for (const Json::Value& record : keptList(kept, "accounts")) {
            Entry entry;
            entry.account.name = keptText(record, "name");
            entry.account.uid = keptText(record, "uid");
            entry.account.mobile = keptText(record, "mobile");
            entry.passwordDigest = keptText(record, "passwordDigest");
            if (entry.account.name.empty() || entry.account.uid.empty())
                throw std::runtime_error("an account without a name or uid");
            // emplace does not overwrite, so a second record of the same name shows up as a failed
            // insertion and refuses the whole state.
            if (!accounts.emplace(entry.account.name, entry).second)
                throw std::runtime_error("the account \"" + entry.account.name + "\" is there twice");
        }
        // Read as a signed number so that -1 is seen as negative and refused here, before the cast
        // below could turn it into a huge counter.
        next = keptNumber(kept, "nextUid");
        if (next < 1)
            throw std::runtime_error("\"nextUid\" is not a positive number");
    } catch (const std::exception& error) {
        problem = std::string("accounts: ") + error.what();
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    accounts_ = std::move(accounts);
    next_ = static_cast<unsigned long>(next);
    // Codes sent before the restore belong to the replaced accounts' state and can no longer be
    // used to register.
    codes_.clear();
    return true;
}

std::string GatewayAccounts::newToken()
{
    // Unguessable enough for a stand-in, and different on every run of it.
    static std::mt19937_64 random{std::random_device{}()};
    // The counter keeps the tokens of one object apart even if the random part repeats: "tk1-" and
    // some digits, then "tk2-" and others. Callers hold mutex_, which guards tokens_.
    return "tk" + std::to_string(tokens_++) + "-" + std::to_string(random() % 1000000000000ULL);
}

GatewayReply GatewayAccounts::login(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return GatewayReply::refusal(kUnreadable, "参数错误", "body is not a JSON object");
    const std::optional<std::string> password = typedPassword(*body);
    // A mobile account is stored under its number, so the same lookup serves names and numbers. An
    // undecryptable password and an unknown account get the same refusal.
    const std::optional<Account> account = password ? signIn(textMember(*body, "username"), *password) : std::nullopt;
    if (!account)
        return GatewayReply::refusal(kWrongPassword, "用户名或密码错误", "no account with that name and password");
    return signedIn(account->uid, account->token, std::string());
}

std::optional<GatewayAccounts::Account> GatewayAccounts::signIn(const std::string& name, const std::string& password)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = accounts_.find(name);
    if (found == accounts_.end() || found->second.passwordDigest != passwordDigest(name, password))
        return std::nullopt;
    Entry& entry = found->second;
    // Replaces the token of the previous sign-in. No change is noted, since neither tokens nor the
    // sign-in count are part of the kept state.
    entry.account.token = newToken();
    ++entry.account.signIns;
    return entry.account;
}

GatewayReply GatewayAccounts::proposeName(const GatewayRequest& request)
{
    if (!parseJsonObject(request.body))
        return GatewayReply::refusal(kUnreadable, "参数错误", "body is not a JSON object");
    std::lock_guard<std::mutex> lock(mutex_);
    std::string name;
    // Starts at the uid counter and skips names already taken: with next_ at 1 it tries
    // "vantor1001", then "vantor1002". Nothing is reserved, so two requests with no registration
    // between them get the same name, and registering it can still be refused as taken.
    for (unsigned long n = next_;; ++n) {
        name = "vantor" + std::to_string(1000 + n);
        if (!accounts_.count(name))
            break;
    }
    Json::Value answer(Json::objectValue);
    answer["cn"] = name;
    answer["status"] = 1;
    return GatewayReply::json(200, compactJson(answer));
}

GatewayReply GatewayAccounts::registerName(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return GatewayReply::refusal(kUnreadable, "参数错误", "body is not a JSON object");
    Refusal refusal;
    const std::optional<Account> made = registerAccount(textMember(*body, "cn"), typedPassword(*body), refusal);
    if (!made)
        return GatewayReply::refusal(refusal.code, refusal.clientMessage, refusal.why);
    return signedIn(made->uid, made->token, made->name);
}

std::optional<GatewayAccounts::Account> GatewayAccounts::registerAccount(const std::string& name,
                                                                         const std::optional<std::string>& password,
                                                                         Refusal& refusal)
{
    // Cleared first because a code of 0 means "not refused" in the test below, and the caller may
    // pass an object used before. Only the first failed check is reported.
    refusal = Refusal();
    if (name.empty())
        refusal = {kUnreadable, "请输入用户名", "cn is required"};
    else if (!acceptableName(name))
        refusal = {kBadName, "用户名须为5～16位字符", "the name is too short, too long or has spaces"};
    else if (!password || !acceptablePassword(*password))
        refusal = {kBadPassword, "密码须为4～16位字符", "the password is missing or unreadable"};
    if (refusal.code != 0)
        return std::nullopt;
    std::optional<Account> made;
    {
        // The check and the creation share one lock, so of two simultaneous requests for a name
        // only one gets it.
        std::lock_guard<std::mutex> lock(mutex_);
        if (accounts_.count(name))
            refusal = {kNameTaken, "该用户名已被注册", "the name is taken"};
        else
            made = create(name, *password, std::string()).account;
    }
    // Written before the answer goes out.
    if (made)
        changes_.tell();
    return made;
}

GatewayReply GatewayAccounts::sendCode(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return GatewayReply::refusal(kUnreadable, "参数错误", "body is not a JSON object");
    const std::string mobile = textMember(*body, "account");
    if (!mobileNumber(mobile))
        return GatewayReply::refusal(kBadMobile, "请输入正确的手机号码", "not an 11-digit mobile number");
    std::function<void(const std::string&, const std::string&)> sink;
    std::string code;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (accounts_.count(mobile))
            return GatewayReply::refusal(kNameTaken, "该手机号已被注册", "the number has an account");
        static std::mt19937 random{std::random_device{}()};
        // The remainder runs from 0 to 899999, so the code runs from 100000 to 999999 and has six
        // digits without padding.
        code = std::to_string(100000 + random() % 900000);
        // A new request overwrites the earlier code for that number; only the latest one
        // registers.
        codes_[mobile] = code;
        // The sink is copied under the lock and called after it, so it may call codeSentTo, which
        // locks mutex_ too, and finds the code already stored.
        sink = smsSink_;
    }
    if (sink)
        sink(mobile, "您的注册验证码是 " + code);
    Json::Value answer(Json::objectValue);
    answer["status"] = 1;
    answer["message"] = "验证码已发送";
    return GatewayReply::json(200, compactJson(answer));
}

GatewayReply GatewayAccounts::registerMobile(const GatewayRequest& request)
{
    const std::optional<Json::Value> body = parseJsonObject(request.body);
    if (!body)
        return GatewayReply::refusal(kUnreadable, "参数错误", "body is not a JSON object");
    const std::string mobile = textMember(*body, "account");
    const std::optional<std::string> password = typedPassword(*body);
    if (!mobileNumber(mobile))
        return GatewayReply::refusal(kBadMobile, "请输入正确的手机号码", "not an 11-digit mobile number");
    if (!password || !acceptablePassword(*password))
        return GatewayReply::refusal(kBadPassword, "密码须为4～16位字符", "the password is missing or unreadable");
    std::lock_guard<std::mutex> lock(mutex_);
    auto code = codes_.find(mobile);
    // A wrong code leaves the stored one in place, so the player can try again.
    if (code == codes_.end() || code->second != textMember(*body, "captcha"))
        return GatewayReply::refusal(kWrongCode, "验证码错误", "the code is not the one sent");
    // Checked again although sendCode did so: eleven digits are also an acceptable account name,
    // and one may have been registered since the code was sent.
    if (accounts_.count(mobile))
        return GatewayReply::refusal(kNameTaken, "该手机号已被注册", "the number has an account");
    // The code works once; it is removed only when the account is really made.
    codes_.erase(code);
    // The reference points into accounts_, so the reply is built from it while the lock is still
    // held.
    const Entry& entry = create(mobile, *password, mobile);
    return signedIn(entry.account.uid, entry.account.token, mobile);
}

} // namespace publishergateway
