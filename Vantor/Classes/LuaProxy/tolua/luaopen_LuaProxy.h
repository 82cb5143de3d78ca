// The editor-file proxy's script API: the class CCBProxy, the globals copyAssetFileToData and
// touchedNodesChild, and the platform and GL constants scripts test. Run once on the engine's Lua state after
// the engine has opened its own bindings. Main thread only.
#pragma once

#include <string>

extern "C" {
#include "lua.h"
}

// Also declares LuaEventHandler and CCBAnimationManager, so handlers and timelines reach scripts as typed
// values. Returns 1.
int luaopen_LuaProxy(lua_State *L);

// What copyAssetFileToData does: the source (found through the search paths, descrambled) written whole to
// `target` under the writable path, an empty target meaning the source's name. The full path written, or ""
// when the source is missing or empty, the target is absolute or has a ".." part, or the write failed (an
// existing file is then left as it was).
std::string copyAssetFileToData(const std::string &source, const std::string &target);
