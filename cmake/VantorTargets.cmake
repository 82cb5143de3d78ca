# vantor_library(<name> DEPS <targets...> [INCLUDE_DIRS <dirs...>])
# One library target per source folder; every .cpp/.c below the folder is a source, so adding a
# file needs no CMake edit. The repository root and the folder itself are include roots.
function(vantor_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;INCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(scope PUBLIC)
  else()
    # A folder whose first sources are still to come: headers only.
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${ARG_INCLUDE_DIRS})
  target_link_libraries(${name} ${scope} ${ARG_DEPS})
endfunction()

# vantor_test(<name> DEPS <targets...>): one GoogleTest executable from every .cpp in the folder,
# each test registered with CTest.
function(vantor_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/tests
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${VANTOR_TEST_ENV}")
endfunction()
