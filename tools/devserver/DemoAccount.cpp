/*
 * Provides two ways into the demo account: canned server replies, and a login stored in the user
 * defaults. The replies cover login, role, prices and an order number; paths not named here keep
 * whatever reply the server had. The stored login writes token, account name and account type
 * together, but only when no token is there yet, so a login already kept is left alone.
 */
#include "DemoAccount.h"

#include "DeveloperStandIn.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"
#include "DeveloperServer.h"

namespace demoaccount {

namespace {

// The keys the developer layer keeps its login under.
const char *const kAccessTokenKey = "ACCESSTOKEN";
const char *const kAuthValueKey = "AUTHVALUE";
const char *const kAuthValueTypeKey = "AUTHVALUETYPE";

// The area list is JSON text inside a JSON string, hence the doubled escaping: it has to be parsed
// once more after the reply itself.
const char *const kLoginReply =
    "{\"returnStatus\":0,\"userId\":\"demo-user\",\"accessToken\":\"demo-token\",\"sdkUserId\":\"demo\","
    "\"sdkUsername\":\"demo\",\"authValue\":\"demo\",\"authValueType\":24,"
    "\"gameAreaPropses\":\"[{\\\"id\\\":1,\\\"name\\\":\\\"Demo\\\"}]\"}";

} // namespace

void installReplies(testsupport::DeveloperServer &server)
{
    for (const char *path : {"/user/login", "/user/create", "/user/autoLogin", "/user/tokenLogin"})
        server.setReply(path, kLoginReply);
    server.setReply("/game/get_role", "{\"returnStatus\":0,\"roleId\":\"demo-role\",\"roleName\":\"Demo\","
                                      "\"loginSign\":\"demo-sign\"}");
    server.setReply("/bill/gameprices",
                    "{\"returnStatus\":0,\"gamePrices\":\"[{\\\"productId\\\":\\\"gold60\\\","
                    "\\\"productName\\\":\\\"60 gold\\\",\\\"amount\\\":6.0,\\\"discount\\\":0}]\"}");
    server.setReply("/order/get_charge_forpay", "{\"returnStatus\":0,\"orderNO\":\"DEMO-ORDER\"}");
}

bool rememberLogin(const std::string &homeDir, std::string &error)
{
    // The home directory is switched before the store reloads, so the token looked up below is the
    // one kept under homeDir and not a value read earlier.
    host::AppPaths::set(host::AppPaths::bundleDir(), homeDir);
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    store.reload();
    const auto token = store.stringForKey(kAccessTokenKey);
    if (token && !token->empty())
        return true;
    store.setString(kAccessTokenKey, devserver::DeveloperStandIn::kDemoToken);
    store.setString(kAuthValueKey, devserver::DeveloperStandIn::kDemoAccount);
    store.setString(kAuthValueTypeKey, std::to_string(devserver::DeveloperStandIn::kAccountType));
    return store.synchronize(&error);
}

} // namespace demoaccount
