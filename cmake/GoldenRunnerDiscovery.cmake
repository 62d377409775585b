# golden_runner_discover_tests(<target>
#     [TEST_PREFIX <text>] [TEST_SUFFIX <text>]
#     [WORKING_DIRECTORY <dir>] [EXTRA_ARGS <arg>...]
#     [PROPERTIES <name> <value>...] [DISCOVERY_TIMEOUT <seconds>]
#     [DISCOVERY_MODE POST_BUILD|PRE_TEST] [DISCOVERY_DEPENDS <path>...])
#
# Registers every test of a runner executable as a ctest test of its own,
# named after the test (with the prefix and suffix). After each build (or,
# with DISCOVERY_MODE PRE_TEST, when ctest starts and the executable is
# newer than its list; the default comes from GOLDEN_RUNNER_DISCOVERY_MODE,
# else POST_BUILD) the executable lists its tests (--list, with TEST_RUNNER_LIST_DETAILS set so
# that it names each test's kind and whether it is ignored); each ctest test
# runs the executable with `--exact NAME` and the extra arguments. The
# test's kind (unit, integration, documentation, unknown) becomes a ctest
# label, and ignored tests are registered disabled. Each runs with
# TEST_RUNNER_FAIL_IF_EMPTY set (ENVIRONMENT_MODIFICATION), so that a test
# whose case is gone fails; its own status decides, and ctest shows its own
# failure (an ENVIRONMENT_MODIFICATION among PROPERTIES replaces that one:
# add TEST_RUNNER_FAIL_IF_EMPTY=set:1 to it). The executable and the
# listing run under the target's CROSSCOMPILING_EMULATOR when it has one.
#
# DISCOVERY_DEPENDS (with PRE_TEST) names what else the list of tests comes
# from, such as a directory of data cases: ctest lists the tests again when
# one of them is newer than the list too. A directory is newer once a file
# is added to it or removed from it, so a new case is a new ctest test
# without a build. Relative paths are from the current source directory.
include_guard(GLOBAL)

function(golden_runner_discover_tests target)
  # From the function's own directory: a caller in another directory scope
  # (the project that took these sources as a subproject) sees none of ours.
  set(_golden_runner_discovery_script
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GoldenRunnerDiscoverTests.cmake")
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;DISCOVERY_TIMEOUT;DISCOVERY_MODE"
    "EXTRA_ARGS;PROPERTIES;DISCOVERY_DEPENDS")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "golden_runner_discover_tests: ${target} is not a target")
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  if(NOT arg_DISCOVERY_MODE)
    set(arg_DISCOVERY_MODE POST_BUILD)
    if(GOLDEN_RUNNER_DISCOVERY_MODE)
      set(arg_DISCOVERY_MODE ${GOLDEN_RUNNER_DISCOVERY_MODE})
    endif()
  endif()
  if(NOT arg_DISCOVERY_MODE MATCHES "^(POST_BUILD|PRE_TEST)$")
    message(FATAL_ERROR "golden_runner_discover_tests: DISCOVERY_MODE must be POST_BUILD or "
                        "PRE_TEST, not ${arg_DISCOVERY_MODE}")
  endif()
  if(arg_DISCOVERY_DEPENDS AND NOT arg_DISCOVERY_MODE STREQUAL "PRE_TEST")
    message(FATAL_ERROR "golden_runner_discover_tests: DISCOVERY_DEPENDS needs "
                        "DISCOVERY_MODE PRE_TEST")
  endif()

  # One ctest file per build configuration, written after each build and
  # read by ctest through the include file.
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_runner_tests")
  if(multi_config)
    set(ctest_file "${base}-$<CONFIG>.cmake")
    set(params_file "${base}-params-$<CONFIG>.cmake")
    set(included_file "${base}-\${CTEST_CONFIGURATION_TYPE}.cmake")
  else()
    set(ctest_file "${base}.cmake")
    set(params_file "${base}-params.cmake")
    set(included_file "${ctest_file}")
  endif()
  # What else the list comes from: compared with the list itself.
  set(newer_than_list "")
  foreach(depends IN LISTS arg_DISCOVERY_DEPENDS)
    cmake_path(ABSOLUTE_PATH depends BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}")
    string(APPEND newer_than_list " OR\n     [==[${depends}]==] IS_NEWER_THAN \"${included_file}\"")
  endforeach()

  # The parameters go through a file, so that lists and generator
  # expressions reach the script as they are.
  set(params "")
  foreach(name IN ITEMS TEST_PREFIX TEST_SUFFIX WORKING_DIRECTORY DISCOVERY_TIMEOUT EXTRA_ARGS
                        PROPERTIES)
    string(APPEND params "set(TEST_${name} [==[${arg_${name}}]==])\n")
  endforeach()
  string(APPEND params
    "set(TEST_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
    "set(TEST_EXECUTOR [==[$<TARGET_PROPERTY:${target},CROSSCOMPILING_EMULATOR>]==])\n"
    "set(TEST_TARGET [==[${target}]==])\n"
    "set(TEST_CMAKE_COMMAND [==[${CMAKE_COMMAND}]==])\n")
  file(GENERATE OUTPUT "${params_file}" CONTENT "${params}")

  set(include_file "${base}-include.cmake")
  if(arg_DISCOVERY_MODE STREQUAL "POST_BUILD")
    add_custom_command(TARGET ${target} POST_BUILD
      BYPRODUCTS "${ctest_file}"
      COMMAND "${CMAKE_COMMAND}" -D "PARAMS_FILE=${params_file}" -D "CTEST_FILE=${ctest_file}"
              -P "${_golden_runner_discovery_script}"
      VERBATIM)
    file(WRITE "${include_file}"
      "if(EXISTS \"${included_file}\")\n"
      "  include(\"${included_file}\")\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "endif()\n")
  else()
    # ctest lists the tests when it starts, in its own environment (the
    # one an emulator may need), and only when the executable (or what
    # DISCOVERY_DEPENDS names) changed.
    if(multi_config)
      set(included_params "${base}-params-\${CTEST_CONFIGURATION_TYPE}.cmake")
    else()
      set(included_params "${params_file}")
    endif()
    file(WRITE "${include_file}"
      "include(\"${included_params}\")\n"
      "if(NOT EXISTS \"\${TEST_EXECUTABLE}\")\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "else()\n"
      "  if(NOT EXISTS \"${included_file}\" OR\n"
      "     \"\${TEST_EXECUTABLE}\" IS_NEWER_THAN \"${included_file}\"${newer_than_list})\n"
      "    set(PARAMS_FILE \"${included_params}\")\n"
      "    set(CTEST_FILE \"${included_file}\")\n"
      "    include(\"${_golden_runner_discovery_script}\")\n"
      "  endif()\n"
      "  include(\"${included_file}\")\n"
      "endif()\n")
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
