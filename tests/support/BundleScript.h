// Game code for tests that a game server calls into: written to a file of the app's bundle and run by
// path, as the game's own scripts are, so that its functions count as the game's (a chunk made from a
// string never does). The bundle is the one the app's paths name (ScopedAppHome sets one).
#pragma once

#include "fs/AppPaths.h"

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// Writes `code` to <bundle>/<relativePath> and runs it. "" when it ran, else the error.
inline std::string runBundleScript(lua_State *L, const std::string &relativePath, const std::string &code)
{
    const std::string path = host::AppPaths::bundleDir() + relativePath;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << code;
    const int top = lua_gettop(L);
    std::string error;
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        const char *message = lua_tostring(L, -1);
        error = message != nullptr ? message : "error";
    }
    lua_settop(L, top);
    return error;
}

} // namespace testsupport
