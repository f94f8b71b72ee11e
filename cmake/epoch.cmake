# KORVAL_SOURCE_DATE_EPOCH: the time every release file carries, in seconds
# since 1970.  SOURCE_DATE_EPOCH when it is set; else the last commit's time,
# from git in a clone, or from the SOURCE_DATE_EPOCH file that a source
# archive (korval-VERSION-src.tar.gz) carries in place of git.  Empty
# when none of them is there: the release's packers then refuse to pack.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(KORVAL_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
elseif(EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE KORVAL_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "git could not give the last commit's time")
    endif()
    # A new commit or checkout configures the build again, for its time.
    if(EXISTS ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${PROJECT_SOURCE_DIR}/.git/logs/HEAD)
    endif()
elseif(EXISTS ${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH)
    file(STRINGS ${PROJECT_SOURCE_DIR}/SOURCE_DATE_EPOCH KORVAL_SOURCE_DATE_EPOCH LIMIT_COUNT 1)
else()
    set(KORVAL_SOURCE_DATE_EPOCH "")
endif()
message(STATUS "KORVAL: the release files' time, '${KORVAL_SOURCE_DATE_EPOCH}'")
if(NOT KORVAL_SOURCE_DATE_EPOCH MATCHES "^([0-9]+)?$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${KORVAL_SOURCE_DATE_EPOCH}', not a number of seconds")
endif()
