# Settings shared by every target of our own.

# Warnings are errors on our own code only; third-party headers come in as
# system includes and stay out of it.
function(golden_vesk_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror)
  # Source positions (std::source_location, __FILE__) are recorded relative
  # to the project root, so reports never show a build machine's paths.
  target_compile_options(${target} PRIVATE
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
  # A compiler launcher may hand the compiler sources relative to the build
  # directory (ccache with a base directory does); map that form too.
  file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR}/)
  if(source_from_build)
    target_compile_options(${target} PRIVATE -fmacro-prefix-map=${source_from_build}=)
  endif()
endfunction()

# One GoogleTest executable per *_test.cc file, linked with the given
# libraries; tests are discovered when ctest runs, not at build time.
function(golden_vesk_unit_tests)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    golden_vesk_warnings(${name})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "TEST_RUNNER_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  endforeach()
endfunction()
