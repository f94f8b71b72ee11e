// The full screens: the banner with its Y/N prompt and the usage screen,
// shown before any file is touched; the help and the version line.
#include <string.h>

#include "korval.h"
#include "korval_version.h"

namespace {

enum { EXTENDED_KEY = 0, RULE_WIDTH = 79 };

// The keys that answer No as N does: Esc, and the end-of-input keys of a
// terminal (Ctrl-D) and of a DOS or Windows console (Ctrl-Z); Ctrl-C too,
// where it comes as a byte from redirected input.
bool is_no(int key) {
    return key > 0 && strchr("Nn\x03\x04\x1a\x1b", key) != nullptr;   // N, Ctrl-C, -D, -Z, Esc
}

// Reads keys until one answers the prompt (Y, a No, an extended key, the end
// of input or a break), with the refusal beep after each other key.
int read_answer() {
    for (;;) {
        int key = GETCH();
        if (key == 'Y' || key == 'y' || is_no(key) || key == EXTENDED_KEY ||
            key == KEY_END_OF_INPUT || key == KEY_BREAK) {
            return key;
        }
        REFUSAL_BEEP();
    }
}

}  // namespace

void PRINT_RULE() {
    char rule[RULE_WIDTH + 1];
    memset(rule, '*', RULE_WIDTH);
    rule[RULE_WIDTH] = '\0';
    PRINT(rule);
}

bool GO_AHEAD() {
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
          "\n\n\n");
    return ANSWER_PROMPT();
}

bool ANSWER_PROMPT() {
    PRINT("\tDo you wish to continue? (Y/N)");
    int key = read_answer();
    if (key == KEY_BREAK) {
        STOP_AT_BREAK();   // nothing read or written
    }
    END_KEY_WAIT();
    if (key == 'Y' || key == 'y') {
        return true;
    }
    if (is_no(key)) {
        CLRSCR();
    }
    return false;   // after an extended key or the end of input the banner stays
}

void COPYRIGHT_AND_SYNTAX() {
    CLRSCR();
    PRINT("\n\nKORVAL " KORVAL_VERSION " - Paradox Family Member Repair\n\n"
          "Copyright (C) 2026 the KORVAL developers\n"
          "Free software under the MIT License.\n\n"
          "News of other KORVAL tools comes with its guide, KORVAL.TXT or man korval.\n\n\n"
          "Usage:     KORVAL table.object\n"
          "   or:     KORVAL table.*\n\n"
          "Example:   KORVAL customer.f2\n\n\n\n\n\n\n\n\n");
    PRINT(TARGET_USAGE_LAST_LINE);   // the screen's last line: empty, or the system's hint
}

void HELP_SCREEN() {
    PRINT("KORVAL " KORVAL_VERSION " - Paradox Family Member Repair\n\n"
          "Copies a Paradox table's match byte (offset 46 of its .DB file) into\n"
          "byte 0 of each member: forms, reports, settings and validity checks.\n"
          "Every file whose extension begins with F or R is stamped as a form or a\n"
          "report: keep a copy of the folder before you run KORVAL.\n\n");
    PRINT(TARGET_HELP_COMMANDS);
    PRINT("\nExit status:  0  done, answered No, or every member checked is in step\n"
          "              1  wrong arguments, no table found or read, or no member to check\n"
          "              2  a member out of step: found so by the check, or not stamped\n");
    PRINT(TARGET_HELP_GUIDE);
}

void VERSION_LINE() { PRINT("KORVAL " KORVAL_VERSION "\n"); }
