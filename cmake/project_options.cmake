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

# The programs a Windows user starts (the suite and the tool) carry an
# application manifest: UTF-8 as their ANSI code page, long paths allowed.
if(WIN32)
  enable_language(RC)
  set(GOLDEN_VESK_MANIFEST ${PROJECT_SOURCE_DIR}/cmake/windows/utf8_long_paths.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/manifest.rc.in
                 ${PROJECT_BINARY_DIR}/utf8_long_paths_manifest.rc @ONLY)
endif()
function(golden_vesk_windows_manifest target)
  if(WIN32)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/utf8_long_paths_manifest.rc)
    set_property(SOURCE ${PROJECT_BINARY_DIR}/utf8_long_paths_manifest.rc APPEND PROPERTY
                 OBJECT_DEPENDS ${GOLDEN_VESK_MANIFEST})
  endif()
endfunction()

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

# Warnings on our own code only; third-party headers come in as system
# includes and stay out of it. They are errors where GOLDEN_VESK_WERROR asks
# (the presets and CI): a build by anyone else, with another compiler or
# optimiser, must not fail on a warning that we have not seen.
function(golden_vesk_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual)
  if(GOLDEN_VESK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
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

# golden_runner_library(<target>): one of the package's libraries. Its
# headers are under include/golden_runner/<library>/, and the one root,
# include, is what it exports, from the source tree and installed alike; it
# carries its language level to whatever links it.
function(golden_runner_library target)
  target_include_directories(${target} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  golden_vesk_warnings(${target})
endfunction()

# golden_vesk_unit_tests(<target> SOURCES <*_test.cc>... LIBRARIES <library>...
#                        [EMULATED_FILTER <gtest filter>] [EMULATED_APART <test name>...])
# One GoogleTest executable for an area's test files (a library's, the
# tool's), linked with the given libraries: a build from scratch links one
# program per area rather than one per file. Each test still runs in a
# process of its own (golden_vesk_gtests); tests are discovered when ctest
# runs, not at build time. The files share one program, so each keeps its
# helpers in an unnamed namespace and its own suite names.
function(golden_vesk_unit_tests target)
  cmake_parse_arguments(ARG "" "EMULATED_FILTER" "SOURCES;LIBRARIES;EMULATED_APART" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  golden_vesk_warnings(${target})
  target_link_libraries(${target} PRIVATE ${ARG_LIBRARIES} GTest::gmock golden_vesk_gtest_main)
  golden_vesk_gtests(${target} EMULATED_FILTER "${ARG_EMULATED_FILTER}"
    EMULATED_APART ${ARG_EMULATED_APART}
    PROPERTIES ENVIRONMENT "TEST_RUNNER_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# golden_vesk_gtests(<target> [EMULATED_FILTER <gtest filter>]
#                    [EMULATED_APART <test name>...] [TEST_FILTER <gtest filter>]
#                    [PROPERTIES <name> <value>...])
# Makes ctest run the GoogleTest executable's tests. Natively each test is a
# ctest test of its own, run in a process of its own; TEST_FILTER limits the
# tests that one call registers, so that an executable whose tests need
# different properties (labels, time limits) is registered once per group.
# Under an emulator (Wine) starting a process costs
# far more, so the whole executable is one ctest test there, limited to
# EMULATED_FILTER when given (the tests that apply on that system); the
# tests named by EMULATED_APART (those that may skip themselves there) are
# ctest tests of their own, so that ctest can show each skip. A test, or an
# executable, that skips ends with status 77 (golden_vesk_gtest_main),
# which ctest reports as skipped.
function(golden_vesk_gtests target)
  cmake_parse_arguments(ARG "" "EMULATED_FILTER;TEST_FILTER" "EMULATED_APART;PROPERTIES" ${ARGN})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    if(ARG_TEST_FILTER)
      message(FATAL_ERROR "golden_vesk_gtests(${target}): TEST_FILTER is for native builds; "
                          "under an emulator the executable is one ctest test")
    endif()
    set(filter "${ARG_EMULATED_FILTER}")
    foreach(apart IN LISTS ARG_EMULATED_APART)
      add_test(NAME ${target}.${apart} COMMAND ${target} --gtest_filter=${apart})
      set_tests_properties(${target}.${apart} PROPERTIES SKIP_RETURN_CODE 77 ${ARG_PROPERTIES})
      # A GoogleTest filter: positive patterns, then '-' and negative ones.
      if(filter MATCHES "-")
        string(APPEND filter ":${apart}")
      else()
        string(APPEND filter "-${apart}")
      endif()
    endforeach()
    if(filter)
      add_test(NAME ${target} COMMAND ${target} --gtest_filter=${filter})
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    set_tests_properties(${target} PROPERTIES SKIP_RETURN_CODE 77 ${ARG_PROPERTIES})
  else()
    set(filter)
    if(ARG_TEST_FILTER)
      set(filter TEST_FILTER "${ARG_TEST_FILTER}")
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST ${filter}
      PROPERTIES SKIP_RETURN_CODE 77 ${ARG_PROPERTIES})
  endif()
endfunction()
