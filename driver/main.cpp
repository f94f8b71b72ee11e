// The run sequence: one fixed order of screens and steps, ending the
// program with status 0 or 1.
#include <string.h>

#include "korval.h"

char PATH[PATH_SIZE];
char FAMILY_NAME[FAMILY_NAME_SIZE];
uint16_t MATCH_BYTE;
FFBLK F_INFO;
FILE_HANDLE CURRENT_FILE;

namespace {

enum { ATTRIBUTE_LIGHT_GREY_ON_BLACK = 7, NORMAL_FILES = 0 };

void print_processing_header() {
    PRINT("\n*******************************************************************************\n");
    PRINT("\n   KORVAL is processing\n\n");
}

}  // namespace

void MAIN(int ARGC, char** ARGV) {
    TEXTATTR(ATTRIBUTE_LIGHT_GREY_ON_BLACK);
    if (ARGC != 2) {
        COPYRIGHT_AND_SYNTAX();
        EXIT_PROGRAM(1);
    }
    if (GO_AHEAD() == 0) {
        EXIT_PROGRAM(0);
    }
    memset(PATH, 0, sizeof PATH);
    memset(FAMILY_NAME, 0, sizeof FAMILY_NAME);
    GET_PATH(ARGV[1]);
    if (GET_MATCH_BYTE(FAMILY_NAME, PATH) == 0) {
        EXIT_PROGRAM(1);
    }
    int DONE = FINDFIRST(ARGV[1], &F_INFO, NORMAL_FILES);
    CLRSCR();
    print_processing_header();
    while (DONE == 0) {
        MATCH_OBJECT();
        DONE = FINDNEXT(&F_INFO);
    }
    PRINT("\n\n   Done!\n\n\n");
    EXIT_PROGRAM(0);
}
