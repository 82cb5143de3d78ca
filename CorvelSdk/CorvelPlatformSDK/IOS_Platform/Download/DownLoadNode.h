// One resumable file download at a time, process-wide. The state is written by the download's
// callbacks (a transfer thread) and read by the update worker, so each value is a single atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class DownLoadNode
{
public:
    // The largest patch archive downloaded: the manifest announces no sizes, so an endless or oversized
    // reply is stopped here (and its partial file removed) rather than fill the player's disk.
    // Generous for the game's patches.
    static constexpr int64_t kMaxPatchBytes = 256ll << 20;

    // Starts downloading `url` to `target` (an absolute path); a part kept from an earlier attempt is
    // continued. The state is "in download" when this returns. A file larger than the limit, or than
    // the room the documents' filesystem has to spare (PatchInstaller::roomIn), fails. Its log lines name
    // the patch by the target's file name; only the debug level says where under the home it lies.
    static void Download(const std::string &url, const std::string &target);
    static bool getState() { return IS_INDOWN.load(); }
    static void setstate(bool inDownload) { IS_INDOWN.store(inDownload); }
    // The current file's percentage, 0..100 (0 while its length is unknown).
    static int GetNowPercent() { return _percent.load(); }
    // Whether the last download that ended reached its whole file.
    static bool lastSucceeded() { return _succeeded.load(); }
    // Whether the game's end cut the last download that ended (the HTTP client closed under it): no fault.
    static bool lastEndedByClose() { return _endedByClose.load(); }
    // Records a download that could not even start.
    static void markNotStarted()
    {
        _succeeded = false;
        _endedByClose = false;
        IS_INDOWN = false;
    }

    // The percentage of `bytes` out of `expected`, clamped to 0..100; 0 when the length is unknown.
    static int percentOf(long long bytes, long long expected);

    // Test seam: the size limit in force (kMaxPatchBytes until a test lowers it).
    static void setMaxPatchBytes(int64_t bytes) { _maxBytes = bytes; }

private:
    static std::atomic<bool> IS_INDOWN;
    static std::atomic<int> _percent;
    static std::atomic<bool> _succeeded;
    static std::atomic<bool> _endedByClose;
    static std::atomic<int64_t> _maxBytes;
};
