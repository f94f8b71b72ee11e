# cmake -P cmake/need-cmake.cmake: silent on a CMake that takes the
# presets; on an older one it names the route that works there, the plain
# build (CMake 3.18 or later, no preset), as commands to paste, and ends
# with a failure, so that the quick start's && chain stops before
# "cmake --preset" fails with a message that names no version (3.18 takes
# --preset for a source folder, 3.19 to 3.24 refuse the presets' version 6).
# Written for any CMake: nothing newer than if(VERSION_LESS) and message().
# The README prints the same commands.
# (KORVAL_CMAKE_VERSION stands in for CMake's own version in its test.)
if(NOT DEFINED KORVAL_CMAKE_VERSION)
    set(KORVAL_CMAKE_VERSION ${CMAKE_VERSION})
endif()
if(KORVAL_CMAKE_VERSION VERSION_LESS 3.25)
    # A plain message() is printed as written, not wrapped as an error is.
    message("
KORVAL's presets need CMake 3.25 or later; this is CMake ${KORVAL_CMAKE_VERSION}.
This CMake builds KORVAL without them: in this folder, these commands
build it, run it on a copy of the example family and install it in
/usr/local (as root, leave out sudo):

    cmake -S . -B build &&
    cmake --build build --target example &&
    sudo cmake --install build

The README's other commands, the uninstall among them, hold for this
build with build in place of build/posix.
")
    message(FATAL_ERROR "KORVAL needs CMake 3.25 or later, not ${KORVAL_CMAKE_VERSION}, for its presets: the commands above build it without them.")
endif()
