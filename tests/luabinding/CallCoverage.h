// The coverage run of a group of bindings: every function entry of the given class tables is wrapped in a
// counter, the group's Lua test scripts run on real objects, and every registered name that no script
// called is named.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tolua++.h"

namespace luatest {

class CallCoverage
{
public:
    // Wraps every function entry of the class tables named (methods, static functions, `new`,
    // `new_local`, `.call`, `delete`; not the runtime's metamethods and collector). A name of a global
    // function wraps that function, listed by its own name.
    CallCoverage(lua_State *L, const std::vector<std::string> &classes);
    // Puts the original functions back.
    ~CallCoverage();
    CallCoverage(const CallCoverage &) = delete;
    CallCoverage &operator=(const CallCoverage &) = delete;

    // "Class.name" of each wrapped entry that no call reached, sorted; a class name that is not a class
    // table is listed as "Class (no class table)".
    std::vector<std::string> uncalled() const;

private:
    lua_State *m_L;
    int m_state = 0; // registry reference of {counts, originals}
    std::vector<std::string> m_missing;
};

// Runs every *.lua file of `directory` (sorted by name) through `run`, which answers "" or the error, with
// the classes covered. Answers one line per failed script ("name.lua: error") and per registered name no
// script called ("not called: Class.name"); empty when the run is complete.
std::vector<std::string> runCoverage(lua_State *L, const std::vector<std::string> &classes,
                                     const std::string &directory,
                                     const std::function<std::string(const std::string &code)> &run);

} // namespace luatest
