// A Lua engine installed for one test, a scratch directory first in the search paths for its scripts, and a
// global `record(...)` through which scripts report what they received.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tern2d_support/CCLuaEngine.h"
#include "tolua/tolua_fix.h"

namespace luatest {

// Lua helpers of the binding tests: err(f, ...) answers the whole error a call raises (or "no error"),
// c3(r, g, b) makes a colour.
extern const char *const kCallHelpers;

class LuaTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `code` with a traceback handler; "" when it ran, else the error text.
    std::string run(const std::string &code);
    // A global's value through tostring.
    std::string global(const char *name);
    // The file under the scratch directory, with its folders; XORed with the build's key when `scrambled`.
    void writeScript(const std::string &relativePath, const std::string &text, bool scrambled = false);
    // The global function `name` stored under a new script handler id.
    int refGlobalFunction(const char *name);
    // The engine object the Lua global `name` holds, null when it holds none of class T.
    template <class T> T *globalObject(const char *name)
    {
        lua_getglobal(L, name);
        T *object = dynamic_cast<T *>(static_cast<tern2d::CCObject *>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
        return object;
    }
    // Lines recorded by `record(...)` (the arguments through tostring, joined by single spaces).
    std::vector<std::string> &records();
    // The coverage run (CallCoverage.h) of the classes named over the scripts in
    // tests/fixtures/luabinding/<directory>: one line per failed script and per name no script called.
    std::vector<std::string> coverageRun(const std::vector<std::string> &classes, const std::string &directory);

    tern2d::CCLuaEngine *engine = nullptr;
    tern2d::CCLuaStack *stack = nullptr;
    lua_State *L = nullptr;
    std::string scriptDir;

private:
    int stackChecksAtStart = 0;
};

// Registers the class `name` with base `base` in the global module, as a hand-written binding does after the
// state opened.
void registerLateClass(lua_State *L, const char *name, const char *base);

} // namespace luatest
