// The error message and the beeps: an error clears the screen first
// (unless the caller keeps it), shows its text and beeps; a check does
// neither, so that its report reads as one page.
#include "korval.h"

namespace {

enum { BEEP_HERTZ = 880, ERROR_BEEP_MS = 500, REFUSAL_BEEP_MS = 50 };

void beep(unsigned milliseconds) {
    SOUND(BEEP_HERTZ);
    DELAY(milliseconds);
    NOSOUND();
}

}  // namespace

void START_ERROR(ERROR_SCREEN screen) {
    if (!CHECK_MODE && screen == CLEAR_SCREEN) {
        CLRSCR();
    }
}

void END_ERROR() {
    if (!CHECK_MODE) {
        beep(ERROR_BEEP_MS);
    }
}

void SHOW_ERROR(ERROR_SCREEN screen, const char* text, const char* name) {
    START_ERROR(screen);
    PRINT_NAME(text, name);
    END_ERROR();
}

void REFUSAL_BEEP() { beep(REFUSAL_BEEP_MS); }
