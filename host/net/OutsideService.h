// The outside services a run talks to, by address, so that one that does not answer is said once, by
// name and with the setting that gives its address, instead of once per request or retry. Whoever
// decides an address names the service there; the transports (HTTP, the game server's socket) report
// each failure to connect. Any thread.
#pragma once

#include <string>

namespace host {

// Names the service at `urlOrHostPort` (an http URL or "host:port"): `description` says what it is and
// what configures it ("the game server (--server, VANTOR_SERVER)"). Services sharing an address are
// all named in its line; naming one twice changes nothing. An address that is neither is ignored.
void nameOutsideService(const std::string &urlOrHostPort, const std::string &description);

// A connection to the address failed for `why`. The first failure at an address since the start (or
// the last reset) is said on standard error with the services named there; later ones only at the debug
// level. The line holds the services' names, "host:port" and `why`, never a URL's user, path or query.
// Answers whether this one was said at the normal level.
bool reportUnreachable(const std::string &urlOrHostPort, const std::string &why);

// Forgets the names and the failures said (tests).
void resetOutsideServices();

} // namespace host
