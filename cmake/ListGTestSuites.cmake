# Run at build time after a test executable links: lists its GoogleTest suites and writes a CTest file with
# one test per suite, so every suite runs in one process (the sanitizer and GL start-up cost is paid once
# a suite, not once a test case).
#   -D EXE=<executable> -D OUT=<ctest file> -D NAME=<prefix> -D WORKDIR=<dir> -D ENV=<A=1|B=2>
#   [-D WINDOW_SUITES=<suite|suite> -D WINDOW_ENV=<C=3|D=4>]: those suites get WINDOW_ENV after ENV
cmake_policy(SET CMP0057 NEW) # if(IN_LIST) in script mode
execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}")
endif()
string(REPLACE "|" ";" env "${ENV}")
string(REPLACE "|" ";" window_suites "${WINDOW_SUITES}")
string(REPLACE "|" ";" window_env "${WINDOW_ENV}")
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
foreach(line IN LISTS lines)
  # Suite lines start in column 0 and end with '.', possibly followed by a type-parameter comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(test "${NAME}:${suite}")
    set(suite_env "${env}")
    if(suite IN_LIST window_suites)
      list(APPEND suite_env ${window_env})
    endif()
    string(APPEND content
      "add_test([=[${test}]=] [=[${EXE}]=] [=[--gtest_filter=${suite}.*]=] --gtest_brief=1)\n"
      "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] ENVIRONMENT [=[${suite_env}]=])\n")
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
