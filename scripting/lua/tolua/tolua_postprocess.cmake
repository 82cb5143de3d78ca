# Rewrites the generator's raw output: cmake -DIN=<raw.cpp> -DOUT=<binding.cpp> -P tolua_postprocess.cmake
#  - number conversions go through tolua_tonumber_as<T> (tolua/tolua_number.h) instead of a plain C cast,
#    whose result is undefined for out-of-range numbers;
#  - a LUA_FUNCTION argument is the handler id itself, not a usertype behind a pointer;
#  - type checks of userdata go through tolua_isusertype_cached (tolua/tolua_fast.h).
file(READ "${IN}" code)
string(REGEX REPLACE "\\(\\(([A-Za-z_][A-Za-z0-9_: ]*)\\)  tolua_tonumber\\(" "(tolua_tonumber_as<\\1>(" code "${code}")
string(REPLACE "*((LUA_FUNCTION*)  toluafix_ref_function(" "(toluafix_ref_function(" code "${code}")
string(REPLACE " tolua_usertype(tolua_S,\"LUA_FUNCTION\");\n" "" code "${code}")
string(REPLACE "!tolua_isusertype(tolua_S," "!tolua_isusertype_cached(tolua_S," code "${code}")
string(REGEX MATCH "\\(\\([A-Za-z_][A-Za-z0-9_: ]*\\)  tolua_tonumber\\(" leftover "${code}")
if(leftover)
  message(FATAL_ERROR "tolua_postprocess: unconverted number cast: ${leftover}")
endif()
file(WRITE "${OUT}.tmp" "${code}")
file(RENAME "${OUT}.tmp" "${OUT}")
