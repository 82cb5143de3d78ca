#include "PublisherGateway.h"

#include "GatewayHelpers.h"

#include <httplib.h>
#include <json/json.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <strings.h>

namespace publishergateway {
namespace {

// Refusal codes of the gateway's own 400 answers.
enum RefusalCode {
    // checkSigned() returns these codes as plain integers with 0 for an accepted request, so none
    // of them may be 0.
    kMissingHeader = 400100,
    kUnknownAppKey = 400101,
    kWrongSign = 400102,
    kBodyNotJson = 400103,
    kBadEscape = 400104,
    kBodyTooLarge = 400105,
    kMalformedRequest = 400106,
};

// Headers the SDK puts on every signed request. "media_channel_id" is one of them too, but it is
// often empty, and cpp-httplib drops empty headers, so its absence proves nothing.
const char* const kRequiredHeaders[] = {"Content-Type", "Accept", "app_key", "channel_id",
                                        "tag",          "clientVersion", "debug", "sign"};

// Headers cpp-httplib adds to each request it hands over; not part of what the client sent.
bool isPseudoHeader(const std::string& name)
{
    return name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "REMOTE_ADDR" || name == "REMOTE_PORT";
}

// The port of the request the gateway's own handler answered on this worker thread. The error
// handler leaves that answer alone and turns only cpp-httplib's own errors into logged refusals.
thread_local int tlHandledPort = -1;

// Gives the first match. A missing field and an empty one both give "", so hasField() is needed to
// tell them apart. The result refers into `fields` or to the static empty string, and must not
// outlive `fields`.
const std::string& findField(const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::string& name, bool ignoreCase)
{
    static const std::string none;
    for (const auto& field : fields)
        if (ignoreCase ? strcasecmp(field.first.c_str(), name.c_str()) == 0 : field.first == name)
            return field.second;
    return none;
}

bool hasField(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name)
{
    for (const auto& field : fields)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

// Turns "pay/x" into "/pay/x" and "" into "/", since handle() looks routes up by the request's
// path, which starts with a slash.
std::string normalPath(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? path : "/" + path;
}

// Splits "a=1&b&c=2" into decoded fields, keeping received order; `joined` gets the same pieces
// decoded and re-joined (a bare name stays bare). False on a malformed escape.
bool splitFields(const std::string& text, bool plusIsSpace, bool keepEmpty,
                 std::vector<std::pair<std::string, std::string>>& fields, std::string* joined)
{
    std::size_t start = 0;
    bool first = true;
    // `start` may equal the size, so that a trailing empty piece is seen too: with keepEmpty,
    // "a=1&" gives the pieces "a=1" and "", and `joined` becomes "a=1&" again.
    while (start <= text.size()) {
        std::size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        std::string piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty() && !keepEmpty) {
            if (end == text.size())
                break;
            continue;
        }
        // Done before percent decoding, so that an escaped plus survives: "a+b%2Bc" becomes "a
        // b+c".
        if (plusIsSpace)
            for (char& c : piece)
                if (c == '+')
                    c = ' ';
        // Only the first '=' separates: "a=b=c" is the name "a" with the value "b=c". Without one,
        // substr() takes the whole piece as the name.
        std::size_t eq = piece.find('=');
        auto name = percentDecode(piece.substr(0, eq));
        // Starts as an empty string, not as nothing, because nothing stands for a failed decoding
        // below.
        std::optional<std::string> value = std::string();
        if (eq != std::string::npos)
            value = percentDecode(piece.substr(eq + 1));
        if (!name || !value)
            return false;
        if (joined) {
            if (!first)
                *joined += '&';
            *joined += *name;
            if (eq != std::string::npos)
                *joined += "=" + *value;
        }
        first = false;
        // An empty piece counts for the separators in `joined` but never becomes a field.
        if (!piece.empty())
            fields.emplace_back(*name, *value);
        if (end == text.size())
            break;
    }
    return true;
}

// Strict: one JSON object or array and nothing after it, as the SDK posts a dictionary.
bool isJsonDocument(const std::string& body)
{
    Json::CharReaderBuilder builder;
    // Strict mode also refuses comments and repeated member names, which the reader's default
    // settings accept.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    return reader->parse(body.data(), body.data() + body.size(), &root, &errors);
}

std::optional<std::string> readFile(const std::string& path)
{
    // Directories and devices are turned away here, before the open.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Tests the input stream, not `bytes`: an empty file sets the fail bit of `bytes` only, and so
    // still gives an empty string.
    if (!in)
        return std::nullopt;
    return bytes.str();
}

// The type a file of the pages folder is served as: a style sheet by its name's ending, else a page.
const char* pageType(const std::string& name)
{
    const bool css = name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".css") == 0;
    return css ? "text/css; charset=utf-8" : "text/html; charset=utf-8";
}

int portOf(const sockaddr_in& addr)
{
    return ntohs(addr.sin_port);
}

// Shuts down (without closing: cpp-httplib owns the descriptor) every connection accepted on
// `localPort`, or only the one from `peerPort` when that is not -1. The descriptors are found by
// their addresses, since cpp-httplib does not hand them to handlers.
void shutdownConnections(int localPort, int peerPort)
{
    // Each entry is named after an open descriptor of this process. Without /proc nothing is shut
    // down.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", which are not numbers, and the descriptor this very scan reads from.
        if (end == entry->d_name || *end != '\0' || fd == dirfd(dir))
            continue;
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        // getsockname() fails for descriptors that are not sockets. A client in the same process
        // has the gateway's port as its peer and not as its local port, so its end is not matched.
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            local.sin_family != AF_INET || portOf(local) != localPort)
            continue;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
            continue; // the listening socket
        // Shutting down both directions wakes a worker blocked on the connection, while the
        // descriptor stays open for cpp-httplib to close.
        if (peerPort == -1 || portOf(peer) == peerPort)
            shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    closedir(dir);
}

} // namespace

const char* verdictName(SignVerdict verdict)
{
    switch (verdict) {
    case SignVerdict::Valid:
        return "valid";
    case SignVerdict::Mismatch:
        return "mismatch";
    case SignVerdict::Refused:
        return "refused";
    case SignVerdict::Unsigned:
        return "unsigned";
    }
    return "?";
}

GatewayReply GatewayReply::json(int status, std::string text)
{
    return raw(status, std::move(text), "application/json; charset=utf-8");
}

// For handlers that refuse a request themselves. The body has the members refuse() sends except
// "request", and the logged verdict stays as the sign check left it.
GatewayReply GatewayReply::refusal(int code, const std::string& clientMessage, const std::string& sysMessage)
{
    Json::Value body(Json::objectValue);
    body["error_code"] = code;
    body["client_message"] = clientMessage;
    body["sys_message"] = sysMessage;
    return json(400, compactJson(body));
}

GatewayReply GatewayReply::raw(int status, std::string bytes, std::string contentType)
{
    GatewayReply reply;
    reply.status = status;
    reply.body = std::move(bytes);
    reply.contentType = std::move(contentType);
    return reply;
}

GatewayReply GatewayReply::redirect(std::string location, int status)
{
    GatewayReply reply;
    reply.kind = Kind::Redirect;
    reply.status = status;
    reply.location = std::move(location);
    return reply;
}

GatewayReply GatewayReply::drop()
{
    GatewayReply reply;
    reply.kind = Kind::Drop;
    // No status reaches the client, and handle() logs 0 for such a request as well.
    reply.status = 0;
    return reply;
}

// Header names are matched without regard to case, unlike query and form names.
std::string GatewayRequest::header(const std::string& name) const
{
    return findField(headers, name, true);
}

bool GatewayRequest::hasHeader(const std::string& name) const
{
    return hasField(headers, name);
}

std::string GatewayRequest::queryField(const std::string& name) const
{
    return findField(queryFields, name, false);
}

std::string GatewayRequest::formField(const std::string& name) const
{
    return findField(formFields, name, false);
}

PublisherGateway::PublisherGateway() : pagesDir_(VANTOR_GATEWAY_PAGES_DIR) {}

// The server's callbacks hold `this`, so the server has to be gone before the members are.
PublisherGateway::~PublisherGateway()
{
    stop();
}

bool PublisherGateway::start()
{
    // A second start() while the server exists changes nothing and keeps the port.
    if (server_)
        return true;
    auto server = std::make_unique<httplib::Server>();
    server->set_payload_max_length(kMaxBody);
    // One request per connection: no idle keep-alive connection holds stop() up.
    server->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); };
    // Each pattern takes every path, so that requests without a route are logged and answered by
    // handle() too.
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->Options(".*", handler);
    // Called for error statuses. "Unhandled" leaves the response as it is, which is what
    // handle()'s own 400 and 404 answers need.
    server->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) {
            return handleError(req, res) ? httplib::Server::HandlerResponse::Handled
                                         : httplib::Server::HandlerResponse::Unhandled;
        }));
    // Clears the mark once the request is over. Workers are reused and client ports come round
    // again, so a stale mark could make handleError() take a new broken request for an answered
    // one.
    server->set_logger([](const httplib::Request&, const httplib::Response&) { tlHandledPort = -1; });

    int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return false;
    {
        // Set before the thread exists, so that the wait below cannot mistake a thread that has
        // not begun for one that has ended.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        serving_ = true;
    }
    port_ = port;
    // The thread works through server_, so the move has to come first.
    server_ = std::move(server);
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        std::lock_guard<std::mutex> lock(mutex_);
        serving_ = false;
        changed_.notify_all();
    });
    // stop() only reaches a server whose accept loop has begun.
    while (!server_->is_running()) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!serving_)
            break;
        changed_.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

// Raises stopping_ first, which wakes the answers waiting out a delay, then stops the accept loop.
// Requests under way get 50 ms to finish; after that the connections are cut every 20 ms until the
// thread reports its end.
void PublisherGateway::stop()
{
    if (!server_)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !serving_; });
        // A client still sending its request would hold a worker until its read time-out.
        while (serving_) {
            // Workers need mutex_ to log their requests, and the server thread needs it to clear
            // serving_, so it is not held during the scan.
            lock.unlock();
            dropAllConnections();
            lock.lock();
            changed_.wait_for(lock, std::chrono::milliseconds(20), [this] { return !serving_; });
        }
    }
    // The thread uses server_ until it ends, so joining comes before the reset.
    thread_.join();
    server_.reset();
}

// False as soon as stop() begins, even while the last requests are still being finished.
bool PublisherGateway::running() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return serving_ && !stopping_;
}

std::string PublisherGateway::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port_);
}

void PublisherGateway::addApp(const std::string& appKey, const std::string& secret)
{
    std::lock_guard<std::mutex> lock(mutex_);
    apps_[appKey] = secret;
}

// Creates the route or changes only its check; a handler and queued replies already there stay.
void PublisherGateway::addRoute(const std::string& method, const std::string& path, SignCheck check)
{
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[{method, normalPath(path)}].check = check;
}

void PublisherGateway::addCardPayRoutes()
{
    for (const char* path : {"/pay/sdkOneCardPayAction", "/pay/SdkHeepayServlet", "/pay/sdkYeePayAction"})
        addRoute("POST", path, SignCheck::None);
}

// Queued replies are used in order, one per request, and go before the reply of the route's
// handler.
void PublisherGateway::enqueue(const std::string& method, const std::string& path, GatewayReply reply)
{
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[{method, normalPath(path)}].replies.push_back(std::move(reply));
}

void PublisherGateway::setHandler(const std::string& method, const std::string& path, Handler handler,
                                  SignCheck check)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Route& route = routes_[{method, normalPath(path)}];
    route.check = check;
    route.handler = std::move(handler);
}

// Looks up with find() because operator[] would create the route, and the path would then count as
// routed.
std::size_t PublisherGateway::pendingReplies(const std::string& method, const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = routes_.find({method, normalPath(path)});
    return it == routes_.end() ? 0 : it->second.replies.size();
}

// An empty address makes servePage() redirect to the gateway's own callback path.
void PublisherGateway::setConfirmRedirect(const std::string& address, const std::string& query)
{
    std::lock_guard<std::mutex> lock(mutex_);
    confirmAddress_ = address;
    confirmQuery_ = query;
}

void PublisherGateway::setPagesDir(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(mutex_);
    pagesDir_ = dir;
}

// Returns a copy, so the caller can go through it while workers add to the log.
std::vector<GatewayRequest> PublisherGateway::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

std::vector<std::string> PublisherGateway::signsAndReceipts() const
{
    std::vector<std::string> secrets;
    for (const GatewayRequest& request : requests()) {
        if (!request.header("sign").empty())
            secrets.push_back(request.header("sign"));
        // Receipts travel in the body of this one path; a body that parseJsonObject() gives
        // nothing for is passed over.
        if (request.path == "/gateway/vesk/order/verify.json")
            if (const auto body = parseJsonObject(request.body))
                secrets.push_back((*body)["receipt"].asString());
    }
    return secrets;
}

// `count` is the length of the whole log, not the number of new requests: with 3 logged, waiting
// for one more means asking for 4. False when the time runs out first.
bool PublisherGateway::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

// Gives the entry its place in the log, under the lock so that two workers cannot get the same
// one. The returned index is what setStatus() takes once the answer is known.
std::size_t PublisherGateway::record(GatewayRequest entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entry.order = log_.size();
    log_.push_back(std::move(entry));
    changed_.notify_all();
    return log_.size() - 1;
}

void PublisherGateway::setStatus(std::size_t order, int status)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (order < log_.size())
        log_[order].status = status;
}

// Fills in both the response and the log entry, but does not log it: the caller still has to call
// record(). `why` may be entry.refusal itself, as in handle(), and is then assigned to itself
// unchanged.
void PublisherGateway::refuse(httplib::Response& res, GatewayRequest& entry, int code, const std::string& why) const
{
    entry.verdict = SignVerdict::Refused;
    entry.refusal = why;
    entry.status = 400;
    Json::Value body(Json::objectValue);
    body["error_code"] = code;
    body["client_message"] = "请求无效，请稍后重试。";
    body["sys_message"] = why;
    body["request"] = entry.method + " " + entry.path;
    res.status = 400;
    res.set_content(compactJson(body), "application/json; charset=utf-8");
}

// Decodes and checks the request before a handler sees it. A refusal is logged with its status at
// once, while other requests are logged first and get their status once the answer is prepared.
void PublisherGateway::handle(const httplib::Request& req, httplib::Response& res)
{
    tlHandledPort = req.remote_port;

    GatewayRequest entry;
    entry.method = req.method;
    entry.path = req.path;
    // Taken from the target as received, since the sign check needs the query's own order and its
    // empty pieces: "/a?x=1&&y" keeps "x=1&&y".
    std::size_t mark = req.target.find('?');
    if (mark != std::string::npos)
        entry.rawQuery = req.target.substr(mark + 1);
    for (const auto& header : req.headers)
        if (!isPseudoHeader(header.first))
            entry.headers.push_back(header);
    entry.body = req.body;

    bool routed = false;
    SignCheck check = SignCheck::None;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = routes_.find({req.method, req.path});
        if (it != routes_.end()) {
            routed = true;
            check = it->second.check;
        }
    }

    // Here '+' stays a plus and empty pieces are kept, because entry.query is the text the sign is
    // computed over.
    if (!splitFields(entry.rawQuery, false, true, entry.queryFields, &entry.query)) {
        refuse(res, entry, kBadEscape, "malformed percent escape in the query");
        record(std::move(entry));
        return;
    }
    // Signed requests carry JSON, so form fields are read only in the other branch. There the
    // first 33 characters, the length of the form type's name, are compared, and a suffix such as
    // "; charset=utf-8" does no harm.
    if (routed && check != SignCheck::None) {
        if (int code = checkSigned(req, entry, check)) {
            refuse(res, entry, code, entry.refusal);
            record(std::move(entry));
            return;
        }
    } else if (strncasecmp(req.get_header_value("Content-Type").c_str(), "application/x-www-form-urlencoded",
                           33) == 0 &&
               !splitFields(req.body, true, false, entry.formFields, nullptr)) {
        refuse(res, entry, kBadEscape, "malformed percent escape in the form body");
        record(std::move(entry));
        return;
    }

    if (!routed) {
        // Logged as a copy before a page is looked up; the status follows when it is known.
        std::size_t order = record(entry);
        if (req.method == "GET" && req.path.rfind("/pages/", 0) == 0 && servePage(req.path, res)) {
            setStatus(order, res.status);
            return;
        }
        res.status = 404;
        res.set_content("no route for " + req.method + " " + req.path, "text/plain; charset=utf-8");
        setStatus(order, 404);
        return;
    }

    // Copied under the lock but called without it, so that a handler can call methods that take
    // mutex_, such as enqueue().
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = routes_[{req.method, req.path}].handler;
    }
    std::optional<GatewayReply> reply;
    if (handler)
        reply = handler(entry);
    {
        // The queue is looked at after the handler has run. A queued reply replaces the handler's,
        // but what the handler changed remains, and a reply it queued for its own route is used at
        // once.
        std::lock_guard<std::mutex> lock(mutex_);
        auto& replies = routes_[{req.method, req.path}].replies;
        if (!replies.empty()) {
            reply = std::move(replies.front());
            replies.pop_front();
        }
    }
    // Logged before answering, so waitForRequests() can return while a delayed answer is still
    // pending.
    std::size_t order = record(std::move(entry));
    if (!reply) {
        res.status = 404;
        res.set_content("no reply left for " + req.method + " " + req.path, "text/plain; charset=utf-8");
        setStatus(order, 404);
        return;
    }
    bool answered = answer(req, res, *reply);
    setStatus(order, answered ? res.status : 0);
}

// Returns 0 to let the request through or a refusal code, with the reason in entry.refusal. The
// checks run from headers to app key to body to sign, so the first one that fails names the
// refusal.
int PublisherGateway::checkSigned(const httplib::Request& req, GatewayRequest& entry, SignCheck check) const
{
    for (const char* name : kRequiredHeaders)
        if (!req.has_header(name)) {
            entry.refusal = std::string("missing header ") + name;
            return kMissingHeader;
        }

    std::string appKey = req.get_header_value("app_key");
    std::string secret;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = apps_.find(appKey);
        if (it == apps_.end()) {
            entry.refusal = "unknown app_key";
            return kUnknownAppKey;
        }
        secret = it->second;
    }

    std::string text;
    if (req.method == "POST") {
        // An empty POST body is allowed and is signed as an empty text.
        if (!req.body.empty() && !isJsonDocument(req.body)) {
            entry.refusal = "body is not JSON";
            return kBodyNotJson;
        }
        text = req.body;
    } else {
        // Other methods sign the decoded query: "a=%41&b" is checked as "a=A&b".
        text = entry.query;
    }
    if (req.get_header_value("sign") == gatewaySign(appKey, secret, text)) {
        entry.verdict = SignVerdict::Valid;
        return 0;
    }
    entry.refusal = "sign does not match";
    // Record lets a wrong sign through to the handler, with the mismatch and its reason kept in
    // the log.
    if (check == SignCheck::Record) {
        entry.verdict = SignVerdict::Mismatch;
        return 0;
    }
    return kWrongSign;
}

bool PublisherGateway::servePage(const std::string& path, httplib::Response& res) const
{
    std::string name = path.substr(std::string("/pages/").size());
    std::string confirm, query;
    {
        // Released before pageFile() is called, which locks mutex_ itself. baseUrl() takes no lock
        // and may be called here.
        std::lock_guard<std::mutex> lock(mutex_);
        confirm = confirmAddress_.empty() ? baseUrl() + "/pay/tenpay/callback_url.jsp" : confirmAddress_;
        query = confirmQuery_;
    }
    // The two redirect names are answered before the folder is searched, so a file of the same
    // name would not be served.
    if (name == "confirm-redirect") {
        res.set_redirect(confirm, 302);
        return true;
    }
    if (name == "confirm-redirect-query") {
        res.set_redirect(confirm + "?" + query, 302);
        return true;
    }
    auto page = pageFile(name);
    if (!page)
        return false;
    res.status = 200;
    res.set_content(*page, pageType(name));
    return true;
}

// Gives nothing for a name it does not accept or a file it cannot read, which handle() turns into
// a 404. The leading dot rules out "..", and a NUL would cut the name short where it is passed as
// a C string.
std::optional<std::string> PublisherGateway::pageFile(const std::string& name) const
{
    // Only plain file names of the pages folder.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dir = pagesDir_;
    }
    return readFile(dir + "/" + name);
}

// Returns false when the connection was cut instead of answered; handle() then logs status 0.
bool PublisherGateway::answer(const httplib::Request& req, httplib::Response& res, const GatewayReply& reply)
{
    if (reply.delay.count() > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait releases mutex_, so a long delay does not hold up other requests, and it ends
        // early when stop() raises stopping_.
        bool stopping = changed_.wait_for(lock, reply.delay, [this] { return stopping_; });
        if (stopping) {
            lock.unlock();
            dropConnection(req);
            res.status = 503; // never reaches the client
            return false;
        }
    }
    switch (reply.kind) {
    case GatewayReply::Kind::Drop:
        dropConnection(req);
        // Set for cpp-httplib's sake only. handleError() leaves it alone because handle() marked
        // this request.
        res.status = 503;
        return false;
    case GatewayReply::Kind::Redirect:
        res.set_redirect(reply.location, reply.status);
        break;
    case GatewayReply::Kind::Answer:
        res.status = reply.status;
        // Without a content type the body is set directly, since set_content() would add a
        // Content-Type header.
        if (!reply.contentType.empty())
            res.set_content(reply.body, reply.contentType);
        else
            res.body = reply.body;
        break;
    }
    // Applies to redirects as well as to plain answers.
    for (const auto& header : reply.headers)
        res.set_header(header.first, header.second);
    return true;
}

void PublisherGateway::dropConnection(const httplib::Request& req) const
{
    // The client's port picks out its connection among those on the gateway's port.
    shutdownConnections(req.local_port, req.remote_port);
}

void PublisherGateway::dropAllConnections() const
{
    shutdownConnections(port_, -1);
}

// Logs and answers requests that cpp-httplib refused before handle() saw them. It returns false
// for an answer handle() made, recognised by the mark on this worker thread.
bool PublisherGateway::handleError(const httplib::Request& req, httplib::Response& res)
{
    // cpp-httplib fills in no peer for a request line it could not parse.
    if (tlHandledPort != -1 && tlHandledPort == req.remote_port)
        return false;
    // Built afresh, as handle() never ran for this request. The body and the decoded query stay
    // empty; only what was parsed is logged.
    GatewayRequest entry;
    entry.method = req.method;
    entry.path = req.path;
    std::size_t mark = req.target.find('?');
    if (mark != std::string::npos)
        entry.rawQuery = req.target.substr(mark + 1);
    for (const auto& header : req.headers)
        if (!isPseudoHeader(header.first))
            entry.headers.push_back(header);
    // 413 is what cpp-httplib sets for a body over the limit given in start(). The client gets a
    // 400 in either case, and the other original statuses are named in the reason.
    if (res.status == 413)
        refuse(res, entry, kBodyTooLarge, "body over 1 MiB");
    else
        refuse(res, entry, kMalformedRequest, "malformed request (HTTP " + std::to_string(res.status) + ")");
    record(std::move(entry));
    return true;
}

} // namespace publishergateway
