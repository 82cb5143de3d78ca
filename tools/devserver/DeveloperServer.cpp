/*
 * Answers a fixed list of API paths with canned JSON and decodes the form bodies clients post to
 * them. The constructor gives the listed paths a plain success reply, and setReply later puts
 * another in its place, for POST and GET alike. The form helpers work on recorded requests and
 * share no state with the server.
 */
#include "DeveloperServer.h"

namespace devserver {

using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;

const std::vector<std::string> &DeveloperServer::apiPaths()
{
    static const std::vector<std::string> paths = {
        "/user/active",    "/user/create",          "/user/login",      "/user/autoLogin",
        "/user/tokenLogin", "/game/get_role",       "/game/announce",   "/bill/gameprices",
        "/order/get_charge_forpay", "/game/check_role_name", "/bill/charge", "/game/share",
    };
    return paths;
}

DeveloperServer::DeveloperServer()
{
    for (const std::string &path : apiPaths()) {
        setReply(path, "{\"returnStatus\":0}");
    }
}

void DeveloperServer::setReply(const std::string &path, const std::string &text)
{
    ScriptedReply reply;
    reply.body = text;
    reply.contentType = "application/json";
    setReply(path, reply);
}

void DeveloperServer::setReply(const std::string &path, ScriptedReply reply)
{
    m_http.route("POST", path, reply);
    m_http.route("GET", path, reply);
}

std::string DeveloperServer::unescapeOnce(const std::string &text)
{
    // Gives a hex digit's value, or -1 for other characters, so a malformed escape such as "%zz"
    // or a "%" near the end is copied unchanged.
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> DeveloperServer::formFields(const RecordedRequest &request)
{
    std::vector<std::pair<std::string, std::string>> fields;
    const std::string &body = request.body;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        // The pair is split before anything is unescaped, so an escaped '&' or '=' stays inside
        // its value.
        const std::string pair = body.substr(start, end - start);
        const size_t eq = pair.find('=');
        const std::string key = eq == std::string::npos ? pair : pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        // Values were escaped twice and names once. "a%2526b" becomes "a%26b" and then "a&b"; a
        // literal plus must arrive as "%252B", since a single "%2B" would end as a space.
        fields.emplace_back(unescapeOnce(key), unescapeOnce(unescapeOnce(value)));
        start = end + 1;
    }
    return fields;
}

std::string DeveloperServer::formField(const RecordedRequest &request, const std::string &name)
{
    // When a name is repeated, the first field wins.
    for (const auto &field : formFields(request)) {
        if (field.first == name) {
            return field.second;
        }
    }
    return std::string();
}

} // namespace devserver
