# The fuzz targets and what they link (nlohmann_json and LibXml2 are found,
# as required packages, at the top).
include_guard(GLOBAL)

set(golden_vesk_fuzz_targets options_fuzz exit_code_fuzz json_string_fuzz xml_fuzz)

# Gives `target` the fuzz source `name`.cc and everything it uses.
function(golden_vesk_fuzz_sources target name)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/${name}.cc)
  target_include_directories(${target} PRIVATE
    ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/runner/src)
  target_link_libraries(${target} PRIVATE
    runner golden nlohmann_json::nlohmann_json LibXml2::LibXml2)
  golden_vesk_warnings(${target})
endfunction()

# <name>_replay: the target's function fed every file of fuzz/corpus/<name>,
# as a CTest entry.
function(golden_vesk_fuzz_replays)
  foreach(name IN LISTS golden_vesk_fuzz_targets)
    add_executable(${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cc)
    golden_vesk_fuzz_sources(${name}_replay ${name})
    add_test(NAME fuzz_corpus_${name}
             COMMAND ${name}_replay ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  endforeach()
endfunction()
