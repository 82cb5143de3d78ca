// The loopback stand-in of the publisher's analytics collector: the ad-tracking routes
// ("/adapi/activate", "/adapi/login", "/adapi/register", "/adapi/payment") and the BI upload route
// ("/upload") on 127.0.0.1 and a free port, and the monitoring server's upload route
// ("/AppServer/UploadFileServlet") on a second listener of its own (the port-81 server). Each route
// answers from its own script (replies in order, the last one repeated; faults: a status, any body, a
// delay, a closed connection) and every request is kept as it arrived, multipart parts included.
// GET /standin/received on the first listener lists what both received. The tests script it; the
// program analytics_collector_standin (make run) serves it with its confirming replies.
#pragma once

#include "LoopbackHttpServer.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace analyticscollector {

class AnalyticsCollector
{
public:
    static const char *const kActivate;
    static const char *const kLogin;
    static const char *const kRegister;
    static const char *const kPayment;
    static const char *const kUpload;
    static const char *const kMonitorUpload;
    static const char *const kReceived;

    // One part of a multipart request.
    using Part = loopbackhttp::MultipartPart;
    // An upload as received: its route and its parts ("project" and the archive).
    struct Upload
    {
        std::string route;
        std::vector<Part> parts;
        const Part *file() const;
        std::string project() const;
    };

    // Starts with replies that confirm every post.
    AnalyticsCollector();

    // "http://127.0.0.1:PORT".
    std::string baseUrl() const { return m_server.url(); }
    int port() const { return m_server.port(); }
    // "http://127.0.0.1:PORT" of the monitoring server's listener.
    std::string monitorBaseUrl() const { return m_monitor.url(); }
    int monitorPort() const { return m_monitor.port(); }
    // Every upload received on both routes, in arrival order per route (BI first).
    std::vector<Upload> uploads() const;
    // What GET /standin/received answers: {"posts": [{"route", "fields": {name: value}}], "uploads":
    // [{"route", "project", "file", "bytes"}]}, route by route, each route's in arrival order.
    std::string receivedText() const;

    // Replaces the route's script; with `cycle` the replies repeat from the first once all were served.
    void script(const std::string &path, std::vector<loopbackhttp::ScriptedReply> replies, bool cycle = false);
    // A JSON reply with this status.
    static loopbackhttp::ScriptedReply json(int status, const std::string &body);
    // A reply whose connection closes before its body arrives.
    static loopbackhttp::ScriptedReply closedConnection();
    // An upload's confirmation sent only once `release` answers true (asked every 10 ms, for a minute at
    // the most): a collector that takes the upload and does not answer.
    static loopbackhttp::ScriptedReply heldConfirmation(std::function<bool()> release);
    // An upload's confirmation that comes byte by byte over about forty seconds: never still long enough
    // for a time-out without progress, and never whole within a test's wait, however loaded the machine
    // (over four seconds, an upload thread's request was seen to end whole before the test had the app
    // terminate).
    static loopbackhttp::ScriptedReply slowConfirmation();

    std::vector<loopbackhttp::RecordedRequest> requestsTo(const std::string &path) const;
    size_t requestCount() const { return m_server.requestCount() + m_monitor.requestCount(); }
    // Waits (real time) until the route has `count` requests or `seconds` pass; true when it has them.
    bool waitForRequests(const std::string &path, size_t count, double seconds) const;

    // A form body's fields, in order, percent-decoded ("+" stays a plus sign).
    static std::vector<std::pair<std::string, std::string>> formFields(const std::string &body);
    static std::string field(const std::string &body, const std::string &name);

private:
    loopbackhttp::ScriptedReply next(const std::string &path);

    loopbackhttp::LoopbackHttpServer m_server;
    loopbackhttp::LoopbackHttpServer m_monitor;
    std::mutex m_mutex;
    std::map<std::string, std::vector<loopbackhttp::ScriptedReply>> m_scripts;
    std::map<std::string, size_t> m_served;
    std::map<std::string, bool> m_cycle;
};

} // namespace analyticscollector
