# What the host (POSIX) build adds around its program: the installed files,
# the example run, the DOS and Windows programs beside it, the release
# packages, the tests and the fuzz targets.

# The Debian packaging (Python 3, dpkg, and git or SOURCE_DATE_EPOCH for the
# commit's time) loads only where it is asked for: the release and the
# builds around it.  A plain build needs a C++ compiler, CMake and make.
option(KORVAL_CROSS_BUILDS "Also build the DOS and Windows programs, and test them" OFF)
option(KORVAL_PACKAGING "The Debian package target, deb (needs Python 3 and dpkg)" OFF)
option(KORVAL_FULL_TESTS "The whole test suite (needs GoogleTest and Python 3); else the smoke test alone" OFF)

include(GNUInstallDirs)
install(TARGETS korval RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The man page; with the Debian packaging, it and the changelog are
# installed compressed as Debian has them (gzip), else the page as it is.
configure_file(${PROJECT_SOURCE_DIR}/doc/korval.1.in ${PROJECT_BINARY_DIR}/korval.1 @ONLY)
if(KORVAL_PACKAGING OR KORVAL_CROSS_BUILDS)
    add_custom_command(OUTPUT korval.1.gz
        COMMAND gzip -9 -n -c korval.1 > korval.1.gz
        DEPENDS ${PROJECT_BINARY_DIR}/korval.1 VERBATIM)
    add_custom_target(man_page ALL DEPENDS korval.1.gz)
    install(FILES ${PROJECT_BINARY_DIR}/korval.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    add_custom_command(OUTPUT changelog.gz
        COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/doc/changelog > changelog.gz
        DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog VERBATIM)
    add_custom_target(changelog ALL DEPENDS changelog.gz)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
    install(FILES ${PROJECT_BINARY_DIR}/korval.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
# The copyright file in Debian's machine-readable form, its licence text
# that of LICENSE (the MIT License, which Debian calls Expat) after its
# title and copyright line, each line indented and each empty one a period.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\nCopyright [^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " KORVAL_LICENCE_TEXT " ${licence}")
configure_file(${PROJECT_SOURCE_DIR}/doc/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(KORVAL_PACKAGING OR KORVAL_CROSS_BUILDS)
    install(FILES ${PROJECT_SOURCE_DIR}/doc/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME korval)
endif()

# The list of installed files, which cmake --install rewrites, made by the
# build as the user who builds: so that "sudo cmake --install" leaves no
# file of root's in the build folder.  "xargs rm < install_manifest.txt"
# takes the installed files away again.
set(install_manifest ${PROJECT_BINARY_DIR}/install_manifest.txt)
add_custom_command(OUTPUT ${install_manifest}
    COMMAND ${CMAKE_COMMAND} -E touch ${install_manifest} VERBATIM)
add_custom_target(install_manifest ALL DEPENDS ${install_manifest})

# Runs KORVAL on a fresh copy of the bundled example family, then says
# what became of the copy (cmake/example.cmake).
add_custom_target(example
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:korval>
            -DFAMILY=${PROJECT_SOURCE_DIR}/example/family -DCOPY=${PROJECT_BINARY_DIR}/example
            -P ${PROJECT_SOURCE_DIR}/cmake/example.cmake
    DEPENDS korval install_manifest
    USES_TERMINAL
    VERBATIM)

if(KORVAL_PACKAGING OR KORVAL_CROSS_BUILDS)
    include(${PROJECT_SOURCE_DIR}/cmake/deb.cmake)
endif()
if(KORVAL_CROSS_BUILDS)
    include(${PROJECT_SOURCE_DIR}/cmake/cross-builds.cmake)
    include(${PROJECT_SOURCE_DIR}/cmake/dist.cmake)
endif()

if(BUILD_TESTING)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tests ${PROJECT_BINARY_DIR}/tests)
    add_subdirectory(${PROJECT_SOURCE_DIR}/bench ${PROJECT_BINARY_DIR}/bench)
endif()

option(KORVAL_FUZZ "Build the libFuzzer targets (clang)" OFF)
if(KORVAL_FUZZ)
    add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
