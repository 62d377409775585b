# Settings shared by every target of our own.

# Code for one operating system lives in files named foo-posix.cc or
# foo-win32.cc beside the portable foo.cc; this is the suffix of the files
# that this build compiles.
if(WIN32)
  set(GOLDEN_VESK_SYSTEM win32)
else()
  set(GOLDEN_VESK_SYSTEM posix)
endif()

# Windows executables carry their C++ runtime, so they run without DLLs
# beside them (and under Wine without a prefix that holds mingw's).
if(WIN32)
  add_link_options(-static)
endif()

# The path under which the built programs see `path` of the build machine:
# a Windows build run under Wine finds the host's file system on drive Z:.
function(golden_vesk_target_path variable path)
  if(WIN32 AND CMAKE_HOST_UNIX)
    set(${variable} "Z:${path}" PARENT_SCOPE)
  else()
    set(${variable} "${path}" PARENT_SCOPE)
  endif()
endfunction()

# Drops the other systems' files (foo-posix.cc, foo-posix_test.cc, ...) from
# the list of sources in <variable>.
function(golden_vesk_system_sources variable)
  set(sources ${${variable}})
  foreach(system IN ITEMS posix win32)
    if(NOT system STREQUAL GOLDEN_VESK_SYSTEM)
      list(FILTER sources EXCLUDE REGEX "-${system}(_test)?\\.cc$")
    endif()
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# Warnings are errors on our own code only; third-party headers come in as
# system includes and stay out of it.
function(golden_vesk_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
  # Source positions (std::source_location, __FILE__) are recorded relative
  # to the project root, so reports never show a build machine's paths. A
  # compiler cache with a base directory hands the compiler source paths
  # relative to the build tree instead, hence the second map.
  # file(RELATIVE_PATH) ends a path of parent directories alone ("../../")
  # with a slash; it is dropped so that the map has exactly one.
  file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR})
  string(REGEX REPLACE "/$" "" source_from_build "${source_from_build}")
  target_compile_options(${target} PRIVATE
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/= -fmacro-prefix-map=${source_from_build}/=)
endfunction()

# One GoogleTest executable per *_test.cc file, linked with the given
# libraries; tests are discovered when ctest runs, not at build time. A
# variable <name>_EMULATED_FILTER limits what runs under an emulator.
function(golden_vesk_unit_tests)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    golden_vesk_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
    golden_vesk_gtests(${name} EMULATED_FILTER "${${name}_EMULATED_FILTER}"
      PROPERTIES ENVIRONMENT "TEST_RUNNER_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()

# golden_vesk_gtests(<target> [EMULATED_FILTER <gtest filter>]
#                    [PROPERTIES <name> <value>...])
# Makes ctest run the GoogleTest executable's tests. Natively each test is a
# ctest test of its own. Under an emulator (Wine) starting a process costs
# far more, so the whole executable is one ctest test there, limited to
# EMULATED_FILTER when given (the tests that apply on that system).
function(golden_vesk_gtests target)
  cmake_parse_arguments(ARG "" "EMULATED_FILTER" "PROPERTIES" ${ARGN})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    if(ARG_EMULATED_FILTER)
      add_test(NAME ${target} COMMAND ${target} --gtest_filter=${ARG_EMULATED_FILTER})
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    if(ARG_PROPERTIES)
      set_tests_properties(${target} PROPERTIES ${ARG_PROPERTIES})
    endif()
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${ARG_PROPERTIES})
  endif()
endfunction()
