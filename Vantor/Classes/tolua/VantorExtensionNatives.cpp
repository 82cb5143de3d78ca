// Container bindings: every method converts Lua values to the element type with fixed rules (integers are
// truncated and saturate, short keeps the low 16 bits, float rounds to single precision, texts stop at
// their first zero byte) and refuses what would touch memory outside the container.
#include "tolua/VantorExtensionNatives.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "TimeTickAction.h"
#include "tolua++.h"
#include "tolua/tolua_catch.h"
#include "tolua/tolua_fix.h"
#include "tolua/tolua_number.h"

namespace {

// Containers larger than this are refused: the scripts' storage never needs it, and a count from a broken
// script would otherwise take the whole memory of the device before failing.
const size_t kMaxContainerBytes = size_t(1) << 30;

// The "#f" prefix makes tolua_error add the number of the bad argument and the expected type, both
// taken from err. The Lua error does not come back here, so the return only satisfies the
// signature and lets callers write it as one statement.
int argumentError(lua_State *L, const char *function, tolua_Error *err)
{
    char message[96];
    snprintf(message, sizeof message, "#ferror in function '%s'.", function);
    tolua_error(L, message, err);
    return 0;
}

// Raised when the type of 'self' was right but its pointer is null, as after destroy. The text has
// no "#" prefix, so tolua_error does not look at err and null can be passed.
int selfError(lua_State *L, const char *function)
{
    char message[96];
    snprintf(message, sizeof message, "invalid 'self' in function '%s'", function);
    tolua_error(L, message, nullptr);
    return 0;
}

int rangeError(lua_State *L)
{
    tolua_error(L, "array indexing out of range.", nullptr);
    return 0;
}

// ---- Element conversions ------------------------------------------------------------------------------

template <typename E> struct Element {
    // The 0 means the argument is not optional. Lua's number test also accepts a text that reads
    // as a number, so "12" passes and is converted by lua_tonumber.
    static bool check(lua_State *L, int lo, tolua_Error *err) { return tolua_isnumber(L, lo, 0, err); }
    static E read(lua_State *L, int lo) { return tolua_number_cast<E>(lua_tonumber(L, lo)); }
    static void push(lua_State *L, const E &value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

// The low 16 bits of the number truncated to a signed 32-bit integer: 40000 is stored as -25536.
template <> short Element<short>::read(lua_State *L, int lo)
{
    // Saturation comes first, then the cut to 16 bits: 70000 becomes 4464, while 3000000000 first
    // becomes 2147483647 and then -1. Masking the unsigned form keeps negative numbers well
    // defined, so -1 stays -1.
    const int32_t wide = tolua_number_cast<int32_t>(lua_tonumber(L, lo));
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(wide) & 0xFFFFu));
}

// Scripts written for the 32-bit device rely on long having the range of int.
template <> long Element<long>::read(lua_State *L, int lo)
{
    // Where long has 64 bits this still limits it: 3000000000 is stored as 2147483647. Values of
    // this size also go back to Lua exactly as doubles.
    return tolua_number_cast<int32_t>(lua_tonumber(L, lo));
}

template <> struct Element<std::string> {
    // tolua's string test lets numbers and nil through as well, which is why read has to deal with
    // both.
    static bool check(lua_State *L, int lo, tolua_Error *err) { return tolua_isstring(L, lo, 0, err); }
    // A number is taken as its text, nil as the empty text; the text ends at its first zero byte.
    static std::string read(lua_State *L, int lo)
    {
        // A std::string must not be built from a null pointer, so null is turned into an empty
        // text. The result is a copy and does not depend on the Lua value staying alive.
        const char *text = lua_isnil(L, lo) ? nullptr : lua_tostring(L, lo);
        return text != nullptr ? std::string(text) : std::string();
    }
    static void push(lua_State *L, const std::string &value) { lua_pushstring(L, value.c_str()); }
};

// Index or count: truncated to an unsigned 32-bit integer (negative gives 0).
size_t readCount(lua_State *L, int lo) { return tolua_number_cast<uint32_t>(lua_tonumber(L, lo)); }

// Decides at compile time which methods a container gets and which bodies are compiled: a vector
// has no push_front, and a deque has no reserve.
template <typename C> constexpr bool isDeque = false;
template <typename E> constexpr bool isDeque<std::deque<E>> = true;

// ---- The binding functions of one container class -----------------------------------------------------

template <typename C> struct Binding {
    using E = typename C::value_type;
    // Each container class has its own pair of names, set by open, so open must run before any
    // other function here. Only the pointers are kept; the texts must live as long as the
    // bindings, as string literals do.
    static const char *type;      // "vector<int>"
    static const char *constType; // "const vector<int>"

    // Reads the object pointer out of the userdata in slot 1 without checking its type, so
    // checkSelf has to come first. The result is null once destroy has detached the userdata.
    static C *self(lua_State *L) { return static_cast<C *>(tolua_tousertype(L, 1, nullptr)); }

    // Methods that only read pass true. tolua registers each type as a kind of its const type, so
    // the const test accepts both forms, while the plain test refuses a const container.
    static bool checkSelf(lua_State *L, bool allowConst, tolua_Error *err)
    {
        return tolua_isusertype(L, 1, allowConst ? constType : type, 0, err);
    }

    // The pattern of the methods below: check the type of 'self' and the arguments, refuse an
    // extra argument through tolua_isnoobj, and only then fetch the pointer and test it for null.
    static int clear(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, "clear", &err);
        C *c = self(L);
        if (c == nullptr)
            return selfError(L, "clear");
        c->clear();
        return 0;
    }

    static int size(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, true, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, "size", &err);
        C *c = self(L);
        if (c == nullptr)
            return selfError(L, "size");
        lua_pushnumber(L, static_cast<lua_Number>(c->size()));
        return 1;
    }

    static int empty(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, true, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, "empty", &err);
        C *c = self(L);
        if (c == nullptr)
            return selfError(L, "empty");
        lua_pushboolean(L, c->empty());
        return 1;
    }

    // c[i], first of the chain: the const form, which reports a refused call.
    static int geti00(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, true, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err))
            return argumentError(L, ".geti", &err);
        return geti(L);
    }

    // Takes the non-const form. A const container, or a wrong argument, goes on to geti00 with the
    // same stack, which either serves the call or raises the error.
    static int geti01(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err))
            return geti00(L);
        return geti(L);
    }

    // Expects its caller to have checked the arguments. Indices start at 0, not at 1 as in Lua
    // tables: with three elements, 2 is the last and 3 raises the range error. Since readCount
    // truncates and stops at 0, 1.9 reads element 1 and -1 reads element 0.
    static int geti(lua_State *L)
    {
        C *c = self(L);
        const size_t index = readCount(L, 2);
        if (c == nullptr)
            return selfError(L, "operator[]");
        if (index >= c->size())
            return rangeError(L);
        Element<E>::push(L, (*c)[index]);
        return 1;
    }

    static int seti(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnumber(L, 2, 0, &err) || !Element<E>::check(L, 3, &err) ||
            !tolua_isnoobj(L, 4, &err))
            return argumentError(L, ".seti", &err);
        C *c = self(L);
        const size_t index = readCount(L, 2);
        if (c == nullptr)
            return selfError(L, "operator&[]");
        // An index equal to the size is refused too, so assignment never makes the container
        // longer; push_back or resize does that.
        if (index >= c->size())
            return rangeError(L);
        (*c)[index] = Element<E>::read(L, 3);
        return 0;
    }

    template <bool Front> static int push(lua_State *L)
    {
        const char *name = Front ? "push_front" : "push_back";
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !Element<E>::check(L, 2, &err) || !tolua_isnoobj(L, 3, &err))
            return argumentError(L, name, &err);
        C *c = self(L);
        if (c == nullptr)
            return selfError(L, name);
        // Growing the container or copying a text can throw, and a C++ exception must not pass
        // through Lua's C frames, so the work runs inside tolua_catchexcept. The lambda returns
        // the number of Lua results.
        const int pushed = tolua_catchexcept(L, name, [&]() {
            E value = Element<E>::read(L, 2);
            if constexpr (Front) {
                // Keeps push_front out of the vector code, which would not compile with it. open
                // registers push_front for deques only.
                if constexpr (isDeque<C>)
                    c->push_front(value);
            } else {
                c->push_back(value);
            }
            // The script gets back the value as stored, not as passed: pushing 40000 into a
            // vector<short> returns -25536.
            Element<E>::push(L, value);
            return 1;
        });
        return pushed;
    }

    template <bool Front> static int pop(lua_State *L)
    {
        const char *name = Front ? "pop_front" : "pop_back";
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, name, &err);
        C *c = self(L);
        if (c == nullptr)
            return selfError(L, name);
        // Popping an empty standard container is undefined behaviour, so it becomes a Lua error
        // instead.
        if (c->empty())
            return rangeError(L);
        if constexpr (isDeque<C>) {
            if (Front)
                c->pop_front();
            else
                c->pop_back();
        }
        return 0;
    }

    // front()/back(): 00 takes the const form and reports a refused call, 01 hands a refused call to 00.
    template <bool Front> static int end00(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, true, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, Front ? "front" : "back", &err);
        return end<Front>(L);
    }

    template <bool Front> static int end01(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnoobj(L, 2, &err))
            return end00<Front>(L);
        return end<Front>(L);
    }

    // Shared by end00 and end01, which have already checked the arguments. The empty test is
    // needed because front() and back() are undefined on an empty container. Lua receives a copy,
    // so changing the result in a script leaves the container alone.
    template <bool Front> static int end(lua_State *L)
    {
        C *c = self(L);
        if (c == nullptr)
            return selfError(L, Front ? "front" : "back");
        if (c->empty())
            return rangeError(L);
        Element<E>::push(L, Front ? c->front() : c->back());
        return 1;
    }

    template <bool Reserve> static int grow(lua_State *L)
    {
        const char *name = Reserve ? "reserve" : "resize";
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnumber(L, 2, 0, &err) || !tolua_isnoobj(L, 3, &err))
            return argumentError(L, name, &err);
        C *c = self(L);
        const size_t count = readCount(L, 2);
        if (c == nullptr)
            return selfError(L, name);
        // Dividing the limit by the element size avoids a product that could overflow. For 4-byte
        // elements the largest count is 268435456, for 8-byte ones 134217728. A huge number
        // saturates to 4294967295 in readCount and is refused here, before any allocation.
        if (count > kMaxContainerBytes / sizeof(E)) {
            char message[96];
            snprintf(message, sizeof message, "error in function '%s': not enough memory", name);
            tolua_error(L, message, nullptr);
            return 0;
        }
        return tolua_catchexcept(L, name, [&]() {
            if constexpr (Reserve) {
                if constexpr (!isDeque<C>)
                    c->reserve(count);
            } else {
                // New elements are zero or empty texts, and a smaller count drops elements from
                // the back. A negative count has become 0 by now, so resize(-1) empties the
                // container. reserve, in contrast, leaves the size alone.
                c->resize(count);
            }
            return 0;
        });
    }

    // Slot 1 must be the class table, so scripts call it as a method of the class. With Local
    // false the script has to call "delete" itself; with Local true the collector frees the
    // container through collect.
    template <bool Local> static int create(lua_State *L)
    {
        tolua_Error err;
        if (!tolua_isusertable(L, 1, type, 0, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, "new", &err);
        C *c = new C();
        tolua_pushusertype(L, c, type);
        // The userdata just pushed is on top of the stack, so lua_gettop gives its index.
        // Registering it enters the address in tolua_gc, the table scriptOwned looks in.
        if (Local)
            tolua_register_gc(L, lua_gettop(L));
        return 1;
    }

    // tolua keeps the objects its collector must free in the registry table "tolua_gc", keyed by
    // address; any entry there means owned. Both values pushed here are popped again, so the
    // caller's stack is unchanged.
    static bool scriptOwned(lua_State *L, void *ptr)
    {
        lua_pushstring(L, "tolua_gc");
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_pushlightuserdata(L, ptr);
        lua_rawget(L, -2);
        const bool owned = !lua_isnil(L, -1);
        lua_pop(L, 2);
        return owned;
    }

    // Frees an unmanaged container and detaches its userdata, so a later call sees a null container.
    static int destroy(lua_State *L)
    {
        tolua_Error err;
        if (!checkSelf(L, false, &err) || !tolua_isnoobj(L, 2, &err))
            return argumentError(L, "delete", &err);
        C *c = self(L);
        // A script-owned container belongs to the collector.
        if (c == nullptr || scriptOwned(L, c))
            return selfError(L, "delete");
        *static_cast<void **>(lua_touserdata(L, 1)) = nullptr;
        // Forget the cached userdata, so that a container made later at the same address gets its own.
        luaL_getmetatable(L, type);
        // tolua_ubox maps an address to the userdata already made for it. It is looked up as
        // tolua's own push does: first in the type's metatable, then in the registry.
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushstring(L, "tolua_ubox");
            lua_rawget(L, LUA_REGISTRYINDEX);
        }
        // On both paths the stack now holds the metatable and the lookup result, which is why two
        // values are popped below. Setting the address to nil removes the entry.
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, c);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 2);
        // Freed last, after the userdata and the cache have let go of the address.
        delete c;
        return 0;
    }

    // tolua runs this when the userdata of a container registered for collection dies, so
    // containers made by "new" do not come here. Deleting a null pointer does nothing.
    static int collect(lua_State *L)
    {
        delete static_cast<C *>(tolua_tousertype(L, 1, nullptr));
        return 0;
    }

    // luaName is the table scripts see, typeName the key of the metatable used in type checks. The
    // names are stored first because the bound functions need them, and tolua_usertype creates the
    // metatables before tolua_cclass fills them in. Functions added between beginmodule and
    // endmodule land in the class table.
    static void open(lua_State *L, const char *luaName, const char *typeName, const char *constTypeName)
    {
        type = typeName;
        constType = constTypeName;
        tolua_usertype(L, typeName);
        tolua_cclass(L, luaName, typeName, "", collect);
        tolua_beginmodule(L, luaName);
        tolua_function(L, "clear", clear);
        tolua_function(L, "size", size);
        tolua_function(L, "empty", empty);
        tolua_function(L, ".geti", geti00);
        tolua_function(L, ".seti", seti);
        // A second registration under the same name replaces the first, so scripts enter at
        // geti01, which calls geti00 itself. The front and back pairs below work the same way.
        tolua_function(L, ".geti", geti01);
        tolua_function(L, "push_back", push<false>);
        // The branch not taken is not instantiated, so pop and end are never compiled for vectors,
        // nor reserve for deques.
        if constexpr (isDeque<C>) {
            tolua_function(L, "push_front", push<true>);
            tolua_function(L, "pop_back", pop<false>);
            tolua_function(L, "pop_front", pop<true>);
        } else {
            tolua_function(L, "reserve", grow<true>);
        }
        tolua_function(L, "resize", grow<false>);
        if constexpr (isDeque<C>) {
            tolua_function(L, "front", end00<true>);
            tolua_function(L, "front", end01<true>);
            tolua_function(L, "back", end00<false>);
            tolua_function(L, "back", end01<false>);
        }
        tolua_function(L, "new", create<false>);
        // "new_local" and calling the class table directly are the same function, and both give a
        // container the collector owns; only "new" leaves that to the script.
        tolua_function(L, "new_local", create<true>);
        tolua_function(L, ".call", create<true>);
        tolua_function(L, "delete", destroy);
        tolua_endmodule(L);
    }
};

// Null until open sets them, with one definition for each container class that is instantiated.
template <typename C> const char *Binding<C>::type = nullptr;
template <typename C> const char *Binding<C>::constType = nullptr;

// ---- The timed action ---------------------------------------------------------------------------------

} // namespace

// Called from a script with the class table, a duration and a Lua function; anything else, or an
// extra argument, raises the error.
int tolua_VantorExtension_TimeTickAction_create00(lua_State *L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "TimeTickAction", 0, &err) || !tolua_isnumber(L, 2, 0, &err) ||
        !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err) || !tolua_isnoobj(L, 4, &err))
        return argumentError(L, "create", &err);
    const float duration = tolua_number_cast<float>(lua_tonumber(L, 2));
    // The reference keeps the Lua function from being collected while the action only holds its
    // integer id. It is taken after all the checks, so a refused call leaves no reference behind.
    const int handler = toluafix_ref_function(L, 3, 0);
    TimeTickAction *action = TimeTickAction::create(duration, handler);
    // The tracked push: once the action is gone its userdata is detached, so later calls raise the self
    // error instead of touching freed memory.
    toluafix_pushccobject(L, action, "TimeTickAction");
    return 1;
}

// Each line creates a separate Binding with its own type names. The const name must be exactly
// "const " followed by the type name, because tolua_usertype builds it that way and checkSelf
// compares against it.
void tolua_VantorExtension_register_natives(lua_State *L)
{
    Binding<std::vector<short>>::open(L, "vector_short_", "vector<short>", "const vector<short>");
    Binding<std::vector<int>>::open(L, "vector_int_", "vector<int>", "const vector<int>");
    Binding<std::vector<unsigned>>::open(L, "vector_unsigned_", "vector<unsigned>", "const vector<unsigned>");
    Binding<std::vector<long>>::open(L, "vector_long_", "vector<long>", "const vector<long>");
    Binding<std::vector<std::string>>::open(L, "vector_string_", "vector<string>", "const vector<string>");
    Binding<std::vector<double>>::open(L, "vector_double_", "vector<double>", "const vector<double>");
    Binding<std::vector<float>>::open(L, "vector_float_", "vector<float>", "const vector<float>");
    Binding<std::deque<short>>::open(L, "deque_short_", "deque<short>", "const deque<short>");
    Binding<std::deque<int>>::open(L, "deque_int_", "deque<int>", "const deque<int>");
    Binding<std::deque<unsigned>>::open(L, "deque_unsigned_", "deque<unsigned>", "const deque<unsigned>");
    Binding<std::deque<long>>::open(L, "deque_long_", "deque<long>", "const deque<long>");
    Binding<std::deque<std::string>>::open(L, "deque_string_", "deque<string>", "const deque<string>");
    Binding<std::deque<double>>::open(L, "deque_double_", "deque<double>", "const deque<double>");
    Binding<std::deque<float>>::open(L, "deque_float_", "deque<float>", "const deque<float>");

    // Naming CCActionInterval as the base lets scripts use its methods on the action. The null
    // collector means that Lua has no delete function for actions, unlike the containers above.
    tolua_cclass(L, "TimeTickAction", "TimeTickAction", "CCActionInterval", nullptr);
    tolua_beginmodule(L, "TimeTickAction");
    tolua_function(L, "create", tolua_VantorExtension_TimeTickAction_create00);
    tolua_endmodule(L);
}
