// An HTTP server on 127.0.0.1 and a free port, on its own thread, stopped with the object: the tests' peer
// for the game's HTTP clients, and the ground of the stand-ins built on it. Its user scripts the routes
// (status, headers, body, or a file served with Range and 206) and reads back every request as it
// arrived: method, path, query, headers and the raw body. Faults on demand: a connection dropped after N
// body bytes, a reply without Content-Length, a delay before answering, a slow link, a reply held halfway
// or held whole until the user lets it go on.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace loopbackhttp {

// One part of a multipart/form-data body as a server reads it.
struct MultipartPart
{
    // Every header line of the part, name and value as sent (the value without leading blanks).
    std::vector<std::pair<std::string, std::string>> headers;
    // From its Content-Disposition's name="..." and filename="...", and its Content-Type.
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

struct RecordedRequest
{
    std::string method;
    std::string path;
    // The query as sent, without "?".
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any case); empty when absent.
    std::string header(const std::string &name) const;
    bool hasHeader(const std::string &name) const;
    // The parts of a multipart body, by the boundary its Content-Type names; none for another body. A part
    // cut off before its closing delimiter is left out.
    std::vector<MultipartPart> multipartParts() const;
};

struct ReplyFaults
{
    static constexpr size_t kNever = static_cast<size_t>(-1);
    // Closes the connection after this many body bytes (the announced length stays the whole).
    size_t dropAfter = kNever;
    // Sends the body chunked, without Content-Length.
    bool noContentLength = false;
    // Waits this long before answering.
    double delaySeconds = 0;
    // Sends at most this many body bytes a second (0: as fast as the connection takes them): a slow link.
    double bytesPerSecond = 0;
    // After this many body bytes, sends nothing more until `release` answers true (asked every 10 ms,
    // and for at most a minute): a server stalled in the middle of a reply.
    size_t holdAfter = kNever;
    // Sends nothing at all, not even the status line, until `release` answers true (asked the same way):
    // a server that took the request and never answers.
    bool holdReply = false;
    std::function<bool()> release;
};

struct ScriptedReply
{
    ScriptedReply() = default;
    ScriptedReply(int status_, std::vector<std::pair<std::string, std::string>> headers_, std::string body_)
        : status(status_), headers(std::move(headers_)), body(std::move(body_))
    {
    }

    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType = "text/plain";
    ReplyFaults faults;
};

// A file served with Range support: "Range: bytes=N-" gets a 206 from N (unless `honourRange` is
// false, or If-Range names another version, when the whole file comes with 200); N at or past the end
// gets a 416.
struct ServedFile
{
    ServedFile() = default;
    explicit ServedFile(std::string content_) : content(std::move(content_)) {}

    std::string content;
    bool honourRange = true;
    std::string etag;
    std::string lastModified;
    // A 206 that starts this many bytes away from where it was asked (a faulty server).
    long rangeShift = 0;
    // Answers a range whatever If-Range names (a faulty server).
    bool ignoreIfRange = false;
    ReplyFaults faults;
};

class LoopbackHttpServer
{
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    // Starts listening at once; the port is known when the constructor returns.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    int port() const { return m_port; }
    std::string host() const { return "127.0.0.1"; }
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string url(const std::string &path = "") const;

    // Routes by method and exact path; a later route replaces an earlier one. Unrouted requests get 404.
    void route(const std::string &method, const std::string &path, ScriptedReply reply);
    void route(const std::string &method, const std::string &path, Handler handler);
    // Serves a file at GET `path`; the file can be replaced between requests.
    void serveFile(const std::string &path, ServedFile file);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string &path) const;
    size_t requestCount() const;
    void clearRequests();

    void stop();

private:
    void answer(const RecordedRequest &request, void *response);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, Handler> m_routes;
    std::map<std::string, std::shared_ptr<const ServedFile>> m_files;
    std::vector<RecordedRequest> m_requests;
};

} // namespace loopbackhttp
