#include "Download/DownLoadNode.h"

#include "common/utils/CVLog.h"

#include "http/HttpDownload.h"

#include <memory>
#include <mutex>

std::atomic<bool> DownLoadNode::IS_INDOWN{false};
std::atomic<int> DownLoadNode::_percent{0};
std::atomic<bool> DownLoadNode::_succeeded{false};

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
    IS_INDOWN = true;
    host::DownloadRequest request;
    request.url = url;
    request.target = target;
    request.timeout = kDownloadTimeout;
    host::DownloadCallbacks callbacks;
    callbacks.progress = [](int64_t bytes, int64_t expected) { _percent = percentOf(bytes, expected); };
    callbacks.success = [](const std::string &path) {
        CVLog("Successfully downloaded file to %s", path.c_str());
        _succeeded = true;
        IS_INDOWN = false;
    };
    callbacks.failure = [](const host::HttpResponse &failure) {
        CVLog("Error: %s (status %d)", failure.errorMessage.c_str(), failure.status);
        _succeeded = false;
        IS_INDOWN = false;
    };
    std::shared_ptr<host::HttpTask> task = host::HttpDownload::start(std::move(request), std::move(callbacks));
    std::lock_guard<std::mutex> lock(taskMutex);
    currentTask = std::move(task);
}
