# The release: what a user downloads for each system, packed into the
# build's dist/ (KORVAL_DIST_DIR, build/release/dist/ for the preset) by the
# target dist; what goes into them is made first in dist-parts/.
#   korval_VERSION_ARCH.deb        the POSIX program and its man page, for
#                                  amd64, i386, arm64 and armhf (cmake/deb.cmake,
#                                  one build each)
#   korval-VERSION-linux-ARCH.tar.gz  the static program (on musl), its man
#                                  page, the licence and musl's, for amd64,
#                                  i386, arm64, armhf and armel
#   korval-VERSION-dos.zip         KORVAL.COM, the guide KORVAL.TXT and LICENSE.TXT
#   korval-VERSION-dos/            the same three as plain files, for a DOS
#                                  without UNZIP
#   KORVAL.ZIP                     the FreeDOS package: the same KORVAL.COM
#                                  and guide, the LSM and the source archive
#   korval-VERSION-windows.zip     korval.exe, the same guide and licence
#   korval-VERSION-src.tar.gz      the source of the commit, with its time
#   SHA256SUMS                     the checksum of each file beside it
find_package(Python3 REQUIRED COMPONENTS Interpreter)


# The guide with DOS line ends, for both ZIP files.
set(guide ${PROJECT_BINARY_DIR}/dist-parts/KORVAL.TXT)
add_custom_command(OUTPUT ${guide}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/doc/KORVAL.TXT.in -DTARGET=${guide}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/KORVAL.TXT.in ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)

# The MIT licence asks that its notice go with every copy: LICENSE.TXT, with
# DOS line ends, in both ZIPs.
set(licence ${PROJECT_BINARY_DIR}/dist-parts/LICENSE.TXT)
add_custom_command(OUTPUT ${licence}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/LICENSE -DTARGET=${licence}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake)

# Every file is packed by cmake/pack.py, with the source's time
# (cmake/epoch.cmake, through cmake/deb.cmake), so that two builds of one
# commit give the same bytes.
set(pack ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/pack.py)
set(epoch "${KORVAL_SOURCE_DATE_EPOCH}")

# The source archive, which rebuilds all of it, and which the FreeDOS
# package carries too.
set(source_archive ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-src.tar.gz)

# The static Linux archives, and the Debian packages of the other
# architectures, each packed in its own build (cmake/cross-builds.cmake).
# Each static program holds musl, whose licence asks that its notice go
# with it: Debian's copyright file of musl-dev, and a line that names the
# C library and its version, C-LIBRARY.
set(musl_notice /usr/share/doc/musl-dev/copyright)
set(linux_commands "")
set(linux_builds "")
foreach(architecture ${KORVAL_LINUX_ARCHITECTURES})
    set(build ${PROJECT_BINARY_DIR}/linux-${architecture})
    set(name korval-${PROJECT_VERSION}-linux-${architecture})
    execute_process(COMMAND dpkg-query -W -f=\${Version} musl-dev:${architecture}
                    OUTPUT_VARIABLE package_version RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "KORVAL: no musl-dev:${architecture} for the static ${architecture} program")
    endif()
    string(REGEX REPLACE "^[0-9]+:|-[^-]*$" "" musl_version "${package_version}")
    set(library_line ${PROJECT_BINARY_DIR}/dist-parts/C-LIBRARY-${architecture})
    file(WRITE ${library_line} "korval is linked statically with musl ${musl_version} \
(Debian's musl-dev ${package_version}); its copyright notice is in COPYRIGHT.musl.\n")
    list(APPEND linux_commands
        COMMAND ${KORVAL_TRIPLE_${architecture}}-strip -o ${build}/korval.stripped ${build}/korval
        COMMAND ${pack} tar ${KORVAL_DIST_DIR}/${name}.tar.gz ${epoch}
                ${name}/korval=${build}/korval.stripped ${name}/korval.1=${build}/korval.1
                ${name}/LICENSE=${PROJECT_SOURCE_DIR}/LICENSE
                ${name}/COPYRIGHT.musl=${musl_notice} ${name}/C-LIBRARY=${library_line})
    list(APPEND linux_builds korval_linux-${architecture})
endforeach()
foreach(architecture ${KORVAL_DEB_ARCHITECTURES})
    set(build ${PROJECT_BINARY_DIR}/deb-${architecture})
    list(APPEND linux_commands
        COMMAND ${CMAKE_COMMAND} --build ${build} --target deb
        COMMAND ${CMAKE_COMMAND} -E copy ${build}/korval_${PROJECT_VERSION}_${architecture}.deb
                ${KORVAL_DIST_DIR})
    list(APPEND linux_builds korval_deb-${architecture})
endforeach()

# The FreeDOS package's metadata, with DOS line ends and the source's date:
# made anew by every dist, as the source's time changes with each commit.
set(lsm ${PROJECT_BINARY_DIR}/dist-parts/KORVAL.LSM)
# Its source, as FreeDOS packages carry it: the source archive's files as a ZIP.
set(freedos_sources ${PROJECT_BINARY_DIR}/dist-parts/SOURCES.ZIP)

add_custom_target(dist
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${KORVAL_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVAL_DIST_DIR} ${PROJECT_BINARY_DIR}/dist-parts
    COMMAND ${pack} source ${source_archive} ${epoch} ${PROJECT_SOURCE_DIR} korval-${PROJECT_VERSION}
    COMMAND ${pack} source-zip ${freedos_sources} ${epoch} ${PROJECT_SOURCE_DIR}
            korval-${PROJECT_VERSION}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/doc/KORVAL.LSM.in -DTARGET=${lsm}
            -DVERSION=${PROJECT_VERSION} -DEPOCH=${epoch} -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    COMMAND ${pack} zip ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-dos.zip ${epoch}
            KORVAL.COM=${KORVAL_DOS_DIR}/KORVAL.COM KORVAL.TXT=${guide} LICENSE.TXT=${licence}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-dos
    COMMAND ${CMAKE_COMMAND} -E copy ${KORVAL_DOS_DIR}/KORVAL.COM ${guide} ${licence}
            ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-dos
    COMMAND ${pack} zip ${KORVAL_DIST_DIR}/korval-${PROJECT_VERSION}-windows.zip ${epoch}
            korval.exe=${KORVAL_WINDOWS_DIR}/korval.exe KORVAL.TXT=${guide} LICENSE.TXT=${licence}
    # The FreeDOS package: APPINFO, BIN, DOC\KORVAL and SOURCE\KORVAL, every
    # name 8.3 (the tree's long names stand only inside its source archive).
    COMMAND ${pack} zip ${KORVAL_DIST_DIR}/KORVAL.ZIP ${epoch}
            APPINFO/KORVAL.LSM=${lsm} BIN/KORVAL.COM=${KORVAL_DOS_DIR}/KORVAL.COM
            DOC/KORVAL/KORVAL.TXT=${guide} DOC/KORVAL/LICENSE.TXT=${licence}
            SOURCE/KORVAL/SOURCES.ZIP=${freedos_sources}
    COMMAND ${CMAKE_COMMAND} -E copy
            ${PROJECT_BINARY_DIR}/korval_${PROJECT_VERSION}_${KORVAL_DEB_ARCHITECTURE}.deb
            ${KORVAL_DIST_DIR}
    ${linux_commands}
    COMMAND ${pack} sums ${KORVAL_DIST_DIR}
    DEPENDS ${guide} ${licence} deb korval_dos korval_windows ${linux_builds}
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Packing the DOS, Windows, Linux and Debian releases and the source into ${KORVAL_DIST_DIR}"
    VERBATIM)

# The README's pictures of the screens, made anew from a real run of
# KORVAL.COM under DOSBox.
add_custom_target(screens
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/doc/screens/make_screens.py
            --programs ${KORVAL_DOS_DIR}
    DEPENDS korval_dos
    COMMENT "Making doc/screens/*.png from KORVAL.COM under DOSBox"
    VERBATIM)
