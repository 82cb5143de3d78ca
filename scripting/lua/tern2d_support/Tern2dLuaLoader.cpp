#include "tern2d_support/Tern2dLuaLoader.h"

#include <memory>
#include <string>

#include "platform/CCCommon.h"
#include "platform/CCFileUtils.h"

namespace tern2d {

namespace {

enum LoadResult {
    kLoaded,   // the chunk is on top
    kNotFound, // nothing was pushed: the module name (argument 1) is on top
    kFailed,   // an error message is on top
};

std::string moduleFilePath(std::string name)
{
    const size_t suffix = name.rfind(".lua");
    if (suffix != std::string::npos) {
        name.erase(suffix);
    }
    for (char &c : name) {
        if (c == '.') {
            c = '/';
        }
    }
    return name + ".lua";
}

// All C++ work happens here, so that the caller can raise a Lua error with no destructor pending.
LoadResult loadModule(lua_State *L, const char *moduleName)
{
    const std::string path = moduleFilePath(moduleName);
    unsigned long size = 0;
    std::unique_ptr<unsigned char[]> data(
        CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size, true));
    if (!data) {
        CCLog("can not get file data of %s", path.c_str());
        return kNotFound;
    }
    if (luaL_loadbuffer(L, reinterpret_cast<const char *>(data.get()), size, path.c_str()) != 0) {
        lua_pushfstring(L, "error loading module %s from file %s :\n\t%s", moduleName, path.c_str(),
                        lua_tostring(L, -1));
        lua_remove(L, -2);
        return kFailed;
    }
    return kLoaded;
}

} // namespace

int tern2d_lua_loader(lua_State *L)
{
    const char *moduleName = luaL_checkstring(L, 1);
    if (loadModule(L, moduleName) == kFailed) {
        return lua_error(L);
    }
    // Not found: the module name itself, still on top, is what `require` shows for this searcher before
    // it asks the next ones.
    return 1;
}

} // namespace tern2d
