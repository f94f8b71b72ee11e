// Name limits and command-line spellings of the POSIX build: names as long
// as the host's paths allow, '/' as the only separator, GNU-style switches.
#ifndef KORVAL_PLATFORM_POSIX_OS_LIMITS_H
#define KORVAL_PLATFORM_POSIX_OS_LIMITS_H

#include <limits.h>

enum {
    TARGET_MEMBER_NAME_MAX = PATH_MAX - 1,           // a whole path, without its zero
    TARGET_PATH_MAX = TARGET_MEMBER_NAME_MAX - 12,       // leaves room for an 8.3 found name
    TARGET_TABLE_NAME_MAX = TARGET_MEMBER_NAME_MAX,
    // The longest line a check prints: a survey's command that repairs a
    // table, after the table's name, its pattern quoted for the shell (an
    // apostrophe takes four characters).
    TARGET_LISTING_LINE_MAX = 5 * TARGET_MEMBER_NAME_MAX + 64,
};

// The check's report goes to a file or a pipe in blocks of this size: few
// writes for a survey of many tables.
inline constexpr unsigned TARGET_REPORT_BLOCK_SIZE = 8192;

// The tables whose news a survey lists after its totals, at most.
inline constexpr unsigned TARGET_SURVEY_NEWS_MAX = 65536;

// Names are shown as UTF-8: a byte that is part of no valid sequence is
// shown as "?", as a control character is.
inline constexpr bool TARGET_NAMES_IN_UTF8 = true;

// A folder's name is its bytes: two spellings are two folders.
inline constexpr bool TARGET_FOLDER_NAMES_IN_EITHER_CASE = false;

// Characters that end the directory prefix of an argument, most significant
// first: the prefix ends just after the last occurrence of the first of them
// that the argument holds.
inline constexpr char TARGET_PREFIX_SEPARATORS[] = "/";

// The program's name as a user types it, and how a command is quoted for
// the shell so that it can be pasted as it stands.
inline constexpr char TARGET_PROGRAM_NAME[] = "korval";
inline constexpr SHELL_QUOTING TARGET_SHELL_QUOTING = QUOTE_IN_SINGLE_QUOTES;

inline constexpr SWITCH_SPELLINGS TARGET_SWITCHES = {
    {"--check", "-c"}, {"--restore", nullptr}, {"--help", "-h"}, {"--version", nullptr}, false};

// Help's words for this system: its commands with their switches, what
// may stand in front of a table name, the keys at the prompt, the guide.
inline constexpr char TARGET_HELP_COMMANDS[] =
    "  korval table.object        stamp one member, after a Y/N prompt\n"
    "  korval 'table.*'           stamp every member of the table\n"
    "  korval --check 'table.*'   list members out of step, changing nothing (-c)\n"
    "  korval --check '*.*'       the same for each table of the folder, and totals\n"
    "  korval --restore FILE      undo a repair from a check saved in FILE before it\n"
    "  korval --help, --version   this help (also -h), the version\n\n"
    "A folder may stand in front of the table name, which has at most 8\n"
    "characters (rename a longer family first).  Quote a pattern for the shell.\n"
    "At the prompt Y goes on; N, Esc, Ctrl-D, a function or cursor key, or the\n"
    "end of input stops before any file is read; other keys beep.  Ctrl-C stops\n"
    "KORVAL at once at the prompt, and during a walk after the member in hand.\n";
// The usage screen's last line: a shell splits an unquoted CUST.* into
// many words and an unquoted blank into two, either of which brings the
// usage screen, so it says how to quote and where help is.
inline constexpr char TARGET_USAGE_LAST_LINE[] = "Quote a pattern: korval 'CUST.*'; korval --help says more.\n";
// As a user of the Debian package or of the tarball finds the manual.
inline constexpr char TARGET_HELP_GUIDE[] =
    "The guide: man korval, or man ./korval.1 in a tarball; the check's words: CHECK\n";

#endif
