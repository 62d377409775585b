# For the Windows temporary-directory test under Wine, which can make no
# directory links itself: a directory holding keep.txt and a symbolic link
# to it, made on the host. Run with -DLINK=<path> -DTARGET=<path>.
file(REMOVE_RECURSE ${LINK} ${TARGET})
file(MAKE_DIRECTORY ${TARGET})
file(WRITE ${TARGET}/keep.txt "kept")
file(CREATE_LINK ${TARGET} ${LINK} SYMBOLIC)
