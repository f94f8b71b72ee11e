// Name limits and command-line spellings of the Windows build: names as
// long as Windows's extended paths allow, in UTF-8 bytes; DOS's separators
// and switches.
#ifndef KORVAL_PLATFORM_WINDOWS_OS_LIMITS_H
#define KORVAL_PLATFORM_WINDOWS_OS_LIMITS_H

enum {
    OS_MEMBER_NAME_MAX = 32767 - 1,
    OS_PATH_MAX = OS_MEMBER_NAME_MAX - 12,   // leaves room for an 8.3 found name
    OS_TABLE_NAME_MAX = OS_MEMBER_NAME_MAX,
};

#include "dos_spellings.h"

#endif
