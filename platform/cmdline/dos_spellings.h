// The spellings of a DOS command line, which the DOS and the Windows
// layers share: the separators of a name's directory prefix and the
// switches.  Only a layer's os_limits.h includes this file, inside its own
// include guard; it has none of its own, so that a test can read each
// layer's definitions in a namespace of their own.

// Characters that end the directory prefix of an argument, most significant
// first: the prefix ends just after the last backslash, or else just after
// the drive's colon.
inline constexpr char TARGET_PREFIX_SEPARATORS[] = "\\:";

// The program's name as a user types it.
inline constexpr char TARGET_PROGRAM_NAME[] = "KORVAL";

inline constexpr SWITCH_SPELLINGS TARGET_SWITCHES = {
    {"/C", nullptr}, {"/R", nullptr}, {"/?", "/H"}, {"/V", nullptr}, true};

// Help's words for DOS and Windows: the commands with their switches, what
// may stand in front of a table name, the keys at the prompt, the guide.
inline constexpr char TARGET_HELP_COMMANDS[] =
    "  KORVAL table.object        stamp one member, after a Y/N prompt\n"
    "  KORVAL table.*             stamp every member of the table\n"
    "  KORVAL /C table.*          list members out of step, changing nothing\n"
    "  KORVAL /C *.*              the same for each table of the folder, and totals\n"
    "  KORVAL /R FILE             undo a repair from a check saved in FILE before it\n"
    "  KORVAL /? or /V            this help (also /H), the version\n\n"
    "A drive and directory may stand in front of the table name, which has at\n"
    "most 8 characters (rename a longer family first).\n"
    "At the prompt Y goes on; N, Esc, Ctrl-Z, a function or cursor key, or the\n"
    "end of input stops before any file is read; other keys beep.  Ctrl-C and\n"
    "Ctrl-Break stop at once at the prompt, during a walk after the member in hand.\n";
// The usage screen's last line: an empty one, as DOS's screen has it.
inline constexpr char TARGET_USAGE_LAST_LINE[] = "\n";
inline constexpr char TARGET_HELP_GUIDE[] =
    "The guide: KORVAL.TXT beside the program, the check's words in THE CHECK\n";
