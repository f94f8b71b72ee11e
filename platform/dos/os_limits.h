// Name limits and command-line spellings of the DOS build: DOS's own.
#ifndef KORVAL_PLATFORM_DOS_OS_LIMITS_H
#define KORVAL_PLATFORM_DOS_OS_LIMITS_H

enum {
    OS_PATH_MAX = 59,           // directory prefix of the argument
    OS_TABLE_NAME_MAX = 69,     // prefix, 8-character name and ".DB"
    OS_MEMBER_NAME_MAX = 71,    // prefix and an 8.3 found name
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
