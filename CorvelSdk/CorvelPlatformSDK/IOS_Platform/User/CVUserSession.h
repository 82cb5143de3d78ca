// The logged-in player: account, token, role and area. The token and the account survive restarts in
// the user defaults ("ACCESSTOKEN", "AUTHVALUE", "AUTHVALUETYPE"). Filled on the main thread while
// background requests read it, so values are read and written under a lock and getters answer copies.
#pragma once

#include "common/utils/CVLog.h"

#include <atomic>
#include <mutex>
#include <string>

class CVUserSession
{
public:
    static const char *const kAccessTokenKey;
    static const char *const kAuthValueKey;
    static const char *const kAuthValueTypeKey;

    // The one shared session, made on first use. Any thread.
    static CVUserSession *sharedInstance();
    // The shared session after loading the token, account and account kind from the user defaults
    // (null for a key that is not stored).
    static CVUserSession *buildSessionFromCache();

    // Stores the three kept values and writes the defaults at once (a null value removes its key).
    void persistSession();
    // Forgets the account: user id, token, account, kind and the SDK's user fields. With `clearCache` the
    // empty text is also stored under the three kept keys. Role and area stay.
    void clearSessionAndCache(bool clearCache);

    CVText userId() const;
    CVText accessToken() const;
    CVText authValue() const;
    CVText authValueType() const;
    CVText sdkUserId() const;
    CVText sdkUsername() const;
    CVText sdkNickname() const;
    CVText roleId() const;
    CVText roleName() const;
    int areaId() const { return m_areaId.load(); }

    void setUserId(const CVText &value);
    void setAccessToken(const CVText &value);
    void setAuthValue(const CVText &value);
    void setAuthValueType(const CVText &value);
    void setSdkUserId(const CVText &value);
    void setSdkUsername(const CVText &value);
    void setSdkNickname(const CVText &value);
    void setRoleId(const CVText &value);
    void setRoleName(const CVText &value);
    void setAreaId(int areaId) { m_areaId.store(areaId); }

    // Every value back to null and area 0, the defaults untouched (a test's clean slate).
    void reset();

private:
    CVUserSession() = default;
    CVText get(const CVText &member) const;
    void set(CVText &member, const CVText &value);

    mutable std::mutex m_mutex;
    CVText m_userId, m_accessToken, m_authValue, m_authValueType, m_sdkUserId, m_sdkUsername, m_sdkNickname,
        m_roleId, m_roleName;
    std::atomic<int> m_areaId{0};
};
