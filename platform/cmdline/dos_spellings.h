// The spellings of a DOS command line, which the DOS and the Windows
// layers share: the separators of a name's directory prefix and the
// switches.  Only a layer's os_limits.h includes this file, inside its own
// include guard; it has none of its own, so that a test can read each
// layer's definitions in a namespace of their own.

// Characters that end the directory prefix of an argument, most significant
// first: the prefix ends just after the last backslash, or else just after
// the drive's colon.
inline constexpr char TARGET_PREFIX_SEPARATORS[] = "\\:";

inline constexpr SWITCH_SPELLINGS TARGET_SWITCHES = {
    {"/C", nullptr}, {"/?", "/H"}, {"/V", nullptr}, true};

// Help's words for DOS and Windows: the commands with their switches, what
// may stand in front of a table name, the keys at the prompt, the guide.
inline constexpr char TARGET_HELP_COMMANDS[] =
    "  KORVAL table.object        stamp one member, after a Y/N prompt\n"
    "  KORVAL table.*             stamp every member of the table\n"
    "  KORVAL /C table.*          show which members are out of step with\n"
    "                             their table, changing nothing\n"
    "  KORVAL /?                  this help (also /H)\n"
    "  KORVAL /V                  the version\n\n"
    "A drive and directory may stand in front of the table name; the table name\n"
    "has at most 8 characters (rename a family with a longer name first).\n"
    "At the prompt Y goes on; N, Esc, Ctrl-Z, a function or cursor key, or the\n"
    "end of input stops before any file is read; other keys beep.  Ctrl-C or\n"
    "Ctrl-Break stops KORVAL at once at the prompt, and during a walk after the\n"
    "member in hand.\n";
inline constexpr char TARGET_HELP_GUIDE[] = "The guide: KORVAL.TXT beside the program\n";
