// The script VM: runs Lua texts that native code builds (server messages, the disconnect notice,
// queued platform answers) in the engine's Lua state, publishes native pointers as typed Lua globals,
// and tells the runtime's globals from the ones the game's scripts defined. The state belongs to the
// engine's Lua engine and is never closed here. Main thread only.
#pragma once

#include <string>

#include "GameScriptChunks.h"
#include "Singleton.h"
#include "tolua++.h"

class ScriptVM
{
public:
    ScriptVM() = default;
    ~ScriptVM() = default;
    ScriptVM(const ScriptVM &) = delete;
    ScriptVM &operator=(const ScriptVM &) = delete;

    // Stores the state and defines the global function GetGlobal(name) in it.
    void setLuaState(lua_State *L);
    lua_State *getLuaState() const { return m_state; }

    // Runs text as one chunk under the ErrorHandle message handler. True when it loaded and ran; a
    // failure is silent (texts may carry signs and tokens). The stack is left at the height it had.
    bool callString(const char *text);

    // Stores pointer in the global `name` as a plain object of Lua type typeName; nil for null.
    void setUserTypePointer(const char *name, const char *typeName, void *pointer);

    // Records the name of every global defined now. Taken once the runtime's libraries and every binding
    // are registered and before the game's first script runs, it tells the runtime's names from the
    // scripts' own. Kept in the state's registry; a later call replaces it.
    void snapshotRuntimeGlobals();

    // What a dotted name path ("F", "Foo.bar") names, found with raw reads only: no metamethod and no
    // other code runs.
    enum class NameCheck
    {
        ScriptFunction, // a Lua function whose code is one of the game's script files
        NoSnapshot,     // no snapshot taken in this state: no game script has run yet
        RuntimeName,    // the first segment is "_G" or a global of the snapshot
        ReservedName,   // a segment begins with two underscores (metamethods, the runtime's hooks)
        NotAFunction,   // nothing there, a segment that is not a table, or a value that is not a Lua function
        NotScriptCode,  // a Lua function whose code comes from no game script file (GameScriptChunks)
    };
    NameCheck checkScriptFunction(const std::string &namePath);
    // Forgets which chunk names the script files matched (GameScriptChunks::forget): once a frame.
    void forgetScriptFiles() { m_scriptChunks.forget(); }

private:
    lua_State *m_state = nullptr;
    GameScriptChunks m_scriptChunks;
};
