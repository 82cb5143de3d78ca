// The registration calls a package's open function makes to the binding runtime, recorded by link-time
// wrappers of the runtime's tolua_* registration functions (see CMakeLists.txt), and the listing that
// tests/fixtures/luabinding/tern2d_registration.txt spells out.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tolua++.h"

namespace luatest {

struct RegistrationLog
{
    // One line per call, in order: "open", "usertype T", "module", "beginmodule NAME", "endmodule",
    // "cclass LNAME NAME BASE collector|-", "function NAME", "variable NAME rw|ro", "array NAME",
    // "constant NAME VALUE". Calls the runtime makes inside another registration call are not listed.
    std::vector<std::string> calls;

    // Runs `open` on a new Lua state with the standard libraries and records its calls.
    static RegistrationLog record(int (*open)(lua_State *));

    // The usertype names registered.
    std::multiset<std::string> usertypes() const;
    // The listing in the fixture's form (its header comment explains it). A class whose expected block
    // (`expected`, a listing in the same form) is "..." is listed as "..." followed by its constants only.
    std::vector<std::string> listing(const std::vector<std::string> &expected) const;
    // Problems with the shape of the calls (open first, usertypes before the module, balanced modules).
    std::vector<std::string> shapeProblems() const;
};

// A fixture's lines without comments and blank lines.
std::vector<std::string> readListing(const std::string &path);

} // namespace luatest
