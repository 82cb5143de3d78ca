// One resumable file download at a time, process-wide. The state is written by the download's
// callbacks (a transfer thread) and read by the update worker, so each value is a single atomic.
#pragma once

#include <atomic>
#include <string>

class DownLoadNode
{
public:
    // Starts downloading `url` to `target` (an absolute path); a part kept from an earlier attempt is
    // continued. The state is "in download" when this returns.
    static void Download(const std::string &url, const std::string &target);
    static bool getState() { return IS_INDOWN.load(); }
    static void setstate(bool inDownload) { IS_INDOWN.store(inDownload); }
    // The current file's percentage, 0..100 (0 while its length is unknown).
    static int GetNowPercent() { return _percent.load(); }
    // Whether the last download that ended reached its whole file.
    static bool lastSucceeded() { return _succeeded.load(); }
    // Records a download that could not even start.
    static void markNotStarted()
    {
        _succeeded = false;
        IS_INDOWN = false;
    }

    // The percentage of `bytes` out of `expected`, clamped to 0..100; 0 when the length is unknown.
    static int percentOf(long long bytes, long long expected);

private:
    static std::atomic<bool> IS_INDOWN;
    static std::atomic<int> _percent;
    static std::atomic<bool> _succeeded;
};
