# The runner as an installable CMake package: headers, the platform, runner
# and golden libraries, namespaced targets (golden_runner::runner,
# golden_runner::golden), the test discovery function and the licence.
# Other projects use it with find_package(golden_runner 1.0).
#
# The headers install under one directory of the project's own,
# include/golden_runner/{platform,runner,golden}/, and include each other by
# that full path, so that no header of a consumer's can shadow one of them.
# The installed targets also name include/golden_runner, after include, so
# that the short form of 1.0 ("golden/run_checks.h") keeps compiling.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(golden_runner_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/golden_runner")

# Library files named after the package, so that they cannot clash with
# other libraries in a shared prefix.
set_target_properties(platform PROPERTIES EXPORT_NAME platform OUTPUT_NAME golden_runner_platform)
set_target_properties(runner PROPERTIES EXPORT_NAME runner OUTPUT_NAME golden_runner)
set_target_properties(golden PROPERTIES EXPORT_NAME golden OUTPUT_NAME golden_runner_golden)
add_library(golden_runner::platform ALIAS platform)
add_library(golden_runner::runner ALIAS runner)
add_library(golden_runner::golden ALIAS golden)

install(TARGETS platform runner golden EXPORT golden_runner_targets
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}"
  INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/platform/include/golden_runner/platform"
                  "${PROJECT_SOURCE_DIR}/runner/include/golden_runner/runner"
                  "${PROJECT_SOURCE_DIR}/golden/include/golden_runner/golden"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}/golden_runner")
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/golden_runner")
install(EXPORT golden_runner_targets NAMESPACE golden_runner::
        FILE golden_runnerTargets.cmake DESTINATION "${golden_runner_cmake_dir}")

# The config file asks for tinfo only where the platform library links it.
get_target_property(platform_links platform LINK_LIBRARIES)
if("PkgConfig::TINFO" IN_LIST platform_links)
  set(GOLDEN_RUNNER_USES_TINFO TRUE)
else()
  set(GOLDEN_RUNNER_USES_TINFO FALSE)
endif()
configure_package_config_file(
  "${PROJECT_SOURCE_DIR}/cmake/golden_runnerConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/golden_runnerConfig.cmake"
  INSTALL_DESTINATION "${golden_runner_cmake_dir}")
write_basic_package_version_file("${PROJECT_BINARY_DIR}/golden_runnerConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/golden_runnerConfig.cmake"
              "${PROJECT_BINARY_DIR}/golden_runnerConfigVersion.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/GoldenRunnerDiscovery.cmake"
              "${PROJECT_SOURCE_DIR}/cmake/GoldenRunnerDiscoverTests.cmake"
        DESTINATION "${golden_runner_cmake_dir}")
