// The analytics' process-wide values: the app key and channel given when analytics starts, and the
// flag that says whether the app is active. They start empty (off) and live until the process ends.
// Written on the main thread and read from the upload thread and the post workers: every read sees a
// whole value, the old or the new one.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

// A text that any thread may set and read whole. Absent until set.
class SharedText
{
public:
    std::optional<std::string> get() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value;
    }
    void set(std::optional<std::string> value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = std::move(value);
    }

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_value;
};

// The app key given to the start of analytics.
extern SharedText strAppkey;
// The channel given to the start of analytics, "UNKNOWN" when none was given.
extern SharedText strChannel;
// On from the moment the app becomes active until it is about to resign active.
extern std::atomic<bool> ONLINE_FLAG;
