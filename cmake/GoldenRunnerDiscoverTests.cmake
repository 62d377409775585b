# Run after a build by golden_runner_discover_tests: lists the tests of the
# executable and writes one add_test per test into CTEST_FILE.
# Inputs: PARAMS_FILE (written at configure time), CTEST_FILE.
cmake_minimum_required(VERSION 3.25)
include("${PARAMS_FILE}")

# The listing must show every test: settings that a CI may have set for the
# build's environment would shard, filter or mark it.
foreach(setting IN ITEMS TEST_TOTAL_SHARDS TEST_SHARD_INDEX TEST_SHARD_STATUS_FILE
                         XML_OUTPUT_FILE TEST_PREMATURE_EXIT_FILE TESTBRIDGE_TEST_ONLY)
  unset(ENV{${setting}})
endforeach()
set(ENV{TEST_RUNNER_LIST_DETAILS} 1)

execute_process(
  COMMAND ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --list --format terse
  WORKING_DIRECTORY "${TEST_WORKING_DIRECTORY}"
  TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR
    "Listing the tests of ${TEST_EXECUTABLE} failed (${status}):\n${listing}${listing_errors}")
endif()

# Line by line; a ';' in a test name must not split it.
string(REPLACE ";" "<semicolon>" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

function(bracket out text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

set(executor "")
foreach(part IN LISTS TEST_EXECUTOR)
  string(APPEND executor " [==[${part}]==]")
endforeach()
set(extra_args "")
foreach(part IN LISTS TEST_EXTRA_ARGS)
  string(APPEND extra_args " [==[${part}]==]")
endforeach()
set(properties "")
foreach(part IN LISTS TEST_PROPERTIES)
  string(APPEND properties " [==[${part}]==]")
endforeach()

set(script "# Tests of ${TEST_TARGET}, written after its build.\n")
set(count 0)
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^::test (unit|integration|documentation|unknown) (run|ignored) (.+)$")
    continue()
  endif()
  set(kind "${CMAKE_MATCH_1}")
  set(state "${CMAKE_MATCH_2}")
  bracket(name "${CMAKE_MATCH_3}")
  bracket(ctest_name "${TEST_TEST_PREFIX}${CMAKE_MATCH_3}${TEST_TEST_SUFFIX}")
  string(APPEND script
    "add_test(${ctest_name}${executor} [==[${TEST_EXECUTABLE}]==] --exact ${name}${extra_args})\n"
    "set_tests_properties(${ctest_name} PROPERTIES"
    " WORKING_DIRECTORY [==[${TEST_WORKING_DIRECTORY}]==] LABELS ${kind}")
  if(state STREQUAL "ignored")
    string(APPEND script " DISABLED TRUE")
  endif()
  string(APPEND script "${properties})\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0 AND NOT listing STREQUAL "")
  message(WARNING "No tests found in the listing of ${TEST_EXECUTABLE}; does it read "
                  "TEST_RUNNER_LIST_DETAILS?")
endif()

file(WRITE "${CTEST_FILE}" "${script}")
