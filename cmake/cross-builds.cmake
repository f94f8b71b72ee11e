# Builds the other programs beside the host program, from the same
# sources, each through its own toolchain file: the DOS and Windows
# programs (as the presets dos and windows do on their own), the static
# Linux program for each of five processors, and the dynamic one for the
# Debian packages of three more architectures.
include(ExternalProject)

function(korval_cross_build name target toolchain build_type)
    ExternalProject_Add(korval_${name}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
        CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
                   -DKORVAL_TARGET=${target} -DCMAKE_BUILD_TYPE=${build_type} -DBUILD_TESTING=OFF
                   -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
                   ${ARGN}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
endfunction()

korval_cross_build(dos dos dos-toolchain.cmake MinSizeRel)
korval_cross_build(windows windows windows-toolchain.cmake Release)
set(KORVAL_DOS_DIR ${PROJECT_BINARY_DIR}/dos)
set(KORVAL_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)

# Linux on each processor, by Debian's architecture names: the triple of
# Debian's cross compiler for it.  armel is ARMv5TE and later (the oldest
# Raspberry Pi and the Zero), armhf ARMv7 and later.
set(KORVAL_LINUX_ARCHITECTURES amd64 i386 arm64 armhf armel)
set(KORVAL_TRIPLE_amd64 x86_64-linux-gnu)
set(KORVAL_TRIPLE_i386 i686-linux-gnu)
set(KORVAL_TRIPLE_arm64 aarch64-linux-gnu)
set(KORVAL_TRIPLE_armhf arm-linux-gnueabihf)
set(KORVAL_TRIPLE_armel arm-linux-gnueabi)
# The emulator each runs under in the tests, on the oldest processor its
# build is for (none on the machine's own): Debian's i386 is the i686 (a
# Pentium II has all it needs), armel ARMv5TE (the ARM926), armhf ARMv7 (the
# Cortex-A7), arm64 ARMv8 (the Cortex-A53).
set(KORVAL_QEMU_amd64 "")
set(KORVAL_QEMU_i386 "qemu-i386 -cpu pentium2")
set(KORVAL_QEMU_arm64 "qemu-aarch64 -cpu cortex-a53")
set(KORVAL_QEMU_armhf "qemu-arm -cpu cortex-a7")
set(KORVAL_QEMU_armel "qemu-arm -cpu arm926")
# The Debian packages besides the host's own (amd64): the dynamic program.
set(KORVAL_DEB_ARCHITECTURES i386 arm64 armhf)

function(korval_linux_build name architecture static)
    if(static)
        set(packaging OFF)
    else()
        set(packaging ON)   # its Debian package
    endif()
    korval_cross_build(${name} posix linux-toolchain.cmake Release
        -DKORVAL_LINUX_TRIPLE=${KORVAL_TRIPLE_${architecture}} -DKORVAL_STATIC=${static}
        -DKORVAL_PACKAGING=${packaging}
        -DKORVAL_DEB_ARCHITECTURE=${architecture} -DCMAKE_INSTALL_PREFIX=/usr
        -DCMAKE_EXE_LINKER_FLAGS=-static-libgcc)
endfunction()
foreach(architecture ${KORVAL_LINUX_ARCHITECTURES})
    korval_linux_build(linux-${architecture} ${architecture} ON)
endforeach()
foreach(architecture ${KORVAL_DEB_ARCHITECTURES})
    korval_linux_build(deb-${architecture} ${architecture} OFF)
endforeach()
