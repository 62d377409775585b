# cmake -DROOT=<project root> -P check_byte_exact_files.cmake
# Fails when a file that tests compare byte for byte would get its line
# ends converted on checkout (core.autocrlf): every such path must have the
# text attribute unset. Says "skipped:" where no git work tree is there to
# ask (a source archive).
find_program(GIT_EXECUTABLE git)
if(NOT GIT_EXECUTABLE)
  message("skipped: git is not installed")
  return()
endif()
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${ROOT} rev-parse --is-inside-work-tree
                RESULT_VARIABLE not_a_tree OUTPUT_QUIET ERROR_QUIET)
if(not_a_tree)
  message("skipped: ${ROOT} is not a git work tree")
  return()
endif()
# Existing files and ones a future case or test would add.
set(paths
  tests/golden/vesk/list_empty.stdout
  tests/golden/vesk/a_future_case.stdout
  tests/golden/vesk/a_future_case.exitcode
  runner/src/testdata/pretty_run_threads.txt
  runner/src/testdata/a_future_copy.xml
  fuzz/corpus/exit_code_fuzz/a_future_input)
execute_process(COMMAND ${GIT_EXECUTABLE} -C ${ROOT} check-attr text -- ${paths}
                OUTPUT_VARIABLE attributes RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "git check-attr failed")
endif()
foreach(path IN LISTS paths)
  if(NOT attributes MATCHES "${path}: text: unset")
    message(FATAL_ERROR "${path} may get its line ends converted on checkout; "
                        ".gitattributes must unset its text attribute:\n${attributes}")
  endif()
endforeach()
message("every byte-exact file keeps its bytes on checkout")
