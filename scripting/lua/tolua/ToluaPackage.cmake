# tolua_package(<target> <package name> <main .pkg> [PARTS <n>]): runs the binding generator on the package
# (and the .pkg files beside it that it includes) at build time and compiles the result into <target>. The
# package name gives the open function, tolua_<name>_open; an empty name ("") gives tolua__open, and the
# generated files are then named after the .pkg file. The generated binding functions are spread over
# <n> part files (default 1) beside the one holding the open function, so that a large package compiles
# in parallel.
find_program(TOLUAPP_GENERATOR NAMES tolua++5.1 tolua++ REQUIRED)
# Cached, so that packages of folders outside this one (the game's) find the support files too.
set(TOLUA_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

if(NOT TARGET tolua_split)
  add_executable(tolua_split ${PROJECT_SOURCE_DIR}/tools/tolua_split.cpp)
endif()

function(tolua_package target name pkg)
  cmake_parse_arguments(ARG "" "PARTS" "" ${ARGN})
  if(NOT ARG_PARTS)
    set(ARG_PARTS 1)
  endif()
  get_filename_component(pkg_dir ${pkg} DIRECTORY)
  file(GLOB pkg_files CONFIGURE_DEPENDS ${pkg_dir}/*.pkg)
  set(file_name "${name}")
  if("${name}" STREQUAL "")
    get_filename_component(file_name ${pkg} NAME_WE)
  endif()
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(raw ${out_dir}/Lua${file_name}.raw.cpp)
  set(whole ${out_dir}/Lua${file_name}.whole.cpp)
  set(out ${out_dir}/Lua${file_name}.cpp)
  set(parts)
  foreach(i RANGE 1 ${ARG_PARTS})
    list(APPEND parts ${out_dir}/Lua${file_name}_part${i}.cpp)
  endforeach()
  add_custom_command(
    OUTPUT ${out} ${parts}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
    COMMAND ${TOLUAPP_GENERATOR} -L ${TOLUA_SUPPORT_DIR}/tolua_hooks.lua -n "${name}" -o ${raw} ${pkg}
    COMMAND ${CMAKE_COMMAND} -DIN=${raw} -DOUT=${whole} -P ${TOLUA_SUPPORT_DIR}/tolua_postprocess.cmake
    COMMAND tolua_split ${whole} ${out} ${parts}
    DEPENDS ${pkg_files} ${TOLUA_SUPPORT_DIR}/tolua_hooks.lua ${TOLUA_SUPPORT_DIR}/tolua_postprocess.cmake
      tolua_split
    WORKING_DIRECTORY ${pkg_dir}
    COMMENT "Generating Lua bindings ${file_name} from ${pkg}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out} ${parts})
  # Generated code: unused labels, parameters and variables are the generator's habit.
  # Each part is as large as a batch of a unity build already: compiled on its own, in parallel.
  set_source_files_properties(${out} ${parts} PROPERTIES COMPILE_OPTIONS
    "-Wno-unused-label;-Wno-unused-parameter;-Wno-unused-variable;-Wno-unused-function"
    SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
