# What the consumer tests share: running a step, matching its output, and
# the consumer's own headers that must win over the package's.

# run(<what> [EXPECT_FAILURE] COMMAND...): the command's output in `output`.
function(run what)
  set(expect_failure FALSE)
  set(command ${ARGN})
  if(ARGV1 STREQUAL "EXPECT_FAILURE")
    set(expect_failure TRUE)
    list(POP_FRONT command)
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure AND status EQUAL 0)
    message(FATAL_ERROR "${what} succeeded, but must fail:\n${out}\n${err}")
  elseif(NOT expect_failure AND NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}${err}" PARENT_SCOPE)
endfunction()

function(require_match what pattern)
  if(NOT output MATCHES "${pattern}")
    message(FATAL_ERROR "${what}: no match for ${pattern} in:\n${output}")
  endif()
endfunction()

# add_own_headers(<consumer source> [SHORT_INCLUDES])
# Gives the copied consumer headers of its own named like the package's
# (platform/result.h, runner/test.h), on an include path that comes after
# the package's, and a file that includes them beside the package's
# headers: a package header that reached a header by its short name would
# find the consumer's and fail to compile; a package directory that took
# the place of the consumer's would fail the static_asserts. SHORT_INCLUDES
# includes a package header by 1.0's short form too.
function(add_own_headers source)
  file(WRITE "${source}/own/platform/result.h"
       "#pragma once\nnamespace shout { inline constexpr int own_result = 1; }\n")
  file(WRITE "${source}/own/runner/test.h"
       "#pragma once\nnamespace shout { inline constexpr int own_test = 2; }\n")
  set(short_include "")
  if(ARGV1 STREQUAL "SHORT_INCLUDES")
    set(short_include "#include \"golden/run_checks.h\"\n")
  endif()
  file(WRITE "${source}/own_headers.cc"
       "#include <golden_runner/golden/run_checks.h>\n"
       "#include \"platform/result.h\"\n"
       "#include \"runner/test.h\"\n"
       "${short_include}"
       "static_assert(shout::own_result == 1 && shout::own_test == 2);\n")
  file(APPEND "${source}/CMakeLists.txt"
       "\n# Added by the test: headers of its own, after the package's.\n"
       "add_library(own_headers INTERFACE)\n"
       "target_include_directories(own_headers INTERFACE own)\n"
       "target_sources(shout_test PRIVATE own_headers.cc)\n"
       "target_link_libraries(shout_test PRIVATE own_headers)\n")
endfunction()
