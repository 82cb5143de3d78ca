// The log upload: once a minute, on a thread of its own, each root's Log folder is closed into a zip
// archive that waits on disk until the collector confirms it; once more on the main thread when the
// app terminates, within three quarters of a second (DECISIONS D42). Passes never overlap.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class TZFileUploadService
{
public:
    // Starts the upload thread: a pass every interval, the first one interval after the start. A
    // second call while it runs does nothing.
    static void Threadrun();
    // One pass: an online sample when a realm is set, then for "RVX" and "NEWRVX" close the batch,
    // pack it, and send every waiting archive when online, each request waiting up to the upload
    // time-out (60 s).
    static void uploading();
    // The pass of an app about to terminate (main thread): the upload thread is stopped (its request in
    // flight cancelled) and joined, then one pass runs whose batches are closed and packed whole and whose
    // sending stops at the deadline; the join and the sending share kTerminationSeconds of real time.
    // What is not confirmed by then waits on disk for a later pass. When the thread has not ended by the
    // deadline no pass runs, as it would overlap the thread's, and one line says so.
    static void uploadingAtTermination();
    // Under a second, and short enough that the whole close (the game's teardown, the process's end) keeps
    // within the 2 s the window tests allow it on a loaded machine.
    static constexpr double kTerminationSeconds = 0.75;
    // "RVX001_<app key>_<yyyyMMddHHmm>_1.0.13"; separators and ".." in the key are replaced.
    static std::string getNewZipName();

    // An archive or batch name as logs show it: the app key (a secret of the ad-tracking service too)
    // replaced by "*" ("RVX001_*_201406121600_1.0.13.zip").
    static std::string loggedName(const std::string &name);

    // The pass interval (60 s), read when the thread starts.
    static void setInterval(double seconds);
    // The bound of each root's queue of archives: packing beyond drops the oldest first.
    static constexpr size_t kMaxArchives = 64;
    static constexpr uint64_t kMaxArchiveBytes = 32ull * 1024 * 1024;
    static void setQueueLimits(size_t maxArchives, uint64_t maxBytes);
    // Runs on the upload thread after each of its passes, outside the pass (tests hold the thread there);
    // null for nothing.
    static void setAfterPassHook(std::function<void()> hook);

    // Ends the upload thread: its wait ends, its request in flight is cancelled and its pass sends no
    // more; it is joined once it has ended, waited for until `deadline` at the latest. True when it has
    // ended (or none ran).
    static bool stopThreadBefore(std::chrono::steady_clock::time_point deadline);
    // The same without a limit (tests).
    static void stopThread();
    static bool isThreadRunning();
    // Passes run so far in this process.
    static int passCount();
};
