#include "http/HttpClient.h"

#include "dispatch/JoinedThreads.h"
#include "dispatch/MainQueue.h"
#include "http/HttpReplyParsing.h"
#include "log/LogLevel.h"
#include "net/OutsideService.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <set>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace host {

// ---- task -------------------------------------------------------------------------------------------

void HttpTask::cancel()
{
    std::lock_guard<std::recursive_mutex> lock(m_deliver);
    m_cancelled.store(true);
}

bool HttpTask::deliver(const std::function<void()> &callback)
{
    std::lock_guard<std::recursive_mutex> lock(m_deliver);
    if (m_cancelled.load() || !callback) {
        return false;
    }
    return MainQueue::runGuarded(callback, "http callback");
}

// ---- one transfer -------------------------------------------------------------------------------------

namespace {

// Process-wide and trivially destroyed: transfers still running while the statics are torn down at exit
// read them.
std::atomic<bool> g_closed{false};
// Raised by each close: a transfer begun under an earlier count ends even when a reopen came since.
std::atomic<uint64_t> g_closings{0};

const char kClosedMessage[] = "the application is ending";

int64_t steadyMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A time-out as curl takes it. curl counts whole milliseconds from its own start, a moment after ours, and
// may count a part of one as whole: rounded up, and one more, its time-out never comes before ours, so a
// caller that shares a deadline among requests finds it gone once a request has used it up.
long curlMilliseconds(int64_t micros)
{
    return static_cast<long>(std::min<int64_t>((micros + 999) / 1000 + 1, 0x7fffffff));
}

// One of a request's bounds in microseconds, 0 for none, as HttpRequest says. Compared before the one
// conversion, so that no time (infinity, NaN) reaches an integer it does not fit.
int64_t boundMicros(double seconds)
{
    if (!(seconds > 0)) {
        return 0;
    }
    return std::max<int64_t>(1000, static_cast<int64_t>(std::min(seconds, HttpRequest::kMaxTimeout) * 1e6));
}

bool isTokenText(const std::string &text)
{
    return !text.empty() && isSafeHeader(text, "");
}

// What one hop (one request and its reply) found out while running.
struct Hop
{
    const HttpRequest *request = nullptr;
    HttpSink *sink = nullptr;
    const std::atomic<bool> *cancel = nullptr;
    // The close count when the transfer began.
    uint64_t closings = 0;
    bool followsRedirects = false;
    std::string url;
    int redirectsSoFar = 0;

    int status = 0;
    HttpHeaders headers;
    bool headersDone = false;
    bool final = false;
    bool redirect = false;
    std::string redirectTo;

    bool sinkStopped = false;
    bool cancelled = false;
    bool closed = false;
    bool timedOut = false;
    HttpError error = HttpError::None;
    std::string errorMessage;

    int64_t timeout = 0;
    int64_t lastActivity = 0;
    curl_off_t lastDown = -1;
    curl_off_t lastUp = -1;
};

// "scheme:..." with a scheme other than http(s), and nothing a URL cannot hold.
bool isAbsoluteOtherScheme(const std::string &location)
{
    const size_t colon = location.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(location[0]))) {
        return false;
    }
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(location[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
        scheme += static_cast<char>(std::tolower(c));
    }
    for (unsigned char c : location) {
        if (c <= 0x20 || c >= 0x7f) {
            return false;
        }
    }
    return scheme != "http" && scheme != "https";
}

// Decides, once a reply's headers are in, whether it is a redirect to follow or the final reply.
bool endOfHeaders(Hop &hop)
{
    hop.headersDone = true;
    // After the close no hook is asked (it may wait for the main thread, which is ending).
    if (g_closings.load() != hop.closings) {
        hop.closed = true;
        return false;
    }
    const std::string *location = findHeader(hop.headers, "Location");
    if (hop.followsRedirects && isRedirectStatus(hop.status) && location) {
        std::string resolved, why;
        if (!resolveRedirect(hop.url, *location, resolved, why)) {
            // A redirect out of the web (an app's own scheme) is still shown to the hook, which may act
            // on it; the client never follows it.
            if (hop.request->redirectHook && isAbsoluteOtherScheme(*location)) {
                try {
                    hop.request->redirectHook(*location, hop.status);
                } catch (...) {
                    std::fprintf(stderr, "host: http: redirect hook threw\n");
                }
            }
            hop.error = HttpError::Refused;
            hop.errorMessage = why;
            return false;
        }
        if (hop.redirectsSoFar >= HttpClient::kMaxRedirects) {
            hop.error = HttpError::Transport;
            hop.errorMessage = "too many redirects";
            return false;
        }
        bool follow = true;
        if (hop.request->redirectHook) {
            try {
                follow = hop.request->redirectHook(resolved, hop.status);
            } catch (...) {
                std::fprintf(stderr, "host: http: redirect hook threw; the redirect is not followed\n");
                follow = false;
            }
        }
        if (follow) {
            hop.redirect = true;
            hop.redirectTo = resolved;
            return true;
        }
    }
    hop.final = true;
    if (!hop.sink->begin(hop.status, hop.headers)) {
        hop.sinkStopped = true;
        return false;
    }
    return true;
}

size_t onHeader(char *data, size_t size, size_t count, void *userdata)
{
    Hop &hop = *static_cast<Hop *>(userdata);
    const size_t length = size * count;
    std::string line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    if (line.compare(0, 5, "HTTP/") == 0) {
        int status = 0;
        if (!parseStatusLine(line, status)) {
            hop.error = HttpError::Transport;
            hop.errorMessage = "malformed status line";
            return 0;
        }
        hop.status = status;
        hop.headers.clear();
        hop.headersDone = false;
        return length;
    }
    if (line.empty()) {
        if (hop.status >= 100 && hop.status < 200) {
            // An interim reply (100 Continue): the real one follows.
            hop.headers.clear();
            return length;
        }
        return endOfHeaders(hop) ? length : 0;
    }
    if ((line[0] == ' ' || line[0] == '\t') && !hop.headers.empty()) {
        hop.headers.back().value += ' ' + line.substr(line.find_first_not_of(" \t"));
        return length;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
        return length; // not a header line; ignored as curl itself tolerates it
    }
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    const size_t b = value.find_first_not_of(" \t");
    value = b == std::string::npos ? std::string() : value.substr(b);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
        value.pop_back();
    }
    hop.headers.push_back(HttpHeader{std::move(name), std::move(value)});
    return length;
}

size_t onBody(char *data, size_t size, size_t count, void *userdata)
{
    Hop &hop = *static_cast<Hop *>(userdata);
    const size_t length = size * count;
    if (!hop.final) {
        return length; // a redirect's body is not wanted
    }
    if (!hop.sink->write(data, length)) {
        hop.sinkStopped = true;
        return 0;
    }
    return length;
}

int onProgress(void *userdata, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    Hop &hop = *static_cast<Hop *>(userdata);
    if (g_closings.load() != hop.closings) {
        hop.closed = true;
        return 1;
    }
    if (hop.cancel && hop.cancel->load()) {
        hop.cancelled = true;
        return 1;
    }
    const int64_t now = steadyMicros();
    if (down != hop.lastDown || up != hop.lastUp) {
        hop.lastDown = down;
        hop.lastUp = up;
        hop.lastActivity = now;
    } else if (now - hop.lastActivity > hop.timeout) {
        hop.timedOut = true;
        return 1;
    }
    return 0;
}

// A file part's file can be opened for reading: checked before anything is sent, as curl itself opens it
// only once the transfer reaches the part. Opened without waiting, so that a FIFO is not waited on.
bool readableFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    const bool file = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return file;
}

struct MimeDeleter
{
    void operator()(curl_mime *m) const { curl_mime_free(m); }
};

// The parts as a multipart body of `easy`'s transfers, built by curl: it writes the boundary and the
// headers, escaping quotes, CR and LF in names and file names, and reads a file part from its file while
// sending it. Null when it cannot be built, with the reason in `error` and `why`.
std::unique_ptr<curl_mime, MimeDeleter> multipartBody(CURL *easy, const std::vector<HttpPart> &parts,
                                                      HttpError &error, std::string &why)
{
    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(easy));
    error = HttpError::Transport;
    why = "the multipart body could not be built";
    if (!mime) {
        return nullptr;
    }
    for (const HttpPart &part : parts) {
        curl_mimepart *added = curl_mime_addpart(mime.get());
        if (!added || curl_mime_name(added, part.name.c_str()) != CURLE_OK) {
            return nullptr;
        }
        if (part.filePath.empty()) {
            if (curl_mime_data(added, part.value.data(), part.value.size()) != CURLE_OK) {
                return nullptr;
            }
            continue;
        }
        if (!readableFile(part.filePath)) {
            error = HttpError::File;
            why = "file part unreadable";
            return nullptr;
        }
        const std::string fileName = part.fileName.empty() ? part.filePath.substr(part.filePath.rfind('/') + 1)
                                                            : part.fileName;
        // The type always said: curl would guess one from the file name's extension.
        const std::string type = part.contentType.empty() ? "application/octet-stream" : part.contentType;
        if (curl_mime_filedata(added, part.filePath.c_str()) != CURLE_OK ||
            curl_mime_filename(added, fileName.c_str()) != CURLE_OK ||
            curl_mime_type(added, type.c_str()) != CURLE_OK) {
            return nullptr;
        }
    }
    return mime;
}

struct EasyDeleter
{
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
};
struct ListDeleter
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

// Transfers in progress, each on a multi handle of its own, so that the close wakes their waits at once
// rather than at their next look at the progress, up to a second later. Never destroyed: transfers
// still running while the statics are torn down at exit reach it.
struct Transfers
{
    std::mutex mutex;
    std::set<CURLM *> multis;
};

Transfers &transfers()
{
    static Transfers *const running = new Transfers;
    return *running;
}

void wakeTransfers()
{
    Transfers &running = transfers();
    std::lock_guard<std::mutex> lock(running.mutex);
    for (CURLM *multi : running.multis) {
        curl_multi_wakeup(multi);
    }
}

// Runs one hop's transfer as curl_easy_perform does, on a multi handle the close can wake; a close ends it
// as the progress check would.
CURLcode perform(CURL *easy, Hop &hop)
{
    CURLM *multi = curl_multi_init();
    if (!multi) {
        return curl_easy_perform(easy);
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        curl_multi_cleanup(multi);
        return curl_easy_perform(easy);
    }
    {
        std::lock_guard<std::mutex> lock(transfers().mutex);
        transfers().multis.insert(multi);
    }
    CURLcode result = CURLE_OK;
    for (bool done = false; !done;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                done = true;
            }
        }
        if (done || running == 0) {
            break;
        }
        if (g_closings.load() != hop.closings) {
            hop.closed = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (hop.cancel && hop.cancel->load()) {
            hop.cancelled = true;
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(transfers().mutex);
        transfers().multis.erase(multi);
    }
    curl_multi_remove_handle(multi, easy);
    curl_multi_cleanup(multi);
    return result;
}

// Each request is a debug line. A service that cannot be reached is said once by the outside-service
// record, by name; a request refused here (a bad address or header, a file part) is a fault of its
// caller and always said; the end's cancellations are not.
void logResult(const std::string &method, const std::string &url, const HttpResponse &r, int status)
{
    if (r.ok() || r.error == HttpError::Status) {
        debugLog("host: http: %s %s -> %d", method.c_str(), addressForLog(url).c_str(), status);
        return;
    }
    if (r.error == HttpError::Transport || r.error == HttpError::TimedOut)
        reportUnreachable(url, r.errorMessage);
    if (r.error == HttpError::Refused || r.error == HttpError::File || r.error == HttpError::TooLarge)
        std::fprintf(stderr, "host: http: %s %s -> %s (%s)\n", method.c_str(), addressForLog(url).c_str(),
                     httpErrorName(r.error), r.errorMessage.c_str());
    else
        debugLog("host: http: %s %s -> %s (%s)", method.c_str(), addressForLog(url).c_str(), httpErrorName(r.error),
                 r.errorMessage.c_str());
}

class MemorySink : public HttpSink
{
public:
    std::string body;

    bool begin(int, const HttpHeaders &headers) override
    {
        body.clear();
        uint64_t length = 0;
        const std::string *declared = findHeader(headers, "Content-Length");
        if (declared && parseContentLength(*declared, length) && length > HttpClient::kMaxReplyBytes) {
            m_error = HttpError::TooLarge;
            return false;
        }
        return true;
    }
    bool write(const char *data, size_t size) override
    {
        if (body.size() + size > HttpClient::kMaxReplyBytes) {
            m_error = HttpError::TooLarge;
            return false;
        }
        body.append(data, size);
        return true;
    }
    HttpError error() const override { return m_error; }
    std::string errorMessage() const override { return m_error == HttpError::TooLarge ? "reply beyond 16 MiB" : ""; }

private:
    HttpError m_error = HttpError::None;
};

struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

// ---- client ------------------------------------------------------------------------------------------

HttpClient &HttpClient::shared()
{
    static CurlGlobal global;
    // Completions go to the main queue: it must outlive the client.
    MainQueue::shared();
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() = default;

HttpClient::~HttpClient()
{
    // Whatever still sends at exit (a worker of a global queue, too) ends now instead of holding it up.
    closeForTermination();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (const std::weak_ptr<HttpTask> &weak : m_tasks) {
        if (std::shared_ptr<HttpTask> task = weak.lock()) {
            task->cancel();
        }
    }
    m_threadEnded.wait(lock, [this] { return m_threads == 0; });
}

void HttpClient::closeForTermination()
{
    // Closed before the count moves: a transfer that reads the old count and then finds the client open
    // has begun before the close and is ended by its progress check.
    g_closed.store(true);
    g_closings.fetch_add(1);
    wakeTransfers();
}

void HttpClient::wakeTransfers()
{
    host::wakeTransfers();
}

void HttpClient::reopen()
{
    g_closed.store(false);
}

bool HttpClient::isClosed()
{
    return g_closed.load();
}

void HttpClient::startThread(const std::shared_ptr<HttpTask> &task, std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_threads;
        m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(),
                                     [](const std::weak_ptr<HttpTask> &t) { return t.expired(); }),
                      m_tasks.end());
        m_tasks.push_back(task);
    }
    // Joined at the process's end (JoinedThreads): the thread's own cleanup (curl's and the TLS library's
    // per-thread state) ends before any exit handler runs.
    const JoinedThreads::Id started = JoinedThreads::start([this, job = std::move(job)]() mutable {
        MainQueue::runGuarded(job, "http transfer");
        // Often the last reference to a screen: let go before the transfer counts as done.
        job = nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_threads;
        m_threadEnded.notify_all();
    });
    if (started == 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_threads;
        m_threadEnded.notify_all();
    }
}

int HttpClient::runningThreads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads;
}

HttpResponse HttpClient::transfer(const HttpRequest &request, HttpSink &sink, const std::atomic<bool> *cancel)
{
    HttpResponse response;
    std::string method = request.method.empty() ? "GET" : request.method;
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
    response.url = request.url;

    auto refuse = [&](HttpError error, const std::string &why) {
        response.error = error;
        response.errorMessage = why;
        logResult(method, request.url, response, 0);
        return response;
    };
    const uint64_t closings = g_closings.load();
    if (g_closed.load()) {
        return refuse(HttpError::Cancelled, kClosedMessage);
    }
    std::string url;
    if (!parseHttpUrl(request.url, url)) {
        return refuse(HttpError::Refused, "not an http or https address");
    }
    const std::string firstUrl = url;
    if (!isTokenText(method)) {
        return refuse(HttpError::Refused, "malformed method");
    }
    for (const HttpHeader &h : request.headers) {
        if (!isSafeHeader(h.name, h.value)) {
            return refuse(HttpError::Refused, "header name or value holds CR, LF or a control character");
        }
    }
    HttpHeaders headers = request.headers;
    const std::string &body = request.body;

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        return refuse(HttpError::Transport, "no transfer handle");
    }
    // Freed before the transfer handle, once every hop is done, as curl requires.
    std::unique_ptr<curl_mime, MimeDeleter> multipart;
    if (!request.parts.empty()) {
        HttpError error = HttpError::None;
        std::string why;
        multipart = multipartBody(easy.get(), request.parts, error, why);
        if (!multipart) {
            return refuse(error, why);
        }
        // curl says the type with the boundary it chose.
        headers.erase(std::remove_if(headers.begin(), headers.end(),
                                     [](const HttpHeader &h) { return strcasecmp(h.name.c_str(), "Content-Type") == 0; }),
                      headers.end());
    }
    // No bound on silence is the longest one, so that connecting too waits rather than end at curl's own
    // default.
    int64_t timeout = boundMicros(request.timeout);
    if (timeout == 0) {
        timeout = boundMicros(HttpRequest::kMaxTimeout);
    }
    // The whole request's bound, counted from here; 0: none.
    const int64_t totalBound = boundMicros(request.totalTimeout);
    const int64_t began = steadyMicros();
    // A body (a form with tokens, an upload) is never sent on to wherever a 3xx points, whatever its
    // status: only GET and HEAD, which carry none, follow redirects.
    const bool followsRedirects = method == "GET" || method == "HEAD";

    for (int redirects = 0;; ++redirects) {
        if (hasReservedInvalidHost(url)) {
            response.url = url;
            response.error = HttpError::Transport;
            response.errorMessage = "the host name lies under .invalid and never resolves";
            logResult(method, url, response, 0);
            return response;
        }
        int64_t left = 0;
        if (totalBound > 0) {
            left = totalBound - (steadyMicros() - began);
            if (left <= 0) {
                response.url = url;
                response.error = HttpError::TimedOut;
                response.errorMessage = "no whole reply within the request's time";
                logResult(method, url, response, 0);
                return response;
            }
        }
        CURL *c = easy.get();
        curl_easy_reset(c);
        Hop hop;
        hop.request = &request;
        hop.sink = &sink;
        hop.cancel = cancel;
        hop.closings = closings;
        hop.followsRedirects = followsRedirects;
        hop.url = url;
        hop.redirectsSoFar = redirects;
        hop.timeout = timeout;
        hop.lastActivity = steadyMicros();

        std::unique_ptr<curl_slist, ListDeleter> list;
        auto addHeader = [&list](const std::string &line) { list.reset(curl_slist_append(list.release(), line.c_str())); };
        for (const HttpHeader &h : headers) {
            // "Name;" is how an empty value is sent.
            addHeader(h.value.empty() ? h.name + ";" : h.name + ": " + h.value);
        }
        // No waiting for "100 Continue" before a large body.
        addHeader("Expect:");

        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &hop);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &hop);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &hop);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        // Fewer, larger reads and file writes than the 16 KiB default: downloads of patches are large.
        curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 128L * 1024L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, curlMilliseconds(timeout));
        if (left > 0) {
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, curlMilliseconds(left));
        }
        if (method == "GET") {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else if (method == "HEAD") {
            curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
        } else {
            if (method == "POST") {
                curl_easy_setopt(c, CURLOPT_POST, 1L);
            } else {
                curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
            }
            if (multipart) {
                // After CURLOPT_POST, which would make it a plain post again.
                curl_easy_setopt(c, CURLOPT_MIMEPOST, multipart.get());
            } else if (method == "POST" || !body.empty()) {
                curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
                curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            }
        }

        const CURLcode rc = perform(c, hop);
        response.url = url;
        response.status = hop.status;
        if (hop.closed) {
            response.error = HttpError::Cancelled;
            response.errorMessage = kClosedMessage;
        } else if (hop.cancelled) {
            response.error = HttpError::Cancelled;
            response.errorMessage = "cancelled";
        } else if (hop.timedOut || rc == CURLE_OPERATION_TIMEDOUT) {
            response.error = HttpError::TimedOut;
            const bool overTime = totalBound > 0 && steadyMicros() - began >= totalBound;
            response.errorMessage =
                overTime ? "no whole reply within the request's time" : "no progress within the time-out";
        } else if (hop.error != HttpError::None) {
            response.error = hop.error;
            response.errorMessage = hop.errorMessage;
        } else if (hop.sinkStopped) {
            response.error = sink.error() == HttpError::None ? HttpError::Transport : sink.error();
            response.errorMessage = sink.errorMessage();
        } else if (rc == CURLE_READ_ERROR && multipart) {
            // A file part gone or unreadable since it was checked.
            response.error = HttpError::File;
            response.errorMessage = "file part unreadable";
        } else if (rc != CURLE_OK) {
            response.error = rc == CURLE_UNSUPPORTED_PROTOCOL ? HttpError::Refused : HttpError::Transport;
            response.errorMessage = curl_easy_strerror(rc);
        } else if (!hop.headersDone) {
            response.error = HttpError::Transport;
            response.errorMessage = "no reply";
        }
        if (response.ok() && hop.redirect && redirectCarry(url, hop.redirectTo) == RedirectCarry::Refused) {
            response.error = HttpError::Refused;
            response.errorMessage = "a redirect from https to http is refused";
        }
        if (!response.ok() || !hop.redirect) {
            response.headers = hop.headers;
            logResult(method, url, response, hop.status);
            return response;
        }
        logResult(method, url, response, hop.status);
        // Credentials stay with the origin they were given for, for the rest of the chain too: a hop back
        // there goes where whoever redirected chose.
        if (redirectCarry(firstUrl, hop.redirectTo) != RedirectCarry::AllHeaders) {
            headers.erase(std::remove_if(headers.begin(), headers.end(),
                                         [](const HttpHeader &h) { return !isHarmlessHeader(h.name); }),
                          headers.end());
        }
        url = hop.redirectTo;
    }
}

HttpResponse HttpClient::send(const HttpRequest &request, const std::atomic<bool> *cancel)
{
    MemorySink sink;
    HttpResponse response = transfer(request, sink, cancel);
    if (response.ok()) {
        response.body = std::move(sink.body);
    }
    return response;
}

std::shared_ptr<HttpTask> HttpClient::sendAsync(HttpRequest request, std::function<void(const HttpResponse &)> completion)
{
    auto task = std::make_shared<HttpTask>();
    startThread(task, [this, task, request = std::move(request), completion = std::move(completion)] {
        auto response = std::make_shared<HttpResponse>(send(request, &task->cancelFlag()));
        task->markFinished();
        if (!completion || task->isCancelled()) {
            return;
        }
        MainQueue::shared().post([task, response, completion] { task->deliver([&] { completion(*response); }); });
    });
    return task;
}

} // namespace host
