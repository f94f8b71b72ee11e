# The Debian package of the POSIX program, for the build's own
# architecture: the target deb makes korval_VERSION_ARCH.deb in the build
# folder, which the target dist copies into dist/.  The
# install tree goes to a staging folder, and cmake/pack.py packs it with
# dpkg-deb: the source's time on every member, root as every owner, modes
# 0755 and 0644 whatever the umask.  Depends is read off the program's own
# symbols, the same way for every architecture (dpkg-shlibdeps would need
# the target's own libc6 installed).
set(KORVAL_DIST_DIR ${PROJECT_BINARY_DIR}/dist)
message(STATUS "KORVAL: the Debian packaging, for ${KORVAL_DIST_DIR}")
include(${PROJECT_SOURCE_DIR}/cmake/epoch.cmake)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE host_architecture
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(KORVAL_DEB_ARCHITECTURE ${host_architecture} CACHE STRING "Debian architecture of the package")

# The control file, less what pack.py reads off the built package
# (Architecture, Installed-Size, Depends).
set(deb_control ${PROJECT_BINARY_DIR}/deb-control)
file(WRITE ${deb_control} "Package: korval
Version: ${PROJECT_VERSION}
Section: utils
Priority: optional
Maintainer: the KORVAL developers <korval@users.noreply.invalid>
Description: repairs the members of a Paradox table family
 KORVAL copies the match byte of a Paradox table (offset 46 of the DB file)
 into byte 0 of each of its family members: forms, reports, settings and
 validity checks that the database calls corrupt after they were copied
 from another generation of the table. It changes nothing else, asks for a
 Y/N confirmation first, and reports every file it finds.
 .
 Distributed under the MIT License.
")

set(deb_root ${PROJECT_BINARY_DIR}/deb-root)
add_custom_target(deb
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${deb_root}
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${deb_root}
            ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --strip
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pack.py deb
            ${PROJECT_BINARY_DIR}/korval_${PROJECT_VERSION}_${KORVAL_DEB_ARCHITECTURE}.deb
            "${KORVAL_SOURCE_DATE_EPOCH}" ${deb_root} ${deb_control} ${KORVAL_DEB_ARCHITECTURE}
            ${CMAKE_OBJDUMP}
    DEPENDS korval man_page changelog
    COMMENT "Packing korval_${PROJECT_VERSION}_${KORVAL_DEB_ARCHITECTURE}.deb"
    VERBATIM)
