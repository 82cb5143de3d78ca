// Resumable downloads to a file. The bytes go to "<target>.part" (with what the server said about
// the file in "<target>.part.meta"); a later attempt asks for the rest with a Range from the part's
// size, guarded by If-Range, and joins only a 206 that starts exactly there. Anything else (a 200, a
// 416, a range elsewhere, a part left by another address, a changed ETag or Last-Modified) restarts
// from byte 0. Only a complete file is renamed onto the target, so the target never holds a part.
// A file longer than the request's limit is refused whole and its part removed.
#pragma once

#include "http/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

struct DownloadRequest
{
    std::string url;
    // An absolute path in an existing directory.
    std::string target;
    HttpHeaders headers;
    // Read as HttpRequest::timeout.
    double timeout = HttpRequest::kDefaultTimeout;
    // The most bytes the whole file may have (0: no limit). A larger file, whether its length is
    // announced or only seen as the bytes arrive, fails as TooLarge and leaves no part behind.
    int64_t maxBytes = 0;
};

// Called on the download's transfer thread (a worker), never after the task is cancelled.
struct DownloadCallbacks
{
    // Bytes of the file so far (a resumed part included) and the whole file's expected length, 0 while
    // the server has not said it. The last call before success gives the final size twice.
    std::function<void(int64_t bytesSoFar, int64_t expectedTotal)> progress;
    std::function<void(const std::string &target)> success;
    std::function<void(const HttpResponse &failure)> failure;
};

class HttpDownload
{
public:
    static std::string partPath(const std::string &target) { return target + ".part"; }
    static std::string metaPath(const std::string &target) { return target + ".part.meta"; }

    // Starts the download on a transfer thread of the shared client.
    static std::shared_ptr<HttpTask> start(DownloadRequest request, DownloadCallbacks callbacks);
    // Runs it on the calling thread; the answer is the final reply (ok on success). Callbacks are
    // called on this thread, through `task` when one is given (which may then cancel it).
    static HttpResponse run(const DownloadRequest &request, const DownloadCallbacks &callbacks,
                            const std::shared_ptr<HttpTask> &task = nullptr);
};

} // namespace host
