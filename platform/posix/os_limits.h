// Name limits and command-line spellings of the POSIX build: names as long
// as the host's paths allow, '/' as the only separator, GNU-style switches.
#ifndef KORVAL_PLATFORM_POSIX_OS_LIMITS_H
#define KORVAL_PLATFORM_POSIX_OS_LIMITS_H

#include <limits.h>

enum {
    OS_MEMBER_NAME_MAX = PATH_MAX - 1,           // a whole path, without its zero
    OS_PATH_MAX = OS_MEMBER_NAME_MAX - 12,       // leaves room for an 8.3 found name
    OS_TABLE_NAME_MAX = OS_MEMBER_NAME_MAX,
};

// Characters that end the directory prefix of an argument, most significant
// first: the prefix ends just after the last occurrence of the first of them
// that the argument holds.
inline constexpr char OS_PREFIX_SEPARATORS[] = "/";

inline constexpr SWITCH_SPELLINGS OS_SWITCHES = {
    {"--check", "-c"}, {"--help", "-h"}, {"--version", nullptr}, false};

// How help names the program, and a pattern as typed at this system's
// prompt (quoted, so the shell leaves its '*' alone), with a line that
// says so.
inline constexpr char OS_PROGRAM_NAME[] = "korval";
inline constexpr char OS_PATTERN_AS_TYPED[] = "'table.*'";
inline constexpr char OS_QUOTING_NOTE[] = "Quote a pattern, so that the shell leaves its * alone.\n";

#endif
