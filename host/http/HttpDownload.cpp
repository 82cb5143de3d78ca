/*
 * Downloads one URL to a file in resumable steps. Bytes collect in a part file while a small
 * companion file records the URL and validators they came from, and a part found with a matching
 * record is continued with a Range request. HttpDownload::run prepares the request and hands
 * HttpClient a FileSink, which judges the reply's status and headers before it opens the part and
 * appends the body. The sink can ask for a fresh start, which run grants once. Only after the part
 * is flushed, closed and checked for length is it renamed onto the target. With a task, callbacks
 * pass through HttpTask::deliver, so cancelling silences them.
 */
#include "http/HttpDownload.h"

#include "dispatch/MainQueue.h"
#include "fs/AtomicFile.h"
#include "http/HttpReplyParsing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// What the server said about the file whose bytes are in the part.
struct PartMeta
{
    std::string url;
    std::string etag;
    std::string lastModified;
};

// Reads back the four lines of writeMeta: marker, URL, ETag, Last-Modified. An empty validator
// line still counts as read, but a missing line fails the whole record. On failure `meta` may be
// partly filled, so callers must not rely on it then.
bool readMeta(const std::string &path, PartMeta &meta)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string magic;
    if (!std::getline(in, magic) || magic != "vantor-part 1" || !std::getline(in, meta.url) ||
        !std::getline(in, meta.etag) || !std::getline(in, meta.lastModified)) {
        return false;
    }
    return true;
}

// The last newline matters: without it an empty Last-Modified would leave getline nothing to
// extract, and readMeta would reject the record.
bool writeMeta(const std::string &path, const PartMeta &meta)
{
    return writeFileAtomically(path, "vantor-part 1\n" + meta.url + "\n" + meta.etag + "\n" + meta.lastModified + "\n");
}

bool isDirectory(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives -1 for a missing path or anything but a regular file, which keeps "no part" distinct from
// an empty part of size 0.
int64_t regularFileSize(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

// Writes one reply into the part file. It keeps references to the request and callbacks, so both
// must outlive it. One sink serves one attempt, as its offset, error and restart flag are not
// reset.
class FileSink : public HttpSink
{
public:
    FileSink(const DownloadRequest &request, const DownloadCallbacks &callbacks, const std::shared_ptr<HttpTask> &task,
             int64_t offset, const PartMeta &stored)
        : m_request(request)
        , m_callbacks(callbacks)
        , m_task(task)
        , m_offset(offset)
        , m_stored(stored)
    {
    }
    ~FileSink() override { close(); }

    bool begin(int status, const HttpHeaders &headers) override
    {
        const std::string *etag = findHeader(headers, "ETag");
        const std::string *lastModified = findHeader(headers, "Last-Modified");
        uint64_t length = 0;
        const std::string *lengthText = findHeader(headers, "Content-Length");
        const bool haveLength = lengthText && parseContentLength(*lengthText, length);

        if (status == 206) {
            ContentRange range;
            const std::string *rangeText = findHeader(headers, "Content-Range");
            if (!rangeText || !parseContentRange(*rangeText, range)) {
                return m_offset > 0 ? restart() : fail(HttpError::Transport, "malformed Content-Range");
            }
            // A 206 must begin exactly where the part ends, or appending would leave a gap or
            // repeat bytes. This also covers a 206 to a request without a range, which has to
            // begin at 0.
            if (range.first != static_cast<uint64_t>(m_offset)) {
                return restart();
            }
            // The server joined a different version of the file: its validators moved.
            if (m_offset > 0 && ((etag && !m_stored.etag.empty() && *etag != m_stored.etag) ||
                                 (lastModified && !m_stored.lastModified.empty() && *lastModified != m_stored.lastModified))) {
                return restart();
            }
            // The expected size is that of the whole file, while Content-Length of a 206 counts
            // only the piece sent. With 1000 bytes held and a reply of 4000 without a total, it is
            // 1000 + 4000 = 5000. 0 stands for unknown.
            m_expected = range.total >= 0 ? range.total : (haveLength ? m_offset + static_cast<int64_t>(length) : 0);
        } else if (status == 200) {
            // A 200 carries the whole file even if a range was asked for, so the offset drops to 0
            // and the old part is overwritten below.
            m_offset = 0;
            m_expected = haveLength ? static_cast<int64_t>(length) : 0;
        } else if (status == 416 && m_offset > 0) {
            // The range began at or past the end of the server's file, for example because the
            // part already holds every byte. Nothing can be appended, so the download starts over.
            return restart();
        } else {
            m_status = status;
            // Fails before the part is opened, so an error page never mixes with the file's bytes
            // and an earlier part stays for a later try.
            return fail(HttpError::Status, "status " + std::to_string(status) + " carries no file");
        }
        if (beyondLimit(m_expected)) {
            return tooLarge();
        }

        const std::string part = HttpDownload::partPath(m_request.target);
        // A fresh part gets its record before its first byte, so a transfer that breaks off midway
        // can be resumed. A continued part keeps the record it has.
        if (m_offset == 0) {
            PartMeta meta{m_request.url, etag ? *etag : std::string(), lastModified ? *lastModified : std::string()};
            if (!writeMeta(HttpDownload::metaPath(m_request.target), meta)) {
                return fail(HttpError::File, "cannot write beside the target");
            }
        }
        m_file = std::fopen(part.c_str(), m_offset > 0 ? "ab" : "wb");
        if (!m_file) {
            return fail(HttpError::File, std::string("cannot open the part file: ") + std::strerror(errno));
        }
        // The offset was measured before the request went out. If the part has changed size since,
        // the appended bytes would land in the wrong place.
        if (m_offset > 0 && regularFileSize(part) != m_offset) {
            return restart();
        }
        m_written = m_offset;
        report(m_written, m_expected);
        return true;
    }

    bool write(const char *data, size_t size) override
    {
        // A reply without a length, or longer than it said, is stopped at the limit.
        if (beyondLimit(m_written + static_cast<int64_t>(size))) {
            return tooLarge();
        }
        if (!m_file || std::fwrite(data, 1, size, m_file) != size) {
            return fail(HttpError::File, std::string("cannot write the part file: ") + std::strerror(errno));
        }
        m_written += static_cast<int64_t>(size);
        report(m_written, m_expected);
        return true;
    }

    HttpError error() const override { return m_error; }
    std::string errorMessage() const override { return m_message; }

    // Flushes the part to disk; false when that failed.
    bool close()
    {
        // A second call finds no file and succeeds, so the destructor can follow an explicit
        // close().
        if (!m_file) {
            return true;
        }
        bool ok = std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
        // fclose stands first in the condition so that the file is closed even when flushing
        // failed.
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        return ok;
    }

    void report(int64_t bytes, int64_t expected)
    {
        if (m_callbacks.progress) {
            const auto &progress = m_callbacks.progress;
            if (m_task) {
                m_task->deliver([&] { progress(bytes, expected); });
            } else {
                MainQueue::runGuarded([&] { progress(bytes, expected); }, "download progress");
            }
        }
    }

    bool wantsRestart() const { return m_restart; }
    bool isTooLarge() const { return m_error == HttpError::TooLarge; }
    int64_t written() const { return m_written; }
    int64_t expected() const { return m_expected; }

private:
    // A limit of 0 or less means no limit, and a file of exactly maxBytes is accepted.
    bool beyondLimit(int64_t bytes) const { return m_request.maxBytes > 0 && bytes > m_request.maxBytes; }
    bool tooLarge()
    {
        return fail(HttpError::TooLarge, "the file is larger than the limit of " + std::to_string(m_request.maxBytes) +
                                             " bytes");
    }
    // Returning false ends the transfer; run() then looks at the flag and decides whether to try
    // again. The error set here stands if it does not.
    bool restart()
    {
        m_restart = true;
        m_error = HttpError::Transport;
        m_message = "the reply does not join the part";
        return false;
    }
    bool fail(HttpError error, const std::string &message)
    {
        m_error = error;
        m_message = message;
        return false;
    }

    const DownloadRequest &m_request;
    const DownloadCallbacks &m_callbacks;
    std::shared_ptr<HttpTask> m_task;
    int64_t m_offset;
    PartMeta m_stored;
    FILE *m_file = nullptr;
    int64_t m_written = 0;
    int64_t m_expected = 0;
    int m_status = 0;
    bool m_restart = false;
    HttpError m_error = HttpError::None;
    std::string m_message;
};

void removeFile(const std::string &path)
{
    std::remove(path.c_str());
}

} // namespace

HttpResponse HttpDownload::run(const DownloadRequest &request, const DownloadCallbacks &callbacks,
                               const std::shared_ptr<HttpTask> &task)
{
    auto deliver = [&task](const std::function<void()> &call) {
        if (task) {
            task->deliver(call);
        } else {
            MainQueue::runGuarded(call, "download callback");
        }
    };
    auto failWith = [&](HttpResponse response) {
        if (callbacks.failure) {
            deliver([&] { callbacks.failure(response); });
        }
        return response;
    };

    const std::string &target = request.target;
    const size_t slash = target.rfind('/');
    // "dir/a.bin" gives "dir" and a bare "a.bin" gives ".". For "/a.bin" the slash is at 0, and
    // the minimum length of 1 keeps "/" rather than an empty path.
    const std::string directory = slash == std::string::npos ? std::string(".") : target.substr(0, std::max<size_t>(slash, 1));
    if (target.empty() || target.back() == '/' || !isDirectory(directory) || isDirectory(target)) {
        HttpResponse response;
        response.error = HttpError::File;
        response.errorMessage = "the target's directory is missing or the target is a directory";
        response.url = request.url;
        std::fprintf(stderr, "host: http: download refused: %s\n", response.errorMessage.c_str());
        return failWith(response);
    }

    const std::string part = partPath(target);
    PartMeta stored;
    int64_t offset = 0;
    const int64_t partSize = regularFileSize(part);
    // Resuming needs a non-empty part, a readable record and the same URL. Otherwise the offset
    // stays 0 and the part is written anew.
    if (partSize > 0 && readMeta(metaPath(target), stored) && stored.url == request.url) {
        offset = partSize;
    }
    // A part already past the limit can only end in a file that is refused.
    if (request.maxBytes > 0 && partSize > request.maxBytes) {
        removeFile(part);
        removeFile(metaPath(target));
        offset = 0;
        stored = PartMeta();
    }

    HttpRequest http;
    http.method = "GET";
    http.url = request.url;
    http.headers = request.headers;
    http.timeout = request.timeout;

    for (int attempt = 0;; ++attempt) {
        // The range headers go on a copy, so a second attempt from byte 0 does not inherit them.
        HttpRequest hop = http;
        if (offset > 0) {
            hop.setHeader("Range", "bytes=" + std::to_string(offset) + "-");
            // A weak ETag may not guard a range; the date serves then.
            if (!stored.etag.empty() && stored.etag.compare(0, 2, "W/") != 0) {
                hop.setHeader("If-Range", stored.etag);
            } else if (!stored.lastModified.empty()) {
                hop.setHeader("If-Range", stored.lastModified);
            }
        }
        FileSink sink(request, callbacks, task, offset, stored);
        HttpResponse response =
            HttpClient::shared().transfer(hop, sink, task ? &task->cancelFlag() : nullptr);
        // The part is closed before its fate is decided: it must be on disk before the rename, and
        // kept bytes must be complete for a later resume.
        const bool flushed = sink.close();
        // Only the first attempt may start over, which bounds the loop at two transfers even if
        // the server keeps giving unusable ranges.
        if (sink.wantsRestart() && attempt == 0) {
            std::fprintf(stderr, "host: http: the part does not join the reply; starting over from byte 0\n");
            removeFile(part);
            removeFile(metaPath(target));
            offset = 0;
            stored = PartMeta();
            continue;
        }
        if (sink.isTooLarge()) {
            // Nothing joins a refused file: its bytes go now rather than wait for a resume.
            std::fprintf(stderr, "host: http: download refused: %s\n", response.errorMessage.c_str());
            removeFile(part);
            removeFile(metaPath(target));
            return failWith(response);
        }
        if (sink.wantsRestart()) {
            response.error = HttpError::Transport;
            response.errorMessage = "the server does not answer the range it was asked for";
        }
        if (response.ok() && !flushed) {
            response.error = HttpError::File;
            response.errorMessage = "cannot write the part file";
        }
        // Catches a body that ended early or ran long. An unknown size (0) skips the check.
        if (response.ok() && sink.expected() > 0 && sink.written() != sink.expected()) {
            response.error = HttpError::Transport;
            response.errorMessage = "the file is not the announced length";
        }
        if (!response.ok()) {
            // The part and its record are left in place here, so the next run for the same URL can
            // go on from them.
            return failWith(response);
        }
        // rename replaces an existing target in one step; until then an older file there is
        // untouched.
        if (std::rename(part.c_str(), target.c_str()) != 0) {
            response.error = HttpError::File;
            response.errorMessage = std::string("cannot move the file onto the target: ") + std::strerror(errno);
            return failWith(response);
        }
        // The record goes after the rename. If the process ends in between, a leftover record does
        // no harm, since it is read only when a part exists.
        removeFile(metaPath(target));
        // A last progress call with both numbers equal, so listeners see completion even if the
        // server never announced a length.
        sink.report(sink.written(), sink.written());
        if (callbacks.success) {
            deliver([&] { callbacks.success(target); });
        }
        return response;
    }
}

std::shared_ptr<HttpTask> HttpDownload::start(DownloadRequest request, DownloadCallbacks callbacks)
{
    auto task = std::make_shared<HttpTask>();
    // The job owns the request and callbacks that run() and its sink refer to, and shares the
    // task. The task is marked finished only once run() has returned, after its last callback.
    HttpClient::shared().startThread(task, [task, request = std::move(request), callbacks = std::move(callbacks)] {
        run(request, callbacks, task);
        task->markFinished();
    });
    return task;
}

} // namespace host
