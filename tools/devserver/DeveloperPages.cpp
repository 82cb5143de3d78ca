/*
 * Builds the sample game's web pages in memory and answers them through routes on a server owned
 * elsewhere. The stylesheet and picture are made once, when the routes are registered; the HTML
 * pages are built per request. The member home page adds an entry to the session table and hands
 * its id out as a cookie, and the session page looks that cookie up again. The table is shared
 * between the server's threads, so it is touched only under the mutex.
 */
#include "DeveloperPages.h"

#include "DeveloperServer.h"
#include "GatewayHtml.h"

#include <zlib.h>

#include <cstdio>
#include <random>

namespace devserver {

namespace {

using loopbackhttp::RecordedRequest;
using loopbackhttp::ScriptedReply;
using publishergateway::htmlEscaped;
using publishergateway::htmlPage;

const char kHtml[] = "text/html; charset=utf-8";

ScriptedReply reply(std::string body, const char *contentType)
{
    ScriptedReply answer;
    answer.body = std::move(body);
    answer.contentType = contentType;
    return answer;
}

// The first value of `name` in a query or a cookie header (pairs split at `separator`), unescaped; empty
// when absent.
std::string valueOf(const std::string &pairs, const std::string &name, char separator)
{
    // With ';' the header "a=1; vantor_session=ab" splits into "a=1" and " vantor_session=ab"; the
    // leading blank is dropped before comparing. The name is compared together with its "=", so a
    // longer name with the same beginning does not match. The last pair ends at the end of the
    // text, which moves start past the size and stops the loop.
    size_t start = 0;
    while (start <= pairs.size()) {
        size_t end = pairs.find(separator, start);
        if (end == std::string::npos)
            end = pairs.size();
        std::string pair = pairs.substr(start, end - start);
        pair.erase(0, pair.find_first_not_of(' '));
        if (pair.compare(0, name.size() + 1, name + "=") == 0)
            return DeveloperServer::unescapeOnce(pair.substr(name.size() + 1));
        start = end + 1;
    }
    return std::string();
}

std::string hexColour(uint32_t colour)
{
    // Eight characters hold '#', six digits and the terminator; the mask keeps a larger value from
    // needing more.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xffffff));
    return text;
}

std::string announcementStyle()
{
    // No background on html or body: the game shows through the panel around the content.
    return "html, body { margin: 0; padding: 0; }\n"
           "body { font: 13px/17px sans-serif; color: #1d1d1f; }\n"
           "#mark { position: absolute; left: 8px; top: 8px; width: 24px; height: 24px; background: " +
           hexColour(DeveloperPages::kMarkColour) +
           "; }\n"
           "#picture { position: absolute; left: 40px; top: 8px; width: 24px; height: 24px; }\n"
           "#notice { margin: 6px 8px 0 72px; }\n"
           "#notice p { margin: 0; }\n";
}

std::string sessionId()
{
    // Four 32-bit numbers of eight hex digits each make 32 characters, plus the terminator.
    std::random_device random;
    char id[33];
    std::snprintf(id, sizeof id, "%08x%08x%08x%08x", random(), random(), random(), random());
    return id;
}

void appendChunk(std::string &png, const char *type, const std::string &data)
{
    // PNG numbers are big-endian, so the highest byte goes first.
    const auto appendNumber = [&](uint32_t n) {
        for (int shift = 24; shift >= 0; shift -= 8)
            png += static_cast<char>((n >> shift) & 0xff);
    };
    // The length counts the data alone, while the checksum at the end covers the type and the
    // data. An empty chunk such as IEND therefore still carries a checksum.
    appendNumber(static_cast<uint32_t>(data.size()));
    const std::string typed = type + data;
    png += typed;
    appendNumber(static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

std::string solidPng(int width, int height, uint32_t colour)
{
    // IHDR is 13 bytes: width and height at four bytes each, then the five below, whose length is
    // given because they contain zero bytes.
    std::string header;
    for (const uint32_t n : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((n >> shift) & 0xff);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    // Each row: filter "none", then its pixels.
    std::string row(1, '\0');
    for (int x = 0; x < width; ++x)
        for (int shift = 16; shift >= 0; shift -= 8)
            row += static_cast<char>((colour >> shift) & 0xff);
    // A row is 1 + 3 * width bytes, so the 24 x 24 picture has 73 bytes a row and 1752 before
    // compression.
    std::string pixels;
    for (int y = 0; y < height; ++y)
        pixels += row;
    // The bound is the most that compress may need; compress then overwrites packedSize with the
    // real length, and the buffer is cut to it. A failure gives an empty string instead of a PNG.
    uLongf packedSize = compressBound(static_cast<uLong>(pixels.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef *>(&packed[0]), &packedSize, reinterpret_cast<const Bytef *>(pixels.data()),
                 static_cast<uLong>(pixels.size())) != Z_OK)
        return std::string();
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", std::string());
    return png;
}

DeveloperPages::DeveloperPages(loopbackhttp::LoopbackHttpServer &http)
{
    // The handlers keep a pointer to this object, so it must stay alive for as long as the server
    // may answer these paths.
    http.route("GET", "/game/announce", [this](const RecordedRequest &request) { return announcement(request); });
    http.route("GET", "/game/announce.css", reply(announcementStyle(), "text/css; charset=utf-8"));
    http.route("GET", "/game/announce.png", reply(solidPng(24, 24, kPictureColour), "image/png"));
    http.route("GET", "/member/home", [this](const RecordedRequest &request) { return memberHome(request); });
    http.route("GET", "/member/session", [this](const RecordedRequest &request) { return memberSession(request); });
}

ScriptedReply DeveloperPages::announcement(const RecordedRequest &request) const
{
    const bool events = valueOf(request.query, "announceType", '&') == "2";
    const std::string text = events ? "Double gems on every purchase this week."
                                    : "Welcome to the sample server. The demo account is demo, password demo.";
    // Its resources by relative address: the page comes from the server's own address.
    const std::string body = "<div id=\"mark\"></div>\n"
                             "<img id=\"picture\" src=\"announce.png\" width=\"24\" height=\"24\" alt=\"\">\n"
                             "<div id=\"notice\"><p>" + htmlEscaped(text) + "</p></div>\n"
                             "<script>document.title = '" + std::string(events ? kEventsTitle : kNoticesTitle) +
                             "';</script>\n";
    return reply(htmlPage("announce.css", events ? "Events" : "Notices", body), kHtml);
}

ScriptedReply DeveloperPages::memberHome(const RecordedRequest &request)
{
    // The role arrives unescaped from the query, so it is stored as plain text and escaped for
    // HTML wherever a page shows it.
    const std::string role = valueOf(request.query, "roleName", '&');
    const std::string id = sessionId();
    {
        // Each visit starts a new session, even when the request already carries a cookie; entries
        // are not removed.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sessions[id] = role;
    }
    ScriptedReply answer = reply(htmlPage("", "Member centre",
                                          "<h1>Member centre</h1>\n<p>Welcome" +
                                              (role.empty() ? std::string() : ", " + htmlEscaped(role)) +
                                              ".</p>\n<p><a href=\"session\">Your session</a></p>\n"),
                                 kHtml);
    // Path=/ makes the browser send the cookie to /member/session and other paths of this server
    // too.
    answer.headers.emplace_back("Set-Cookie", std::string(kSessionCookie) + "=" + id + "; Path=/; HttpOnly");
    return answer;
}

ScriptedReply DeveloperPages::memberSession(const RecordedRequest &request) const
{
    // An absent cookie gives an empty id, which is not in the table because ids have 32
    // characters.
    const std::string id = valueOf(request.header("Cookie"), kSessionCookie, ';');
    std::string role;
    bool known = false;
    {
        // The role is copied out so that the page can be built after the lock is released.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_sessions.find(id);
        known = found != m_sessions.end();
        if (known)
            role = found->second;
    }
    if (!known)
        return reply(htmlPage("", "No session", "<p>No session: this request carried none of this server's.</p>\n"),
                     kHtml);
    return reply(htmlPage("", "Session " + id,
                          "<p>Session " + htmlEscaped(id) + "</p>\n<p>Role: " + htmlEscaped(role) + "</p>\n"),
                 kHtml);
}

} // namespace devserver
