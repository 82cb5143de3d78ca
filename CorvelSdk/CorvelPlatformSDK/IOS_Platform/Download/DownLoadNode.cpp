#include "Download/DownLoadNode.h"

#include "Download/PatchInstaller.h"
#include "common/utils/CVLog.h"

#include "http/HttpDownload.h"

#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>

std::atomic<bool> DownLoadNode::IS_INDOWN{false};
std::atomic<int> DownLoadNode::_percent{0};
std::atomic<bool> DownLoadNode::_succeeded{false};
std::atomic<bool> DownLoadNode::_endedByClose{false};
std::atomic<int64_t> DownLoadNode::_maxBytes{DownLoadNode::kMaxPatchBytes};

namespace {

// Large patches over slow links must complete.
constexpr double kDownloadTimeout = 3600;

std::mutex taskMutex;
std::shared_ptr<host::HttpTask> currentTask;

} // namespace

int DownLoadNode::percentOf(long long bytes, long long expected)
{
    if (expected <= 0 || bytes <= 0)
        return 0;
    if (bytes >= expected)
        return 100;
    return static_cast<int>(static_cast<double>(bytes) / static_cast<double>(expected) * 100.0);
}

void DownLoadNode::Download(const std::string &url, const std::string &target)
{
    _percent = 0;
    _succeeded = false;
    _endedByClose = false;
    IS_INDOWN = true;
    // The patch's file name: what the player's log says of this download.
    const std::string patch = target.substr(target.rfind('/') + 1);
    // Every archive of a manifest is downloaded before any is unpacked, so each one may take only what
    // the disk has to spare at its start (a part being resumed is already on it): together they never
    // fill it.
    int64_t limit = _maxBytes.load();
    const std::string directory = target.substr(0, target.rfind('/') + 1);
    if (const std::optional<uint64_t> room = PatchInstaller::roomIn(directory)) {
        struct stat st;
        const uint64_t part = stat(host::HttpDownload::partPath(target).c_str(), &st) == 0 && S_ISREG(st.st_mode)
                                  ? static_cast<uint64_t>(st.st_size)
                                  : 0;
        if (*room == 0 && part == 0) {
            CVLog("Error: patch \"%s\" not downloaded: the disk has no room to spare", patch.c_str());
            markNotStarted();
            return;
        }
        if (*room + part < static_cast<uint64_t>(limit))
            limit = static_cast<int64_t>(*room + part);
    }
    host::DownloadRequest request;
    request.url = url;
    request.target = target;
    request.timeout = kDownloadTimeout;
    request.maxBytes = limit;
    host::DownloadCallbacks callbacks;
    callbacks.progress = [](int64_t bytes, int64_t expected) { _percent = percentOf(bytes, expected); };
    callbacks.success = [patch](const std::string &path) {
        // The path lies under the player's home: named by the patch alone unless the log is the debug one.
        CVLog("Successfully downloaded file to \"%s\"", patch.c_str());
        CVLogDebug("patch \"%s\" is at %s", patch.c_str(), path.c_str());
        _succeeded = true;
        IS_INDOWN = false;
    };
    callbacks.failure = [patch, limit](const host::HttpResponse &failure) {
        // Cut off by the game's end (or a cancel): no fault to report; the part stays for the next start.
        if (failure.error == host::HttpError::Cancelled)
            CVLogDebug("patch \"%s\" stopped: %s", patch.c_str(), failure.errorMessage.c_str());
        else if (failure.error == host::HttpError::TooLarge)
            CVLog("Error: patch \"%s\" refused: the file is larger than %lld bytes, the most a patch may have "
                  "here; its partial file is removed",
                  patch.c_str(), static_cast<long long>(limit));
        else
            // The reason says the status where one was the fault ("status 404 carries no file").
            CVLog("Error: patch \"%s\" not downloaded: %s", patch.c_str(), failure.errorMessage.c_str());
        _succeeded = false;
        _endedByClose = failure.error == host::HttpError::Cancelled;
        IS_INDOWN = false;
    };
    std::shared_ptr<host::HttpTask> task = host::HttpDownload::start(std::move(request), std::move(callbacks));
    std::lock_guard<std::mutex> lock(taskMutex);
    currentTask = std::move(task);
}
