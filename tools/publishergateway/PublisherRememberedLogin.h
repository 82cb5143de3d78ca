// The demo account's login as the publisher build remembers it: what the run script has the gateway
// program store for runs that cannot type (publisher_gateway --demo --remember-login HOME), and what
// tests of such runs store.
#pragma once

#include <string>

namespace publishergateway {

class PublisherDemo;

// Signs the demo account in on `world` and stores that session in the user defaults under `homeDir` as
// the publisher SDK keeps a login's session, with the host's user id beside it: the next start of the
// publisher build (either channel) logs in with it automatically. A home that holds a session the
// automatic login would use is left as it is; a home whose player logged out holds none. While the
// defaults cannot be read nothing is stored and the demo account does not sign in: a session they may hold
// would be replaced by the demo's once they read again (DECISIONS D43). Then true, with the line to say in
// `notStored` (when given). False (with `error`) when the demo account does not sign in or the defaults
// could not be written.
bool rememberDemoLogin(PublisherDemo &world, const std::string &homeDir, std::string &error,
                       std::string *notStored = nullptr);

} // namespace publishergateway
