#include "PublisherRememberedLogin.h"

#include "PublisherDemo.h"
#include "defaults/UserDefaultsStore.h"
#include "fs/AppPaths.h"

namespace publishergateway {

namespace {

// The keys the publisher SDK keeps a login's session under.
const char *const kUidKey = "uid";
const char *const kTokenKey = "token";
const char *const kLoginTypeKey = "loginType";
const char *const kUserAccountKey = "userAccount";
// The login type of the publisher's own accounts.
constexpr int kOwnAccountLogin = 0;
// The host's user id, which the SDK's automatic login requires: its adapter in the developer layer keeps
// the name the developer server gives the player, which for a publisher login is the publisher's uid.
const char *const kHostUserIdKey = "userid";

bool filled(host::UserDefaultsStore &store, const char *key)
{
    const auto value = store.stringForKey(key);
    return value && !value->empty();
}

} // namespace

bool rememberDemoLogin(PublisherDemo &world, const std::string &homeDir, std::string &error,
                       std::string *notStored)
{
    host::AppPaths::set(host::AppPaths::bundleDir(), homeDir);
    host::UserDefaultsStore &store = host::UserDefaultsStore::standard();
    store.reload();
    // What is set now would be joined over the unread settings' own session once they read.
    if (!store.holdsKey(kTokenKey).has_value()) {
        if (notStored)
            *notStored = "the demo login is not stored: " + store.filePath() +
                         " cannot be read now, and a login it holds would give way to it once it reads";
        return true;
    }
    // What the automatic login starts from; a logout clears the host's user id and so ends it.
    if (filled(store, kHostUserIdKey) && filled(store, kTokenKey) && filled(store, kUidKey))
        return true;
    const auto account = world.accounts().signIn(kDemoAccount, kDemoPassword);
    if (!account) {
        error = std::string("the demo account \"") + kDemoAccount + "\" does not sign in with its password";
        return false;
    }
    // Set together and written in one atomic write, as the SDK writes a login's session.
    store.setString(kTokenKey, account->token);
    store.setString(kUidKey, account->uid);
    store.setInteger(kLoginTypeKey, kOwnAccountLogin);
    store.setString(kUserAccountKey, account->name);
    store.setString(kHostUserIdKey, account->uid);
    return store.synchronize(&error);
}

} // namespace publishergateway
