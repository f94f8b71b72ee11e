// Name limits of the Windows build: as long as Windows's extended paths
// allow, in UTF-8 bytes.
#ifndef KORVAL_PLATFORM_OS_LIMITS_H
#define KORVAL_PLATFORM_OS_LIMITS_H

enum {
    OS_MEMBER_NAME_MAX = 32767 - 1,
    OS_PATH_MAX = OS_MEMBER_NAME_MAX - 12,   // leaves room for an 8.3 found name
    OS_TABLE_NAME_MAX = OS_MEMBER_NAME_MAX,
};

#endif
