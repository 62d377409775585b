# Installs the runner from this build into WORK_DIR/prefix, then configures,
# builds and tests the consumer project against that install alone.
# Inputs: BUILD_DIR, CONFIG, CONSUMER_SOURCE, WORK_DIR, GENERATOR, CXX_COMPILER,
# CXX_FLAGS, LINKER_FLAGS.
cmake_minimum_required(VERSION 3.25)

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(build "${WORK_DIR}/build")

run("Installing the runner" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
    --prefix "${prefix}")
foreach(installed IN ITEMS include/runner/runner.h include/platform/result.h
                           lib/cmake/golden_runner/golden_runnerConfig.cmake)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "the install lacks ${installed}")
  endif()
endforeach()

run("Configuring the consumer" "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${build}"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_BUILD_TYPE=${CONFIG}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_PREFIX_PATH=${prefix}")
run("Building the consumer" "${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}")

# Each test of the suite is a ctest test; the ignored one is disabled.
run("Listing the consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N -C "${CONFIG}")
if(NOT output MATCHES "parses_numbers" OR NOT output MATCHES "talks_to_the_service"
   OR NOT output MATCHES "Total Tests: 3")
  message(FATAL_ERROR "ctest -N does not list the three tests:\n${output}")
endif()
run("Running the consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -C "${CONFIG}"
    --output-on-failure)
if(NOT output MATCHES "100% tests passed, 0 tests failed out of 2"
   OR NOT output MATCHES "waits_for_the_network[^\n]*Not Run \\(Disabled\\)")
  message(FATAL_ERROR "the consumer's tests did not run as expected:\n${output}")
endif()
run("Running the consumer's unit tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}"
    -C "${CONFIG}" -L unit)
if(NOT output MATCHES "100% tests passed, 0 tests failed out of 1\n")
  message(FATAL_ERROR "ctest -L unit does not run the one unit test:\n${output}")
endif()
message(STATUS "The consumer builds against the installed runner and its tests pass")
