# Every library a fuzz target or its corpus replay may reach into.
set(VANTOR_FUZZ_LIBS host tern2d ternaudio extensions luabinding vantor_game corvel rvx vesk)

# The headers every library and test program compiles once, precompiled (VANTOR_PCH): the standard
# library's most used ones, and GoogleTest's for the test programs, which parse it in every file. Only
# headers of the system, so that no change of ours rebuilds a precompiled header, and a file that leaves
# out one of our own includes still fails to compile.
set(VANTOR_PCH_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <functional> <map> <memory> <mutex> <optional> <set> <string> <unordered_map> <utility> <vector>)
set(VANTOR_TEST_PCH_HEADERS ${VANTOR_PCH_HEADERS} <filesystem> <fstream> <sstream> <thread> <gtest/gtest.h>)

include(UnityAlone)
include(UnityTestAlone)

# vantor_precompile(<target> <headers...>): <target>'s C++ files include <headers> precompiled.
function(vantor_precompile target)
  if(VANTOR_PCH)
    set(headers)
    foreach(header IN LISTS ARGN)
      list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
    target_precompile_headers(${target} PRIVATE ${headers})
  endif()
endfunction()

# vantor_library(<name> DEPS <targets...> [INCLUDE_DIRS <dirs...>])
# One library target per source folder; every .cpp/.c below the folder is a source, so adding a
# file needs no CMake edit. The repository root and the folder itself are include roots.
function(vantor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;INCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    vantor_precompile(${name} ${VANTOR_PCH_HEADERS})
    if(VANTOR_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTOR_UNITY_BATCH})
      set(alone ${VANTOR_UNITY_ALONE})
      list(TRANSFORM alone PREPEND ${PROJECT_SOURCE_DIR}/)
      set_source_files_properties(${alone} TARGET_DIRECTORY ${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    set(scope PUBLIC)
  else()
    # A folder whose first sources are still to come: headers only.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDE_DIRS})
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
endfunction()

# vantor_tsan_sources(<list variable>): when a file of the list defines a test of a suite in
# VANTOR_TSAN_SUITES, keeps only such files and the files not named test_*.cpp (the folder's helpers; a test
# file compiled alone, named in cmake/UnityTestAlone.cmake, is kept or left out as the others are). The
# ThreadSanitizer tree runs only those suites and builds only their programs (make test-tsan), so it
# compiles nothing more. A file defines a test of a suite by a TEST, TEST_F, TEST_P, TYPED_TEST or
# TYPED_TEST_P line that names it first, as tools/suite-filter.sh takes a suite name when the tests run. The
# suites found are the folder's property VANTOR_TSAN_SUITES_DEFINED.
function(vantor_tsan_sources variable)
  foreach(suite IN LISTS VANTOR_TSAN_SUITES)
    if(NOT suite MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      message(FATAL_ERROR "VANTOR_TSAN_SUITES: \"${suite}\" is not a GoogleTest suite name "
        "(such as ArmatureAsyncLoadingTest)")
    endif()
  endforeach()
  set(kept)
  set(tests FALSE)
  foreach(source IN LISTS ${variable})
    get_filename_component(file ${source} NAME)
    # A test moved into this file or out of it reconfigures the tree.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} text)
    set(defines FALSE)
    foreach(suite IN LISTS VANTOR_TSAN_SUITES)
      if(text MATCHES "TEST(_F|_P)?\\(${suite},")
        set(defines TRUE)
        set_property(DIRECTORY APPEND PROPERTY VANTOR_TSAN_SUITES_DEFINED ${suite})
      endif()
    endforeach()
    if(defines)
      set(tests TRUE)
    endif()
    if(defines OR NOT file MATCHES "^test_")
      list(APPEND kept ${source})
    endif()
  endforeach()
  if(tests)
    set(${variable} ${kept} PARENT_SCOPE)
  endif()
endfunction()

# vantor_unity_tests(<name> <list variable>): replaces the test files (test_*.cpp) of the list by generated
# sources that each compile a batch of them as one (cmake/UnityTestSources.cmake says how each file keeps to
# itself); the folder's helpers, and the test files named in VANTOR_UNITY_TEST_ALONE
# (cmake/UnityTestAlone.cmake), stay files of their own. Most of a test file's compile time goes to the
# standard library's and GoogleTest's templates it instantiates, and a batch instantiates them once. The
# batches are of even size, VANTOR_UNITY_TEST_BATCH files at most, in the order of the files' names.
function(vantor_unity_tests name variable)
  set(tests)
  set(others)
  set(alone ${VANTOR_UNITY_TEST_ALONE})
  list(TRANSFORM alone PREPEND ${PROJECT_SOURCE_DIR}/)
  foreach(source IN LISTS ${variable})
    get_filename_component(file ${source} NAME)
    if(file MATCHES "^test_.*\\.cpp$" AND NOT source IN_LIST alone)
      list(APPEND tests ${source})
    else()
      list(APPEND others ${source})
    endif()
  endforeach()
  list(LENGTH tests count)
  if(count LESS 2 OR VANTOR_UNITY_TEST_BATCH LESS 2)
    return()
  endif()
  list(SORT tests)
  math(EXPR batches "(${count} + ${VANTOR_UNITY_TEST_BATCH} - 1) / ${VANTOR_UNITY_TEST_BATCH}")
  set(generated)
  set(first 0)
  foreach(batch RANGE 1 ${batches})
    # Files first..last-1: the remaining files shared evenly among the remaining batches.
    math(EXPR last "${first} + (${count} - ${first}) / (${batches} - ${batch} + 1)")
    math(EXPR length "${last} - ${first}")
    list(SUBLIST tests ${first} ${length} members)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/unity/${name}_${batch}.cpp)
    string(REPLACE ";" "|" joined "${members}")
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -D OUT=${out} -D SOURCES=${joined} -P ${PROJECT_SOURCE_DIR}/cmake/UnityTestSources.cmake
      DEPENDS ${members} ${PROJECT_SOURCE_DIR}/cmake/UnityTestSources.cmake
      COMMENT "Joining ${length} test files of ${name}"
      VERBATIM)
    # A fixture in an anonymous namespace is the base of a test class in the file's named one: GCC warns of
    # it (the file is not the main file of its compile), and it is as sound as in a file compiled alone.
    set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    list(APPEND generated ${out})
    set(first ${last})
  endforeach()
  set(${variable} ${others} ${generated} PARENT_SCOPE)
endfunction()

# vantor_test(<name> DEPS <targets...> [WINDOW_SUITES <suites...>] [SPLIT_SUITES <suites...>] [COST <n>]): one
# GoogleTest executable from every .cpp in the folder, registered with CTest one suite per test (listed after
# each link by ListGTestSuites.cmake). The suites named in WINDOW_SUITES open a real window and run with
# VANTOR_WINDOW_TEST_ENV as well, one entry per test case. The suites named in SPLIT_SUITES
# take too long for one entry: each of their tests is an entry of its own, so that they run side by side.
# COST is the CTest cost of the program's entries, for a program whose tests are slow.
function(vantor_test name)
  cmake_parse_arguments(ARG "" "COST" "DEPS;WINDOW_SUITES;SPLIT_SUITES" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(VANTOR_TSAN)
    vantor_tsan_sources(sources)
  endif()
  if(NOT sources)
    return()
  endif()
  if(VANTOR_UNITY)
    vantor_unity_tests(${name} sources)
  endif()
  # Every test program carries the shared leak suppressions of system libraries, and settles the web engine's
  # environment before main.
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/lsan/LeakSuppressions.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/process/TestProcess.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_options(${name} PRIVATE ${VANTOR_TEST_COMPILE_OPTIONS})
  vantor_precompile(${name} ${VANTOR_TEST_PCH_HEADERS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  string(REPLACE ";" "|" env "${VANTOR_TEST_ENV}")
  string(REPLACE ";" "|" window_env "${VANTOR_WINDOW_TEST_ENV}")
  string(REPLACE ";" "|" window_suites "${ARG_WINDOW_SUITES}")
  string(REPLACE ";" "|" split_suites "${ARG_SPLIT_SUITES}")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ${VANTOR_TEST_ENV}
      ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${name}> -D OUT=${suites_file} -D NAME=${name}
        -D WORKDIR=${PROJECT_BINARY_DIR}/tests -D ENV=${env}
        -D WINDOW_SUITES=${window_suites} -D WINDOW_ENV=${window_env} -D SPLIT_SUITES=${split_suites}
        -D COST=${ARG_COST}
        -P ${PROJECT_SOURCE_DIR}/cmake/ListGTestSuites.cmake
    BYPRODUCTS ${suites_file}
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites_file})
endfunction()

# vantor_suggest_override(<target>): <target>'s own files warn where a method overrides a virtual one
# without saying so. The hooks a base class calls are easy to override by chance with a method of the
# same name and signature; with this on, such a method warns and must take override (or be renamed).
# Only for libraries whose headers, and the headers they include, are clean of it.
function(vantor_suggest_override target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>)
endfunction()
