# dtl, the header-only diff library (Debian: libdtl-dev), matches the lines
# of a failed output comparison. The target dtl::dtl carries a copy of its
# headers in the build tree, so that a cross build that points
# GOLDEN_VESK_DTL_INCLUDE_DIR at the host's headers takes in nothing else
# from that directory.
find_path(GOLDEN_VESK_DTL_INCLUDE_DIR dtl/dtl.hpp
  DOC "Directory holding dtl/dtl.hpp (Debian package libdtl-dev)")
if(NOT GOLDEN_VESK_DTL_INCLUDE_DIR)
  message(FATAL_ERROR
    "dtl/dtl.hpp not found: install the Debian package libdtl-dev "
    "(scripts/install-deps.sh does) or set GOLDEN_VESK_DTL_INCLUDE_DIR to the "
    "directory that holds dtl/dtl.hpp.")
endif()
file(COPY ${GOLDEN_VESK_DTL_INCLUDE_DIR}/dtl DESTINATION ${CMAKE_BINARY_DIR}/third_party/include)
add_library(dtl::dtl INTERFACE IMPORTED)
target_include_directories(dtl::dtl SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party/include)
