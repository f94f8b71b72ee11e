# The release: what a user downloads for each system, packed into dist/ by
# the target dist.
#   korval_VERSION_amd64.deb   the POSIX program and its man page (CPack)
#   korval-VERSION-dos.zip     KORVAL.COM, the guide KORVAL.TXT and LICENSE.TXT
#   korval-VERSION-windows.zip korval.exe, the same guide and licence
set(KORVAL_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korval)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the KORVAL developers")
set(CPACK_PACKAGE_CONTACT "the KORVAL developers <korval@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "repairs the members of a Paradox table family")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"KORVAL copies the match byte of a Paradox table (offset 46 of the DB file)
into byte 0 of each of its family members: forms, reports, settings and
validity checks that the database calls corrupt after they were copied
from another generation of the table. It changes nothing else, asks for a
Y/N confirmation first, and reports every file it finds.
.
Distributed under the MIT License.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${KORVAL_DIST_DIR})
set(CPACK_PACKAGE_FILE_NAME korval_${PROJECT_VERSION})
include(CPack)

# The guide with DOS line ends, for both ZIP files.
set(guide ${PROJECT_BINARY_DIR}/dist/KORVAL.TXT)
add_custom_command(OUTPUT ${guide}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/doc/KORVAL.TXT.in -DTARGET=${guide}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/KORVAL.TXT.in ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)

# The MIT licence asks that its notice go with every copy: LICENSE.TXT, with
# DOS line ends, in both ZIPs.
set(licence ${PROJECT_BINARY_DIR}/dist/LICENSE.TXT)
add_custom_command(OUTPUT ${licence}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/LICENSE -DTARGET=${licence}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)

set(dos_zip ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-dos.zip)
set(windows_zip ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-windows.zip)
add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVAL_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${dos_zip} ${windows_zip}
    COMMAND zip -q -j -X ${dos_zip} ${KORVAL_DOS_DIR}/KORVAL.COM ${guide} ${licence}
    COMMAND zip -q -j -X ${windows_zip} ${KORVAL_WINDOWS_DIR}/korval.exe ${guide} ${licence}
    COMMAND cpack --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    DEPENDS ${guide} ${licence} korval man_page korval_dos korval_windows
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Packing the DOS, Windows and Debian releases into dist/"
    VERBATIM)

# The README's pictures of the screens, made anew from a real run of
# KORVAL.COM under DOSBox.
add_custom_target(screens
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/doc/screens/make_screens.py
            --programs ${KORVAL_DOS_DIR}
    DEPENDS korval_dos
    COMMENT "Making doc/screens/*.png from KORVAL.COM under DOSBox"
    VERBATIM)
