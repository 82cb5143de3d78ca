// The module searcher that `require` runs before the runtime's own file searchers: it reads scripts through
// the engine's file reader (search paths, resolution directories, descrambling).
#pragma once

#include "tolua++.h"

namespace tern2d {

// package.loaders entry. The module name loses everything from its last ".lua" on, its dots become slashes
// and ".lua" is appended ("a.b" and "a/b.lua" both read "a/b.lua"). Returns the compiled chunk; raises
// "error loading module ..." when the file does not compile; logs and returns a not-found message when no
// file could be read, so that `require` goes on with the next searcher.
int tern2d_lua_loader(lua_State *L);

} // namespace tern2d
