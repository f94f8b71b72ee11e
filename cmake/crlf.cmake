# cmake -DSOURCE=... -DTARGET=... -DVERSION=... -P crlf.cmake: copies a
# text file with DOS line ends (CR LF), with the version in place of
# @PROJECT_VERSION@.
file(READ ${SOURCE} text)
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
