# Installs the runner from this build into WORK_DIR/prefix, then configures,
# builds and tests the golden-testing example (a copy of CONSUMER_SOURCE, so
# that blessing changes nothing in the source tree) against that install
# alone: it sets no language level and has headers of its own named like
# the package's; its cases pass, a broken golden file fails with a line
# difference at the case's own line, bless mends it, and ctest lists every
# data case, a case added later too, and lists them again only then.
# Every installed header has its paragraph in the guide, LIBRARY_GUIDE.
# Inputs: BUILD_DIR, CONFIG, CONSUMER_SOURCE, LIBRARY_GUIDE, WORK_DIR,
# GENERATOR, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS.
cmake_minimum_required(VERSION 3.25)

include("${CMAKE_CURRENT_LIST_DIR}/consumer_test_common.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
set(source "${WORK_DIR}/source")
set(build "${WORK_DIR}/build")
set(configure_options -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}" "-DCMAKE_PREFIX_PATH=${prefix}")

run("Installing the runner" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
    --prefix "${prefix}")
foreach(installed IN ITEMS include/golden_runner/runner/runner.h
                           include/golden_runner/platform/result.h
                           include/golden_runner/golden/run_checks.h
                           share/doc/golden_runner/LICENSE
                           lib/cmake/golden_runner/golden_runnerConfig.cmake)
  if(NOT EXISTS "${prefix}/${installed}")
    message(FATAL_ERROR "the install lacks ${installed}")
  endif()
endforeach()
foreach(generic IN ITEMS include/runner include/platform include/golden)
  if(EXISTS "${prefix}/${generic}")
    message(FATAL_ERROR "the install puts headers in ${generic}, outside the project's directory")
  endif()
endforeach()

# A header a user finds installed is one the guide describes.
file(READ "${LIBRARY_GUIDE}" guide)
file(GLOB_RECURSE headers RELATIVE "${prefix}/include/golden_runner"
     "${prefix}/include/golden_runner/*.h")
foreach(header IN LISTS headers)
  string(FIND "${guide}" "- `${header}`: " described)
  if(described EQUAL -1)
    message(FATAL_ERROR "${header} is installed, but the guide has no paragraph for it")
  endif()
endforeach()

# The package is version 1.1: a higher version required is refused.
file(WRITE "${WORK_DIR}/newer/CMakeLists.txt"
     "cmake_minimum_required(VERSION 3.25)\nproject(newer LANGUAGES CXX)\n"
     "find_package(golden_runner 1.2 REQUIRED)\n")
run("Requiring golden_runner 1.2" EXPECT_FAILURE "${CMAKE_COMMAND}" -S "${WORK_DIR}/newer"
    -B "${WORK_DIR}/newer/build" ${configure_options})
require_match("Requiring golden_runner 1.2" "version: 1\\.1\\.0")

file(COPY "${CONSUMER_SOURCE}/" DESTINATION "${source}")
add_own_headers("${source}" SHORT_INCLUDES)
run("Configuring the consumer" "${CMAKE_COMMAND}" -S "${source}" -B "${build}" ${configure_options})
run("Building the consumer" "${CMAKE_COMMAND}" --build "${build}" --config "${CONFIG}")

# Each case is a ctest test, the data cases of golden/cases among them.
run("Listing the consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N -C "${CONFIG}")
foreach(name IN ITEMS shouts_its_input case_empty_input case_exclaim case_missing_file
                      case_two_files case_greets_from_env case_writes_file)
  require_match("ctest -N" "Test +#[0-9]+: ${name}\n")
endforeach()
require_match("ctest -N" "Total Tests: 10\n")
# Nothing changed: a second listing leaves the list as the first wrote it.
set(test_list "${build}/shout_test_runner_tests.cmake")
file(APPEND "${test_list}" "# kept\n")
run("Listing the tests again" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N -C "${CONFIG}")
require_match("ctest -N" "Total Tests: 10\n")
file(READ "${test_list}" listed)
if(NOT listed MATCHES "# kept\n$")
  message(FATAL_ERROR "ctest -N with nothing changed wrote the list of tests again")
endif()
run("Running the consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -C "${CONFIG}"
    --output-on-failure)
require_match("ctest" "100% tests passed, 0 tests failed out of 10")

# A new set of case files is a new ctest test, without a build.
file(WRITE "${source}/golden/cases/whisper.args" "--whisper\n")
file(WRITE "${source}/golden/cases/whisper.exitcode" "2\n")
file(WRITE "${source}/golden/cases/whisper.stdout" "")
run("Listing the tests after a case was added" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N
    -C "${CONFIG}")
require_match("ctest -N" "Test +#[0-9]+: case_whisper\n")
require_match("ctest -N" "Total Tests: 11\n")
run("Running the added case" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -C "${CONFIG}"
    -R "^case_whisper$" --output-on-failure)
require_match("The added case" "100% tests passed, 0 tests failed out of 1")

# A golden file that no longer matches: the failure shows the line
# difference and names the case's own line, not the helper's.
set(golden_file "${source}/golden/shouts_its_input.stdout")
file(WRITE "${golden_file}" "HELLO\nTHERE\n")
file(STRINGS "${source}/shout_test.cc" case_lines)
set(case_line 0)
foreach(line IN LISTS case_lines)
  math(EXPR case_line "${case_line} + 1")
  if(line MATCHES "run_case\\(kGolden, \"shouts_its_input\"")
    break()
  endif()
endforeach()
set(suite "${build}/shout_test${CMAKE_EXECUTABLE_SUFFIX}")
run("A case against a changed golden file" EXPECT_FAILURE "${suite}" --exact shouts_its_input)
require_match("The failure" "shout_test\\.cc:${case_line}:[0-9]+:\n")
require_match("The failure" "standard output differs from golden/shouts_its_input\\.stdout\n--- golden/shouts_its_input\\.stdout \\(golden\\)\n\\+\\+\\+ standard output \\(produced\\)\n@@ -1,2 \\+1,2 @@\n HELLO\n-THERE\n\\+WORLD\n")

# Bless rewrites the file to what the tool writes; then the case passes.
run("Blessing" "${CMAKE_COMMAND}" -E env SHOUT_BLESS=1 "${suite}" --exact shouts_its_input)
require_match("Blessing" "blessed golden/shouts_its_input\\.stdout\n")
file(READ "${golden_file}" blessed)
if(NOT blessed STREQUAL "HELLO\nWORLD\n")
  message(FATAL_ERROR "bless wrote ${blessed}")
endif()
run("The case after blessing" "${suite}" --exact shouts_its_input)
message(STATUS "The golden example builds against the installed package, fails, blesses and passes")
