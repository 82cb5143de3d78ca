#include "VeskAnalysis_SDKDemo/TZFileUploadService.h"

#include "VeskAnalysis_SDKDemo/LogFileStore.h"
#include "VeskAnalysis_SDKDemo/SessionValues.h"
#include "VeskAnalysis_SDKDemo/TZFileASIUpload.h"
#include "VeskAnalysis_SDKDemo/TZFileManager.h"
#include "VeskAnalysis_SDKDemo/TZGetData.h"
#include "VeskAnalysis_SDKDemo/TZLogService.h"
#include "VeskAnalysis_SDKDemo/TZRVXGameinfo.h"

#include "dispatch/Clock.h"
#include "dispatch/JoinedThreads.h"
#include "http/HttpClient.h"
#include "dispatch/WallClock.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <vector>

namespace {

const char *const kFileStart = "RVX001";
const char *const kSdkVersion = "1.0.13";
const char *const kRoots[] = {"RVX", "NEWRVX"};

// Timed: the termination pass waits for a pass of the upload thread only as long as it may take.
std::timed_mutex s_passMutex;
std::atomic<int> s_passes{0};

std::mutex s_settingsMutex;
double s_interval = 60.0;
size_t s_maxArchives = TZFileUploadService::kMaxArchives;
uint64_t s_maxBytes = TZFileUploadService::kMaxArchiveBytes;
std::function<void()> s_afterPass;

std::mutex s_threadMutex;
bool s_running = false;
host::JoinedThreads::Id s_thread = 0;
// Ends the thread's wait for its next pass, and its loop.
std::atomic<bool> s_stop{false};
// Ends the thread's request in flight and keeps its pass from sending more.
std::atomic<bool> s_cancel{false};

bool exists(const std::string &path, bool *isDirectory = nullptr)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(st.st_mode);
    return true;
}

bool endsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Entry
{
    std::string name;
    bool directory;
    struct timespec modified;
    uint64_t size;
};

std::vector<Entry> listRoot(const std::string &root)
{
    std::vector<Entry> entries;
    const std::string dir = LogFileStore::rootDir(root);
    if (DIR *listing = ::opendir(dir.c_str())) {
        while (const dirent *entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            struct stat st;
            if (name == "." || name == ".." || ::lstat((dir + name).c_str(), &st) != 0)
                continue;
            entries.push_back({name, S_ISDIR(st.st_mode), st.st_mtim, static_cast<uint64_t>(st.st_size)});
        }
        ::closedir(listing);
    }
    return entries;
}

// What a killed pass left: a half-written archive, or a batch folder moved away but not yet packed
// (packed now, or removed when its archive was already written).
void recoverLeftovers(const std::string &root)
{
    const std::string dir = LogFileStore::rootDir(root);
    for (const Entry &entry : listRoot(root)) {
        if (!entry.directory && entry.name.find(".zip.tmp-") != std::string::npos) {
            TZFileManager::removeFile(entry.name, root);
        } else if (entry.directory && entry.name.rfind(std::string(kFileStart) + "_", 0) == 0) {
            if (!exists(dir + entry.name + ".zip"))
                TZFileManager::zipFile(entry.name, root);
            if (exists(dir + entry.name + ".zip"))
                TZFileManager::removeFile(entry.name, root);
        }
    }
}

// Keeps each root's queue within its bounds, dropping the oldest archives first.
void boundQueue(const std::string &root)
{
    size_t maxArchives;
    uint64_t maxBytes;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        maxArchives = s_maxArchives;
        maxBytes = s_maxBytes;
    }
    std::vector<Entry> archives;
    uint64_t total = 0;
    for (const Entry &entry : listRoot(root)) {
        if (!entry.directory && endsWith(entry.name, ".zip")) {
            archives.push_back(entry);
            total += entry.size;
        }
    }
    std::sort(archives.begin(), archives.end(), [](const Entry &a, const Entry &b) {
        if (a.modified.tv_sec != b.modified.tv_sec)
            return a.modified.tv_sec < b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec)
            return a.modified.tv_nsec < b.modified.tv_nsec;
        return a.name < b.name;
    });
    size_t count = archives.size();
    for (const Entry &oldest : archives) {
        if (count <= maxArchives && total <= maxBytes)
            break;
        if (TZFileManager::removeFile(oldest.name, root)) {
            std::fprintf(stderr, "rvx: %s/%s dropped: the queue holds at most %zu archives or %llu bytes\n",
                         root.c_str(), TZFileUploadService::loggedName(oldest.name).c_str(), maxArchives,
                         static_cast<unsigned long long>(maxBytes));
            --count;
            total -= oldest.size;
        }
    }
}

void closeBatch(const std::string &root, const std::string &name, bool online, const UploadLimits &limits)
{
    const std::string dir = LogFileStore::rootDir(root);
    recoverLeftovers(root);
    // A second pass in the same minute would reuse the name: the Log folder waits for the next
    // minute rather than replace an archive that has not been sent.
    if (exists(dir + "Log") && !exists(dir + name) && !exists(dir + name + ".zip"))
        TZFileManager::reName(name, root);
    if (exists(dir + name)) {
        if (TZFileManager::zipFile(name, root) && exists(dir + name + ".zip"))
            TZFileManager::removeFile(name, root);
    }
    boundQueue(root);
    if (online && (exists(dir + "Log") || exists(dir + name + ".zip"))) {
        if (std::string(root) == "RVX")
            TZFileASIUpload::uploadData(limits);
        else
            TZFileASIUpload::newUploadData(limits);
    }
}

// One pass; the pass lock is held.
void runPass(const UploadLimits &limits)
{
    const bool online = TZGetData::connectedToNetwork();
    const std::optional<std::string> realm = TZRVXGameinfo::sharedInstance()->appgamerealm();
    if (realm && !realm->empty()) {
        TZLogService::onlineWithPath("RVX");
        TZLogService::onlineWithPath("NEWRVX");
    }
    const std::string name = TZFileUploadService::getNewZipName();
    for (const char *root : kRoots)
        closeBatch(root, name, online, limits);
    ++s_passes;
}

void threadBody()
{
    double interval;
    {
        std::lock_guard<std::mutex> lock(s_settingsMutex);
        interval = s_interval;
    }
    const int64_t step = host::secondsToMicroseconds(interval);
    host::Deadline next = host::deadlineIn(interval);
    while (!s_stop.load()) {
        // Ended early by a stop, by the process's end, or by its clock's end.
        if (!host::waitUntil(next, &s_stop)) {
            if (s_stop.load() || host::Clock::waitsEnded())
                break;
            // The clock ended (a counted run's): the interval counts again on the current one.
            next = host::deadlineIn(interval);
            continue;
        }
        {
            std::lock_guard<std::timed_mutex> lock(s_passMutex);
            runPass(UploadLimits{&s_cancel, std::nullopt});
        }
        std::function<void()> afterPass;
        {
            std::lock_guard<std::mutex> lock(s_settingsMutex);
            afterPass = s_afterPass;
        }
        if (afterPass)
            afterPass();
        // Ticks missed while a pass ran are skipped, not made up: asked of the deadline's own clock, which
        // another may have replaced as the current one since.
        next += step;
        if (next.passed())
            next = host::deadlineIn(interval);
    }
    std::lock_guard<std::mutex> lock(s_threadMutex);
    s_running = false;
}

} // namespace

void TZFileUploadService::Threadrun()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    if (s_running)
        return;
    s_stop = false;
    s_cancel = false;
    // Runs until the app terminates (uploadingAtTermination), and is joined then or at the process's end.
    s_thread = host::JoinedThreads::start(threadBody);
    s_running = s_thread != 0;
}

bool TZFileUploadService::stopThreadBefore(std::chrono::steady_clock::time_point deadline)
{
    host::JoinedThreads::Id thread;
    {
        std::lock_guard<std::mutex> lock(s_threadMutex);
        if (s_thread == 0)
            return true;
        s_stop = true;
        s_cancel = true;
        thread = s_thread;
    }
    // Its wait and its request in flight look at the flags now.
    host::Clock::wakeWaits();
    host::HttpClient::wakeTransfers();
    if (!host::JoinedThreads::joinBefore(thread, deadline))
        return false;
    std::lock_guard<std::mutex> lock(s_threadMutex);
    if (s_thread == thread)
        s_thread = 0;
    return true;
}

void TZFileUploadService::stopThread()
{
    stopThreadBefore(std::chrono::steady_clock::time_point::max());
}

bool TZFileUploadService::isThreadRunning()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    return s_running;
}

void TZFileUploadService::setInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_interval = seconds > 0.001 ? seconds : 0.001;
}

void TZFileUploadService::setAfterPassHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_afterPass = std::move(hook);
}

void TZFileUploadService::setQueueLimits(size_t maxArchives, uint64_t maxBytes)
{
    std::lock_guard<std::mutex> lock(s_settingsMutex);
    s_maxArchives = maxArchives;
    s_maxBytes = maxBytes;
}

int TZFileUploadService::passCount()
{
    return s_passes.load();
}

std::string TZFileUploadService::loggedName(const std::string &name)
{
    const std::string prefix = std::string(kFileStart) + "_";
    std::string stem = name;
    std::string extension;
    if (endsWith(stem, ".zip")) {
        extension = ".zip";
        stem.erase(stem.size() - 4);
    }
    const size_t version = stem.rfind('_');
    const size_t minute = version == std::string::npos || version == 0 ? std::string::npos : stem.rfind('_', version - 1);
    if (stem.rfind(prefix, 0) != 0 || minute == std::string::npos || minute < prefix.size())
        return "(an archive)";
    return prefix + "*" + stem.substr(minute) + extension;
}

std::string TZFileUploadService::getNewZipName()
{
    std::string key = strAppkey.get().value_or("(null)");
    // The key becomes part of a file name: no separators, no parent references.
    for (char &c : key) {
        if (c == '/' || c == '\\' || c == '\0')
            c = '_';
    }
    for (size_t at; (at = key.find("..")) != std::string::npos;)
        key.replace(at, 2, "__");
    const time_t seconds = static_cast<time_t>(std::floor(host::WallClock::nowSeconds()));
    struct tm local;
    char minute[32] = "";
    if (::localtime_r(&seconds, &local))
        std::strftime(minute, sizeof minute, "%Y%m%d%H%M", &local);
    return std::string(kFileStart) + "_" + key + "_" + minute + "_" + kSdkVersion;
}

void TZFileUploadService::uploading()
{
    // The terminate pass on the main thread and the timer's pass never run at once.
    std::lock_guard<std::timed_mutex> lock(s_passMutex);
    runPass(UploadLimits());
}

void TZFileUploadService::uploadingAtTermination()
{
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(kTerminationSeconds));
    // A thread not ended by now has used up the deadline: a pass would send nothing and only hold the close
    // up while it packs, and the thread may yet start one of its own. Both wait for a later start.
    if (!stopThreadBefore(deadline)) {
        std::fprintf(stderr, "rvx: no last upload pass: the upload thread did not end in time and is left to the "
                             "process's end; the records wait for the next start\n");
        return;
    }
    // A pass that another thread runs (uploading) never overlaps this one.
    std::unique_lock<std::timed_mutex> lock(s_passMutex, deadline);
    if (!lock.owns_lock()) {
        std::fprintf(stderr, "rvx: no last upload pass: another upload pass still runs; the records wait for "
                             "the next start\n");
        return;
    }
    // Closing the batch is never cut short; only the sending shares the deadline (DECISIONS D42).
    runPass(UploadLimits{nullptr, deadline});
}
