/*
 * Serves two sources of values through one object. Identity values go through forward() to the
 * weakly held data source at each call, so a change by the host shows at once. Session values live
 * in members laid over TZMGUserDefaultConfig: getters fill an unset member from there, and setters
 * change the member first and then write. userAccount() joins the two, since it can end at the
 * host's userID.
 */
#include "Core/TZMGGameInfo.h"

#include "Common/TZMGUserDefaultConfig.h"

#include "device/DeviceProfile.h"

const char *const kTZMGSDKVersion = "1.08.015";

// Sessions saved by earlier runs are found under these names, so changing one leaves the stored
// value unread.
const char *const TZMGGameInfo::kUidKey = "uid";
const char *const TZMGGameInfo::kTokenKey = "token";
const char *const TZMGGameInfo::kLoginTypeKey = "loginType";
const char *const TZMGGameInfo::kUserAccountKey = "userAccount";

namespace {

// Nil becomes JSON null, which the setters use to remove a key; an empty text stays a string and
// is stored as "".
Json::Value jsonOf(const vesk::Text &text)
{
    return text ? Json::Value(*text) : Json::Value();
}

} // namespace

TZMGGameInfo *TZMGGameInfo::sharedInstance()
{
    static TZMGGameInfo instance;
    return &instance;
}

// The locked pointer keeps the data source alive until read returns, even if the host drops its
// last reference meanwhile.
template <typename Read> vesk::Text TZMGGameInfo::forward(Read read) const
{
    const std::shared_ptr<TZMGGameInfoDataSource> source = m_datasource.lock();
    return source ? read(*source) : std::nullopt;
}

vesk::Text TZMGGameInfo::appKey() const
{
    return forward([](TZMGGameInfoDataSource &source) { return source.appKey(); });
}

vesk::Text TZMGGameInfo::appSecret() const
{
    return forward([](TZMGGameInfoDataSource &source) { return source.appSecrect(); });
}

vesk::Text TZMGGameInfo::channelID() const
{
    return forward([](TZMGGameInfoDataSource &source) { return source.channelID(); });
}

vesk::Text TZMGGameInfo::userID() const
{
    return forward([](TZMGGameInfoDataSource &source) { return source.userID(); });
}

vesk::Text TZMGGameInfo::orderPushInfo() const
{
    return forward([](TZMGGameInfoDataSource &source) { return source.orderPushInfo(); });
}

vesk::Text TZMGGameInfo::appIDForQQ() const
{
    return forward([](TZMGGameInfoDataSource &source) { return source.appIDForQQ(); });
}

std::string TZMGGameInfo::system() const
{
    return host::DeviceProfile::current().systemName;
}

bool TZMGGameInfo::isQQOn() const
{
    return !vesk::isNilOrEmpty(appIDForQQ());
}

bool TZMGGameInfo::isSinaWeiboOn() const
{
    // Locked once, so that both values come from the same data source. The redirect URI is asked
    // for only when the app key is not empty.
    const std::shared_ptr<TZMGGameInfoDataSource> source = m_datasource.lock();
    return source && !vesk::isNilOrEmpty(source->appKeyForSinaWeibo()) &&
           !vesk::isNilOrEmpty(source->redirectURIForSinaWeibo());
}

vesk::Text TZMGGameInfo::uid()
{
    // Only nil triggers a read: a held "" counts as a value here, while an absent key is looked up
    // again at each call.
    if (!m_uid)
        m_uid = TZMGUserDefaultConfig::getTextForKey(kUidKey);
    return m_uid;
}

bool TZMGGameInfo::setUid(const vesk::Text &value)
{
    // After nil is set, the next uid() goes back to the user defaults, so forgetting a user
    // depends on the removal there as well as on this member.
    m_uid = value;
    return TZMGUserDefaultConfig::setKey(kUidKey, jsonOf(value));
}

vesk::Text TZMGGameInfo::token()
{
    if (!m_token)
        m_token = TZMGUserDefaultConfig::getTextForKey(kTokenKey);
    return m_token;
}

bool TZMGGameInfo::setToken(const vesk::Text &value)
{
    m_token = value;
    return TZMGUserDefaultConfig::setKey(kTokenKey, jsonOf(value));
}

int TZMGGameInfo::loginType()
{
    // 0 is also the own-account type; a held 0 is read again, so a type saved by another instance or an
    // earlier run shows through.
    if (m_loginType == 0)
        m_loginType = TZMGUserDefaultConfig::getIntegerForKey(kLoginTypeKey);
    return m_loginType;
}

bool TZMGGameInfo::setLoginType(int value)
{
    m_loginType = value;
    return TZMGUserDefaultConfig::setKey(kLoginTypeKey, Json::Value(value));
}

// Tries the held value, then the stored one, then the host's userID. The fallback is held too:
// with nothing stored and userID "42", later calls keep answering "42" even if the host moves to
// "43", until an account is set.
vesk::Text TZMGGameInfo::userAccount()
{
    if (!m_userAccount)
        m_userAccount = TZMGUserDefaultConfig::getTextForKey(kUserAccountKey);
    // Both a missing and an empty account fall back to the host's user: an empty account name is no
    // account to show or send.
    if (vesk::isNilOrEmpty(m_userAccount))
        m_userAccount = userID();
    return m_userAccount;
}

bool TZMGGameInfo::setUserAccount(const vesk::Text &value)
{
    m_userAccount = value;
    return TZMGUserDefaultConfig::setKey(kUserAccountKey, jsonOf(value));
}

// Each text field is an optional around a nullable text: an unset outer value skips the field,
// while a set one holding nil clears the member and passes null for its key.
bool TZMGGameInfo::setLoginSession(const LoginSession &session)
{
    std::vector<std::pair<std::string, Json::Value>> values;
    if (session.token) {
        m_token = *session.token;
        values.emplace_back(kTokenKey, jsonOf(m_token));
    }
    if (session.uid) {
        m_uid = *session.uid;
        values.emplace_back(kUidKey, jsonOf(m_uid));
    }
    if (session.loginType) {
        m_loginType = *session.loginType;
        values.emplace_back(kLoginTypeKey, Json::Value(m_loginType));
    }
    if (session.userAccount) {
        m_userAccount = *session.userAccount;
        values.emplace_back(kUserAccountKey, jsonOf(m_userAccount));
    }
    // A session with no field set counts as success and does not touch the user defaults.
    return values.empty() || TZMGUserDefaultConfig::setValues(values);
}
