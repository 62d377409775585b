# The terminfo library (libtinfo, from ncurses; Debian: libncurses-dev), from
# which the platform library reads the terminal's colour sequences. Found
# without pkg-config, by this project and by the installed package alike,
# as the imported target golden_runner::tinfo (with term.h's directory when
# that is found: only building the library needs it); no target when the
# library is not found.
if(NOT TARGET golden_runner::tinfo)
  find_library(GOLDEN_RUNNER_TINFO_LIBRARY NAMES tinfo
    DOC "The terminfo library, libtinfo (Debian package libncurses-dev)")
  find_path(GOLDEN_RUNNER_TINFO_INCLUDE_DIR term.h
    DOC "Directory holding term.h (Debian package libncurses-dev)")
  mark_as_advanced(GOLDEN_RUNNER_TINFO_LIBRARY GOLDEN_RUNNER_TINFO_INCLUDE_DIR)
  if(GOLDEN_RUNNER_TINFO_LIBRARY)
    add_library(golden_runner::tinfo UNKNOWN IMPORTED)
    set_target_properties(golden_runner::tinfo PROPERTIES
      IMPORTED_LOCATION "${GOLDEN_RUNNER_TINFO_LIBRARY}")
    if(GOLDEN_RUNNER_TINFO_INCLUDE_DIR)
      set_target_properties(golden_runner::tinfo PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${GOLDEN_RUNNER_TINFO_INCLUDE_DIR}")
    endif()
  endif()
endif()
