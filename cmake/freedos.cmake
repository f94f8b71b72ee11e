# cmake -DSOURCE_DIR= -DVERSION= -DPROGRAM= -DGUIDE= -DLICENCE= -DPACKAGE= -P freedos.cmake
# Packs KORVAL.ZIP in the layout of a FreeDOS package, every name 8.3:
#   APPINFO\KORVAL.LSM       what the package manager lists (doc/KORVAL.LSM.in)
#   BIN\KORVAL.COM           the program
#   DOC\KORVAL\KORVAL.TXT    the guide, and LICENSE.TXT
#   SOURCE\KORVAL\SOURCES.ZIP  the source of the commit, as one archive: the
#                            tree's long names cannot stand in the package
get_filename_component(staging ${PACKAGE} DIRECTORY)
set(staging ${staging}/.freedos)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging}/APPINFO ${staging}/BIN ${staging}/DOC/KORVAL ${staging}/SOURCE/KORVAL)

execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%cs HEAD
                OUTPUT_VARIABLE DATE OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "the FreeDOS package needs the git repository of ${SOURCE_DIR}")
endif()
configure_file(${SOURCE_DIR}/doc/KORVAL.LSM.in ${staging}/lsm @ONLY NEWLINE_STYLE UNIX)
file(READ ${staging}/lsm text)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${staging}/APPINFO/KORVAL.LSM "${text}")
file(REMOVE ${staging}/lsm)

configure_file(${PROGRAM} ${staging}/BIN/KORVAL.COM COPYONLY)
configure_file(${GUIDE} ${staging}/DOC/KORVAL/KORVAL.TXT COPYONLY)
configure_file(${LICENCE} ${staging}/DOC/KORVAL/LICENSE.TXT COPYONLY)
execute_process(COMMAND git -C ${SOURCE_DIR} archive --format=zip --prefix=korval-${VERSION}/
                        -o ${staging}/SOURCE/KORVAL/SOURCES.ZIP HEAD RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "git archive could not pack the source of ${SOURCE_DIR}")
endif()

file(REMOVE ${PACKAGE})
execute_process(COMMAND zip -q -9 -r -k -X ${PACKAGE} APPINFO BIN DOC SOURCE
                WORKING_DIRECTORY ${staging} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "zip could not pack ${PACKAGE}")
endif()
file(REMOVE_RECURSE ${staging})
