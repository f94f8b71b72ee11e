// Name limits and command-line spellings of the Windows build: names as
// long as Windows's extended paths allow, in UTF-8 bytes; DOS's separators
// and switches.
#ifndef KORVAL_PLATFORM_WINDOWS_OS_LIMITS_H
#define KORVAL_PLATFORM_WINDOWS_OS_LIMITS_H

enum {
    TARGET_MEMBER_NAME_MAX = 32767 - 1,
    TARGET_PATH_MAX = TARGET_MEMBER_NAME_MAX - 12,   // leaves room for an 8.3 found name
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

// CMD takes a blank and &^()!% as its own unless they are quoted.
inline constexpr SHELL_QUOTING TARGET_SHELL_QUOTING = QUOTE_SPECIALS_IN_DOUBLE_QUOTES;

// Names are UTF-8 inside the program, made from Windows's UTF-16.
inline constexpr bool TARGET_NAMES_IN_UTF8 = true;

// A folder's name in either case of its letters is the one folder.
inline constexpr bool TARGET_FOLDER_NAMES_IN_EITHER_CASE = true;

#include "../cmdline/dos_spellings.h"

#endif
