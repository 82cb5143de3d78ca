// The session values that the host sets (account, realm, role, level, user) and the session prefix of
// the SDK event files: one shared instance for the process. Each field is read and written whole from
// any thread (main thread, upload thread, post workers). Text fields are absent until set.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class TZRVXGameinfo
{
public:
    using Text = std::optional<std::string>;

    // The one instance, made on the first call from whichever thread comes first.
    static TZRVXGameinfo *sharedInstance();

    Text appaccountid() const;
    void setAppaccountid(Text value);
    Text appgamerealm() const;
    void setAppgamerealm(Text value);
    Text approleId() const;
    void setApproleId(Text value);
    Text approleName() const;
    void setApproleName(Text value);
    int32_t applevel() const;
    void setApplevel(int32_t value);
    Text userID() const;
    void setUserID(Text value);
    Text prefixStr() const;
    void setPrefixStr(Text value);

private:
    TZRVXGameinfo() = default;
    Text read(const Text &field) const;
    void write(Text &field, Text value);

    mutable std::mutex m_mutex;
    Text m_appaccountid;
    Text m_appgamerealm;
    Text m_approleId;
    Text m_approleName;
    int32_t m_applevel = 0;
    Text m_userID;
    Text m_prefixStr;
};
