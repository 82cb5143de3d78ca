// Engine objects that scripts make with new, new_local or .call, and views into engine objects.
//
// The script owns one reference of an object it made and gives it up with release, autorelease or delete;
// when Lua collects a new_local userdata whose object still lives, the collector releases that reference
// (the object dies only when nothing else holds it). While the script owns the reference the userdata is
// not rooted, or Lua could never collect it. delete destroys only an object that nothing but the script
// holds, and otherwise raises a Lua error naming delete.
//
// A view (a pointer into an engine object's own storage, such as a node's colour record) is detached when
// the object dies, so a later read raises the bindings' self error instead of reading freed memory.
#pragma once

#include <type_traits>

#include "cocoa/CCObject.h"
#include "tolua++.h"
#include "tolua/tolua_fix.h"

// Pushes an object a script has just made (reference count 1) through the tracked push, marked as owned by
// the script and not rooted.
// Pushes the weak-keyed table stored in the table at `index` under the light userdata `key`, making and
// storing it when absent; answers whether it was made.
bool toluafix_pushweaktable(lua_State *L, int index, const void *key);
void toluafix_pushnewccobject(lua_State *L, void *ptr, const char *type);
// Whether the script owns a reference of `object` in this state.
bool toluafix_isscriptowned(lua_State *L, tern2d::CCObject *object);
// Forgets the script's ownership of `object` and its userdata's collector entry; the next push of the
// object roots its userdata again. Returns whether it was owned.
bool toluafix_disown(lua_State *L, tern2d::CCObject *object);
// The bindings of CCObject's release and autorelease: the script's own reference, if it holds one, is the
// one given up.
void toluafix_script_release(lua_State *L, tern2d::CCObject *object);
tern2d::CCObject *toluafix_script_autorelease(lua_State *L, tern2d::CCObject *object);
// Called when an object's userdata is detached: drops its ownership mark and detaches its views.
void toluafix_forget_object(lua_State *L, void *ptr);

void toluafix_collect_ccobject(lua_State *L, tern2d::CCObject *object);
void toluafix_delete_ccobject(lua_State *L, tern2d::CCObject *object);
// `owner` is the address the owner's death is reported with: its CCObject for an engine object, its own
// address for an object reached by plain push.
void toluafix_pushobjectview(lua_State *L, const void *owner, void *view, const char *type);
// Enters the userdata at `ud` (a view made outside the runtime's pointer cache) among the views detached
// when `owner` dies.
void toluafix_tieview(lua_State *L, int ud, const void *owner);
// Pushes a view of an engine buffer (an atlas's quads) detached when the engine reports the buffer freed.
void toluafix_pushbufferview(lua_State *L, void *buffer, const char *type);
// A view of a member of the view at `parent` (a quad's corner) is detached together with it.
void toluafix_tiememberview(lua_State *L, int parent, int member);
// Detaches the userdata of a dying object that scripts reach by plain push (the GL view, the file utilities,
// the settings) and the views into it, so that a later call raises the self error.
void toluafix_remove_plain_object(lua_State *L, void *ptr);

// The generated collectors and delete functions: engine objects follow the rules above, values are freed.
template <class T> void tolua_collect_object(lua_State *L, T *self)
{
    if constexpr (std::is_base_of_v<tern2d::CCObject, T>) {
        toluafix_collect_ccobject(L, self);
    } else {
        (void)L;
        delete self;
    }
}

template <class T> void tolua_delete_object(lua_State *L, T *self)
{
    if constexpr (std::is_base_of_v<tern2d::CCObject, T>) {
        toluafix_delete_ccobject(L, self);
    } else {
        (void)L;
        delete self;
    }
}

// The object a reference result of `self` lies in: `self` itself, unless a class gives an overload of its own
// (found by argument-dependent lookup) for results that lie in an object `self` holds.
inline const tern2d::CCObject *tolua_view_owner(lua_State *, const tern2d::CCObject *self, const void *)
{
    return self;
}

// Pushes a reference result of a method: a view into an engine object is tied to it and detached when it
// dies; so is a view reached through an interface of an engine object (the colour interface of a node) and
// a view into an object reached by plain push (the GL view's sizes). A view into a value is pushed plainly.
template <class T> void tolua_pushobjectview(lua_State *L, T *self, void *view, const char *type)
{
    if constexpr (std::is_base_of_v<tern2d::CCObject, T>) {
        toluafix_pushobjectview(L, tolua_view_owner(L, self, view), view, type);
    } else if constexpr (std::is_polymorphic_v<T>) {
        const void *object = dynamic_cast<const tern2d::CCObject *>(self);
        toluafix_pushobjectview(L, object ? object : static_cast<const void *>(self), view, type);
    } else {
        tolua_pushusertype(L, view, type);
    }
}

// Pushes a result declared as a read-only pointer: an engine object through the tracked push (its userdata
// is detached when it dies, as for any other object result), anything else plainly.
template <class T> void tolua_pushconstresult(lua_State *L, const T *result, const char *type)
{
    if constexpr (std::is_base_of_v<tern2d::CCObject, T>) {
        toluafix_pushccobject(L, static_cast<tern2d::CCObject *>(const_cast<T *>(result)), type);
    } else {
        tolua_pushusertype(L, const_cast<T *>(result), type);
    }
}

// The engine's content size getter is not a const member, while scripts reach it as one on widgets.
template <class T> T *tolua_mutable(const T *self)
{
    return const_cast<T *>(self);
}
