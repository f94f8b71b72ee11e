# cmake -DPROGRAM= -DMANUAL= -DLICENCE= -DSTRIP= -DNAME= -DARCHIVE= -P linux-archive.cmake
# Packs the static program (stripped), its man page and the licence into
# ARCHIVE, a gzip'd tar file whose one folder is NAME.
get_filename_component(staging ${ARCHIVE} DIRECTORY)
set(staging ${staging}/.staging/${NAME})
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging})
execute_process(COMMAND ${STRIP} -o ${staging}/korval ${PROGRAM} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${STRIP} could not strip ${PROGRAM}")
endif()
file(COPY ${MANUAL} DESTINATION ${staging})
configure_file(${LICENCE} ${staging}/LICENSE COPYONLY)
get_filename_component(parent ${staging} DIRECTORY)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${ARCHIVE} ${NAME}
                WORKING_DIRECTORY ${parent} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not pack ${ARCHIVE}")
endif()
file(REMOVE_RECURSE ${parent})
