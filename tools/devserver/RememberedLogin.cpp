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

bool rememberDemoLogin(const std::string &homeDir, std::string &error, std::string *notStored)
{
    host::AppPaths::set(host::AppPaths::bundleDir(), homeDir);
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    store.reload();
    // What is set now would be joined over the unread settings' own login once they read.
    if (!store.holdsKey(kAccessTokenKey).has_value()) {
        if (notStored)
            *notStored = "the demo login is not stored: " + store.filePath() +
                         " cannot be read now, and a login it holds would give way to it once it reads";
        return true;
    }
    const auto token = store.stringForKey(kAccessTokenKey);
    if (token && !token->empty())
        return true;
    store.setString(kAccessTokenKey, DeveloperStandIn::kDemoToken);
    store.setString(kAuthValueKey, DeveloperStandIn::kDemoAccount);
    store.setString(kAuthValueTypeKey, std::to_string(DeveloperStandIn::kAccountType));
    return store.synchronize(&error);
}

} // namespace devserver
