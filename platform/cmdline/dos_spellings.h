// The spellings of a DOS command line, which the DOS and the Windows
// layers share: the separators of a name's directory prefix and the
// switches.  Only a layer's os_limits.h includes this file, inside its own
// include guard; it has none of its own, so that a test can read each
// layer's definitions in a namespace of their own.

// Characters that end the directory prefix of an argument, most significant
// first: the prefix ends just after the last backslash, or else just after
// the drive's colon.
inline constexpr char OS_PREFIX_SEPARATORS[] = "\\:";

inline constexpr SWITCH_SPELLINGS OS_SWITCHES = {
    {"/C", nullptr}, {"/?", "/H"}, {"/V", nullptr}, true};

// How help names the program, and a pattern as typed at the prompt (DOS
// and Windows programs expand wildcards themselves, so no quoting).
inline constexpr char OS_PROGRAM_NAME[] = "KORVAL";
inline constexpr char OS_PATTERN_AS_TYPED[] = "table.*";
inline constexpr char OS_QUOTING_NOTE[] = "";
