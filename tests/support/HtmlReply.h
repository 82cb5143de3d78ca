// A loopback server's reply that serves a page, for the tests that show pages served to a web view.
#pragma once

#include "LoopbackHttpServer.h"

#include <string>

namespace testsupport {

// `body` as a page of `type`, HTML in UTF-8 unless said.
inline loopbackhttp::ScriptedReply html(const std::string &body,
                                        const std::string &type = "text/html; charset=utf-8")
{
    loopbackhttp::ScriptedReply reply(200, {}, body);
    reply.contentType = type;
    return reply;
}

} // namespace testsupport
