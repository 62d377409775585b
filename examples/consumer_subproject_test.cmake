# The consumer example with the package's sources as a subproject, the way
# GoogleTest's users take GoogleTest: a clean copy of PROJECT_SOURCE taken
# in by add_subdirectory in place of find_package, in Release, with
# GoogleTest, libxml2 and nlohmann_json out of reach. It builds the
# libraries and the consumer alone, and ctest lists and passes the
# consumer's tests only. The copy's Release libraries, installed into one
# prefix beside this build's (CONFIG), then serve a Release consumer,
# which links the Release ones, built with GCC and with clang 16.
# Inputs: BUILD_DIR, CONFIG, PROJECT_SOURCE, CONSUMER_SOURCE, WORK_DIR,
# GENERATOR, CXX_COMPILER, CXX_FLAGS, LINKER_FLAGS.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/consumer_test_common.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
set(copy "${WORK_DIR}/golden_runner")
set(prefix "${WORK_DIR}/prefix")
set(common_options -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")

# A clone's files: the tree without its builds.
file(GLOB entries RELATIVE "${PROJECT_SOURCE}" "${PROJECT_SOURCE}/*" "${PROJECT_SOURCE}/.*")
list(REMOVE_ITEM entries build target .git .cache)
foreach(entry IN LISTS entries)
  file(COPY "${PROJECT_SOURCE}/${entry}" DESTINATION "${copy}")
endforeach()

set(source "${WORK_DIR}/source")
set(build "${WORK_DIR}/build")
file(COPY "${CONSUMER_SOURCE}/" DESTINATION "${source}")
file(READ "${source}/CMakeLists.txt" consumer_cmake)
string(REPLACE "find_package(golden_runner 1.1 REQUIRED)"
       "add_subdirectory([==[${copy}]==] golden_runner)" consumer_cmake "${consumer_cmake}")
if(NOT consumer_cmake MATCHES "add_subdirectory")
  message(FATAL_ERROR "The consumer's CMakeLists.txt has no find_package line to replace")
endif()
file(WRITE "${source}/CMakeLists.txt" "${consumer_cmake}")
add_own_headers("${source}")

run("Configuring the consumer with the sources" "${CMAKE_COMMAND}" -S "${source}" -B "${build}"
    ${common_options} -DCMAKE_BUILD_TYPE=Release -DGOLDEN_RUNNER_INSTALL=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_LibXml2=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)
run("Building the consumer with the sources" "${CMAKE_COMMAND}" --build "${build}")
foreach(not_built IN ITEMS vesk golden_vesk)
  if(EXISTS "${build}/golden_runner/vesk/${not_built}${CMAKE_EXECUTABLE_SUFFIX}"
     OR EXISTS "${build}/golden_runner/tests/golden_vesk/${not_built}${CMAKE_EXECUTABLE_SUFFIX}")
    message(FATAL_ERROR "The subproject built ${not_built}")
  endif()
endforeach()

run("Listing the consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}" -N)
foreach(name IN ITEMS shouts_its_input case_empty_input case_two_files)
  require_match("ctest -N" "Test +#[0-9]+: ${name}\n")
endforeach()
require_match("ctest -N" "Total Tests: 10\n")
run("Running the consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${build}"
    --output-on-failure)
require_match("ctest" "100% tests passed, 0 tests failed out of 10")

# One prefix, two configurations: the Release libraries of the copy and
# this build's.
run("Installing the Release package" "${CMAKE_COMMAND}" --install "${build}" --prefix "${prefix}")
run("Installing this build's package" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config
    "${CONFIG}" --prefix "${prefix}")
# A script knows no platform's file names; the package installs on POSIX.
set(release_library "libgolden_runner_golden.a")
set(debug_library "libgolden_runner_goldend.a")
foreach(library IN ITEMS ${release_library} ${debug_library})
  if(CONFIG STREQUAL "Debug" OR library STREQUAL release_library)
    if(NOT EXISTS "${prefix}/lib/${library}")
      message(FATAL_ERROR "The prefix lacks lib/${library}")
    endif()
  endif()
endforeach()

set(installed_source "${WORK_DIR}/installed_source")
set(installed_build "${WORK_DIR}/installed_build")
file(COPY "${CONSUMER_SOURCE}/" DESTINATION "${installed_source}")
add_own_headers("${installed_source}" SHORT_INCLUDES)
run("Configuring the Release consumer" "${CMAKE_COMMAND}" -S "${installed_source}"
    -B "${installed_build}" ${common_options} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_PREFIX_PATH=${prefix}")
run("Building the Release consumer" "${CMAKE_COMMAND}" --build "${installed_build}" --verbose)
require_match("The Release consumer's link" "lib/${release_library}")
if(output MATCHES "${debug_library}")
  message(FATAL_ERROR "The Release consumer linked the Debug library:\n${output}")
endif()
run("Running the Release consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir "${installed_build}"
    --output-on-failure)
require_match("ctest" "100% tests passed, 0 tests failed out of 10")

# The same consumer built with clang 16 against the install (GCC's
# libraries), where Debian's clang-16 is installed.
find_program(clang_16 clang++-16)
if(clang_16)
  set(clang_build "${WORK_DIR}/clang_build")
  run("Configuring the consumer with clang 16" "${CMAKE_COMMAND}" -S "${installed_source}"
      -B "${clang_build}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${clang_16}"
      -DCMAKE_BUILD_TYPE=Release "-DCMAKE_PREFIX_PATH=${prefix}")
  run("Building the consumer with clang 16" "${CMAKE_COMMAND}" --build "${clang_build}")
  run("Running the clang-built consumer's tests" "${CMAKE_CTEST_COMMAND}" --test-dir
      "${clang_build}" --output-on-failure)
  require_match("ctest" "100% tests passed, 0 tests failed out of 10")
else()
  message(STATUS "clang++-16 not found: the consumer was not built with clang 16")
endif()
message(STATUS "The consumer builds with the sources as a subproject and against a Release install")
