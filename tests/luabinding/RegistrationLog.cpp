/*
 * Records the tolua++ registration calls a binding package makes and turns them into a listing
 * that can be compared with an expected one. The __wrap_ functions stand in for the runtime's
 * functions through the linker's --wrap option: each notes its call as a line of words and then
 * forwards to the __real_ function. record() opens the package in a new Lua state while g_calls
 * points at the log. listing() and shapeProblems() later replay those lines, following beginmodule
 * and endmodule to know where each entry belongs.
 */
#include "RegistrationLog.h"

#include <cstdio>
#include <fstream>
#include <map>

extern "C" {
#include "lualib.h"
}

namespace {

// Non-null while a registration is recorded.
std::vector<std::string> *g_calls = nullptr;
// Registration calls in progress: the runtime's own nested calls are not the package's.
int g_depth = 0;

// Keeps a line only while a recording runs and no wrapped call is in progress. Each wrapper
// therefore has to call this before it creates its Nested, or its own call would be dropped as
// well.
void note(const std::string &line)
{
    if (g_calls && g_depth == 0) {
        g_calls->push_back(line);
    }
}

std::string orEmpty(const char *text)
{
    return text ? text : "";
}

std::string number(lua_Number value)
{
    char text[64];
    // 17 significant digits are enough to tell any two doubles apart: 1 becomes "1", and 0.1
    // becomes "0.10000000000000001".
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Scope guard that marks a wrapped call as in progress until the wrapper returns, so that calls
// the runtime makes from within it stay out of the log.
struct Nested
{
    Nested() { ++g_depth; }
    ~Nested() { --g_depth; }
};

} // namespace

extern "C" {

// Under --wrap the linker resolves these names to the runtime's own functions. A function added
// here needs its __wrap_ partner and its own --wrap option.
void __real_tolua_open(lua_State *L);
void __real_tolua_usertype(lua_State *L, const char *type);
void __real_tolua_module(lua_State *L, const char *name, int hasvar);
void __real_tolua_beginmodule(lua_State *L, const char *name);
void __real_tolua_endmodule(lua_State *L);
void __real_tolua_cclass(lua_State *L, const char *lname, const char *name, const char *base, lua_CFunction col);
void __real_tolua_function(lua_State *L, const char *name, lua_CFunction func);
void __real_tolua_variable(lua_State *L, const char *name, lua_CFunction get, lua_CFunction set);
void __real_tolua_array(lua_State *L, const char *name, lua_CFunction get, lua_CFunction set);
void __real_tolua_constant(lua_State *L, const char *name, lua_Number value);

void __wrap_tolua_open(lua_State *L)
{
    note("open");
    Nested nested;
    __real_tolua_open(L);
}

void __wrap_tolua_usertype(lua_State *L, const char *type)
{
    note("usertype " + orEmpty(type));
    Nested nested;
    __real_tolua_usertype(L, type);
}

void __wrap_tolua_module(lua_State *L, const char *name, int hasvar)
{
    note(name ? "module " + std::string(name) : "module");
    Nested nested;
    __real_tolua_module(L, name, hasvar);
}

void __wrap_tolua_beginmodule(lua_State *L, const char *name)
{
    // Without a name the line is the single word "beginmodule"; listing() checks for the second
    // word before reading it.
    note(name ? "beginmodule " + std::string(name) : "beginmodule");
    Nested nested;
    __real_tolua_beginmodule(L, name);
}

void __wrap_tolua_endmodule(lua_State *L)
{
    note("endmodule");
    Nested nested;
    __real_tolua_endmodule(L);
}

void __wrap_tolua_cclass(lua_State *L, const char *lname, const char *name, const char *base, lua_CFunction col)
{
    // The "-" placeholders hold the positions of a missing base or collector, since listing()
    // reads the base as word 3 and the collector as word 4, counted from 0: "cclass A A -
    // collector".
    note("cclass " + orEmpty(lname) + " " + orEmpty(name) + " " + (base && *base ? base : "-") + " " +
         (col ? "collector" : "-"));
    Nested nested;
    __real_tolua_cclass(L, lname, name, base, col);
}

void __wrap_tolua_function(lua_State *L, const char *name, lua_CFunction func)
{
    note("function " + orEmpty(name));
    Nested nested;
    __real_tolua_function(L, name, func);
}

void __wrap_tolua_variable(lua_State *L, const char *name, lua_CFunction get, lua_CFunction set)
{
    // A missing setter is what makes a variable read-only.
    note("variable " + orEmpty(name) + (set ? " rw" : " ro"));
    Nested nested;
    __real_tolua_variable(L, name, get, set);
}

void __wrap_tolua_array(lua_State *L, const char *name, lua_CFunction get, lua_CFunction set)
{
    note("array " + orEmpty(name));
    Nested nested;
    __real_tolua_array(L, name, get, set);
}

void __wrap_tolua_constant(lua_State *L, const char *name, lua_Number value)
{
    note("constant " + orEmpty(name) + " " + number(value));
    Nested nested;
    __real_tolua_constant(L, name, value);
}

} // extern "C"

namespace luatest {

namespace {

// Splits at spaces and skips empty pieces, so the indentation of listing lines does not yield
// words: "  function f" gives "function" and "f".
std::vector<std::string> words(const std::string &line)
{
    std::vector<std::string> result;
    size_t at = 0;
    while (at < line.size()) {
        const size_t space = line.find(' ', at);
        const size_t end = space == std::string::npos ? line.size() : space;
        if (end > at) {
            result.push_back(line.substr(at, end - at));
        }
        at = end + 1;
    }
    return result;
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    // Compares at the start only, so "module" does not match "beginmodule"; a text shorter than
    // the prefix does not match either.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Entries of one class in the order of their first registration; a function's variants count on the line
// of its first.
struct ClassEntries
{
    std::vector<std::string> lines;
    // Positions in `lines`. They stay valid because lines are only ever appended.
    std::map<std::string, size_t> functionLine;
    std::map<std::string, int> functionCount;

    void addFunction(const std::string &name)
    {
        // A new name starts at 0 in the map, so just the first registration adds a line; later
        // ones only raise the count.
        if (functionCount[name]++ == 0) {
            functionLine[name] = lines.size();
            lines.push_back("  function " + name);
        }
    }

    std::vector<std::string> finished() const
    {
        // Works on a copy, leaving the stored lines without suffixes. A function registered three
        // times reads "  function create x3", one registered once has no suffix.
        std::vector<std::string> result = lines;
        for (const auto &[name, count] : functionCount) {
            if (count > 1) {
                result[functionLine.at(name)] += " x" + std::to_string(count);
            }
        }
        return result;
    }
};

// The classes whose expected block is "...".
std::set<std::string> uncheckedClasses(const std::vector<std::string> &expected)
{
    // Follows the block the current line is in: "class A : B" opens the block of A, and another
    // unindented line that is not a class closes it, so a "  ..." after that marks nothing.
    std::set<std::string> unchecked;
    std::string current;
    for (const std::string &line : expected) {
        if (startsWith(line, "class ")) {
            current = words(line)[1];
        } else if (line == "  ..." && !current.empty()) {
            unchecked.insert(current);
        } else if (line[0] != ' ') {
            current.clear();
        }
    }
    return unchecked;
}

} // namespace

RegistrationLog RegistrationLog::record(int (*open)(lua_State *))
{
    RegistrationLog log;
    lua_State *L = luaL_newstate();
    luaL_openlibs(L);
    // Set after the standard libraries are open and cleared before the state closes, so only calls
    // made by `open` are logged. The pointer refers to the local log and must not outlive this
    // function.
    g_calls = &log.calls;
    open(L);
    g_calls = nullptr;
    lua_close(L);
    return log;
}

std::multiset<std::string> RegistrationLog::usertypes() const
{
    std::multiset<std::string> names;
    for (const std::string &call : calls) {
        if (startsWith(call, "usertype ")) {
            // 9 is the length of "usertype ". The multiset keeps repeated registrations of one
            // type visible.
            names.insert(call.substr(9));
        }
    }
    return names;
}

// Replays the calls with a depth counter: depth 1 is the outer module, and depth 2 is a class or
// other module inside it. Entries at depth 2 are gathered and written out at the matching
// endmodule, because function counts are known only then; other entries are written at once. Calls
// such as "open", "usertype" and "module" produce no line.
std::vector<std::string> RegistrationLog::listing(const std::vector<std::string> &expected) const
{
    const std::set<std::string> unchecked = uncheckedClasses(expected);
    std::vector<std::string> lines;
    int depth = 0;
    std::string lastClass;
    bool lastCollector = false;
    std::string openClass;
    ClassEntries entries;
    // The last top-level function line and its count: variants of a global function come one after another.
    std::string lastGlobal;
    int lastGlobalCount = 0;

    for (const std::string &call : calls) {
        const std::vector<std::string> w = words(call);
        const std::string &kind = w[0];
        // Any other call outside a class ends a run of global function variants. This guarantees
        // that lines.back() below is still the line of lastGlobal.
        if (depth < 2 && kind != "function") {
            lastGlobal.clear();
        }
        if (kind == "cclass") {
            lastClass = w[1];
            lastCollector = w[4] == "collector";
            lines.push_back("class " + w[1] + (w[3] != "-" ? " : " + w[3] : ""));
        } else if (kind == "beginmodule") {
            if (++depth == 2) {
                openClass = w.size() > 1 ? w[1] : "";
                entries = ClassEntries();
                // The collector was noted with the cclass call, so it is listed only if the module
                // being opened is the class declared last.
                if (openClass == lastClass && lastCollector) {
                    entries.lines.push_back("  collector");
                }
            }
        } else if (kind == "endmodule") {
            if (depth == 2) {
                const bool isUnchecked = unchecked.count(openClass) > 0;
                if (isUnchecked) {
                    lines.push_back("  ...");
                }
                for (const std::string &line : entries.finished()) {
                    // An unchecked class is cut down to "  ..." and its constants, so constants
                    // are still compared there.
                    if (!isUnchecked || startsWith(line, "  constant ")) {
                        lines.push_back(line);
                    }
                }
            }
            --depth;
        } else if (kind == "function" && depth == 2) {
            entries.addFunction(w[1]);
        } else if (kind == "function") {
            if (w[1] == lastGlobal) {
                // Rewrites the line in place: a second "function f" in a row turns it into
                // "function f x2", a third into "function f x3".
                lines.back() = "function " + w[1] + " x" + std::to_string(++lastGlobalCount);
            } else {
                lastGlobal = w[1];
                lastGlobalCount = 1;
                lines.push_back(call);
            }
        } else if (kind == "constant" || kind == "variable" || kind == "array") {
            std::string line = call;
            if (kind == "variable") {
                // "variable x ro" is listed as "variable x read-only", and "variable x rw" as
                // "variable x".
                line = "variable " + w[1] + (w[2] == "ro" ? " read-only" : "");
            }
            if (depth == 2) {
                entries.lines.push_back("  " + line);
            } else {
                lines.push_back(line);
            }
        }
    }
    return lines;
}

// Checks the order and nesting of the calls, which listing() takes for granted; an empty result
// means no problem was found.
std::vector<std::string> RegistrationLog::shapeProblems() const
{
    std::vector<std::string> problems;
    if (calls.empty() || calls.front() != "open") {
        problems.push_back("the first call is not tolua_open");
    }
    bool moduleSeen = false;
    int depth = 0;
    for (const std::string &call : calls) {
        // Matches both "module" and "module name". From here on a usertype call is reported, as
        // types have to be registered before the first module.
        if (startsWith(call, "module")) {
            moduleSeen = true;
        } else if (startsWith(call, "usertype ") && moduleSeen) {
            problems.push_back("usertype after the module opened: " + call);
        } else if (startsWith(call, "beginmodule")) {
            ++depth;
        } else if (call == "endmodule") {
            // The depth is not reset after going below zero, so one surplus endmodule is reported
            // here and again at the end as "modules left open: -1".
            if (--depth < 0) {
                problems.push_back("endmodule without beginmodule");
            }
        }
    }
    if (depth != 0) {
        problems.push_back("modules left open: " + std::to_string(depth));
    }
    return problems;
}

std::vector<std::string> readListing(const std::string &path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are dropped, while indentation is kept because
        // it tells class entries from top-level ones. A file that cannot be opened gives an empty
        // list.
        if (line.empty() || line[0] == '#') {
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

} // namespace luatest
