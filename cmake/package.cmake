# The runner as a CMake package: namespaced targets (golden_runner::golden,
# ::runner, ::platform) for a project that takes these sources as a
# subproject, and, with GOLDEN_RUNNER_INSTALL, the installable package:
# headers, the three libraries, the test discovery function and the licence.
# Other projects use it with find_package(golden_runner 1.1).
#
# The headers install under one directory of the project's own,
# include/golden_runner/{platform,runner,golden}/, and include each other by
# that full path, so that no header of a consumer's can shadow one of them.
# The short form of 1.0 ("golden/run_checks.h") keeps compiling against the
# installed package: the config file adds include/golden_runner to the
# targets with -idirafter, after every directory of the consumer's own and
# the system's, so that it cannot take the place of a header of theirs.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(golden_runner_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/golden_runner")

# Library files named after the package, so that they cannot clash with
# other libraries in a shared prefix.
# A Debug build's files end in d, so that the Debug and the Release build
# install side by side into one prefix, each configuration of a consumer
# linking its own.
set_target_properties(platform PROPERTIES EXPORT_NAME platform OUTPUT_NAME golden_runner_platform)
set_target_properties(runner PROPERTIES EXPORT_NAME runner OUTPUT_NAME golden_runner)
set_target_properties(golden PROPERTIES EXPORT_NAME golden OUTPUT_NAME golden_runner_golden)
set_target_properties(platform runner golden PROPERTIES DEBUG_POSTFIX d)
add_library(golden_runner::platform ALIAS platform)
add_library(golden_runner::runner ALIAS runner)
add_library(golden_runner::golden ALIAS golden)

# The Windows cross build takes fmt from a directory of links and installs
# nothing.
if(NOT GOLDEN_RUNNER_INSTALL OR WIN32)
  return()
endif()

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
if("golden_runner::tinfo" IN_LIST platform_links)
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
              "${PROJECT_SOURCE_DIR}/cmake/golden_runner_tinfo.cmake"
        DESTINATION "${golden_runner_cmake_dir}")
