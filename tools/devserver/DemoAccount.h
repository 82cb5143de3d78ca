// The demo account as tests and the run script use it: canned replies that log anyone in as the demo
// account, and its login as the game remembers it (what the run script stores for runs that cannot type).
#pragma once

#include <string>

namespace testsupport {
class DeveloperServer;
}

namespace demoaccount {

// Every path answers as for the demo account, whatever is typed: login and token login with no update
// to fetch, a role, a one-product price list and an order number. (The sample's own flow is
// DeveloperStandIn's.)
void installReplies(testsupport::DeveloperServer &server);

// Stores the demo account's token in the user defaults under `homeDir`, as the game keeps a login it
// remembers, unless a token is stored there already. False (with `error`) when the defaults could not
// be written.
bool rememberLogin(const std::string &homeDir, std::string &error);

} // namespace demoaccount
