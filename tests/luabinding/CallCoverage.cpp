/*
 * Counts calls into Lua bindings by swapping their functions for counting closures. The wrapping
 * is done in Lua: the constructor runs one chunk and keeps the state table it answers in the
 * registry, and uncalled() and the destructor run two other chunks on that table. runCoverage ties
 * these together: it wraps before the first script runs, reads the counts after the last, and the
 * originals are back when it returns. The Lua state must outlive the CallCoverage object.
 */
#include "CallCoverage.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>

namespace luatest {

namespace {

// (classes, missing) -> state table {counts = {["Class.name"] = n}, originals = {{class, key, function}}}; a
// global function named in `classes` is wrapped in _G and counted under its own name.
// The counter calls the original with the same arguments and passes all its results on; an error the
// binding raises goes through unchanged.
const char kWrap[] = R"(
local classes = ...
local counts, originals, missing = {}, {}, {}
for _, className in ipairs(classes) do
  local class = rawget(_G, className)
  if type(class) == "function" then
    counts[className] = 0
    originals[#originals + 1] = { _G, className, class }
    rawset(_G, className, function(...)
      counts[className] = counts[className] + 1
      return class(...)
    end)
  elseif type(class) ~= "table" or debug.getregistry()[className] ~= class then
    missing[#missing + 1] = className
  else
    local entries = {}
    for key, value in pairs(class) do
      if type(key) == "string" and type(value) == "function" and not key:find("^__")
         and key ~= ".collector" then
        entries[#entries + 1] = key
      end
    end
    for _, key in ipairs(entries) do
      local original, id = rawget(class, key), className .. "." .. key
      counts[id] = 0
      originals[#originals + 1] = { class, key, original }
      rawset(class, key, function(...)
        counts[id] = counts[id] + 1
        return original(...)
      end)
    end
  end
end
return { counts = counts, originals = originals }, missing
)";

// Raw writes put each original back under its key without passing through a metamethod of the
// class table.
const char kRestore[] = R"(
local state = ...
for _, entry in ipairs(state.originals) do rawset(entry[1], entry[2], entry[3]) end
)";

// Joins the names with newlines so that one string crosses to C++, where lines() splits it; with
// nothing uncalled the string is empty and lines() answers an empty vector.
const char kUncalled[] = R"(
local state = ...
local names = {}
for id, count in pairs(state.counts) do
  if count == 0 then names[#names + 1] = id end
end
table.sort(names)
return table.concat(names, "\n")
)";

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            result.push_back(line);
        }
    }
    return result;
}

} // namespace

// A failure to load or run the chunk leaves m_state at 0 and one parenthesised line in m_missing,
// so the destructor has nothing to undo while uncalled() still reports the failure.
CallCoverage::CallCoverage(lua_State *L, const std::vector<std::string> &classes)
    : m_L(L)
{
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, kWrap, sizeof kWrap - 1, "=coverage") != 0) {
        m_missing.push_back(std::string("(coverage wrapper: ") + lua_tostring(L, -1) + ")");
        lua_settop(L, top);
        return;
    }
    // Lua sequences start at 1, so classes[0] goes to index 1; the chunk walks the table with
    // ipairs.
    lua_createtable(L, static_cast<int>(classes.size()), 0);
    for (size_t i = 0; i < classes.size(); ++i) {
        lua_pushstring(L, classes[i].c_str());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    if (lua_pcall(L, 1, 2, 0) != 0) {
        m_missing.push_back(std::string("(coverage wrapper: ") + lua_tostring(L, -1) + ")");
        lua_settop(L, top);
        return;
    }
    // The chunk's second result, the list of missing names, is on top, with the state table
    // beneath it.
    const size_t missing = lua_objlen(L, -1);
    for (size_t i = 1; i <= missing; ++i) {
        lua_rawgeti(L, -1, static_cast<int>(i));
        m_missing.push_back(std::string(lua_tostring(L, -1)) + " (no class table)");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    // luaL_ref takes the value on top, which is the state table once the list is popped. Its
    // references are positive, so 0 can mean that nothing was wrapped.
    m_state = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_settop(L, top);
}

CallCoverage::~CallCoverage()
{
    if (m_state == 0) {
        return;
    }
    const int top = lua_gettop(m_L);
    if (luaL_loadbuffer(m_L, kRestore, sizeof kRestore - 1, "=coverage") == 0) {
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_state);
        lua_pcall(m_L, 1, 0, 0);
    }
    // The reference is given up only after the restoring chunk has used the table, since the
    // originals are listed there.
    luaL_unref(m_L, LUA_REGISTRYINDEX, m_state);
    lua_settop(m_L, top);
}

std::vector<std::string> CallCoverage::uncalled() const
{
    std::vector<std::string> names = m_missing;
    if (m_state != 0) {
        const int top = lua_gettop(m_L);
        if (luaL_loadbuffer(m_L, kUncalled, sizeof kUncalled - 1, "=coverage") == 0) {
            lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_state);
            if (lua_pcall(m_L, 1, 1, 0) == 0) {
                // lines() copies the text into C++ strings before lua_settop drops the Lua string
                // it came from.
                for (const std::string &name : lines(lua_tostring(m_L, -1))) {
                    names.push_back(name);
                }
            }
        }
        lua_settop(m_L, top);
    }
    // Sorted again because the names from m_missing stand before the sorted names from Lua.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> runCoverage(lua_State *L, const std::vector<std::string> &classes,
                                     const std::string &directory,
                                     const std::function<std::string(const std::string &code)> &run)
{
    std::vector<std::string> problems;
    std::vector<std::string> scripts;
    if (DIR *dir = opendir(directory.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // The length test skips a file called just ".lua"; "a.lua", with five characters, is
            // the shortest name taken.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0) {
                scripts.push_back(name);
            }
        }
        closedir(dir);
    }
    // readdir promises no order, so sorting keeps runs and their reports repeatable.
    std::sort(scripts.begin(), scripts.end());
    if (scripts.empty()) {
        problems.push_back("no scripts in " + directory);
    }

    CallCoverage coverage(L, classes);
    for (const std::string &script : scripts) {
        std::ifstream in(directory + "/" + script, std::ios::binary);
        std::stringstream code;
        code << in.rdbuf();
        // A failing script is noted and the next one still runs, so calls it made before its error
        // count as well.
        const std::string error = run(code.str());
        if (!error.empty()) {
            problems.push_back(script + ": " + error);
        }
    }
    for (const std::string &name : coverage.uncalled()) {
        problems.push_back("not called: " + name);
    }
    return problems;
}

} // namespace luatest
