/*
 * Builds HTML pages as plain strings: one function escapes text, and the other wraps a body in the
 * shared frame, escaping only the title and the style sheet address. Callers must escape what they
 * put into the body.
 */
#include "GatewayHtml.h"

namespace publishergateway {

std::string htmlEscaped(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    // Each source byte is looked at once, so the "&" of an entity just written is not escaped
    // again.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string htmlPage(const std::string& styleSheet, const std::string& title, const std::string& body)
{
    std::string page = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<title>" + htmlEscaped(title) + "</title>\n";
    if (!styleSheet.empty())
        page += "<link rel=\"stylesheet\" href=\"" + htmlEscaped(styleSheet) + "\">\n";
    return page + "</head>\n<body>\n" + body + "</body>\n</html>\n";
}

} // namespace publishergateway
