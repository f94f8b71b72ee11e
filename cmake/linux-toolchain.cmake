# Builds the POSIX program for Linux on another processor with Debian's
# cross compiler for KORVAL_LINUX_TRIPLE (aarch64-linux-gnu and the like)
# and the C library that comes with it.
set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR "${KORVAL_LINUX_TRIPLE}")
set(CMAKE_CXX_COMPILER ${KORVAL_LINUX_TRIPLE}-g++)
set(CMAKE_OBJCOPY ${KORVAL_LINUX_TRIPLE}-objcopy)
set(CMAKE_STRIP ${KORVAL_LINUX_TRIPLE}-strip)
set(CMAKE_OBJDUMP ${KORVAL_LINUX_TRIPLE}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVAL_LINUX_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The triple reaches try_compile's projects too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVAL_LINUX_TRIPLE)
