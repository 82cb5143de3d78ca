/*
 * Points process-wide settings at a fixture bundle and reads results back through the default
 * engine's Lua state. prepareLaunch() builds on headlessRun() and sets the app paths, device
 * profile and main window; resetLaunch() undoes the paths and profile but leaves the window's
 * frame as it is. The Lua readers note the stack top on entry and restore it before returning, so
 * the running engine finds its stack unchanged.
 */
#include "LaunchTestSupport.h"

#include "device/DeviceProfile.h"
#include "fs/AppPaths.h"
#include "platform/linux/CCInfoPlist.h"
#include "support/ImageCompare.h"
#include "ui/Window.h"
#include "tern2d_support/CCLuaEngine.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace launchtest {

namespace {

lua_State *engineState()
{
    return tern2d::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

} // namespace

Options headlessRun(const std::string &bundleDir, int frames)
{
    static int runs = 0;
    Options options;
    options.bundleDir = bundleDir;
    // The process id too: ctest runs each test case in its own process, several at once, and a home shared
    // between them is wiped and rewritten under a running test.
    options.homeDir = testsupport::outputDir() + "/launch-home-" + std::to_string(getpid()) + "-" +
                      std::to_string(++runs);
    std::error_code ignored;
    // Process ids are reused, so a home left by an earlier run may already have this name.
    fs::remove_all(options.homeDir, ignored);
    options.headless = true;
    options.frames = frames > 0 ? frames : -1;
    options.width = 32;
    options.height = 48;
    return options;
}

Options prepareLaunch(const std::string &bundleDir, int width, int height, const std::string &systemVersion)
{
    const Options options = headlessRun(bundleDir);
    host::AppPaths::set(options.bundleDir, options.homeDir);
    tern2d::CCInfoPlist::reload();
    host::DeviceProfile profile = host::DeviceProfile::phone();
    profile.pixelWidth = width;
    profile.pixelHeight = height;
    profile.systemVersion = systemVersion;
    // ASSERT needs a function returning void, so a refused profile is only recorded here and the
    // setup goes on.
    EXPECT_TRUE(host::DeviceProfile::set(profile));
    // The frame is in points: at a scale of 2, 640 x 960 pixels would give a window of 320 x 480.
    host::ui::Window::main().setFrame(host::ui::Rect{0, 0, width / profile.scale, height / profile.scale});
    return options;
}

void resetLaunch()
{
    host::DeviceProfile::reset();
    host::AppPaths::set("", "");
    tern2d::CCInfoPlist::reload();
}

std::string fixtureBundle(const std::string &name)
{
    return testsupport::fixturePath("app/" + name);
}

std::string copyOfFixtureBundle(const std::string &name, const std::string &copyName)
{
    const std::string copy = testsupport::outputDir() + "/" + copyName;
    std::error_code ignored;
    // Without an overwrite option fs::copy throws on a file that already exists, so the old copy
    // goes first. The path carries no process id: tests running at the same time need different
    // copy names.
    fs::remove_all(copy, ignored);
    fs::copy(fixtureBundle(name), copy, fs::copy_options::recursive);
    return copy;
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    std::error_code ignored;
    // A parent that cannot be created is not reported here; the stream then fails to open and the
    // answer is false.
    fs::create_directories(fs::path(path).parent_path(), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string luaGlobal(const char *name)
{
    lua_State *L = engineState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    std::string text = "<none>";
    if (!lua_isnil(L, -1) && lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1)) {
        text = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return text;
}

std::string luaResult(const std::string &chunk)
{
    lua_State *L = engineState();
    const int top = lua_gettop(L);
    std::string text;
    // One result is asked for, so "return 1, 2" reads as "1" and a chunk that returns nothing as
    // "nil".
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        text = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    } else {
        lua_getglobal(L, "tostring");
        // lua_pcall expects the function below its argument, so tostring moves under the result.
        lua_insert(L, -2);
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_isstring(L, -1))
            text = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return text;
}

void *luaGlobalObject(const char *name, const char *type)
{
    lua_State *L = engineState();
    const int top = lua_gettop(L);
    lua_getglobal(L, name);
    tolua_Error error;
    void *object = tolua_isusertype(L, -1, type, 0, &error) ? tolua_tousertype(L, -1, nullptr) : nullptr;
    lua_settop(L, top);
    return object;
}

} // namespace launchtest
