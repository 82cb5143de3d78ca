# Run at build time after a test executable links: lists its GoogleTest suites and writes a CTest file with
# one test per suite, so every suite runs in one process (the sanitizer and GL start-up cost is paid once
# a suite, not once a test case).
#   -D EXE=<executable> -D OUT=<ctest file> -D NAME=<prefix> -D WORKDIR=<dir> -D ENV=<A=1|B=2>
#   [-D WINDOW_SUITES=<suite|suite> -D WINDOW_ENV=<C=3|D=4>]: those suites get WINDOW_ENV after ENV, and
#     one entry per test case, "<NAME>:<suite>.<test>": each test case starts a display of its own and
#     tens of seconds of work in it, so they run side by side, one of ctest's jobs each (most of their
#     time goes to waiting for the program they drive: on two cores, two of them at once take about as
#     long each as one alone)
#   [-D SPLIT_SUITES=<suite|suite>]: those suites get one entry per test case too (suites too long for one)
#   An entry of one test case writes in a folder of its own under the output folder, VANTOR_TEST_OUTPUT.
#   [-D COST=<n>]: the cost of the program's entries (a split suite's entries cost more)
cmake_policy(SET CMP0057 NEW) # if(IN_LIST) in script mode
execute_process(COMMAND "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}" OUTPUT_VARIABLE listing RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${rc}):\n${listing}")
endif()
string(REPLACE "|" ";" env "${ENV}")
# Where the tests write (the test environment's VANTOR_TEST_OUTPUT).
set(output "${WORKDIR}/output")
foreach(variable IN LISTS env)
  if(variable MATCHES "^VANTOR_TEST_OUTPUT=(.*)$")
    set(output "${CMAKE_MATCH_1}")
  endif()
endforeach()
string(REPLACE "|" ";" window_suites "${WINDOW_SUITES}")
string(REPLACE "|" ";" window_env "${WINDOW_ENV}")
string(REPLACE "|" ";" split_suites "${SPLIT_SUITES}")
string(REPLACE "\n" ";" lines "${listing}")

# One CTest entry running the tests `filter` selects, with the environment of `suite`. Costs order a run
# that has no timings of its own yet (a first run): the entries known to be long start first, while the
# short ones fill the other jobs.
set(content "")
macro(add_entry test filter)
  set(entry_env "${env}")
  set(properties "")
  if(NOT "${filter}" MATCHES "\\*$")
    # A test case of its own runs beside the other cases of its suite, which name the same files and
    # folders under the output folder: each gets a folder of its own.
    list(FILTER entry_env EXCLUDE REGEX "^VANTOR_TEST_OUTPUT=")
    list(APPEND entry_env "VANTOR_TEST_OUTPUT=${output}/${filter}")
  endif()
  if(suite IN_LIST window_suites)
    list(APPEND entry_env ${window_env})
  endif()
  if(suite IN_LIST split_suites OR suite IN_LIST window_suites)
    string(APPEND properties " COST 100")
  elseif(COST)
    string(APPEND properties " COST ${COST}")
  endif()
  string(APPEND content
    "add_test([=[${test}]=] [=[${EXE}]=] [=[--gtest_filter=${filter}]=] --gtest_brief=1)\n"
    "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] ENVIRONMENT [=[${entry_env}]=]"
    "${properties})\n")
endmacro()

set(suite "")
set(split FALSE)
foreach(line IN LISTS lines)
  # Suite lines start in column 0 and end with '.', possibly followed by a type-parameter comment; the
  # suite's tests follow, indented, possibly followed by a value-parameter comment.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    set(split FALSE)
    if(suite IN_LIST split_suites OR suite IN_LIST window_suites)
      set(split TRUE)
    else()
      add_entry("${NAME}:${suite}" "${suite}.*")
    endif()
  elseif(split AND line MATCHES "^  ([^ #][^ ]*)( .*)?$")
    add_entry("${NAME}:${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
file(WRITE "${OUT}" "${content}")
