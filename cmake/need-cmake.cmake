# cmake -P cmake/need-cmake.cmake: ends with one line and a failure when
# this CMake is older than the presets need, before "cmake --preset" fails
# on them with a message that names no version (3.18 takes --preset for a
# source folder, 3.19 to 3.24 refuse the presets' version 6).  Written for
# any CMake: nothing newer than if(VERSION_LESS) and message().
# (KORVAL_CMAKE_VERSION stands in for CMake's own version in its test.)
if(NOT DEFINED KORVAL_CMAKE_VERSION)
    set(KORVAL_CMAKE_VERSION ${CMAKE_VERSION})
endif()
if(KORVAL_CMAKE_VERSION VERSION_LESS 3.25)
    message(FATAL_ERROR "KORVAL needs CMake 3.25 or later, not ${KORVAL_CMAKE_VERSION}: see the README.")
endif()
