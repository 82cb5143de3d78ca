// The demo account of the developer-server stand-in: the replies that let the sample log in, pick an
// area and buy without any outside service, and the login the game remembers for it.
#pragma once

#include <string>

namespace testsupport {
class DeveloperServer;
}

namespace demoaccount {

// Every path answers as for the demo account: login and token login with no update to fetch, a role,
// a one-product price list and an order number.
void installReplies(testsupport::DeveloperServer &server);

// Stores the demo account's token in the user defaults under `homeDir`, as the game keeps a login it
// remembers, unless a token is stored there already. False (with `error`) when the defaults could not
// be written.
bool rememberLogin(const std::string &homeDir, std::string &error);

} // namespace demoaccount
