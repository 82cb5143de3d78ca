// The fixed addresses of the account web screens, constants of the build; tests point them elsewhere
// (at the loopback gateway). Main thread.
#pragma once

#include <string>

namespace vesk {

struct WebScreenAddresses
{
    // The publisher's web registration page: its registration host, port 8080, path "/zc".
    static std::string &registrationPage();
    // The page of the bare error screen: a public portal's home page.
    static std::string &errorPage();
    // The publisher's member site, ending in "/"; the user agreement is its "inc/useragreement.html".
    static std::string &memberSite();
    // Back to the build's values.
    static void reset();
};

} // namespace vesk
