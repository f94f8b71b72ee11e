# Read by cpack before it packs: the package's Depends, from the highest
# GLIBC_ version among the program's dynamic symbols, so that it needs no
# newer C library than the program does.  Computed the same way for every
# architecture: dpkg-shlibdeps would need the target's own libc6 installed.
execute_process(COMMAND ${CPACK_KORVAL_OBJDUMP} -T ${CPACK_KORVAL_PROGRAM}
                OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${CPACK_KORVAL_OBJDUMP} could not read ${CPACK_KORVAL_PROGRAM}")
endif()
string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)*" versions "${symbols}")
set(needed "")
foreach(version ${versions})
    string(REPLACE "GLIBC_" "" version ${version})
    if(needed STREQUAL "" OR version VERSION_GREATER needed)
        set(needed ${version})
    endif()
endforeach()
if(needed STREQUAL "")
    message(FATAL_ERROR "${CPACK_KORVAL_PROGRAM} needs no versioned C library symbol")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${needed})")
