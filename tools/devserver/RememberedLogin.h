// The demo account's login as the game remembers it: what the run script has the stand-in store for runs
// that cannot type (developer_server_standin --remember-login), and what tests of such runs store.
#pragma once

#include <string>

namespace devserver {

// Stores the demo account's token in the user defaults under `homeDir`, as the game keeps a login it
// remembers, unless a token is stored there already. While the defaults cannot be read nothing is stored:
// a login they may hold would be replaced by the demo's once they read again (DECISIONS D43). Then true,
// with the line to say in `notStored` (when given). False (with `error`) when the defaults could not be
// written.
bool rememberDemoLogin(const std::string &homeDir, std::string &error, std::string *notStored = nullptr);

} // namespace devserver
