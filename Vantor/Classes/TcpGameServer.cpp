/*
 * Carries script text out to the server and brings server messages back as Lua source. Outgoing
 * text is scrambled and queued in the pipe's send buffer, so it leaves only when the pipe is
 * flushed. Incoming payloads are taken from the pipe's list, unscrambled in place, cut into tokens
 * and assembled into a call, whose name must pass IsNamePath before the text is handed out. Decode
 * and BuildLuaFuncString reach a call text in two steps, through a space-joined string;
 * GetMsgAsLuaFunction uses neither.
 */
#include "TcpGameServer.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "EncodeDecode.h"
#include "MsgEncodeKey.h"
#include "SourceLog.h"

namespace {

// Bytes 16 to 127 start no token; PayloadToLuaCall steps over one when it meets it where a tag
// could stand.
bool isTag(unsigned char byte)
{
    return byte < 16 || byte >= 128;
}

bool isKeyword(std::string_view word)
{
    static constexpr std::string_view kKeywords[] = {"and",   "break", "do",  "else", "elseif", "end",    "false",
                                            "for",   "function", "goto", "if", "in",   "local",  "nil",
                                            "not",   "or",    "repeat", "return", "then", "true", "until",
                                            "while"};
    for (std::string_view keyword : kKeywords) {
        if (word == keyword) {
            return true;
        }
    }
    return false;
}

bool isIdentifier(std::string_view word)
{
    // An empty word fails, which is how IsNamePath turns down "", ".a", "a." and "a..b".
    if (word.empty() || (word[0] >= '0' && word[0] <= '9')) {
        return false;
    }
    for (char c : word) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return !isKeyword(word);
}

} // namespace

CTcpGameServer::CTcpGameServer() : m_pipe(new CTcpPipeNew)
{
}

CTcpGameServer::~CTcpGameServer()
{
    delete m_pipe;
}

void CTcpGameServer::Encode(const std::string &in, std::string &out)
{
    out = in;
    // Decode and PayloadToLuaCall undo this with the same routine, so a change to it touches both
    // directions.
    ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&out[0]), out.size());
}

bool CTcpGameServer::SendMsg(const std::string &text)
{
    if (text.empty()) {
        return true;
    }
    std::string scrambled;
    Encode(text, scrambled);
    return m_pipe->Send(scrambled.data(), static_cast<int>(scrambled.size()));
}

void CTcpGameServer::Decode(std::string &payload, std::string &out)
{
    ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&payload[0]), payload.size());
    BuildRawString(payload, out);
}

bool CTcpGameServer::IsNamePath(const std::string &name)
{
    size_t start = 0;
    for (;;) {
        size_t dot = name.find('.', start);
        // For "a.b" the first pass tests "a" (start 0, dot 1) and the second "b" (start 2, no
        // dot). After a trailing dot, start equals the size, where substr gives an empty view
        // instead of throwing.
        if (!isIdentifier(std::string_view(name).substr(start, dot == std::string::npos ? std::string::npos : dot - start))) {
            return false;
        }
        if (dot == std::string::npos) {
            return true;
        }
        start = dot + 1;
    }
}

bool CTcpGameServer::PayloadToLuaCall(std::string &payload, std::string &out)
{
    ScrambleMsgBytes(reinterpret_cast<unsigned char *>(&payload[0]), payload.size());
    // Each token is appended straight into the call: name "(" arguments joined by "," ")". Built token by
    // token, so no argument's content can change where the others start.
    out.clear();
    size_t count = 0;
    size_t nameEnd = 0;
    // The scan starts at index 1, so the first byte is never read as a tag, and a payload under
    // two bytes yields no token and is dropped below.
    for (size_t position = 1; payload.size() >= 2 && position < payload.size(); ++position) {
        if (!isTag(static_cast<unsigned char>(payload[position]))) {
            continue;
        }
        // The name's end is noted just before "(" goes in, so the name can be checked on its own
        // later. Tokens f, 1 and 2 grow the text as "f", "f(1", "f(1,2".
        if (count == 1) {
            nameEnd = out.size();
            out += '(';
        } else if (count > 1) {
            out += ',';
        }
        int length = 0;
        GetAt(payload, static_cast<int>(position), length, out);
        // This passes the token's content; the loop's own increment passes its tag.
        position += static_cast<size_t>(length);
        ++count;
    }
    // A lone name never met a second token to open the bracket, so "f" becomes "f(" here and "f()"
    // at the end.
    if (count == 1) {
        nameEnd = out.size();
        out += '(';
    }
    if (count == 0 || !IsNamePath(out.substr(0, nameEnd))) {
        // The name is pasted into Lua code, so anything else could run as code. The message itself is
        // not quoted: it may carry a sign or a token.
        out.clear();
        char text[96];
        std::snprintf(text, sizeof(text), "dropped a server message of %zu bytes: its function name is not a name path",
                      payload.size());
        SOURCE_LOG(text);
        return false;
    }
    out += ')';
    return true;
}

bool CTcpGameServer::GetMsgAsLuaFunction(std::string &out)
{
    std::string payload;
    while (m_pipe->TryGetData(payload)) {
        if (PayloadToLuaCall(payload, out)) {
            return true;
        }
    }
    return false;
}

void CTcpGameServer::BuildLuaFuncString(std::string &text)
{
    size_t space = text.find(' ');
    if (space == std::string::npos) {
        text += "()";
        return;
    }
    text[space] = '(';
    for (size_t i = space + 1; i < text.size(); ++i) {
        if (text[i] == ' ') {
            text[i] = ',';
            continue;
        }
        if (text[i] != '[') {
            continue;
        }
        // An opening long bracket "[" n"=" "[": skip to its own closing bracket, so spaces (and "]")
        // inside the string stay as they are.
        size_t j = i + 1;
        while (j < text.size() && text[j] == '=') {
            ++j;
        }
        if (j >= text.size() || text[j] != '[') {
            continue;
        }
        const std::string close = "]" + std::string(j - i - 1, '=') + "]";
        size_t end = text.find(close, j + 1);
        // Without a closing bracket the rest of the text stays as it stands and only the final ")"
        // is added.
        if (end == std::string::npos) {
            break;
        }
        // Stop on the last closing bracket, so the loop's increment moves just past it. In "f [[x
        // y]] z" the close is found at 7, i becomes 8, and the space at 9 turns into a comma.
        i = end + close.size() - 1;
    }
    text += ')';
}

std::string CTcpGameServer::GetLocalIP()
{
    return m_pipe != nullptr ? m_pipe->GetLocalIP() : "";
}
