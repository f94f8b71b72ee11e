// The run sequence: one fixed order of screens and steps, ending the
// program with status 0, 1 or 2; and MAIN, which starts it or what the
// command line asks for instead: the check (check.cpp), the restore, help
// or the version.
#include "korval.h"

char PATH[PATH_SIZE];
char FAMILY_NAME[FAMILY_NAME_SIZE];
uint16_t MATCH_BYTE;
FFBLK F_INFO;
FILE_HANDLE CURRENT_FILE;
bool CHECK_MODE;

namespace {

enum { ATTRIBUTE_LIGHT_GREY_ON_BLACK = 7 };

void print_processing_header() {
    PRINT("\n");
    PRINT_RULE();
    PRINT("\n\n   KORVAL is processing\n\n");
}

// The run's table: splits PATTERN and reads the match byte; false, with
// its error shown, when the table cannot be found or read or is more than
// one file.  An argument
// error ends the program with status 1.  The split writes PATH and
// FAMILY_NAME whole, with their zeros.
bool read_table_of(const char* pattern) {
    GET_PATH(pattern);
    return GET_MATCH_BYTE(FAMILY_NAME, PATH) == OP_OK;
}

[[noreturn]] void run(const char* pattern) {
    if (!GO_AHEAD()) {
        EXIT_PROGRAM(0);
    }
    // A Ctrl-C from here on ends the walk only between two members, never
    // between a member's write and its commit.
    HOLD_BREAKS();
    if (!read_table_of(pattern)) {
        EXIT_PROGRAM(1);
    }
    RESULT DONE = UNLESS_SEARCH_FAILED(FINDFIRST(pattern, &F_INFO, NORMAL_FILES), pattern);
    CLRSCR();
    print_processing_header();
    bool every_member_stamped = true;
    while (DONE == OP_OK) {
        every_member_stamped = MATCH_OBJECT() == OP_OK && every_member_stamped;
        TAKE_HELD_BREAK();
        DONE = UNLESS_SEARCH_FAILED(FINDNEXT(&F_INFO), pattern);
    }
    PRINT("\n\n   Done!\n\n\n");
    EXIT_PROGRAM(every_member_stamped ? 0 : NOT_ALL_IN_STEP);
}

}  // namespace

// The result of a search, FINDFIRST's or FINDNEXT's: a list of matches too
// big for memory, or a search the system could not make, ends the program
// with status 1 (in the walk before any member is opened, when it is
// FINDFIRST's): a walk or a check that could not see every name never ends
// as done.
RESULT UNLESS_SEARCH_FAILED(RESULT DONE, const char* pattern) {
    if (SEARCH_ERROR_SHOWN(DONE, pattern)) {
        EXIT_PROGRAM(1);
    }
    return DONE;
}

void MAIN(int ARGC, char** ARGV) {
    TEXTATTR(ATTRIBUTE_LIGHT_GREY_ON_BLACK);
    switch (READ_COMMAND_LINE(ARGC, ARGV, TARGET_SWITCHES)) {
    case COMMAND_RUN:
        run(ARGV[1]);
    case COMMAND_CHECK:
        CHECK(ARGV[2]);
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
