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

// Characters that end the directory prefix of an argument, most significant
// first: the prefix ends just after the last backslash, or else just after
// the drive's colon.
inline constexpr char OS_PREFIX_SEPARATORS[] = "\\:";

inline constexpr SWITCH_SPELLINGS OS_SWITCHES = {
    {"/C", nullptr}, {"/?", "/H"}, {"/V", nullptr}, true};

inline constexpr char OS_PROGRAM_NAME[] = "KORVAL";
inline constexpr char OS_PATTERN_AS_TYPED[] = "table.*";
inline constexpr char OS_QUOTING_NOTE[] = "";

#endif
