// The run sequence: one fixed order of screens and steps, ending the
// program with status 0, 1 or 2; and around it the check, help and version
// that the command line may ask for instead.
#include <string.h>

#include "korval.h"

char PATH[PATH_SIZE];
char FAMILY_NAME[FAMILY_NAME_SIZE];
uint16_t MATCH_BYTE;
FFBLK F_INFO;
FILE_HANDLE CURRENT_FILE;
bool CHECK_MODE;

namespace {

// Status 2: the family is not in step with its table, as a check found it
// or because a walk could not stamp every member.
// Status 1 for a check that found no member: a typed name that matches
// nothing must not read as a family in step.
enum { ATTRIBUTE_LIGHT_GREY_ON_BLACK = 7, NO_MEMBER_MATCHED = 1, NOT_ALL_IN_STEP = 2 };

void print_processing_header() {
    PRINT("\n");
    PRINT_RULE();
    PRINT("\n\n   KORVAL is processing\n\n");
}

// The run's table: splits PATTERN and reads the match byte; false, with
// its error shown, when the table cannot be found or read.  An argument
// error ends the program with status 1.  The split writes PATH and
// FAMILY_NAME whole, with their zeros.
bool read_table_of(const char* pattern) {
    GET_PATH(pattern);
    return GET_MATCH_BYTE(FAMILY_NAME, PATH) != 0;
}

// The result of the walk's search, FINDFIRST's or FINDNEXT's: a list of
// matches too big for memory, or a search the system could not make, ends
// the program with status 1 (before any member is opened, when it is
// FINDFIRST's): a walk that could not see every name never ends as done.
int unless_search_failed(int DONE, const char* pattern) {
    if (SHOW_SEARCH_ERROR(DONE, pattern)) {
        EXIT_PROGRAM(1);
    }
    return DONE;
}

[[noreturn]] void run(const char* pattern) {
    if (GO_AHEAD() == 0) {
        EXIT_PROGRAM(0);
    }
    // A Ctrl-C from here on ends the walk only between two members, never
    // between a member's write and its commit.
    HOLD_BREAKS();
    if (!read_table_of(pattern)) {
        EXIT_PROGRAM(1);
    }
    int DONE = unless_search_failed(FINDFIRST(pattern, &F_INFO, NORMAL_FILES), pattern);
    CLRSCR();
    print_processing_header();
    bool every_member_stamped = true;
    while (DONE == SEARCH_FOUND) {
        every_member_stamped = MATCH_OBJECT() && every_member_stamped;
        TAKE_HELD_BREAK();
        DONE = unless_search_failed(FINDNEXT(&F_INFO), pattern);
    }
    PRINT("\n\n   Done!\n\n\n");
    EXIT_PROGRAM(every_member_stamped ? 0 : NOT_ALL_IN_STEP);
}

// The heading names the table as its search found it (F_INFO still holds
// that record), after the prefix as typed: as the check's lines name the
// members.
// Then the folder read, in full (CHECKED_FOLDER), so that a saved report
// says where it was made.
char CHECKED_FOLDER[FOLDER_NAME_SIZE];

void print_check_heading(const char* pattern) {
    PRINT_NAME("KORVAL check of %s", pattern);
    PRINT_NAME(" against %s", PATH);
    PRINT_NAME("%s, match byte ", F_INFO.FF_NAME);
    PRINT_HEX_BYTE(MATCH_BYTE & 0xFF);
    PRINT_NAME("\n   in %s\n\n", CHECKED_FOLDER);
}

// The counts of the four outcomes of a member, in the check's words.
void print_counts(const unsigned long count[CHECK_OUTCOMES]) {
    static const char* const names[] = {" in step, ", " out of step, ", " empty, ",
                                        " unreadable\n"};
    for (int outcome = CHECK_IN_STEP; outcome <= CHECK_UNREADABLE; ++outcome) {
        PRINT_COUNT(count[outcome]);
        PRINT(names[outcome]);
    }
}

unsigned long members_in(const unsigned long count[CHECK_OUTCOMES]) {
    return count[CHECK_IN_STEP] + count[CHECK_OUT_OF_STEP] + count[CHECK_EMPTY] +
           count[CHECK_UNREADABLE];
}

// Status 2 when a member counted is out of step, empty or unreadable.
int status_of(const unsigned long count[CHECK_OUTCOMES]) {
    return members_in(count) > count[CHECK_IN_STEP] ? NOT_ALL_IN_STEP : 0;
}

// One family's check, PATTERN naming its table and its members, as PATH
// and FAMILY_NAME hold them split: the heading, a line for each file the
// search finds and the counts, which are added to TOTAL too.  False, with
// the table's error shown, when the table could not be found or read; a
// failed search ends the program (status 1).
bool check_family(const char* pattern, unsigned long total[CHECK_OUTCOMES]) {
    if (GET_MATCH_BYTE(FAMILY_NAME, PATH) == 0) {
        return false;
    }
    print_check_heading(pattern);
    unsigned long count[CHECK_OUTCOMES] = {};
    // Two files of one DOS name (POSIX: CUST.F beside cust.f) are one line:
    // the first's, which says why neither is read.
    char twin_name[sizeof F_INFO.FF_NAME] = "";
    int DONE = unless_search_failed(FINDFIRST(pattern, &F_INFO, NORMAL_FILES), pattern);
    while (DONE == SEARCH_FOUND) {
        bool twin = FOUND_HAS_TWIN(&F_INFO);
        if (!twin || strcmp(twin_name, F_INFO.FF_NAME) != 0) {
            ++count[CHECK_OBJECT()];
        }
        if (twin) {
            strcpy(twin_name, F_INFO.FF_NAME);
        }
        TAKE_HELD_BREAK();
        DONE = unless_search_failed(FINDNEXT(&F_INFO), pattern);
    }
    PRINT("\n   ");
    print_counts(count);
    for (int outcome = CHECK_IN_STEP; outcome < CHECK_OUTCOMES; ++outcome) {
        total[outcome] += count[outcome];
    }
    return true;
}

// The survey's search for tables, beside F_INFO's for each table's members.
FFBLK TABLE_INFO;
// The pattern of one surveyed table: the prefix, the table's name as found
// (FAMILY_NAME) and the rest of the typed pattern.
char FAMILY_PATTERN[MEMBER_NAME_SIZE];

// The survey: every table that the typed table name (with its wildcards)
// matches, each checked as the one-table check would check it with the
// rest of the pattern, in the order of the search; then the totals.
// Status 2 when a member found is out of step, empty or unreadable; 0 when
// none is; 1 for a table that could not be read, no table at all, or a
// failed search (which ends the survey where it stands, with no totals).
[[noreturn]] void survey(const char* pattern) {
    // The pattern is the prefix, the table name and the rest: a table's
    // pattern holds its name of up to 8 characters in place of the typed one.
    size_t family_length = strlen(FAMILY_NAME);
    const char* rest = pattern + strlen(PATH) + family_length;
    if (strlen(pattern) - family_length + FAMILY_NAME_MAX > TARGET_MEMBER_NAME_MAX) {
        IMPROPER_FILENAME();
    }
    char tables[TABLE_NAME_SIZE];
    MAKE_TABLE_NAME(FAMILY_NAME, PATH, tables);
    int found = unless_search_failed(FINDFIRST(tables, &TABLE_INFO, NORMAL_FILES), tables);
    if (found != SEARCH_FOUND) {
        PRINT_NAME("   No table matched %s\n", tables);
        EXIT_PROGRAM(1);
    }
    unsigned long total[CHECK_OUTCOMES] = {};
    unsigned long tables_checked = 0;
    bool every_table_read = true;
    while (found == SEARCH_FOUND) {
        // FAMILY_NAME holds the table checked last (at first the typed name,
        // whose wildcards no found name has): two spellings of one name
        // (POSIX) are one table, checked once.
        size_t name_length = static_cast<size_t>(strchr(TABLE_INFO.FF_NAME, '.') -
                                                 TABLE_INFO.FF_NAME);
        if (memcmp(FAMILY_NAME, TABLE_INFO.FF_NAME, name_length) != 0 ||
            FAMILY_NAME[name_length] != '\0') {
            memcpy(FAMILY_NAME, TABLE_INFO.FF_NAME, name_length);   // at most 8 characters
            FAMILY_NAME[name_length] = '\0';
            strcpy(FAMILY_PATTERN, PATH);
            strcat(FAMILY_PATTERN, FAMILY_NAME);
            strcat(FAMILY_PATTERN, rest);
            if (check_family(FAMILY_PATTERN, total)) {
                ++tables_checked;
            } else {
                every_table_read = false;
            }
            PRINT("\n");
        }
        found = unless_search_failed(FINDNEXT(&TABLE_INFO), tables);
    }
    PRINT("   Tables checked: ");
    PRINT_COUNT(tables_checked);
    PRINT("; members: ");
    print_counts(total);
    EXIT_PROGRAM(every_table_read ? status_of(total) : 1);
}

// The check: which members of PATTERN are out of step with their table,
// reading every file and writing none; a survey of the folder's tables
// when the table name holds wildcards.  Status 0 when all found members
// are in step, 2 when one is not (or is empty or unreadable), 1 when it
// found none (files that are no members, as the table, do not count).
[[noreturn]] void check(const char* pattern) {
    CHECK_MODE = true;
    // The report goes out in large blocks; a Ctrl-C or a signal ends the
    // check, as the walk, only after the member in hand, with the report
    // written out to the end of its line.
    REPORT_IN_BLOCKS();
    HOLD_BREAKS();
    GET_PATH(pattern);
    // Named once for every table: a folder the system cannot name in full
    // (DOS 2, a name too long) is named as typed.
    if (FOLDER_IN_FULL(PATH, CHECKED_FOLDER, sizeof CHECKED_FOLDER) != OP_OK) {
        strcpy(CHECKED_FOLDER, PATH[0] != '\0' ? PATH : ".");
    }
    if (strchr(FAMILY_NAME, '*') != nullptr || strchr(FAMILY_NAME, '?') != nullptr) {
        survey(pattern);
    }
    unsigned long count[CHECK_OUTCOMES] = {};
    if (!check_family(pattern, count)) {
        EXIT_PROGRAM(1);
    }
    if (members_in(count) == 0) {
        PRINT("   No member of the table matched.\n");
        EXIT_PROGRAM(NO_MEMBER_MATCHED);
    }
    EXIT_PROGRAM(status_of(count));
}

}  // namespace

void MAIN(int ARGC, char** ARGV) {
    TEXTATTR(ATTRIBUTE_LIGHT_GREY_ON_BLACK);
    switch (READ_COMMAND_LINE(ARGC, ARGV, TARGET_SWITCHES)) {
    case COMMAND_RUN:
        run(ARGV[1]);
    case COMMAND_CHECK:
        check(ARGV[2]);
    case COMMAND_RESTORE:
        RESTORE(ARGV[2]);
    case COMMAND_HELP:
        HELP_SCREEN();
        EXIT_PROGRAM(0);
    case COMMAND_VERSION:
        VERSION_LINE();
        EXIT_PROGRAM(0);
    case COMMAND_USAGE:
        break;
    }
    COPYRIGHT_AND_SYNTAX();
    EXIT_PROGRAM(1);
}
