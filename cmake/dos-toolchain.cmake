# Cross-builds KORVAL.COM for MS-DOS with the host's own GNU toolchain:
# 32-bit code for real mode (g++ -m16), no C library, linked into an ELF
# file laid out by platform/dos/com.ld, whose loaded bytes objcopy copies
# out as the .COM file.  Build it as MinSizeRel, at -Oz: GCC's sizes come
# before its speed (a constant loaded by push and pop, say), which costs
# nothing that waits on DOS and the disk as this program does.
# -mregparm=3 passes arguments in registers: every module, the string
# routines included, is built with it, as it requires.
#
# The compiler counts sizes as for 32-bit code, where real mode pays an
# operand-size prefix on nearly every instruction, so two choices are made
# for it: -flto lets it see the whole program at the link (a routine called
# once goes into its caller, code that nothing calls goes), and
# -fno-inline-small-functions keeps the small shared routines (PRINT and
# the like) calls, not copies at every call site.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "Built for size, as KORVAL.COM is released")
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE KORVAL_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

# Only the compiler's own freestanding headers (stddef.h, stdint.h); the
# string routines come from platform/freestanding (its include/string.h).
set(CMAKE_CXX_FLAGS_INIT
    "-m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -nostdinc \
-isystem ${KORVAL_GCC_INCLUDE} -fno-pic -fno-pie -fno-stack-protector \
-fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-builtin \
-ffunction-sections -fdata-sections --param=min-pagesize=0 \
-mregparm=3 -mpreferred-stack-boundary=2 -fomit-frame-pointer \
-flto -fno-inline-small-functions")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "Built for size first")

# The compiler links, so that the link-time optimisation runs; -nostdlib
# keeps out every start file and library.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> -nostdlib -static -no-pie -Wl,--build-id=none,--gc-sections,--no-warn-rwx-segments,-z,noexecstack -T ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/com.ld <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
set(CMAKE_ASM_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")
