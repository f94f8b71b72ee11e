# Builds the static POSIX program for Linux against musl, the C library
# that static tools are normally linked with: Debian's GNU cross compiler
# for KORVAL_LINUX_TRIPLE (as linux-toolchain.cmake sets it) with Debian's
# musl-dev of the same architecture, whose headers and libraries are in
# /usr/include/KORVAL_MUSL_TRIPLE and /usr/lib/KORVAL_MUSL_TRIPLE.
include(${CMAKE_CURRENT_LIST_DIR}/linux-toolchain.cmake)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVAL_MUSL_TRIPLE)

set(KORVAL_MUSL_INCLUDE /usr/include/${KORVAL_MUSL_TRIPLE})
set(KORVAL_MUSL_LIB /usr/lib/${KORVAL_MUSL_TRIPLE})
if(NOT EXISTS ${KORVAL_MUSL_LIB}/libc.a)
    message(FATAL_ERROR "KORVAL: no musl in ${KORVAL_MUSL_LIB} (Debian's musl-dev for this architecture)")
endif()

# musl brings no kernel headers; the console's tone needs <linux/kd.h>.
# They are the GNU cross compiler's (linux-libc-dev), given alone through
# a folder of links, so that no header of the GNU C library can stand in
# for one that musl lacks.
if(EXISTS /usr/${KORVAL_LINUX_TRIPLE}/include/asm)
    set(kernel_from /usr/${KORVAL_LINUX_TRIPLE}/include)
    set(kernel_asm ${kernel_from}/asm)
else()   # the machine's own architecture
    set(kernel_from /usr/include)
    set(kernel_asm /usr/include/${KORVAL_LINUX_TRIPLE}/asm)
endif()
set(KORVAL_KERNEL_HEADERS ${CMAKE_BINARY_DIR}/kernel-headers)
file(MAKE_DIRECTORY ${KORVAL_KERNEL_HEADERS})
file(CREATE_LINK ${kernel_from}/linux ${KORVAL_KERNEL_HEADERS}/linux SYMBOLIC)
file(CREATE_LINK ${kernel_from}/asm-generic ${KORVAL_KERNEL_HEADERS}/asm-generic SYMBOLIC)
file(CREATE_LINK ${kernel_asm} ${KORVAL_KERNEL_HEADERS}/asm SYMBOLIC)

# The compiler driver's specs: Debian's musl-gcc.specs (musl's headers,
# start files and library folder in place of the GNU C library's), and
# ours after it, which add the kernel headers and -static-pie: musl's
# rcrt1.o, which relocates the program itself, and a link with no dynamic
# loader.
configure_file(${CMAKE_CURRENT_LIST_DIR}/musl.specs.in ${CMAKE_BINARY_DIR}/musl.specs @ONLY)
set(specs "-specs=${KORVAL_MUSL_LIB}/musl-gcc.specs -specs=${CMAKE_BINARY_DIR}/musl.specs")
# No unwind tables: the program throws no exception (it is built without
# them) and is shipped stripped, and the tables would take a page more of
# the 64 KiB that the program keeps to.
set(CMAKE_CXX_FLAGS_INIT "${specs} -fno-asynchronous-unwind-tables -fno-unwind-tables")
# Debian's C++ library is built for the GNU C library, so nothing here is
# linked with it: the C library and the compiler's own library alone, as
# KORVAL's program is anyway.
# (The compiler's flags, with the specs, go to every link too.)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-nodefaultlibs")
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT "-Wl,--start-group -lc -lgcc -lgcc_eh -Wl,--end-group")

# musl's start-up of a static program relocates it but makes no part of it
# read-only afterwards (it calls no mprotect): no RELRO segment, which could
# only mislead a reader of the program's headers.
set(KORVAL_STATIC_WITHOUT_RELRO ON)
