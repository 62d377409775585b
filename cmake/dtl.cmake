# dtl, the header-only diff library (Debian: libdtl-dev), matches the lines
# of a failed output comparison; the target dtl::dtl carries its headers.
# The Windows build takes them from the links that
# cmake/windows_third_party.cmake makes to the host's headers.
if(WIN32)
  set(dtl_include ${CMAKE_BINARY_DIR}/third_party/include)
  if(NOT EXISTS ${dtl_include}/dtl/dtl.hpp)
    message(FATAL_ERROR
      "dtl headers not found under ${GOLDEN_VESK_HOST_INCLUDE} (libdtl-dev)")
  endif()
else()
  find_path(GOLDEN_VESK_DTL_INCLUDE_DIR dtl/dtl.hpp
    DOC "Directory holding dtl/dtl.hpp (Debian package libdtl-dev)")
  if(NOT GOLDEN_VESK_DTL_INCLUDE_DIR)
    message(FATAL_ERROR
      "dtl/dtl.hpp not found: install the Debian package libdtl-dev "
      "(scripts/install-deps.sh does) or set GOLDEN_VESK_DTL_INCLUDE_DIR to the "
      "directory that holds dtl/dtl.hpp.")
  endif()
  set(dtl_include ${GOLDEN_VESK_DTL_INCLUDE_DIR})
endif()
add_library(dtl::dtl INTERFACE IMPORTED)
target_include_directories(dtl::dtl SYSTEM INTERFACE ${dtl_include})
