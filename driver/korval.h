// KORVAL: makes the members of a Paradox table family (forms, reports,
// settings and validity checks) agree with their table again, by copying
// the table's match byte into byte 0 of each member.
//
// This chief header declares the run's shared data and every routine of the
// program's own modules: driver/ (the run sequence, the command line and
// the argument split, the check and the survey, the restore and its reading
// of a listing), repair/ (the match byte, the member stamp and the check of
// one file) and screens/ (the banner with its Y/N prompt, the usage and
// help screens and the beeps).
#ifndef KORVAL_DRIVER_KORVAL_H
#define KORVAL_DRIVER_KORVAL_H

#include "names.h"
#include "os.h"

enum {
    FAMILY_NAME_MAX = 8,                        // characters of a DOS table name
    PATH_SIZE = TARGET_PATH_MAX + 1,
    // A folder's full name: DOS gives up to 128 bytes.
    FOLDER_NAME_SIZE = TARGET_MEMBER_NAME_MAX < 128 ? 128 : TARGET_MEMBER_NAME_MAX + 1,
    FAMILY_NAME_SIZE = FAMILY_NAME_MAX + 1,
    TABLE_NAME_SIZE = TARGET_TABLE_NAME_MAX + 1,
    MEMBER_NAME_SIZE = TARGET_MEMBER_NAME_MAX + 1,
    MATCH_BYTE_OFFSET = 46,
};

// Status 2: the family is not in step with its table, as a check found it
// or because a walk could not stamp every member.
enum { NOT_ALL_IN_STEP = 2 };

// driver/: the check of PATTERN's family, or the survey of the tables its
// wildcards match (check.cpp): ends the program.
[[noreturn]] void CHECK(const char* pattern);
// The restore, from a saved listing's file NAME: ends the program.
[[noreturn]] void RESTORE(const char* name);
// RESULT, FINDFIRST's or FINDNEXT's, when it is no error (OP_OK or
// OP_NO_MORE_NAMES): a failed search is shown, and ends the program with
// status 1.
RESULT UNLESS_SEARCH_FAILED(RESULT result, const char* pattern);

// The run's shared data, zero at start-up and alive for the whole run.
extern char PATH[PATH_SIZE];                    // directory prefix of the argument
extern char FAMILY_NAME[FAMILY_NAME_SIZE];      // the table name, as typed
extern uint16_t MATCH_BYTE;                     // byte 46 of the table file
extern FFBLK F_INFO;                            // the members' directory-search record
extern FILE_HANDLE CURRENT_FILE;                // the table's or the member's open file
extern bool CHECK_MODE;                         // errors come without a clear or a beep

// driver/: what the command line asks for, by a rule that takes the
// target's switch spellings.  The check takes the pattern as its second
// word, the restore its listing's file, the run its pattern as its only
// word.
enum COMMAND { COMMAND_RUN, COMMAND_CHECK, COMMAND_RESTORE, COMMAND_HELP, COMMAND_VERSION,
               COMMAND_USAGE };
COMMAND READ_COMMAND_LINE(int argc, char** argv, const SWITCH_SPELLINGS& switches);

// driver/: the argument split, as a rule that takes the separators and the
// limits, so it can be checked for any target: OP_OK with PATH and
// FAMILY_NAME filled, OP_NO_EXTENSION or OP_IMPROPER_NAME.
RESULT SPLIT_ARGUMENT(const char* full_path, const char* separators, size_t path_max,
                      size_t table_name_max, char* path, char* family_name);
void GET_PATH(const char* FULL_PATH);
// driver/: the command that repairs one table, as a rule that takes the
// target's shell: PROGRAM, a blank and PATTERN quoted by QUOTING, in
// COMMAND of SIZE bytes: OP_OK, or OP_FAILED when it does not fit or the
// shell would change the pattern however it is quoted (CMD's %NAME%).
RESULT MAKE_REPAIR_COMMAND(const char* program, const char* pattern, SHELL_QUOTING quoting,
                           char* command, size_t size);
// The argument error of a name that does not fit: ends the program.
[[noreturn]] void IMPROPER_FILENAME();

// driver/: the rule that reads a saved listing line by line, for any
// target's separators and limits.  READ_LISTING_LINE takes one line (its
// line end taken off, a CR of a CR LF end left on) and says what it holds,
// or which error of the listing it is; END_OF_LISTING, after the last
// line, says whether the listing was whole.
enum LISTING_LINE {
    LISTING_OTHER,          // a line the restore passes over
    LISTING_HEADING,        // a block's heading: its table and match byte
    LISTING_FOLDER,         // the folder the block's check read
    LISTING_MEMBER,         // a member a repair changed: out of step or empty
    LISTING_COUNTS,         // the counts that end a block
    LISTING_ERRORS,         // the errors of the listing follow
    LISTING_NO_FOLDER = LISTING_ERRORS,
    LISTING_LINE_TOO_LONG,
    LISTING_BAD_HEADING,
    LISTING_PREFIX_TOO_LONG,
    LISTING_BAD_NAME,
    LISTING_CUT_SHORT,
    LISTING_NO_CHECK,
    LISTING_CHANGED,        // the file's size changed between the two passes
};
struct LISTING_RULES {
    const char* separators;   // the target's prefix separators
    size_t path_max;          // the longest prefix
    size_t line_max;          // the longest line
};
// Where the reading stands, zero at the start.
struct LISTING_STATE {
    enum { OUTSIDE, AFTER_HEADING, IN_BLOCK, AFTER_BLOCK } where;
    unsigned long line_number;
    unsigned long blocks;
    bool more_than_one_check;   // a survey's listing, which ends with its totals
    bool totals_seen;
    bool complete;
    char family[FAMILY_NAME_SIZE];   // the table name of the block's heading
};
// What a line holds, pointing into the line: a heading's prefix, table
// name and match byte; a folder line's folder (in PREFIX); a member's name
// and old byte, or EMPTY.
struct LISTING_ITEM {
    const char* prefix;
    size_t prefix_length;
    const char* name;
    size_t name_length;
    unsigned char byte;
    bool empty;
};
LISTING_LINE READ_LISTING_LINE(LISTING_STATE* state, const char* line, size_t length,
                               const LISTING_RULES& rules, LISTING_ITEM* item);
LISTING_LINE END_OF_LISTING(const LISTING_STATE& state);

// repair/
enum MEMBER_KIND { NOT_A_MEMBER, FAMILY_MEMBER };
MEMBER_KIND KIND_OF_EXTENSION(const char* extension);
// The errors of a search whose matches did not fit in memory, and of one
// that the system could not make: true when RESULT (FINDFIRST's or
// FINDNEXT's) is one of them, which it has then shown; false for OP_OK and
// OP_NO_MORE_NAMES, which are no errors.
bool SEARCH_ERROR_SHOWN(RESULT result, const char* pattern);
// The table's name: the directory prefix, the family name and ".DB", in
// TABLE_NAME_SIZE bytes.
void MAKE_TABLE_NAME(const char* family_name, const char* path, char* table_name);
// Reads the table's match byte into MATCH_BYTE: OP_OK, or OP_FAILED with
// the error shown when the table is not there, is more than one file or
// cannot be read; a failed search ends the program (status 1).
RESULT GET_MATCH_BYTE(const char* family_name, const char* path);
// Stamps the found file when it is a member, with its report line: OP_OK,
// or OP_FAILED for a member that could not be stamped.
RESULT MATCH_OBJECT();
// What the check finds of one file; CHECK_OBJECT prints its line, and
// sets TROUBLE to why a repair would refuse the member or why it could
// not be read (a FILE_TROUBLE), whose words TROUBLE_WORDS holds.
enum CHECK_OUTCOME { CHECK_IN_STEP, CHECK_OUT_OF_STEP, CHECK_EMPTY, CHECK_UNREADABLE,
                     CHECK_NOT_A_MEMBER, CHECK_NO_EXTENSION, CHECK_OUTCOMES };
CHECK_OUTCOME CHECK_OBJECT(FILE_TROUBLE* trouble);
extern const char* const TROUBLE_WORDS[];
// True when the file that F_INFO describes is a family member by its extension.
bool FOUND_IS_MEMBER();

// screens/: the full screens (screens.cpp), the error message and the
// beeps (messages.cpp), text in columns (columns.cpp).  GO_AHEAD: the
// banner and its prompt; true to go ahead.
bool GO_AHEAD();
// The banner's Y/N prompt and its answer, after a screen of the caller's:
// true for Y; false for No (the screen cleared), an extended key or the
// end of input (the screen kept).  A break ends the program.
bool ANSWER_PROMPT();
void COPYRIGHT_AND_SYNTAX();
void HELP_SCREEN();
void VERSION_LINE();
void PRINT_RULE();
// An error: the screen cleared first unless SCREEN is KEEP_SCREEN (the lines
// above it stay), TEXT with NAME in place of its "%s", then the error beep.
// A check neither clears nor beeps.
enum ERROR_SCREEN { CLEAR_SCREEN, KEEP_SCREEN };
void SHOW_ERROR(ERROR_SCREEN screen, const char* text, const char* name = nullptr);
// The same error in parts, for one of several lines: START_ERROR clears
// (unless kept, or in a check), END_ERROR beeps (unless in a check).
void START_ERROR(ERROR_SCREEN screen);
void END_ERROR();
void REFUSAL_BEEP();
// Text output in columns: TEXT padded with blanks to WIDTH; a byte as two
// upper-case hex digits; a count in decimal.
void PRINT_PADDED(const char* text, size_t width);
void PRINT_HEX_BYTE(unsigned byte);
void PRINT_COUNT(unsigned long count);

#endif
