# The rooms of the program, one CMake target each, and what each may see.
# Each build's platform/<target>/CMakeLists.txt first sets up
# korval_settings, an INTERFACE library with that target's compile options;
# every room takes it.
#
#   korval_interface   platform/os.h and names.h, and the target's os_limits.h
#                      (with what it includes itself): all the core may see,
#                      beside its own driver/korval.h
#   korval_rules       the core's pure rules (argument split, command line,
#                      member kinds), built also into the unit tests
#   korval_run         the rest of the core: driver/, repair/, screens/, its
#                      texts' blank runs packed (cmake/pack-texts.cmake)
#   korval_names       platform/common/names.cpp: the name rules of names.h
#   korval_textout     platform/common/textout.cpp: the text output
#   korval_ending      platform/common/ending.cpp: the program's end, over the
#                      layer's own steps
#   korval_layer       platform/common/layer.h, for the layers alone
#   korval_hosted      platform/hosted: DOS's names for the POSIX and Windows layers
#   korval_cmdline     platform/cmdline: the command tail, for DOS and Windows
#   korval_freestanding platform/freestanding: the C string routines of the
#                      builds without a C library
#
# tests/walls/walls_test.py checks, from the compiler's own list of the
# headers that each core source read, that the core used no other.

# A room of the core, ROOM, from SOURCES over INTERFACE: it sees its own
# driver/korval.h, the generated version header and INTERFACE, nothing else.
function(korval_core_room room interface)
    add_library(${room} OBJECT ${ARGN})
    target_include_directories(${room} PUBLIC ${PROJECT_SOURCE_DIR}/driver
                               PRIVATE ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${room} PUBLIC ${interface} PRIVATE korval_settings)
    set_target_properties(${room} PROPERTIES EXCLUDE_FROM_ALL ON)
endfunction()

# ROOM's texts stored with their blank runs packed: each source is compiled
# through cmake/pack-texts.cmake (in front of any launcher given), and
# again when that script changes.
function(korval_pack_texts room)
    set(packer ${PROJECT_SOURCE_DIR}/cmake/pack-texts.cmake)
    set(launcher ${CMAKE_COMMAND} -DKORVAL_BLANK_RUN=${KORVAL_BLANK_RUN} -P ${packer} --
                 ${CMAKE_CXX_COMPILER_LAUNCHER})
    set_target_properties(${room} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    get_target_property(sources ${room} SOURCES)
    set_property(SOURCE ${sources} APPEND PROPERTY OBJECT_DEPENDS ${packer})
endfunction()

# The interface over the os_limits.h of LIMITS (a target's name), as
# PREFIX_interface, and the rooms that read it, as PREFIX_rules, PREFIX_run,
# PREFIX_names and PREFIX_textout: the build's own (korval_*), or over
# another target's limits (the in-memory countdown takes DOS's).
function(korval_limited_rooms prefix limits)
    set(interface ${prefix}_interface)
    add_library(${interface} INTERFACE)
    target_include_directories(${interface} INTERFACE
        ${PROJECT_SOURCE_DIR}/platform ${PROJECT_SOURCE_DIR}/platform/${limits})
    korval_core_room(${prefix}_rules ${interface} ${KORVAL_RULE_SOURCES})
    korval_core_room(${prefix}_run ${interface} ${KORVAL_RUN_SOURCES})
    korval_pack_texts(${prefix}_run)
    add_library(${prefix}_names OBJECT ${PROJECT_SOURCE_DIR}/platform/common/names.cpp)
    add_library(${prefix}_textout OBJECT ${PROJECT_SOURCE_DIR}/platform/common/textout.cpp)
    add_library(${prefix}_ending OBJECT ${PROJECT_SOURCE_DIR}/platform/common/ending.cpp)
    foreach(room ${prefix}_names ${prefix}_textout ${prefix}_ending)
        target_link_libraries(${room} PUBLIC ${interface} PRIVATE korval_settings)
        set_target_properties(${room} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()
    target_link_libraries(${prefix}_textout PRIVATE korval_layer)
    target_compile_definitions(${prefix}_textout PRIVATE KORVAL_BLANK_RUN=${KORVAL_BLANK_RUN})
    target_link_libraries(${prefix}_ending PRIVATE korval_layer)
endfunction()

add_library(korval_layer INTERFACE)
target_include_directories(korval_layer INTERFACE ${PROJECT_SOURCE_DIR}/platform/common)
add_library(korval_hosted OBJECT ${PROJECT_SOURCE_DIR}/platform/hosted/dosname.cpp)
target_include_directories(korval_hosted PUBLIC ${PROJECT_SOURCE_DIR}/platform/hosted)
add_library(korval_cmdline OBJECT ${PROJECT_SOURCE_DIR}/platform/cmdline/cmdtail.cpp)
target_include_directories(korval_cmdline PUBLIC ${PROJECT_SOURCE_DIR}/platform/cmdline)
korval_limited_rooms(korval ${KORVAL_TARGET})

foreach(room korval_hosted korval_cmdline)
    target_link_libraries(${room} PUBLIC korval_interface PRIVATE korval_settings)
    set_target_properties(${room} PROPERTIES EXCLUDE_FROM_ALL ON)
endforeach()
target_link_libraries(korval_hosted PUBLIC korval_layer)

# Built so that the compiler cannot turn their loops into calls of
# themselves.
add_library(korval_freestanding OBJECT ${PROJECT_SOURCE_DIR}/platform/freestanding/strings.cpp)
target_link_libraries(korval_freestanding PRIVATE korval_settings)
target_compile_options(korval_freestanding PRIVATE ${KORVAL_FREESTANDING_OPTIONS})
set_target_properties(korval_freestanding PROPERTIES EXCLUDE_FROM_ALL ON)
