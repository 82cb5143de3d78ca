// The web pages the loopback stand-ins make: text made safe for HTML, and the frame every page shares.
#pragma once

#include <string>

namespace publishergateway {

// The text with "&", "<", ">", '"' and "'" written as entities: safe as HTML text and as a quoted
// attribute value. Other bytes pass as they are.
std::string htmlEscaped(const std::string& text);

// A whole page: UTF-8, a phone's viewport, `title` (escaped here), the style sheet at `styleSheet` (none
// when empty) and `body` (HTML as it is). A page that is loaded with no base address, as the cashier's
// is, must name its style sheet by an absolute address.
std::string htmlPage(const std::string& styleSheet, const std::string& title, const std::string& body);

} // namespace publishergateway
