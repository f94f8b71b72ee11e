# The release: what a user downloads for each system, packed into dist/ by
# the target dist.
#   korval_VERSION_ARCH.deb        the POSIX program and its man page, for
#                                  amd64, i386, arm64 and armhf (cmake/deb.cmake)
#   korval-VERSION-linux-ARCH.tar.gz  the static program, its man page and
#                                  the licence, for amd64, i386, arm64,
#                                  armhf and armel
#   korval-VERSION-dos.zip         KORVAL.COM, the guide KORVAL.TXT and LICENSE.TXT
#   KORVAL.ZIP                     the FreeDOS package (cmake/freedos.cmake):
#                                  the same KORVAL.COM and guide
#   korval-VERSION-windows.zip     korval.exe, the same guide and licence
find_package(Python3 REQUIRED COMPONENTS Interpreter)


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

# The static Linux archives, and the Debian packages of the other
# architectures, each packed in its own build (cmake/cross-builds.cmake).
set(linux_commands "")
set(linux_builds "")
foreach(architecture ${KORVAL_LINUX_ARCHITECTURES})
    set(build ${PROJECT_BINARY_DIR}/linux-${architecture})
    set(name korval-${PROJECT_VERSION}-linux-${architecture})
    list(APPEND linux_commands COMMAND ${CMAKE_COMMAND} -DPROGRAM=${build}/korval
        -DMANUAL=${build}/korval.1 -DLICENCE=${PROJECT_SOURCE_DIR}/LICENSE
        -DSTRIP=${KORVAL_TRIPLE_${architecture}}-strip -DNAME=${name}
        -DARCHIVE=${KORVAL_DIST_DIR}/${name}.tar.gz -P ${PROJECT_SOURCE_DIR}/cmake/linux-archive.cmake)
    list(APPEND linux_builds korval_linux-${architecture})
endforeach()
foreach(architecture ${KORVAL_DEB_ARCHITECTURES})
    list(APPEND linux_commands COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/deb-${architecture}
        cpack --config CPackConfig.cmake)
    list(APPEND linux_builds korval_deb-${architecture})
endforeach()

set(dos_zip ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-dos.zip)
set(windows_zip ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-windows.zip)
add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVAL_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${dos_zip} ${windows_zip}
    COMMAND zip -q -j -X ${dos_zip} ${KORVAL_DOS_DIR}/KORVAL.COM ${guide} ${licence}
    COMMAND zip -q -j -X ${windows_zip} ${KORVAL_WINDOWS_DIR}/korval.exe ${guide} ${licence}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DVERSION=${PROJECT_VERSION}
            -DPROGRAM=${KORVAL_DOS_DIR}/KORVAL.COM -DGUIDE=${guide} -DLICENCE=${licence}
            -DPACKAGE=${KORVAL_DIST_DIR}/KORVAL.ZIP -P ${PROJECT_SOURCE_DIR}/cmake/freedos.cmake
    COMMAND cpack --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake
    ${linux_commands}
    DEPENDS ${guide} ${licence} korval man_page korval_dos korval_windows ${linux_builds}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Packing the DOS, Windows, Linux and Debian releases into dist/"
    VERBATIM)

# The README's pictures of the screens, made anew from a real run of
# KORVAL.COM under DOSBox.
add_custom_target(screens
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/doc/screens/make_screens.py
            --programs ${KORVAL_DOS_DIR}
    DEPENDS korval_dos
    COMMENT "Making doc/screens/*.png from KORVAL.COM under DOSBox"
    VERBATIM)
