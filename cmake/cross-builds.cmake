# Builds the other programs beside the host program, from the same
# sources, each through its own toolchain file: the DOS and Windows
# programs (as the presets dos and windows do on their own), the static
# Linux program for each of five processors, and (with KORVAL_PACKAGING)
# the dynamic one for the Debian packages of three more architectures.
include(ExternalProject)

function(korval_cross_build name target)
    ExternalProject_Add(korval_${name}
        SOURCE_DIR ${PROJECT_SOURCE_DIR}
        BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
        CMAKE_ARGS -DKORVAL_TARGET=${target}
                   -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
                   ${ARGN}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
endfunction()

# The DOS and Windows programs with the test programs that their tests run
# (the DOS helpers, the countdown build of korval.exe); their toolchains
# and build types are their targets' own.
korval_cross_build(dos dos -DBUILD_TESTING=ON)
korval_cross_build(windows windows -DBUILD_TESTING=ON)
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
# The triple of Debian's musl for each (musl-dev of that architecture), which
# the static programs are linked with.
set(KORVAL_MUSL_amd64 x86_64-linux-musl)
set(KORVAL_MUSL_i386 i386-linux-musl)
set(KORVAL_MUSL_arm64 aarch64-linux-musl)
set(KORVAL_MUSL_armhf arm-linux-musleabihf)
set(KORVAL_MUSL_armel arm-linux-musleabi)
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

# The static program on musl, or the dynamic one on the GNU C library with
# its Debian package.
function(korval_linux_build name architecture static)
    if(static)
        # Built for size, as the DOS program is: at most 72 KiB stripped.
        set(toolchain musl-toolchain.cmake)
        set(build_type MinSizeRel)
        set(library -DKORVAL_MUSL_TRIPLE=${KORVAL_MUSL_${architecture}} -DKORVAL_PACKAGING=OFF)
    else()
        set(toolchain linux-toolchain.cmake)
        set(build_type Release)
        # The package's architecture: only the packaging reads it.
        set(library -DKORVAL_PACKAGING=ON -DCMAKE_EXE_LINKER_FLAGS=-static-libgcc
                    -DKORVAL_DEB_ARCHITECTURE=${architecture})
    endif()
    korval_cross_build(${name} posix
        -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/${toolchain}
        -DCMAKE_BUILD_TYPE=${build_type} -DBUILD_TESTING=OFF
        -DKORVAL_LINUX_TRIPLE=${KORVAL_TRIPLE_${architecture}} -DKORVAL_STATIC=${static} ${library}
        -DCMAKE_INSTALL_PREFIX=/usr)
endfunction()
foreach(architecture ${KORVAL_LINUX_ARCHITECTURES})
    korval_linux_build(linux-${architecture} ${architecture} ON)
endforeach()
if(KORVAL_PACKAGING)
    foreach(architecture ${KORVAL_DEB_ARCHITECTURES})
        korval_linux_build(deb-${architecture} ${architecture} OFF)
    endforeach()
endif()
