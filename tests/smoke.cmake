# The smoke test of any build, in CMake script alone (no Python, no test
# framework): the version line, and a check of the bundled example family,
# which writes nothing.
#   cmake -DPROGRAM=... -DFAMILY=... -DVERSION=... -DWORK=folder -P smoke.cmake
# The output is compared in hex, CR LF line ends and all: CMake's own
# reading of text drops the CR.
function(run_korval output status)
    execute_process(COMMAND ${PROGRAM} ${ARGN} OUTPUT_FILE ${WORK}/output RESULT_VARIABLE result)
    file(READ ${WORK}/output text HEX)
    set(${output} "${text}" PARENT_SCOPE)
    set(${status} "${result}" PARENT_SCOPE)
endfunction()

function(hex_line text output)
    string(HEX "${text}" hex)
    set(${output} "${hex}0d0a" PARENT_SCOPE)
endfunction()

run_korval(version status --version)
hex_line("KORVAL ${VERSION}" expected)
if(NOT status EQUAL 0 OR NOT version STREQUAL expected)
    message(FATAL_ERROR "korval --version: status ${status}, ${version} in hex")
endif()

# The example's five members are out of step with their table: status 2,
# a line for each, and the counts.
run_korval(report status --check ${FAMILY}/CUST.*)
string(HEX "   out of step   " out_of_step)
string(REGEX MATCHALL "${out_of_step}" lines "${report}")
list(LENGTH lines members)
hex_line("   0 in step, 5 out of step, 0 empty, 0 unreadable" counts)
if(NOT status EQUAL 2 OR NOT members EQUAL 5 OR NOT report MATCHES "${counts}$")
    message(FATAL_ERROR "korval --check: status ${status}, ${report} in hex")
endif()
message(STATUS "korval ${VERSION}: the version and the example's check as expected")
