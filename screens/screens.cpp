// The two full screens shown before any file is touched, and the beeps.
#include "korval.h"

namespace {

enum { BEEP_HERTZ = 880, ERROR_BEEP_MS = 500, REFUSAL_BEEP_MS = 50, EXTENDED_KEY = 0 };

void beep(unsigned milliseconds) {
    SOUND(BEEP_HERTZ);
    DELAY(milliseconds);
    NOSOUND();
}

}  // namespace

void ERROR_BEEP() { beep(ERROR_BEEP_MS); }

void REFUSAL_BEEP() { beep(REFUSAL_BEEP_MS); }

int GO_AHEAD() {
    CLRSCR();
    PRINT("*******************************************************************************\n");
    PRINT("\n                         KORVAL - Paradox Family Member Repair\n");
    PRINT("\n\n             A free utility from the KORVAL developers\n");
    PRINT("\n\n\n\tThis Program is offered AS IS, free of charge, with no guarantees.\n");
    PRINT("\tThe KORVAL developers assume no liability for its use.\n");
    PRINT("\n\tKORVAL will \"de-corrupt\" paradox family members (forms, reports,\n");
    PRINT("\tsettings and val-check files).  It will work only on objects that\n");
    PRINT("\thave been marked as corrupt by copying from one generation of a\n");
    PRINT("\ttable to another, and are not damaged.\n");
    PRINT("\n\n\n\tDo you wish to continue? (Y/N)");
    for (;;) {
        int key = GETCH();
        if (key == 'Y' || key == 'y') {
            return 1;
        }
        if (key == 'N' || key == 'n') {
            CLRSCR();
            return 0;
        }
        if (key == EXTENDED_KEY || key == KEY_END_OF_INPUT) {
            return 0;   // the banner stays on the screen
        }
        REFUSAL_BEEP();
    }
}

void COPYRIGHT_AND_SYNTAX() {
    CLRSCR();
    PRINT("\n\nKORVAL - Paradox Family Member Repair\n\n");
    PRINT("Copyright (C) 2026 the KORVAL developers\n");
    PRINT("Free software under the MIT License.\n\n");
    PRINT("News of other KORVAL tools comes with its README.\n\n\n");
    PRINT("Usage:     KORVAL table.object\n");
    PRINT("   or:     KORVAL table.*\n\n");
    PRINT("Example:   KORVAL customer.f2\n\n\n\n\n\n\n\n\n\n");
}
