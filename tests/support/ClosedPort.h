// An address on which a connection is refused, for tests of what the code does when a server is down.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

namespace testsupport {

// "http://127.0.0.1:<port>" of a port held bound but not listening for the rest of the run, so connecting
// is refused.
inline std::string closedPortUrl()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    // Bound but never listened on, and kept so for the rest of the run: the kernel refuses connections to
    // it, and no server that tests start meanwhile can be given it.
    return "http://127.0.0.1:" + std::to_string(port);
}

} // namespace testsupport
