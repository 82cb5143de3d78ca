// The loopback stand-in of the publisher's analytics collector: the ad-tracking routes
// ("/adapi/activate", "/adapi/login", "/adapi/register", "/adapi/payment") on 127.0.0.1 and a free
// port. Each route answers from its own script (replies in order, the last one repeated; faults: a
// status, any body, a delay, a closed connection) and every request is kept as it arrived.
#pragma once

#include "LoopbackHttpServer.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class AnalyticsCollector
{
public:
    static const char *const kActivate;
    static const char *const kLogin;
    static const char *const kRegister;
    static const char *const kPayment;

    // Starts with replies that confirm every post.
    AnalyticsCollector();

    // "http://127.0.0.1:PORT".
    std::string baseUrl() const { return m_server.url(); }
    int port() const { return m_server.port(); }

    // Replaces the route's script.
    void script(const std::string &path, std::vector<ScriptedReply> replies);
    // A JSON reply with this status.
    static ScriptedReply json(int status, const std::string &body);
    // A reply whose connection closes before its body arrives.
    static ScriptedReply closedConnection();

    std::vector<RecordedRequest> requestsTo(const std::string &path) const { return m_server.requestsTo(path); }
    size_t requestCount() const { return m_server.requestCount(); }
    // Waits (real time) until the route has `count` requests or `seconds` pass; true when it has them.
    bool waitForRequests(const std::string &path, size_t count, double seconds) const;

    // A form body's fields, in order, percent-decoded ("+" stays a plus sign).
    static std::vector<std::pair<std::string, std::string>> formFields(const std::string &body);
    static std::string field(const std::string &body, const std::string &name);

private:
    ScriptedReply next(const std::string &path);

    LoopbackHttpServer m_server;
    std::mutex m_mutex;
    std::map<std::string, std::vector<ScriptedReply>> m_scripts;
    std::map<std::string, size_t> m_served;
};

} // namespace testsupport
