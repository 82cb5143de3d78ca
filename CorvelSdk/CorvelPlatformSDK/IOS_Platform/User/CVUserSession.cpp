/*
 * Keeps the player's account texts in memory behind one mutex and copies three of them to and from
 * the user defaults. Single values pass through get and set, while the operations that touch
 * several fields take the lock themselves, so none of them may call a getter or setter while
 * holding it. The calls that write the defaults run after the lock is released. The area number is
 * atomic and is read without the mutex.
 */
#include "User/CVUserSession.h"

#include "common/utils/CVCommonUtils.h"

const char *const CVUserSession::kAccessTokenKey = "ACCESSTOKEN";
const char *const CVUserSession::kAuthValueKey = "AUTHVALUE";
const char *const CVUserSession::kAuthValueTypeKey = "AUTHVALUETYPE";

CVUserSession *CVUserSession::sharedInstance()
{
    // Initialisation of a local static is thread-safe, and the object is never deleted, so the
    // pointer stays valid for threads still running at exit.
    static CVUserSession *instance = new CVUserSession();
    return instance;
}

CVUserSession *CVUserSession::buildSessionFromCache()
{
    // A key with no stored text overwrites the value in memory with null. Each setter locks
    // separately, so the three are not replaced as one step; fields other than these keep what
    // they hold.
    CVUserSession *session = sharedInstance();
    session->setAccessToken(CVCommonUtils::getUserDefaultsForKey(kAccessTokenKey));
    session->setAuthValue(CVCommonUtils::getUserDefaultsForKey(kAuthValueKey));
    session->setAuthValueType(CVCommonUtils::getUserDefaultsForKey(kAuthValueTypeKey));
    return session;
}

void CVUserSession::persistSession()
{
    // Copied under a single lock so that the three stored values belong to the same moment;
    // getters then need not wait for the write.
    CVText token, account, kind;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        token = m_accessToken;
        account = m_authValue;
        kind = m_authValueType;
    }
    CVCommonUtils::setUserDefaultsValues({{kAccessTokenKey, token}, {kAuthValueKey, account}, {kAuthValueTypeKey, kind}});
}

void CVUserSession::clearSessionAndCache(bool clearCache)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_userId = m_accessToken = m_authValue = m_authValueType = std::nullopt;
        m_sdkUserId = m_sdkUsername = m_sdkNickname = std::nullopt;
    }
    if (clearCache) {
        // A present text rather than null, because setUserDefaultsValues would remove the keys for
        // null.
        const CVText empty = std::string();
        CVCommonUtils::setUserDefaultsValues({{kAccessTokenKey, empty}, {kAuthValueKey, empty}, {kAuthValueTypeKey, empty}});
    }
}

// The member arrives by reference and is read only once the lock is held; the returned copy is
// made before the lock is released.
CVText CVUserSession::get(const CVText &member) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return member;
}

void CVUserSession::set(CVText &member, const CVText &value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    member = value;
}

CVText CVUserSession::userId() const { return get(m_userId); }
CVText CVUserSession::accessToken() const { return get(m_accessToken); }
CVText CVUserSession::authValue() const { return get(m_authValue); }
CVText CVUserSession::authValueType() const { return get(m_authValueType); }
CVText CVUserSession::sdkUserId() const { return get(m_sdkUserId); }
CVText CVUserSession::sdkUsername() const { return get(m_sdkUsername); }
CVText CVUserSession::sdkNickname() const { return get(m_sdkNickname); }
CVText CVUserSession::roleId() const { return get(m_roleId); }
CVText CVUserSession::roleName() const { return get(m_roleName); }

void CVUserSession::setUserId(const CVText &value) { set(m_userId, value); }
void CVUserSession::setAccessToken(const CVText &value) { set(m_accessToken, value); }
void CVUserSession::setAuthValue(const CVText &value) { set(m_authValue, value); }
void CVUserSession::setAuthValueType(const CVText &value) { set(m_authValueType, value); }
void CVUserSession::setSdkUserId(const CVText &value) { set(m_sdkUserId, value); }
void CVUserSession::setSdkUsername(const CVText &value) { set(m_sdkUsername, value); }
void CVUserSession::setSdkNickname(const CVText &value) { set(m_sdkNickname, value); }
void CVUserSession::setRoleId(const CVText &value) { set(m_roleId, value); }
void CVUserSession::setRoleName(const CVText &value) { set(m_roleName, value); }

void CVUserSession::reset()
{
    // Unlike clearSessionAndCache, this also drops the role and the area.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_userId = m_accessToken = m_authValue = m_authValueType = std::nullopt;
    m_sdkUserId = m_sdkUsername = m_sdkNickname = m_roleId = m_roleName = std::nullopt;
    m_areaId.store(0);
}
