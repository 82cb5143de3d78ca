/*
 * Holds the session values of the process behind one mutex, along with three process-wide
 * variables that lie outside it. The text accessors all pass through read and write, and the level
 * takes the same lock itself. The lock covers one field at a time, so two getters called in a row
 * may see values from different updates.
 */
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include "VeskAnalysis_SDKDemo/SessionValues.h"

SharedText strAppkey;
SharedText strChannel;
std::atomic<bool> ONLINE_FLAG{false};

TZRVXGameinfo *TZRVXGameinfo::sharedInstance()
{
    // A function-local static is made exactly once even when two threads ask first at the same time;
    // it is never destroyed, since the upload thread may still read it while the process exits.
    static TZRVXGameinfo *const instance = new TZRVXGameinfo();
    return instance;
}

int32_t TZRVXGameinfo::applevel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_applevel;
}

void TZRVXGameinfo::setApplevel(int32_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_applevel = value;
}

TZRVXGameinfo::Text TZRVXGameinfo::read(const Text &field) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The getters pass the member by reference, which does not read it; the copy is made here,
    // before `lock` is released, so the caller gets a text of its own.
    return field;
}

void TZRVXGameinfo::write(Text &field, Text value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The swap leaves the old text in `value`, which outlives `lock`, so its memory is freed after
    // the mutex is released.
    field.swap(value);
}

TZRVXGameinfo::Text TZRVXGameinfo::appaccountid() const
{
    return read(m_appaccountid);
}

void TZRVXGameinfo::setAppaccountid(Text value)
{
    write(m_appaccountid, std::move(value));
}

TZRVXGameinfo::Text TZRVXGameinfo::appgamerealm() const
{
    return read(m_appgamerealm);
}

void TZRVXGameinfo::setAppgamerealm(Text value)
{
    write(m_appgamerealm, std::move(value));
}

TZRVXGameinfo::Text TZRVXGameinfo::approleId() const
{
    return read(m_approleId);
}

void TZRVXGameinfo::setApproleId(Text value)
{
    write(m_approleId, std::move(value));
}

TZRVXGameinfo::Text TZRVXGameinfo::approleName() const
{
    return read(m_approleName);
}

void TZRVXGameinfo::setApproleName(Text value)
{
    write(m_approleName, std::move(value));
}

TZRVXGameinfo::Text TZRVXGameinfo::userID() const
{
    return read(m_userID);
}

void TZRVXGameinfo::setUserID(Text value)
{
    write(m_userID, std::move(value));
}

TZRVXGameinfo::Text TZRVXGameinfo::prefixStr() const
{
    return read(m_prefixStr);
}

void TZRVXGameinfo::setPrefixStr(Text value)
{
    write(m_prefixStr, std::move(value));
}
