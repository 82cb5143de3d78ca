// Class tables as scripts use them: a name missing from a class table is looked up in its registered
// bases, and a name assigned to a class table is stored in it.
#pragma once

#include "tolua++.h"

// Gives every class registered so far (and the runtime's common class, the metatable of classes without a
// base) the lookup and assignment handlers below; classes already given them are left as they are. Every
// generated package calls it at the end of its open function (see tolua_postprocess.cmake); a hand-written
// binding that registers classes calls it after them. Runs before tolua_fast_index_open, whose fast method
// lookup for instances hands every other case to these handlers.
//
// The handlers serve both roles of a class table, the metatable of its instances and the class itself:
// - an instance (or anything that is not a table) goes to the binding runtime's own handler, unchanged;
// - a class table reads a name from its base, the base's base and so on, raw: a static function reached
//   that way is the base's own and refuses the derived class table as its first argument, and instance
//   fields are not read on the class;
// - a name assigned to a class table is stored in that table (the runtime would recurse through the bases
//   without end), so scripts can add or replace functions of an engine class; instances of the class and
//   of its subclasses find them like any registered method.
void tolua_classtable_open(lua_State *L);
