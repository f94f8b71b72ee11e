// Name limits and command-line spellings of the DOS build: DOS's own.
#ifndef KORVAL_PLATFORM_DOS_OS_LIMITS_H
#define KORVAL_PLATFORM_DOS_OS_LIMITS_H

enum {
    TARGET_PATH_MAX = 59,           // directory prefix of the argument
    TARGET_TABLE_NAME_MAX = 69,     // prefix, 8-character name and ".DB"
    TARGET_MEMBER_NAME_MAX = 71,    // prefix and an 8.3 found name
    // The restore's one line of a listing: longer than any line the check
    // prints, the longest being a survey's line of the members of a table
    // of the longest name that a repair would refuse, for every reason
    // (243 bytes), and a heading of the longest prefix (179).
    TARGET_LISTING_LINE_MAX = 255,
};
// These are the original DOS program's own limits, which its buffers set:
// the argument's directory prefix (59), the table's name with its prefix
// (69), and a found member's name with the prefix (59 and 12 for 8.3).
static_assert(TARGET_PATH_MAX == 59 && TARGET_TABLE_NAME_MAX == 69, "DOS's own limits");
static_assert(TARGET_MEMBER_NAME_MAX == TARGET_PATH_MAX + 12, "the prefix and an 8.3 name");

// The check's report is written in the run's blocks of 512 bytes, as all
// of DOS's output is: no more memory for it.
inline constexpr unsigned TARGET_REPORT_BLOCK_SIZE = 512;

// The tables whose news a survey lists after its totals, at most: 12 bytes
// each of the segment's room.
inline constexpr unsigned TARGET_SURVEY_NEWS_MAX = 512;

// COMMAND.COM takes an argument as it stands: a DOS name holds no blank.
inline constexpr SHELL_QUOTING TARGET_SHELL_QUOTING = QUOTE_NOTHING;

// Names are bytes of the code page, in which 80h-FFh are letters and signs.
inline constexpr bool TARGET_NAMES_IN_UTF8 = false;

// A folder's name in either case of its letters is the one folder.
inline constexpr bool TARGET_FOLDER_NAMES_IN_EITHER_CASE = true;

#include "../cmdline/dos_spellings.h"

#endif
