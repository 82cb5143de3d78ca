// The script table `CCLuaObjcBridge` with `callStaticMethod(className, methodName, args)`: calls a class
// method of a native class by name (see CCNativeClassRegistry) and converts its result to Lua values.
#pragma once

#include "tern2d_support/CCLuaBridge.h"
#include "tern2d_support/platform/linux/CCNativeClassRegistry.h"

namespace tern2d {

// Result codes scripts receive after false.
enum {
    kCCLuaBridgeErrorInvalidParameters = -1,
    kCCLuaBridgeErrorClassNotFound = -2,
    kCCLuaBridgeErrorMethodNotFound = -3, // no selector could be made from the name
    kCCLuaBridgeErrorExceptionOccurred = -4,
    kCCLuaBridgeErrorMethodSignature = -5, // the class has no method for the selector
};

class CCLuaObjcBridge : public CCLuaBridge
{
public:
    // Remembers L and sets the global CCLuaObjcBridge = { callStaticMethod = callObjcStaticMethod }.
    static void luaopen_luaoc(lua_State *L);

    // Always two results: (true, result) or (false, code). Exactly three arguments (the third may be nil),
    // the first two strings. With a table as third argument the selector is the method name followed by
    // ':' and the method receives the table as a dictionary: string and number keys as text (other keys are
    // skipped); numbers as float number objects, booleans as flags, strings as text, functions as their
    // bridge function id; other values are left out.
    static int callObjcStaticMethod(lua_State *L);

    // One native value as a Lua value.
    static void pushValue(lua_State *L, const CCNativeValue &value);
};

} // namespace tern2d
