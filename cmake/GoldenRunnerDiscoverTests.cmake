# Run by golden_runner_discover_tests after a build (POST_BUILD) or when
# ctest starts (PRE_TEST): lists the tests of the executable and writes one
# add_test per test into CTEST_FILE.
# Inputs: PARAMS_FILE (written at configure time), CTEST_FILE.
include("${PARAMS_FILE}")

# The listing must show every test: settings that a CI may have set for the
# build's or ctest's environment would shard, filter or mark it. They are
# changed for the listing only, never in this process's environment, which
# ctest hands on to the tests.
set(listing_environment TEST_RUNNER_LIST_DETAILS=1)
foreach(setting IN ITEMS TEST_TOTAL_SHARDS TEST_SHARD_INDEX TEST_SHARD_STATUS_FILE
                         XML_OUTPUT_FILE TEST_PREMATURE_EXIT_FILE TESTBRIDGE_TEST_ONLY
                         TEST_RUNNER_REPEAT TEST_RUNNER_FLAKY TEST_RUNNER_FAIL_IF_EMPTY)
  list(APPEND listing_environment --unset=${setting})
endforeach()

execute_process(
  COMMAND "${TEST_CMAKE_COMMAND}" -E env ${listing_environment}
          ${TEST_EXECUTOR} "${TEST_EXECUTABLE}" --list --format terse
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

macro(_golden_runner_bracket out text)
  string(REPLACE "<semicolon>" ";" ${out} "${text}")
  set(${out} "[==[${${out}}]==]")
endmacro()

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
  set(listed_name "${CMAKE_MATCH_3}")
  _golden_runner_bracket(name "${listed_name}")
  _golden_runner_bracket(ctest_name "${TEST_TEST_PREFIX}${listed_name}${TEST_TEST_SUFFIX}")
  # A test that no longer selects its case (renamed, removed) fails rather
  # than passing with nothing run.
  string(APPEND script
    "add_test(${ctest_name}${executor} [==[${TEST_EXECUTABLE}]==] --exact ${name}${extra_args})\n"
    "set_tests_properties(${ctest_name} PROPERTIES"
    " WORKING_DIRECTORY [==[${TEST_WORKING_DIRECTORY}]==] LABELS ${kind}"
    " ENVIRONMENT_MODIFICATION TEST_RUNNER_FAIL_IF_EMPTY=set:1")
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
