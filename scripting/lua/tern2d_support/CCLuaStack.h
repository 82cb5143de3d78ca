// The process's one Lua state: opening it with the standard libraries and the binding packages, loading
// scripts through the engine's file reader, and the push and protected-call operations with which the
// engine hands values to Lua and calls script functions. Main thread only.
#pragma once

#include "cocoa/CCObject.h"
#include "tern2d_support/CCLuaValue.h"
#include "tolua++.h"

namespace tern2d {

class CCArray;

// Every call into Lua made here is protected. A script error runs the scripts' global __G__TRACKBACK__
// (when they define one) as message handler and is then dropped; the caller sees 0.
//
// Stack discipline: each operation that calls into Lua leaves the stack at the height it found, less the
// arguments it consumed, so that a call made from inside a binding keeps that binding's own arguments.
class CCLuaStack : public CCObject
{
public:
    // A new stack with its state opened; autoreleased.
    static CCLuaStack *create();
    virtual ~CCLuaStack();

    // Opens the state (see the .cpp for the order); true.
    bool init();

    lua_State *getLuaState() { return m_state; }

    // package.path gets ";<path>/?.lua" appended.
    virtual void addSearchPath(const char *path);
    // Makes `func` entry 2 of package.loaders, ahead of the file searchers; null does nothing.
    virtual void addLuaLoader(lua_CFunction func);

    virtual void removeScriptObjectByCCObject(CCObject *object);
    // A dying object scripts reach by plain push (the GL view, the file utilities, the settings).
    virtual void removeScriptObjectByPointer(void *object);
    virtual void removeScriptHandler(int handler);
    // A new handler id for the function of `handler`; -1 when it has none.
    virtual int reallocateScriptHandler(int handler);

    // Compiles and runs `code`; the function's integer result (0 when it did not compile or failed).
    virtual int executeString(const char *code);
    // Runs the file found through the search paths, read as stored; 0 when it ran, 1 when it failed to load
    // or raised an error.
    virtual int executeScriptFile(const char *filename);
    // Calls the global function `functionName` without arguments; 0 when there is none.
    virtual int executeGlobalFunction(const char *functionName);

    // Empties the stack. The engine's own calls restore heights instead; this is for native code that
    // pushed values outside any script call.
    virtual void clean();

    virtual void pushInt(int intValue);
    virtual void pushFloat(float floatValue);
    virtual void pushBoolean(bool boolValue);
    virtual void pushString(const char *stringValue);
    virtual void pushString(const char *stringValue, int length);
    virtual void pushNil();
    // The object as a rooted, tracked usertype of `typeName`; an unregistered type name pushes it as
    // CCObject. Always pushes one value (nil for a null object).
    virtual void pushCCObject(CCObject *object, const char *typeName);
    virtual void pushCCLuaValue(const CCLuaValue &value);
    virtual void pushCCLuaValueDict(const CCLuaValueDict &dict);
    virtual void pushCCLuaValueArray(const CCLuaValueArray &array);
    // Pushes the function stored under `handler` and answers true; false (nothing pushed) when there is none.
    virtual bool pushFunctionByHandler(int handler);

    // Calls the function below the top `numArgs` values and removes it with its arguments. Result: a number
    // or numeric string truncated toward zero, a boolean as 1 or 0, anything else 0.
    virtual int executeFunction(int numArgs);
    // Calls the function of `handler` with the top `numArgs` values; afterwards the stack is as it was
    // before those arguments were pushed. 0 when the handler has no function.
    virtual int executeFunctionByHandler(int handler, int numArgs);
    // Calls the function of `handler` and collects up to `numResults` results into `results`, last result
    // first (booleans as CCBool, numbers as CCDouble, strings as CCString, live engine objects themselves;
    // other results are skipped). 1 when the call ran or there was nothing to call, 0 on a script error or a
    // null `results`.
    virtual int executeFunctionReturnArray(int handler, int numArgs, int numResults, CCArray *results);

    // Inside a script call, raises "ASSERT FAILED ON LUA EXECUTE: <message>"; outside one, false.
    virtual bool handleAssert(const char *msg);

    // Above 0 while a protected call made here is running.
    int getCallDepth() const { return m_callDepth; }

    // A number no other stack of this process had, given when the state opens; 0 before.
    unsigned long getSerial() const { return m_serial; }
    // The stack with that serial while its state is open (not once it began closing), else null. Native
    // objects holding handler ids keep the serial instead of the stack, so that after the state closed they
    // never call into it, nor into a later state whose handler ids mean other functions.
    static CCLuaStack *openStack(unsigned long serial);
    // The open stack of the state L, or null.
    static CCLuaStack *stackOfState(lua_State *L);

protected:
    CCLuaStack();

    lua_State *m_state;
    int m_callDepth;
    bool m_closing;
    unsigned long m_serial;
};

} // namespace tern2d
