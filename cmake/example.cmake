# cmake -DPROGRAM=... -DFAMILY=... -DCOPY=... -P example.cmake: runs KORVAL
# on the terminal over a fresh copy of the example family, then says what
# became of the copy: stamped, and how to see the stamp; or untouched,
# after an answer that was not Y.
file(REMOVE_RECURSE ${COPY})
file(COPY ${FAMILY}/ DESTINATION ${COPY})
execute_process(COMMAND ${PROGRAM} CUST.* WORKING_DIRECTORY ${COPY} RESULT_VARIABLE status)
message("")   # after the prompt, which has no line end
file(GLOB members RELATIVE ${FAMILY} ${FAMILY}/*)
set(changed "")
foreach(member ${members})
    file(SHA256 ${FAMILY}/${member} before)
    file(SHA256 ${COPY}/${member} after)
    if(NOT before STREQUAL after)
        list(APPEND changed ${member})
    endif()
endforeach()
if(changed)
    list(JOIN changed " " changed)
    message("KORVAL ended with status ${status} and stamped ${changed}.")
    message("The stamped copy is in ${COPY} (example/family is unchanged).")
    message("See the stamp with: ${PROGRAM} --check '${COPY}/CUST.*'")
else()
    message("KORVAL ended with status ${status} and stamped nothing; "
            "the copy in ${COPY} is as example/family.")
endif()
