# Compiles one source of the core's run (driver/, repair/, screens/) with
# its texts packed: in every string literal, each run of three or more
# blanks becomes one byte, KORVAL_BLANK_RUN plus the run's length, which
# the text output (platform/common/textout.cpp) writes out as the blanks
# again.  The sources keep their texts as they are printed; the room's
# compiler launcher (cmake/rooms.cmake) runs this script before the
# compile command that CMake made:
#
#   cmake -DKORVAL_BLANK_RUN=128 -P pack-texts.cmake -- COMPILER ARGS... -o OBJECT -c SOURCE
#
# The source is preprocessed first with the compile's own flags (so the
# texts of the headers it reads and of their macros are packed too, and
# the dependency file is written there); the packed output, OBJECT.ii, is
# then compiled.
cmake_minimum_required(VERSION 3.25)

# The command after "--".
set(command "")
set(after_dashes OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(after_dashes)
        list(APPEND command "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(after_dashes ON)
    endif()
endforeach()
if(NOT DEFINED KORVAL_BLANK_RUN OR NOT command)
    message(FATAL_ERROR "Usage: cmake -DKORVAL_BLANK_RUN=N -P pack-texts.cmake -- COMPILER ARGS... -o OBJECT -c SOURCE")
endif()

# The object and the source, and the compile's other arguments: those of
# the preprocessing (dependency options included) and those of the compile
# of its output (without them, nor the preprocessor's own: the include
# folders and definitions, which clang takes for unused there).
set(object "")
set(source "")
set(preprocess "")
set(compile "")
set(next "")
foreach(argument IN LISTS command)
    if(next STREQUAL "object")
        set(object "${argument}")
    elseif(next STREQUAL "source")
        set(source "${argument}")
    elseif(next STREQUAL "preprocessor")
        list(APPEND preprocess "${argument}")
    elseif(argument STREQUAL "-o")
        set(next "object")
        continue()
    elseif(argument STREQUAL "-c")
        set(next "source")
        continue()
    elseif(argument MATCHES "^(-M[TFQ]|-[IDU]|-isystem|-iquote|-idirafter|-include|-imacros)$")
        list(APPEND preprocess "${argument}")
        set(next "preprocessor")
        continue()
    elseif(argument MATCHES "^(-M|-[IDU].|-isystem.|-iquote.|-idirafter.)")
        list(APPEND preprocess "${argument}")
    else()
        list(APPEND preprocess "${argument}")
        list(APPEND compile "${argument}")
    endif()
    set(next "")
endforeach()
if(object STREQUAL "" OR source STREQUAL "")
    message(FATAL_ERROR "KORVAL: pack-texts.cmake needs a compile command with -o OBJECT and -c SOURCE: ${command}")
endif()
set(preprocessed "${object}.ii")

execute_process(COMMAND ${preprocess} -E "${source}" -o "${preprocessed}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "KORVAL: the preprocessing of ${source} failed")
endif()

# Packs the blank runs of LITERAL (a string literal as written, quotes and
# escapes included) into OUT, each as the octal escape of its byte (three
# digits, so that no digit after it joins it); a run longer than the byte
# holds becomes several.
function(pack_literal literal out)
    math(EXPR longest "255 - ${KORVAL_BLANK_RUN}")
    set(packed "")
    while(literal MATCHES "   +")
        set(run "${CMAKE_MATCH_0}")
        string(FIND "${literal}" "${run}" at)
        string(LENGTH "${run}" length)
        if(length GREATER longest)
            set(length ${longest})
        endif()
        math(EXPR byte "${KORVAL_BLANK_RUN} + ${length}" OUTPUT_FORMAT DECIMAL)
        math(EXPR digit1 "${byte} / 64")
        math(EXPR digit2 "${byte} / 8 % 8")
        math(EXPR digit3 "${byte} % 8")
        string(SUBSTRING "${literal}" 0 ${at} before)
        math(EXPR after "${at} + ${length}")
        string(SUBSTRING "${literal}" ${after} -1 literal)
        string(APPEND packed "${before}\\${digit1}${digit2}${digit3}")
    endwhile()
    set(${out} "${packed}${literal}" PARENT_SCOPE)
endfunction()

# The texts are ASCII, so that the bytes from 80h on are free for the runs
# (KORVAL_BLANK_RUN is one of them): a literal that holds one, written out
# or as a hexadecimal or octal escape, is refused.
string(ASCII 128 first_high)
string(ASCII 255 last_high)
set(high_byte "[${first_high}-${last_high}]|\\\\(x0*[89a-fA-F][0-9a-fA-F]|[23][0-7][0-7])")

file(READ "${preprocessed}" rest)
set(packed "")
set(changed OFF)
# Each string or character literal in turn, and what stands between them.
# The preprocessor's own lines (line markers, pragmas), the only place
# where a "#" stands outside a literal, are kept as they are: their
# literals are file names, which may hold any byte and must not change.
while(rest MATCHES "^([^\"'#]*)([\"'#])")
    set(quote "${CMAKE_MATCH_2}")
    string(APPEND packed "${CMAKE_MATCH_1}")
    string(LENGTH "${CMAKE_MATCH_1}" skipped)
    string(SUBSTRING "${rest}" ${skipped} -1 rest)
    if(quote STREQUAL "#")
        string(REGEX MATCH "^#[^\n]*" directive "${rest}")
        string(APPEND packed "${directive}")
        string(LENGTH "${directive}" length)
        string(SUBSTRING "${rest}" ${length} -1 rest)
        continue()
    elseif(quote STREQUAL "'")
        if(NOT rest MATCHES "^'([^'\\\\\n]|\\\\.)*'")
            message(FATAL_ERROR "KORVAL: an unended character literal in ${preprocessed}")
        endif()
        set(literal "${CMAKE_MATCH_0}")
    else()
        if(NOT rest MATCHES "^\"([^\"\\\\\n]|\\\\.)*\"")
            message(FATAL_ERROR "KORVAL: an unended string literal in ${preprocessed}")
        endif()
        set(literal "${CMAKE_MATCH_0}")
        if(literal MATCHES "${high_byte}")
            message(FATAL_ERROR "KORVAL: ${source}: the text ${literal} holds a byte of 80h or more, "
                                "which the text output would take for a run of blanks")
        endif()
    endif()
    string(LENGTH "${literal}" length)
    string(SUBSTRING "${rest}" ${length} -1 rest)
    if(quote STREQUAL "\"" AND literal MATCHES "   ")
        pack_literal("${literal}" literal)
        set(changed ON)
    endif()
    string(APPEND packed "${literal}")
endwhile()
string(APPEND packed "${rest}")
if(changed)
    file(WRITE "${preprocessed}" "${packed}")
endif()

execute_process(COMMAND ${compile} -c "${preprocessed}" -o "${object}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "KORVAL: the compile of ${source} failed")
endif()
