# Third-party code for the Windows build, taken from the host's Debian
# packages: fmt header-only, nlohmann's JSON header and dtl, and GoogleTest
# built from the sources of Debian's googletest package.
#
# Only the needed header directories are exposed, through a directory of
# links in the build tree: the host's /usr/include as a whole would mix
# glibc headers into the cross build.

set(GOLDEN_VESK_HOST_INCLUDE /usr/include CACHE PATH
    "Where the host keeps the header-only libraries (fmt, nlohmann, dtl)")
set(GOLDEN_VESK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "Sources of GoogleTest to build for Windows")

set(third_party_include ${CMAKE_BINARY_DIR}/third_party/include)
file(MAKE_DIRECTORY ${third_party_include})
foreach(library fmt nlohmann dtl)
  if(EXISTS ${GOLDEN_VESK_HOST_INCLUDE}/${library})
    file(CREATE_LINK ${GOLDEN_VESK_HOST_INCLUDE}/${library} ${third_party_include}/${library}
         SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${third_party_include}/fmt/format.h)
  message(FATAL_ERROR "fmt headers not found under ${GOLDEN_VESK_HOST_INCLUDE} (libfmt-dev)")
endif()

add_library(golden_vesk_fmt INTERFACE)
target_include_directories(golden_vesk_fmt SYSTEM INTERFACE ${third_party_include})
target_compile_definitions(golden_vesk_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS golden_vesk_fmt)
add_library(fmt::fmt-header-only ALIAS golden_vesk_fmt)

add_library(golden_vesk_nlohmann_json INTERFACE)
target_include_directories(golden_vesk_nlohmann_json SYSTEM INTERFACE ${third_party_include})
add_library(nlohmann_json::nlohmann_json ALIAS golden_vesk_nlohmann_json)

# GoogleTest's own Windows code keeps its locks; it needs no pthreads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${GOLDEN_VESK_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/third_party/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
