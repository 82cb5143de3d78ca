/*
 * Plays the analytics services for tests: one loopback server takes the activation, login,
 * register, payment and upload posts, and a second one takes the monitor's upload. Each post goes
 * through next(), which picks the reply from the script kept for its path, and script() can swap
 * that script while the servers are answering, so both work under one mutex. The servers keep the
 * requests they receive, and the reading methods build their results from those records on each
 * call. The same summary of received posts and uploads can be fetched over HTTP as JSON.
 */
#include "AnalyticsCollector.h"

#include <json/json.h>

#include <chrono>
#include <thread>

namespace analyticscollector {

using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;

// These paths are the routes and also the keys of the script maps, so script() must be given
// exactly these texts.
const char *const AnalyticsCollector::kActivate = "/adapi/activate";
const char *const AnalyticsCollector::kLogin = "/adapi/login";
const char *const AnalyticsCollector::kRegister = "/adapi/register";
const char *const AnalyticsCollector::kPayment = "/adapi/payment";
const char *const AnalyticsCollector::kUpload = "/upload";
const char *const AnalyticsCollector::kMonitorUpload = "/AppServer/UploadFileServlet";
const char *const AnalyticsCollector::kReceived = "/standin/received";

AnalyticsCollector::AnalyticsCollector()
{
    // One success reply per path is enough: m_served and m_cycle have no entry yet and start at 0
    // and false, so next() repeats it for every request.
    m_scripts[kActivate] = {json(200, "{\"status\":0}")};
    m_scripts[kLogin] = {json(200, "{\"msg\":\"success\"}")};
    m_scripts[kRegister] = {json(200, "{\"status\":1}")};
    m_scripts[kPayment] = {json(200, "{\"status\":1}")};
    m_scripts[kUpload] = {json(200, "{\"success\":1}")};
    m_scripts[kMonitorUpload] = {json(200, "{\"success\":1}")};
    for (const char *path : {kActivate, kLogin, kRegister, kPayment, kUpload}) {
        // The handler outlives the loop, so it holds its own copy of the path. It also holds this,
        // so the collector must stay where it was built.
        const std::string route = path;
        m_server.route("POST", route, [this, route](const RecordedRequest &) { return next(route); });
    }
    const std::string monitorRoute = kMonitorUpload;
    m_monitor.route("POST", monitorRoute, [this, monitorRoute](const RecordedRequest &) { return next(monitorRoute); });
    // Built when asked for, so it reflects what has arrived by then.
    m_server.route("GET", kReceived, [this](const RecordedRequest &) { return json(200, receivedText()); });
}

std::vector<RecordedRequest> AnalyticsCollector::requestsTo(const std::string &path) const
{
    return path == kMonitorUpload ? m_monitor.requestsTo(path) : m_server.requestsTo(path);
}

const AnalyticsCollector::Part *AnalyticsCollector::Upload::file() const
{
    // The first part with a file name counts as the file. The pointer leads into parts and is
    // valid only as long as this Upload is.
    for (const Part &part : parts) {
        if (!part.fileName.empty())
            return &part;
    }
    return nullptr;
}

std::string AnalyticsCollector::Upload::project() const
{
    // A file part that happens to be called project is passed over. "<absent>" tells a field that
    // was not sent from one sent empty.
    for (const Part &part : parts) {
        if (part.name == "project" && part.fileName.empty())
            return part.content;
    }
    return "<absent>";
}

std::vector<AnalyticsCollector::Upload> AnalyticsCollector::uploads() const
{
    std::vector<Upload> out;
    // Grouped by route, not by time: the monitor's uploads come last even if they arrived first.
    for (const char *route : {kUpload, kMonitorUpload}) {
        for (const RecordedRequest &request : requestsTo(route))
            out.push_back({route, request.multipartParts()});
    }
    return out;
}

std::string AnalyticsCollector::receivedText() const
{
    Json::Value received(Json::objectValue);
    // Set to an array at once, so that no posts gives [] and not null.
    Json::Value &posts = received["posts"] = Json::Value(Json::arrayValue);
    for (const char *route : {kActivate, kLogin, kRegister, kPayment}) {
        for (const RecordedRequest &request : requestsTo(route)) {
            Json::Value post(Json::objectValue);
            post["route"] = route;
            Json::Value &fields = post["fields"] = Json::Value(Json::objectValue);
            // A repeated name keeps its last value here, while field() returns the first: for
            // a=1&a=2 the report says 2 and field() says 1.
            for (const auto &[name, value] : formFields(request.body))
                fields[name] = value;
            posts.append(post);
        }
    }
    Json::Value &uploaded = received["uploads"] = Json::Value(Json::arrayValue);
    for (const Upload &upload : uploads()) {
        Json::Value entry(Json::objectValue);
        entry["route"] = upload.route;
        entry["project"] = upload.project();
        const Part *file = upload.file();
        entry["file"] = file ? file->fileName : std::string();
        entry["bytes"] = static_cast<Json::UInt64>(file ? file->content.size() : 0);
        uploaded.append(entry);
    }
    Json::StreamWriterBuilder writer;
    // No indentation puts the whole report on one line.
    writer["indentation"] = "";
    return Json::writeString(writer, received);
}

ScriptedReply AnalyticsCollector::json(int status, const std::string &body)
{
    ScriptedReply reply(status, {}, body);
    reply.contentType = "application/json";
    return reply;
}

ScriptedReply AnalyticsCollector::closedConnection()
{
    // The body is a full success, so a client that sees a failure can only have got it from the
    // connection.
    ScriptedReply reply = json(200, "{\"status\":1,\"msg\":\"success\"}");
    reply.faults.dropAfter = 0;
    return reply;
}

ScriptedReply AnalyticsCollector::heldConfirmation(std::function<bool()> release)
{
    ScriptedReply reply = json(200, "{\"success\":1}");
    reply.faults.holdReply = true;
    // next() hands out copies of the reply and so of this function; whatever it refers to must
    // live as long as the script is in use.
    reply.faults.release = std::move(release);
    return reply;
}

ScriptedReply AnalyticsCollector::slowConfirmation()
{
    // JSON permits leading blanks, so the body stays valid: 4000 + 13 bytes at 100 a second take
    // about 40 seconds.
    ScriptedReply reply = json(200, std::string(4000, ' ') + "{\"success\":1}");
    reply.faults.bytesPerSecond = 100;
    return reply;
}

void AnalyticsCollector::script(const std::string &path, std::vector<ScriptedReply> replies, bool cycle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[path] = std::move(replies);
    // The count starts over with the new replies; the requests already recorded remain.
    m_served[path] = 0;
    m_cycle[path] = cycle;
}

ScriptedReply AnalyticsCollector::next(const std::string &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::vector<ScriptedReply> &replies = m_scripts[path];
    // Must come before the choice below, where an empty list would mean a remainder by zero or
    // size() - 1 wrapping round.
    if (replies.empty())
        return ScriptedReply(404, {}, "no script");
    size_t &served = m_served[path];
    // With replies A and B, cycling serves A, B, A, and otherwise A, B, B. The reply is copied
    // under the lock because script() may replace the list right after.
    const ScriptedReply reply =
        replies[m_cycle[path] ? served % replies.size() : std::min(served, replies.size() - 1)];
    ++served;
    return reply;
}

bool AnalyticsCollector::waitForRequests(const std::string &path, size_t count, double seconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Counts all requests to the path since the start, not just those after the call. The count is
    // looked at before the clock, so even a zero wait checks once.
    while (m_server.requestsTo(path).size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // -1 marks a character that is no hex digit, as 0 is a valid value.
    return -1;
}

std::string decode(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the percent sign: %41 gives 4 * 16 + 1 = 65, the
        // letter A, while "100%" and "%zz" stay as written. A plus sign is not turned into a
        // blank.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::vector<std::pair<std::string, std::string>> AnalyticsCollector::formFields(const std::string &body)
{
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    // An empty body has no fields, but a trailing & adds an empty pair, because start may equal
    // the size.
    while (start <= body.size() && !body.empty()) {
        const size_t amp = body.find('&', start);
        const std::string pair = body.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        const size_t eq = pair.find('=');
        // Split first and decoded afterwards, so a=1%262 is one field with the value 1&2. Only the
        // first = separates, and a name without one gets an empty value.
        fields.emplace_back(decode(pair.substr(0, eq)), eq == std::string::npos ? std::string() : decode(pair.substr(eq + 1)));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return fields;
}

std::string AnalyticsCollector::field(const std::string &body, const std::string &name)
{
    for (const auto &[key, value] : formFields(body)) {
        if (key == name)
            return value;
    }
    return "<absent>";
}

} // namespace analyticscollector
