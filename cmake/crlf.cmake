# cmake -DSOURCE=... -DTARGET=... -P crlf.cmake: copies a text file with
# DOS line ends (CR LF).
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
