// The end of the program, the same on every target: all output written
// out, the console left as it was found, then the system's own ending,
// with a status or as on a break.  Each layer gives the steps that differ
// (layer.h).
#include "layer.h"
#include "os.h"

void STOP_AT_BREAK() {
    FINISH_OUTPUT(0);   // the break's status, whatever became of the report
    LAYER_LEAVE_CONSOLE();
    LAYER_END_BY_BREAK();
}

void TAKE_HELD_BREAK() {
    if (LAYER_BREAK_HELD()) {
        STOP_AT_BREAK();
    }
}

void EXIT_PROGRAM(int status) {
    TAKE_HELD_BREAK();
    status = FINISH_OUTPUT(status);
    LAYER_LEAVE_CONSOLE();
    LAYER_EXIT(status);
}
