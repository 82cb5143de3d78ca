#include "RememberedLogin.h"

#include "DeveloperStandIn.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"

namespace devserver {

namespace {

// The keys the developer layer keeps its login under.
const char *const kAccessTokenKey = "ACCESSTOKEN";
const char *const kAuthValueKey = "AUTHVALUE";
const char *const kAuthValueTypeKey = "AUTHVALUETYPE";

} // namespace

bool rememberDemoLogin(const std::string &homeDir, std::string &error)
{
    host::AppPaths::set(host::AppPaths::bundleDir(), homeDir);
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    store.reload();
    const auto token = store.stringForKey(kAccessTokenKey);
    if (token && !token->empty())
        return true;
    store.setString(kAccessTokenKey, DeveloperStandIn::kDemoToken);
    store.setString(kAuthValueKey, DeveloperStandIn::kDemoAccount);
    store.setString(kAuthValueTypeKey, std::to_string(DeveloperStandIn::kAccountType));
    return store.synchronize(&error);
}

} // namespace devserver
