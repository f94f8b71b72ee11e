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

// Splits PATTERN and reads the match byte, as the run does; ends the
// program with status 1 on an argument or table error.
void read_table_of(const char* pattern) {
    memset(PATH, 0, sizeof PATH);
    memset(FAMILY_NAME, 0, sizeof FAMILY_NAME);
    GET_PATH(pattern);
    if (GET_MATCH_BYTE(FAMILY_NAME, PATH) == 0) {
        EXIT_PROGRAM(1);
    }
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
    read_table_of(pattern);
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
void print_check_heading(const char* pattern) {
    PRINT_NAME("KORVAL check of %s", pattern);
    PRINT_NAME(" against %s", PATH);
    PRINT_NAME("%s, match byte ", F_INFO.FF_NAME);
    PRINT_HEX_BYTE(MATCH_BYTE & 0xFF);
    PRINT("\n\n");
}

void print_check_counts(const unsigned long count[CHECK_OUTCOMES]) {
    static const char* const names[] = {" in step, ", " out of step, ", " empty, ",
                                        " unreadable\n"};
    PRINT("\n   ");
    for (int outcome = CHECK_IN_STEP; outcome <= CHECK_UNREADABLE; ++outcome) {
        PRINT_COUNT(count[outcome]);
        PRINT(names[outcome]);
    }
}

// The check: which members of PATTERN are out of step with their table,
// reading every file and writing none.  Status 0 when all found members
// are in step, 2 when one is not (or is empty or unreadable), 1 when it
// found none (files that are no members, as the table, do not count).
[[noreturn]] void check(const char* pattern) {
    CHECK_MODE = true;
    read_table_of(pattern);
    print_check_heading(pattern);
    unsigned long count[CHECK_OUTCOMES] = {};
    int DONE = unless_search_failed(FINDFIRST(pattern, &F_INFO, NORMAL_FILES), pattern);
    while (DONE == SEARCH_FOUND) {
        ++count[CHECK_OBJECT()];
        TAKE_HELD_BREAK();
        DONE = unless_search_failed(FINDNEXT(&F_INFO), pattern);
    }
    print_check_counts(count);
    if (count[CHECK_IN_STEP] + count[CHECK_OUT_OF_STEP] + count[CHECK_EMPTY] +
            count[CHECK_UNREADABLE] == 0) {
        PRINT("   No member of the table matched.\n");
        EXIT_PROGRAM(NO_MEMBER_MATCHED);
    }
    bool trouble = count[CHECK_OUT_OF_STEP] + count[CHECK_EMPTY] + count[CHECK_UNREADABLE] > 0;
    EXIT_PROGRAM(trouble ? NOT_ALL_IN_STEP : 0);
}

}  // namespace

void MAIN(int ARGC, char** ARGV) {
    TEXTATTR(ATTRIBUTE_LIGHT_GREY_ON_BLACK);
    switch (READ_COMMAND_LINE(ARGC, ARGV, TARGET_SWITCHES)) {
    case COMMAND_RUN:
        run(ARGV[1]);
    case COMMAND_CHECK:
        check(ARGV[2]);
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
