/*
 * Runs an httplib server on a loopback port in a thread of its own, records the requests its
 * handler gets and answers them as scripted. A hook first keeps httplib from interpreting
 * multipart bodies and ranges; the common handler then copies the request into a RecordedRequest,
 * stores it and calls answer. That looks for a route, then for a served file, and otherwise gives
 * 404; routes and files both end in applyReply, which also plays the faults: delays, holds, slow
 * sending and broken-off bodies. Routes, files and requests are guarded by m_mutex, which is
 * released before a handler runs or a reply waits.
 */
#include "LoopbackHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <strings.h>

namespace loopbackhttp {

namespace {

// Carries the client's own content type from the pre-routing hook to the handler, which takes it
// out again before recording.
const char kOriginalType[] = "X-Loopback-Original-Content-Type";

// True when the body has to go out in steps, which a body handed over whole with set_content
// cannot do.
bool paced(const ReplyFaults &faults)
{
    return faults.bytesPerSecond > 0 || faults.holdAfter != ReplyFaults::kNever;
}

// Asks every 10 ms. Without a release function it returns at once, and after a minute it gives up,
// so a test that never releases cannot hold the server thread for ever.
void waitForRelease(const ReplyFaults &faults)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (faults.release && !faults.release() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Sends bytes [from, end) of `data` as the body; the data is shared, never copied (a bench serves
// 64 MiB from here).
void applyReply(const ScriptedReply &reply, const std::shared_ptr<const std::string> &data, size_t from,
                httplib::Response &res)
{
    // Both waits come before the handler returns, and httplib writes nothing until then, so the
    // client does not even see a status line.
    if (reply.faults.holdReply) {
        waitForRelease(reply.faults);
    }
    if (reply.faults.delaySeconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(reply.faults.delaySeconds));
    }
    res.status = reply.status;
    for (const auto &h : reply.headers) {
        res.set_header(h.first.c_str(), h.second);
    }
    // A start past the end is clamped: from 3 of 10 bytes leaves 7 starting at the fourth, from 12
    // of 10 leaves none.
    const size_t size = data->size() - std::min(from, data->size());
    const char *bytes = data->data() + (data->size() - size);
    const size_t drop = reply.faults.dropAfter;
    if (reply.faults.noContentLength) {
        // httplib calls the provider after this function has returned, so it captures the shared
        // pointer, which keeps the bytes alive, and nothing of `reply`. Pace and holdAfter play no
        // part in this branch.
        res.set_chunked_content_provider(reply.contentType, [data, bytes, size, drop](size_t offset, httplib::DataSink &sink) {
            const size_t end = std::min(size, drop);
            if (offset >= end) {
                // False breaks the connection without the closing chunk. A dropAfter at or past
                // the size therefore sends the whole body and still leaves its end unmarked.
                if (drop != ReplyFaults::kNever) {
                    return false;
                }
                sink.done();
                return true;
            }
            const size_t n = std::min<size_t>(end - offset, 64 * 1024);
            return sink.write(bytes + offset, n);
        });
    } else if (drop == ReplyFaults::kNever && size <= 1024 * 1024 && !paced(reply.faults)) {
        // Small bodies are copied (an empty provider would never finish the reply).
        res.set_content(std::string(bytes, size), reply.contentType);
    } else {
        // A copy, since the provider is called after `reply` may be gone.
        const ReplyFaults faults = reply.faults;
        res.set_content_provider(size, reply.contentType,
                                 [data, bytes, faults](size_t offset, size_t length, httplib::DataSink &sink) {
                                     // Content-Length has announced the full size by now, so the
                                     // client can tell that the body was cut short.
                                     if (offset >= faults.dropAfter) {
                                         return false;
                                     }
                                     // With a dropAfter of 300000 in a larger, unpaced body, the
                                     // first call sends 262144 bytes, the second 37856, and the
                                     // third breaks off.
                                     size_t n = std::min({length, faults.dropAfter - offset, size_t(256 * 1024)});
                                     // The step is cut to end exactly at holdAfter; otherwise no
                                     // call would arrive with that offset and the hold would be
                                     // jumped over. A holdAfter of 0 waits with the headers sent
                                     // but no body.
                                     if (offset < faults.holdAfter) {
                                         n = std::min(n, faults.holdAfter - offset);
                                     } else if (offset == faults.holdAfter) {
                                         waitForRelease(faults);
                                     }
                                     // At 1000 bytes a second a step is at most 100 bytes. At 5
                                     // the lower bound makes it 1, since a step of 0 would never
                                     // move the offset.
                                     if (faults.bytesPerSecond > 0) {
                                         // Ten steps a second at the most, so the pace shows.
                                         n = std::min(n, std::max<size_t>(1, size_t(faults.bytesPerSecond / 10)));
                                         std::this_thread::sleep_for(std::chrono::duration<double>(n / faults.bytesPerSecond));
                                     }
                                     return sink.write(bytes + offset, n);
                                 });
    }
}

void applyReply(const ScriptedReply &reply, httplib::Response &res)
{
    applyReply(reply, std::make_shared<const std::string>(reply.body), 0, res);
}

} // namespace

// Compares names without regard to case and gives the first match. An absent header and an empty
// one look the same here; hasHeader tells them apart.
std::string RecordedRequest::header(const std::string &name) const
{
    for (const auto &h : headers) {
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) {
            return h.second;
        }
    }
    return std::string();
}

bool RecordedRequest::hasHeader(const std::string &name) const
{
    for (const auto &h : headers) {
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

namespace {

// The value of `key` in a header value such as `form-data; name="a"; filename="b"`.
std::string headerParameter(const std::string &value, const std::string &key)
{
    const std::string marker = key + "=\"";
    size_t at = 0;
    while ((at = value.find(marker, at)) != std::string::npos) {
        // The marker must start a parameter: looking for `name` in `filename="b"; name="a"` first
        // hits the end of `filename`, where the character before is an `e`, and goes on to the
        // second.
        if (at == 0 || value[at - 1] == ' ' || value[at - 1] == ';') {
            const size_t start = at + marker.size();
            const size_t end = value.find('"', start);
            // The value ends at the next quote, with no treatment of escapes; without a closing
            // quote it is empty.
            return end == std::string::npos ? std::string() : value.substr(start, end - start);
        }
        at += marker.size();
    }
    return std::string();
}

// One part's header lines (between its delimiter line and the blank line) into `part`.
void readPartHeaders(const std::string &headers, MultipartPart &part)
{
    size_t line = 0;
    while (line < headers.size()) {
        size_t end = headers.find("\r\n", line);
        if (end == std::string::npos)
            end = headers.size();
        const std::string header = headers.substr(line, end - line);
        // A line without a colon becomes a header with the whole line as its name and an empty
        // value.
        const size_t colon = header.find(':');
        const std::string name = header.substr(0, colon);
        std::string value = colon == std::string::npos ? std::string() : header.substr(colon + 1);
        // For an empty or all-blank value find_first_not_of gives npos, which min turns into
        // erasing all of it.
        value.erase(0, std::min(value.size(), value.find_first_not_of(' ')));
        if (strcasecmp(name.c_str(), "Content-Disposition") == 0) {
            part.name = headerParameter(value, "name");
            part.fileName = headerParameter(value, "filename");
        } else if (strcasecmp(name.c_str(), "Content-Type") == 0) {
            part.contentType = value;
        }
        part.headers.emplace_back(name, std::move(value));
        // The last line has no CRLF of its own, so this steps past the end and finishes the loop.
        line = end + 2;
    }
}

} // namespace

// Walks from delimiter to delimiter, with `at` on the start of one at each turn. A body that
// breaks off gives the parts completed so far; a request without a boundary gives none.
std::vector<MultipartPart> RecordedRequest::multipartParts() const
{
    std::vector<MultipartPart> parts;
    const std::string type = header("Content-Type");
    const size_t b = type.find("boundary=");
    if (b == std::string::npos)
        return parts;
    // The 9 is the length of `boundary=`. Quotes are taken off; an unquoted boundary is read to
    // the end of the header, so it has to be the last parameter.
    std::string boundary = type.substr(b + 9);
    if (!boundary.empty() && boundary.front() == '"')
        boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    const std::string delimiter = "--" + boundary;
    size_t at = body.find(delimiter);
    while (at != std::string::npos) {
        at += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.compare(at, 2, "--") == 0)
            break;
        at += 2; // CRLF
        const size_t headersEnd = body.find("\r\n\r\n", at);
        if (headersEnd == std::string::npos)
            break;
        MultipartPart part;
        readPartHeaders(body.substr(at, headersEnd - at), part);
        const size_t contentStart = headersEnd + 4;
        // The CRLF before a delimiter belongs to the delimiter, not to the content; line breaks
        // inside the content stay.
        const size_t next = body.find("\r\n" + delimiter, contentStart);
        if (next == std::string::npos)
            break;
        part.content = body.substr(contentStart, next - contentStart);
        parts.push_back(std::move(part));
        // Skips that CRLF, so `at` stands on the delimiter again.
        at = next + 2;
    }
    return parts;
}

// Binds before it returns, so the port is known to the caller at once; throws std::runtime_error
// when that fails.
LoopbackHttpServer::LoopbackHttpServer()
    : m_server(new httplib::Server)
{
    // The server would parse multipart bodies and apply Range on its own; the tests want the raw body
    // and to script ranges themselves.
    m_server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        // httplib hands the request over as const, but this hook runs before the body is read, so
        // a content type changed here decides how it is read. Clearing the parsed ranges leaves
        // the Range header itself in place for answer.
        auto &r = const_cast<httplib::Request &>(req);
        r.ranges.clear();
        auto it = r.headers.find("Content-Type");
        if (it != r.headers.end() && strncasecmp(it->second.c_str(), "multipart/", 10) == 0) {
            r.headers.emplace(kOriginalType, it->second);
            it->second = "application/octet-stream";
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handler = [this](const httplib::Request &req, httplib::Response &res) {
        RecordedRequest recorded;
        recorded.method = req.method;
        recorded.path = req.path;
        // Cut from the target as the client sent it, so percent escapes stay: `/a?x=%20` gives
        // `x=%20`.
        const size_t q = req.target.find('?');
        recorded.query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
        const auto original = req.headers.find(kOriginalType);
        for (const auto &h : req.headers) {
            // Leaves out the carrier header and the replaced type; the client's own type is added
            // after the loop, and multipartParts finds its boundary there.
            if (h.first == kOriginalType || (h.first == "Content-Type" && original != req.headers.end())) {
                continue;
            }
            recorded.headers.emplace_back(h.first, h.second);
        }
        if (original != req.headers.end()) {
            recorded.headers.emplace_back("Content-Type", original->second);
        }
        recorded.body = req.body;
        {
            // Recorded before the answer, so a test can see the request while its reply is still
            // held. The lock ends here because answer takes it again.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(recorded);
        }
        answer(recorded, &res);
    };
    // One request a connection: a browser keeps its connections open, and a stop waits for an idle one
    // until its keep-alive ends (5 s); so the server closes each after its answer.
    m_server->set_keep_alive_max_count(1);
    const char *pattern = "/.*";
    // httplib passes HEAD requests to the Get handlers too, which is how answer comes to see them.
    m_server->Get(pattern, handler);
    m_server->Post(pattern, handler);
    m_server->Put(pattern, handler);
    m_server->Delete(pattern, handler);
    m_server->Patch(pattern, handler);
    m_server->Options(pattern, handler);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) {
        throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop() before the loop runs would be lost and the join would hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    stop();
}

// A second call does nothing. The join waits for replies still under way, so one held by
// waitForRelease can delay it until it is released or its minute is over.
void LoopbackHttpServer::stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string LoopbackHttpServer::url(const std::string &path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Wraps a copy of the reply in a handler, so both kinds of route take the same way through answer.
void LoopbackHttpServer::route(const std::string &method, const std::string &path, ScriptedReply reply)
{
    route(method, path, [reply](const RecordedRequest &) { return reply; });
}

// The path is matched exactly and without the query; the same method and path again replaces the
// earlier handler.
void LoopbackHttpServer::route(const std::string &method, const std::string &path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[{method, path}] = std::move(handler);
}

void LoopbackHttpServer::serveFile(const std::string &path, ServedFile file)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replacing a file does not disturb a reply being sent, which holds the old one through its
    // own pointer.
    m_files[path] = std::make_shared<const ServedFile>(std::move(file));
}

// `response` must point to a httplib::Response. Handler and file pointer are copied under the lock
// and used after it, so a handler may itself add routes or read the requests without a deadlock.
void LoopbackHttpServer::answer(const RecordedRequest &request, void *response)
{
    httplib::Response &res = *static_cast<httplib::Response *>(response);
    Handler handler;
    std::shared_ptr<const ServedFile> file;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A route wins over a file served on the same path.
        auto r = m_routes.find({request.method, request.path});
        if (r != m_routes.end()) {
            handler = r->second;
        } else if (request.method == "GET" || request.method == "HEAD") {
            auto f = m_files.find(request.path);
            if (f != m_files.end()) {
                file = f->second;
            }
        }
    }
    if (handler) {
        applyReply(handler(request), res);
        return;
    }
    if (!file) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }

    ScriptedReply reply;
    reply.contentType = "application/octet-stream";
    reply.faults = file->faults;
    if (!file->etag.empty()) {
        reply.headers.emplace_back("ETag", file->etag);
    }
    if (!file->lastModified.empty()) {
        reply.headers.emplace_back("Last-Modified", file->lastModified);
    }
    const std::string range = request.header("Range");
    const std::string ifRange = request.header("If-Range");
    // A validator that matches neither the ETag nor the date means that the client holds another
    // version, so it gets the whole file; ignoreIfRange turns the check off.
    const bool sameVersion =
        file->ignoreIfRange || ifRange.empty() || ifRange == file->etag || ifRange == file->lastModified;
    size_t from = 0;
    // Only the open form `bytes=N-` is honoured; `bytes=5-9` gets the whole file. The compare
    // fails for an empty header, so back() is not called on one.
    if (file->honourRange && sameVersion && range.compare(0, 6, "bytes=") == 0 && range.back() == '-') {
        try {
            // For `bytes=100-`, ten characters long, this takes the three after the prefix.
            // `bytes=-` leaves nothing to convert; the exception makes it 0.
            from = std::stoul(range.substr(6, range.size() - 7));
        } catch (const std::exception &) {
            from = 0;
        }
        const size_t size = file->content.size();
        if (from >= size) {
            reply.status = 416;
            reply.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
            // The refusal goes out without the file's faults.
            reply.faults = ReplyFaults();
        } else {
            // Moves the start on purpose, kept within the file: of 100 bytes, asked from 40 with a
            // shift of -5, the reply is `bytes 35-99/100` with 65 bytes. Header and body agree
            // with each other, but not with the request.
            const long shifted = std::max(0L, std::min(static_cast<long>(size) - 1, static_cast<long>(from) + file->rangeShift));
            from = static_cast<size_t>(shifted);
            reply.status = 206;
            reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                            std::to_string(size - 1) + "/" + std::to_string(size));
        }
    } else {
        from = 0;
    }
    // The body shares the served file's bytes (aliasing the file's own pointer).
    const std::shared_ptr<const std::string> content(file, &file->content);
    applyReply(reply, reply.status == 416 ? std::make_shared<const std::string>() : content, from, res);
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// Compares the path without the query and keeps the order of arrival.
std::vector<RecordedRequest> LoopbackHttpServer::requestsTo(const std::string &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path) {
            out.push_back(r);
        }
    }
    return out;
}

size_t LoopbackHttpServer::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

// Routes and files stay, so a test can start counting afresh.
void LoopbackHttpServer::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

} // namespace loopbackhttp
