// The full screens: the banner with its Y/N prompt and the usage screen,
// shown before any file is touched; the help and the version line; and the
// beeps.
#include <string.h>

#include "korval.h"
#include "korval_version.h"

namespace {

enum {
    BEEP_HERTZ = 880, ERROR_BEEP_MS = 500, REFUSAL_BEEP_MS = 50, EXTENDED_KEY = 0,
    RULE_WIDTH = 79, HELP_COMMAND_WIDTH = 29,
};

void beep(unsigned milliseconds) {
    SOUND(BEEP_HERTZ);
    DELAY(milliseconds);
    NOSOUND();
}

// Reads keys until one answers the prompt (Y, N, an extended key or the
// end of input), with the refusal beep after each other key.
int read_answer() {
    for (;;) {
        int key = GETCH();
        if (key == 'Y' || key == 'y' || key == 'N' || key == 'n' || key == EXTENDED_KEY ||
            key == KEY_END_OF_INPUT) {
            return key;
        }
        REFUSAL_BEEP();
    }
}

// One line of the help's command list: the program's name, an optional
// switch and an argument, then what the command does, in a column.
void print_help_command(const char* spelling, const char* argument, const char* what) {
    char command[HELP_COMMAND_WIDTH + 1] = "  ";
    strcat(command, OS_PROGRAM_NAME);
    if (spelling != nullptr) {
        strcat(command, " ");
        strcat(command, spelling);
    }
    if (argument != nullptr) {
        strcat(command, " ");
        strcat(command, argument);
    }
    PRINT_PADDED(command, HELP_COMMAND_WIDTH);
    PRINT(what);
}

// "  (also X)" after a switch that has a second spelling.
void print_other_spelling(const char* const spellings[2]) {
    if (spellings[1] != nullptr) {
        PRINT_NAME(" (also %s)", spellings[1]);
    }
    PRINT("\n");
}

}  // namespace

void ERROR_BEEP() {
    if (!CHECK_MODE) {
        beep(ERROR_BEEP_MS);
    }
}

void REFUSAL_BEEP() { beep(REFUSAL_BEEP_MS); }

void CLEAR_FOR_ERROR() {
    if (!CHECK_MODE) {
        CLRSCR();
    }
}

void PRINT_RULE() {
    char rule[RULE_WIDTH + 1];
    memset(rule, '*', RULE_WIDTH);
    rule[RULE_WIDTH] = '\0';
    PRINT(rule);
}

void PRINT_PADDED(const char* text, size_t width) {
    PRINT(text);
    for (size_t used = strlen(text); used < width; ++used) {
        PRINT(" ");
    }
}

void PRINT_HEX_BYTE(unsigned byte) {
    static const char digits[] = "0123456789ABCDEF";
    char hex[3] = {digits[(byte >> 4) & 0xF], digits[byte & 0xF], '\0'};
    PRINT(hex);
}

void PRINT_COUNT(unsigned long count) {
    char decimal[24];
    char* p = decimal + sizeof decimal - 1;
    *p = '\0';
    do {
        *--p = static_cast<char>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    PRINT(p);
}

int GO_AHEAD() {
    CLRSCR();
    PRINT_RULE();
    PRINT("\n"
          "\n                         KORVAL - Paradox Family Member Repair\n"
          "\n\n             A free utility from the KORVAL developers\n"
          "\n\n\n\tThis Program is offered AS IS, free of charge, with no guarantees.\n"
          "\tThe KORVAL developers assume no liability for its use.\n"
          "\n\tKORVAL will \"de-corrupt\" paradox family members (forms, reports,\n"
          "\tsettings and val-check files).  It will work only on objects that\n"
          "\thave been marked as corrupt by copying from one generation of a\n"
          "\ttable to another, and are not damaged.\n"
          "\n\n\n\tDo you wish to continue? (Y/N)");
    int key = read_answer();
    END_KEY_WAIT();
    if (key == 'Y' || key == 'y') {
        return 1;
    }
    if (key == 'N' || key == 'n') {
        CLRSCR();
    }
    return 0;   // after an extended key or the end of input the banner stays
}

void COPYRIGHT_AND_SYNTAX() {
    CLRSCR();
    PRINT("\n\nKORVAL " KORVAL_VERSION " - Paradox Family Member Repair\n\n"
          "Copyright (C) 2026 the KORVAL developers\n"
          "Free software under the MIT License.\n\n"
          "News of other KORVAL tools comes with its guide, KORVAL.TXT or man korval.\n\n\n"
          "Usage:     KORVAL table.object\n"
          "   or:     KORVAL table.*\n\n"
          "Example:   KORVAL customer.f2\n\n\n\n\n\n\n\n\n\n");
}

void HELP_SCREEN() {
    PRINT("KORVAL " KORVAL_VERSION " - Paradox Family Member Repair\n\n"
          "Copies a Paradox table's match byte (offset 46 of its .DB file) into\n"
          "byte 0 of each member: forms, reports, settings and validity checks.\n\n");
    print_help_command(nullptr, "table.object", "stamp one member, after a Y/N prompt\n");
    print_help_command(nullptr, OS_PATTERN_AS_TYPED, "stamp every member of the table\n");
    print_help_command(OS_SWITCHES.check[0], OS_PATTERN_AS_TYPED,
                       "show which members are out of step with\n");
    PRINT_PADDED("", HELP_COMMAND_WIDTH);
    PRINT("their table, changing nothing");
    print_other_spelling(OS_SWITCHES.check);
    print_help_command(OS_SWITCHES.help[0], nullptr, "this help");
    print_other_spelling(OS_SWITCHES.help);
    print_help_command(OS_SWITCHES.version[0], nullptr, "the version\n\n");
    PRINT("A drive and folder may stand in front of the table name; the table name\n"
          "has at most 8 characters (rename a family with a longer name first).\n");
    PRINT(OS_QUOTING_NOTE);
    PRINT("At the prompt Y goes on; N, a function or cursor key, or the end of\n"
          "input stops before any file is read; other keys beep.\n\n"
          "Exit status:  0  done, answered No, or every member checked is in step\n"
          "              1  wrong arguments, or no table to be found, opened or read\n"
          "              2  the check found a member out of step, empty or unreadable\n\n"
          "The guide: man korval, or KORVAL.TXT beside the program.\n");
}

void VERSION_LINE() { PRINT("KORVAL " KORVAL_VERSION "\n"); }
