// Name limits of the POSIX build: as long as the host's paths allow.
#ifndef KORVAL_PLATFORM_OS_LIMITS_H
#define KORVAL_PLATFORM_OS_LIMITS_H

#include <limits.h>

enum {
    OS_MEMBER_NAME_MAX = PATH_MAX - 1,           // a whole path, without its zero
    OS_PATH_MAX = OS_MEMBER_NAME_MAX - 12,       // leaves room for an 8.3 found name
    OS_TABLE_NAME_MAX = OS_MEMBER_NAME_MAX,
};

#endif
