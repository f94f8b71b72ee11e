# The Debian package of the POSIX program (CPack's DEB generator), for the
# build's own architecture: dist/korval_VERSION_ARCH.deb.
set(KORVAL_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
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
# The architecture, and the C library at the version the program's symbols
# need, read off the built program when it is packed (deb-depends.cmake).
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KORVAL_DEB_ARCHITECTURE ${host_architecture} CACHE STRING "Debian architecture of the package")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KORVAL_DEB_ARCHITECTURE})
set(CPACK_KORVAL_PROGRAM ${PROJECT_BINARY_DIR}/korval)
set(CPACK_KORVAL_OBJDUMP ${CMAKE_OBJDUMP})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/deb-depends.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${KORVAL_DIST_DIR})
set(CPACK_PACKAGE_FILE_NAME korval_${PROJECT_VERSION}_${KORVAL_DEB_ARCHITECTURE})
include(CPack)
