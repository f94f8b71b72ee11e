# Cross-builds korval.exe for the Windows console with MinGW-w64: one 32-bit
# (i686) program for every Windows from XP SP3 on, with no C or C++
# runtime (platform/windows/CMakeLists.txt says how it is linked).  Built
# for size (-Os), as KORVAL.COM is: the program waits on the disk and the
# console, never on its own code, and -O3's copies of the search's
# routines cost a third of the file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "As korval.exe is released")
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mtune=generic")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
