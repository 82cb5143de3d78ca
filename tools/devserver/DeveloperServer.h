// The developer's server on loopback: its API paths answer canned JSON ({"returnStatus":0} until a
// test sets another), every request is recorded, and the form values the client escaped twice can be
// read back as plain text.
#pragma once

#include "LoopbackHttpServer.h"

#include <string>
#include <utility>
#include <vector>

namespace devserver {

class DeveloperServer
{
public:
    DeveloperServer();

    loopbackhttp::LoopbackHttpServer &http() { return m_http; }
    std::string host() const { return m_http.host(); }
    int port() const { return m_http.port(); }
    // "http://127.0.0.1:PORT", the address the client builds from "Platform_Host" and "Platform_Port".
    std::string baseUrl() const { return m_http.url(); }

    // The developer API's paths, each answered with a canned reply.
    static const std::vector<std::string> &apiPaths();

    // The reply text (usually JSON) a path answers from now on, with status 200.
    void setReply(const std::string &path, const std::string &text);
    void setReply(const std::string &path, loopbackhttp::ScriptedReply reply);

    std::vector<loopbackhttp::RecordedRequest> requestsTo(const std::string &path) const
    {
        return m_http.requestsTo(path);
    }

    // The fields of a form request in the order sent, with both escapings undone.
    static std::vector<std::pair<std::string, std::string>> formFields(const loopbackhttp::RecordedRequest &request);
    // The value of one field (empty when absent).
    static std::string formField(const loopbackhttp::RecordedRequest &request, const std::string &name);
    // Undoes one level of percent escaping ("+" is a space).
    static std::string unescapeOnce(const std::string &text);

private:
    loopbackhttp::LoopbackHttpServer m_http;
};

} // namespace devserver
