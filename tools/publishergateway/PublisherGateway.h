#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace publishergateway {

// One scripted answer of a route.
struct GatewayReply {
    enum class Kind { Answer, Redirect, Drop };

    Kind kind = Kind::Answer;
    int status = 200;
    std::string body;        // bytes as they go out
    std::string contentType; // empty: no Content-Type header
    std::vector<std::pair<std::string, std::string>> headers;
    std::string location; // Redirect only
    std::chrono::milliseconds delay{0};

    // A JSON text (object, array or anything else a test wants) with "application/json; charset=utf-8".
    static GatewayReply json(int status, std::string text);
    // Any bytes with the given content type ("" sends none).
    static GatewayReply raw(int status, std::string bytes, std::string contentType = "text/plain; charset=utf-8");
    // 302, or 303 for the answer to a form's POST (the browser then GETs `location`).
    static GatewayReply redirect(std::string location, int status = 302);
    // The connection is closed without a byte of answer.
    static GatewayReply drop();
    // The gateway's refusal: 400 with {"error_code", "client_message", "sys_message"}.
    static GatewayReply refusal(int code, const std::string& clientMessage, const std::string& sysMessage);

    GatewayReply& after(std::chrono::milliseconds wait)
    {
        delay = wait;
        return *this;
    }
    GatewayReply& header(std::string name, std::string value)
    {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

// How a route treats the "sign" header.
enum class SignCheck {
    Refuse, // a wrong sign gets 400 and is logged as refused
    Record, // a wrong sign is logged as a mismatch and the route answers as scripted
    None,   // unsigned: no header or sign check; form bodies are split into fields
};

enum class SignVerdict {
    Valid,    // headers, app key, body and sign all as the gateway expects
    Mismatch, // wrong sign on a Record route, answered anyway
    Refused,  // answered 400 by the gateway itself
    Unsigned, // a route without a sign check, a static page or an unknown path
};
const char* verdictName(SignVerdict verdict);

// Everything the gateway received in one request, bytes as they arrived. Header values are as
// cpp-httplib delivers them: it drops headers with an empty value and percent-decodes the others.
struct GatewayRequest {
    std::size_t order = 0; // 0-based arrival order
    std::string method;
    std::string path;     // percent-decoded, with its leading "/"
    std::string rawQuery; // as received, without "?"
    std::string query;    // names and values percent-decoded, re-joined in received order
    std::vector<std::pair<std::string, std::string>> queryFields;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::pair<std::string, std::string>> formFields; // unsigned routes, form bodies
    SignVerdict verdict = SignVerdict::Unsigned;
    std::string refusal; // why the gateway refused or recorded a mismatch
    int status = 0;      // status answered; 0 for a dropped connection

    // First header of that name, compared without regard to case; "" when absent.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    // First query or form field of that name; "" when absent.
    std::string queryField(const std::string& name) const;
    std::string formField(const std::string& name) const;
};

// A loopback stand-in of the publisher's gateway: it checks each signed request's headers and sign as
// the publisher's server does, answers from per-route queues of scripted replies, serves the web pages
// of its pages/ folder (or of setPagesDir) under "/pages/" (".css" as style sheets, anything
// else as HTML), and records every request it received.
// Thread safety: every public operation may be called from any thread while the server runs.
class PublisherGateway {
public:
    static constexpr std::size_t kMaxBody = 1024 * 1024;

    PublisherGateway();
    PublisherGateway(const PublisherGateway&) = delete;
    PublisherGateway& operator=(const PublisherGateway&) = delete;
    ~PublisherGateway();

    // Binds 127.0.0.1 on a free port and serves on a thread of its own. False when it cannot bind.
    bool start();
    // Wakes delayed replies (their connections are dropped), stops serving and joins the thread.
    void stop();
    bool running() const;
    int port() const { return port_; }
    std::string baseUrl() const; // "http://127.0.0.1:<port>", no trailing "/"

    void addApp(const std::string& appKey, const std::string& secret);

    // Declares a route ("/" is added in front of a path without one). Re-adding keeps its queue.
    void addRoute(const std::string& method, const std::string& path, SignCheck check = SignCheck::Refuse);
    // The card charges' three form posts ("/pay/sdkOneCardPayAction", "/pay/SdkHeepayServlet",
    // "/pay/sdkYeePayAction"): unsigned POST routes whose form fields are recorded.
    void addCardPayRoutes();
    // Appends a reply to the route's queue, declaring a signed route when there is none. A route
    // whose queue is empty answers 404.
    void enqueue(const std::string& method, const std::string& path, GatewayReply reply);
    std::size_t pendingReplies(const std::string& method, const std::string& path) const;

    // A route answered by code (an order book, say): `handler` sees every request that passes the
    // route's sign check, on a server thread, and makes its answer. A scripted reply queued for the
    // route still goes out in its place, after the handler has seen the request (a reply lost after
    // the gateway acted on it). An empty handler makes the route scripted again.
    using Handler = std::function<GatewayReply(const GatewayRequest&)>;
    void setHandler(const std::string& method, const std::string& path, Handler handler,
                    SignCheck check = SignCheck::Refuse);

    // Where the "/pages/confirm-redirect" pages send the browser; default baseUrl() +
    // "/pay/tenpay/callback_url.jsp". The "-query" variant adds "?" and `query`.
    void setConfirmRedirect(const std::string& address, const std::string& query);
    void setPagesDir(const std::string& dir);
    // The bytes of the file `name` of the pages folder: a plain file name, nothing for any other name or
    // a file that cannot be read.
    std::optional<std::string> pageFile(const std::string& name) const;

    std::vector<GatewayRequest> requests() const;
    // The secrets the requests so far carried that a client must never log (DECISIONS D30): each sign sent,
    // and each receipt sent for verification.
    std::vector<std::string> signsAndReceipts() const;
    // True once at least `count` requests arrived within `timeout`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Route {
        SignCheck check = SignCheck::Refuse;
        std::deque<GatewayReply> replies;
        Handler handler;
    };
    using RouteKey = std::pair<std::string, std::string>;

    void handle(const httplib::Request& req, httplib::Response& res);
    bool handleError(const httplib::Request& req, httplib::Response& res);
    // Checks a signed request's headers, app key, body and sign: 0, or the refusal code with
    // `entry.refusal` saying why. A mismatch on a Record route is noted in `entry` and answers 0.
    int checkSigned(const httplib::Request& req, GatewayRequest& entry, SignCheck check) const;
    bool servePage(const std::string& path, httplib::Response& res) const;
    // False when the connection was dropped instead.
    bool answer(const httplib::Request& req, httplib::Response& res, const GatewayReply& reply);
    void refuse(httplib::Response& res, GatewayRequest& entry, int code, const std::string& why) const;
    std::size_t record(GatewayRequest entry);
    void setStatus(std::size_t order, int status);
    void dropConnection(const httplib::Request& req) const;
    void dropAllConnections() const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    bool serving_ = false;
    std::map<std::string, std::string> apps_;
    std::map<RouteKey, Route> routes_;
    std::vector<GatewayRequest> log_;
    std::string confirmAddress_;
    std::string confirmQuery_ = "pay_result=0&pay_info=ok";
    std::string pagesDir_;
};

} // namespace publishergateway
