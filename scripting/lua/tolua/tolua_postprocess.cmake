# Rewrites the generator's raw output: cmake -DIN=<raw.cpp> -DOUT=<binding.cpp> -P tolua_postprocess.cmake
#  - number conversions go through tolua_tonumber_as<T> (tolua/tolua_number.h) instead of a plain C cast,
#    whose result is undefined for out-of-range numbers; an enumeration, which the generator reads through
#    int, through its own type (so through its underlying type: an unsigned one saturates at 0, not at -1);
#  - a LUA_FUNCTION argument is the handler id itself, not a usertype behind a pointer;
#  - a struct field's getter pushes its view through tolua_pushmemberview (tolua/tolua_view.h), which keeps
#    the instance alive while the view lives;
#  - objects scripts make with new / new_local / .call are pushed as script-owned, collectors and delete go
#    through tolua_collect_object / tolua_delete_object, CCObject's release and autorelease give up the
#    script's own reference, and a reference result of a method is a view tied to its object
#    (tolua/tolua_owned.h);
#  - type checks of userdata go through tolua_isusertype_cached, and the other checks and readers through
#    their inline forms (tolua/tolua_fast.h); an object argument's nil-or-type check reads its type once;
#  - the open function ends by giving the classes it registered the class-table handlers
#    (tolua/tolua_classtable.h), so that a class table finds the names of its bases.
file(READ "${IN}" code)
set(cast "\\(\\(([A-Za-z_][A-Za-z0-9_: ]*)\\)")
string(REGEX REPLACE "${cast}  tolua_tonumber\\(" "(tolua_tonumber_as<\\1>(" code "${code}")
string(REGEX REPLACE "${cast} \\(int\\)  tolua_tonumber\\(" "(tolua_tonumber_as<\\1>(" code "${code}")
string(REPLACE "*((LUA_FUNCTION*)  toluafix_ref_function(" "(toluafix_ref_function(" code "${code}")
# An array field's index: a huge number saturates (then fails the range check) instead of overflowing int.
string(REPLACE "tolua_index = (int)tolua_tonumber(tolua_S,2,0);" "tolua_index = tolua_tonumber_as<int>(tolua_S,2,0);" code "${code}")
string(REPLACE " tolua_usertype(tolua_S,\"LUA_FUNCTION\");\n" "" code "${code}")
string(REPLACE "!tolua_isusertype(tolua_S," "!tolua_isusertype_cached(tolua_S," code "${code}")
# Widgets answer their content size as a const member; the engine's getter is not one.
string(REPLACE " self->getContentSize();" " tolua_mutable(self)->getContentSize();" code "${code}")
string(REPLACE " tolua_pushusertype(tolua_S,(void*)&self->" " tolua_pushmemberview(tolua_S,1,(void*)&self->" code "${code}")
string(REGEX REPLACE "(Mtolua_new\\(\\([A-Za-z_][A-Za-z0-9_:]*\\)\\([^;\n]*\\)\\);\n    )toluafix_pushccobject\\(" "\\1toluafix_pushnewccobject(" code "${code}")
string(REPLACE "\tMtolua_delete(self);" "\ttolua_collect_object(tolua_S,self);" code "${code}")
string(REPLACE "  Mtolua_delete(self);" "  tolua_delete_object(tolua_S,self);" code "${code}")
string(REPLACE "   self->release();" "   toluafix_script_release(tolua_S,self);" code "${code}")
string(REPLACE "(CCObject*)  self->autorelease();" "(CCObject*)  toluafix_script_autorelease(tolua_S,self);" code "${code}")
string(REPLACE " tolua_pushusertype(tolua_S,(void*)&tolua_ret,\"const " " tolua_pushobjectview(tolua_S,self,(void*)&tolua_ret,\"const " code "${code}")
# A read-only pointer result: an engine object goes through the tracked push too, so its userdata is
# detached when it dies; a pointer to a value stays a plain push (tolua/tolua_owned.h).
string(REPLACE " tolua_pushusertype(tolua_S,(void*)tolua_ret,\"const " " tolua_pushconstresult(tolua_S,tolua_ret,\"const " code "${code}")
string(REPLACE " tolua_pushmemberview(tolua_S,1,(void*)&self->__CCRGBAProtocol__,"
  " tolua_pushobjectview(tolua_S,self,(void*)static_cast<CCRGBAProtocol*>(self)," code "${code}")
# An atlas's quads pointer is a view of its buffer, detached when the atlas frees or resizes the buffer.
string(REPLACE "self->getQuads();\n    tolua_pushusertype(tolua_S,(void*)tolua_ret,\"ccV3F_C4B_T2F_Quad\");"
  "self->getQuads();\n    toluafix_pushbufferview(tolua_S,(void*)tolua_ret,\"ccV3F_C4B_T2F_Quad\");" code "${code}")
string(REPLACE " tolua_pushmemberview(tolua_S,1,(void*)&self->__CCBlendProtocol__,"
  " tolua_pushobjectview(tolua_S,self,(void*)static_cast<CCBlendProtocol*>(self)," code "${code}")
# Likewise the scroll and input interfaces of the widget package's containers and controller component.
string(REGEX REPLACE " tolua_pushmemberview\\(tolua_S,1,\\(void\\*\\)&self->__([A-Za-z][A-Za-z0-9]*)__,"
  " tolua_pushobjectview(tolua_S,self,(void*)static_cast<\\1*>(self)," code "${code}")
# A second native base that is an interface (the game's animation listener face of its listener layer) is
# read through a view tied to the object, detached when the object dies.
string(REGEX REPLACE " tolua_pushusertype\\(tolua_S,\\(void\\*\\)static_cast<([A-Za-z_][A-Za-z0-9_]*)\\*>\\(self\\), "
  " tolua_pushobjectview(tolua_S,self,(void*)static_cast<\\1*>(self), " code "${code}")
foreach(name isnumber isstring isboolean isvaluenil isnoobj tousertype)
  string(REPLACE " tolua_${name}(tolua_S," " tolua_fast_${name}(tolua_S," code "${code}")
  string(REPLACE "!tolua_${name}(tolua_S," "!tolua_fast_${name}(tolua_S," code "${code}")
  string(REPLACE "(tolua_${name}(tolua_S," "(tolua_fast_${name}(tolua_S," code "${code}")
endforeach()
# An object argument's "nil, or not of the type" check reads the value's type once.
foreach(index RANGE 1 9)
  string(REPLACE "(tolua_fast_isvaluenil(tolua_S,${index},&tolua_err) || !tolua_isusertype_cached(tolua_S,${index},"
    "(tolua_fast_isnil_or_notusertype(tolua_S,${index}," code "${code}")
endforeach()
# A variant above 00 only asks whether all its checks pass (its error record is dropped when it hands the
# call to the variant below), and the checks change nothing: it checks the instance or class table last, so
# that an argument of another variant's kind, the usual reason to hand on, is refused before the costlier
# type check of argument 1. Variant 00, whose failed check is reported, keeps the declared order.
set(first "     (![^\n]*\\(tolua_S,1,[^\n]*) \\|\\|\n")
set(middle "((     [^\n]* \\|\\|\n)*)")
set(last "     ([^\n]*)\n")
string(REGEX REPLACE "{\n tolua_Error tolua_err;\n if \\(\n${first}${middle}${last} \\)\n"
  "{\n tolua_Error tolua_err;\n if (\n\\2     \\4 ||\n     \\1\n )\n" code "${code}")
# A variant above 00 whose first check wants an object at some argument refuses a number there and hands on:
# a number (the common case of overloads such as (x, y) against (point)) goes to the variant below before
# this one sets anything up.
string(REGEX REPLACE "{\n tolua_Error tolua_err;\n if \\(\n     (\\(tolua_fast_isnil_or_notusertype|!tolua_isusertype_cached)\\(tolua_S,([0-9]+),"
  "{\n if (lua_type(tolua_S,\\2) == LUA_TNUMBER)\n  goto tolua_lerror;\n tolua_Error tolua_err;\n if (\n     \\1(tolua_S,\\2," code "${code}")
set(open_end " tolua_endmodule(tolua_S);\n return 1;\n}")
string(FIND "${code}" "${open_end}" open_end_at)
if(open_end_at EQUAL -1)
  message(FATAL_ERROR "tolua_postprocess: the end of the open function was not found")
endif()
string(REPLACE "${open_end}" " tolua_endmodule(tolua_S);\n tolua_classtable_open(tolua_S);\n return 1;\n}" code "${code}")
string(REPLACE "#include \"tolua++.h\"\n" "#include \"tolua++.h\"\n#include \"tolua/tolua_classtable.h\"\n#include \"tolua/tolua_view.h\"\n#include \"tolua/tolua_owned.h\"\n" code "${code}")
string(REGEX MATCH "(${cast}|\\(int\\))  tolua_tonumber\\(" leftover "${code}")
if(leftover)
  message(FATAL_ERROR "tolua_postprocess: unconverted number cast: ${leftover}")
endif()
file(WRITE "${OUT}.tmp" "${code}")
file(RENAME "${OUT}.tmp" "${OUT}")
