// The outside analytics service's SDK, simulated: the app starts it once with its app key, a report
// policy and a channel, and it records that start. Tests read the record.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace host {

struct AnalyticsServiceStart
{
    std::string appKey;
    int reportPolicy = 0;
    std::optional<std::string> channel; // none: started without a channel
};

class AnalyticsServiceSdk
{
public:
    static AnalyticsServiceSdk &shared();

    void startWithAppKey(const std::string &appKey, int reportPolicy, const std::optional<std::string> &channel);
    // The last start; none before the first.
    std::optional<AnalyticsServiceStart> started() const;
    // Forgets the start (a test's clean slate).
    void reset();

private:
    AnalyticsServiceSdk() = default;

    mutable std::mutex m_mutex;
    std::optional<AnalyticsServiceStart> m_started;
};

} // namespace host
