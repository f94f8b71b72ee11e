# cmake -DSOURCE=... -DTARGET=... -DVERSION=... [-DEPOCH=...] -P crlf.cmake:
# copies a text file with DOS line ends (CR LF), with the version in place
# of @PROJECT_VERSION@ and the date of EPOCH (seconds since 1970, UTC) in
# place of @DATE@.
file(READ ${SOURCE} text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
if(DEFINED EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} ${EPOCH})   # string(TIMESTAMP) takes its time from it
    string(TIMESTAMP date "%Y-%m-%d" UTC)
    string(REPLACE "@DATE@" "${date}" text "${text}")
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
