# Test-only dependencies of the report writers' and reporters' tests: a
# JSON parser and libxml2 to read their output back, and the JUnit schema
# kept in tests/data.
include_guard(GLOBAL)

# The packages are found once at the top level, so every directory sees them.

foreach(test_name json_string_test json_number_test xml_test json_test junit_test junit_file_test)
  if(NOT TARGET ${test_name})
    continue()
  endif()
  target_link_libraries(${test_name} PRIVATE nlohmann_json::nlohmann_json)
  if(LibXml2_FOUND)
    target_link_libraries(${test_name} PRIVATE LibXml2::LibXml2)
    target_compile_definitions(${test_name} PRIVATE RUNNER_TEST_WITH_LIBXML2)
  endif()
  target_compile_definitions(${test_name} PRIVATE
    RUNNER_JUNIT_SCHEMA="${PROJECT_SOURCE_DIR}/tests/data/junit-10.xsd")
endforeach()
