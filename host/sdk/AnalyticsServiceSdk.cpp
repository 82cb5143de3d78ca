/*
 * Holds the record of the latest analytics start in one shared object, with a mutex around each
 * write, read and reset.
 */
#include "sdk/AnalyticsServiceSdk.h"

namespace host {

AnalyticsServiceSdk &AnalyticsServiceSdk::shared()
{
    static AnalyticsServiceSdk sdk;
    return sdk;
}

void AnalyticsServiceSdk::startWithAppKey(const std::string &appKey, int reportPolicy,
                                          const std::optional<std::string> &channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start replaces the whole record, channel included.
    m_started = AnalyticsServiceStart{appKey, reportPolicy, channel};
}

std::optional<AnalyticsServiceStart> AnalyticsServiceSdk::started() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy made under the lock, so a later start cannot change it.
    return m_started;
}

void AnalyticsServiceSdk::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started.reset();
}

} // namespace host
